/*
 * Feeds a customer grid from SQL, page by page. Load and Reload go through Restart, which runs the
 * totals statement first, because its row count tells FetchPage and canFetchMore how far the list
 * reaches, and then reads the first page. Later pages go another way: the ordered keys of the
 * whole list are read into FKeys, and a page is the rows of the next 200 keys. Values become
 * display text while a page is read, so data() only cuts slices out of the stored text.
 */
#include "CustomerListModel.h"

#include "CustomerRowColours.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

struct TColumn {
    const char* Field;
    const char* Title;
};

// The order here is the grid's column order. Field must be the column name in the statement's
// result, since ReadRows looks it up there and DisplayText picks the conversion by it.
const TColumn Columns[] = {
    {"OperID", "CTA账号"},
    {"bopername", "所属人员"},
    {"Property", "客户性质"},
    {"tracenum", "跟进次数"},
    {"RegDate", "登记日期"},
    {"OpenDate", "开户日期"},
    {"CustName", "客户姓名"},
    {"Sex", "性别"},
    {"MarketType", "市场分类"},
    {"Mobile1", "手机1"},
    {"IfLumora", "朗川"},
    {"Moneys", "保证金"},
    {"Age", "年龄"},
    {"Phone1", "固话1"},
    {"Birthday", "生日"},
    {"Addr", "家庭地址"},
    {"Corp", "企业名称"},
    {"CorpCustName", "企业负责人"},
    {"CorpConName", "企业联系人"},
    {"CorpMobile1", "企业联系人手机"},
    {"CorpPhone1", "企业固话1"},
    {"CorpAddr", "企业地址"},
    {"TradeGoods", "交易品种"},
    {"TradeMethod", "交易手法"},
    {"Mo", "手机所属运营商"},
    {"DeptID", "通行证号"},
};
// 26 now. TRow::Starts has one offset more than there are columns, so a new column also needs that
// array made longer.
constexpr int ColumnCount = int(std::size(Columns));

// CustomerName uses the result as an index unchecked, so the fields it asks for, CustName and
// Corp, must stay in the table.
int ColumnOf(const char* field) {
    for (int i = 0; i < ColumnCount; ++i)
        if (qstrcmp(Columns[i].Field, field) == 0)
            return i;
    return -1;
}

// Dates come back as text from SQLite and as date-times from the servers;
// both show as the day, with the time only when there is one.
QString DateText(const QVariant& value) {
    if (value.isNull())
        return {};
    QDateTime when = value.toDateTime();
    if (!when.isValid()) {
        const QString text = value.toString();
        // 19 characters are the length of "yyyy-MM-dd HH:mm:ss"; a fraction of a second after them
        // is cut off so that it does not spoil the match.
        when = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!when.isValid())
            when = QDateTime::fromString(text.left(19), Qt::ISODate);
        // Text that fits no pattern is shown as it is rather than lost.
        if (!when.isValid())
            return text;
    }
    // Exactly midnight counts as no time: 2024-03-05 00:00:00 shows as 2024-03-05, while
    // 2024-03-05 09:30:00 shows in full.
    return when.time() == QTime(0, 0) ? when.toString(QStringLiteral("yyyy-MM-dd"))
                                      : when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

// No statement runs here; until Load the row count is 0, so the grid is empty and canFetchMore is
// false.
TCustomerListModel::TCustomerListModel(QSqlDatabase db, TCustomerQuery query, QObject* parent)
    : QAbstractTableModel(parent), FDb(std::move(db)), FQuery(std::move(query)),
      FSort(TCustomerQuery::GridSort()) {}

const QStringList& TCustomerListModel::Fields() {
    static const QStringList fields = [] {
        QStringList list;
        for (const TColumn& column : Columns)
            list << QString::fromLatin1(column.Field);
        return list;
    }();
    return fields;
}

QString TCustomerListModel::FieldTitle(const QString& field) {
    const int column = Fields().indexOf(field);
    return column < 0 ? QString() : QString::fromUtf8(Columns[column].Title);
}

// Called for each cell while a page is read, not while painting. Null becomes empty text before
// any of the code conversions sees it.
QString TCustomerListModel::DisplayText(const QString& field, const QVariant& value) {
    if (value.isNull())
        return {};
    if (field == QLatin1String("Property"))
        return PropertyToText(value);
    if (field == QLatin1String("Sex"))
        return SexToText(value);
    if (field == QLatin1String("MarketType"))
        return MarketTypeToText(value);
    if (field == QLatin1String("IfLumora"))
        return OnlineToText(value);
    if (field == QLatin1String("TradeMethod"))
        return TradeMethodToText(value);
    if (field == QLatin1String("Mo"))
        return MobileOperatorToText(value);
    if (field == QLatin1String("RegDate") || field == QLatin1String("OpenDate") ||
        field == QLatin1String("Birthday"))
        return DateText(value);
    return value.toString();
}

// The view points into Texts, so it must not outlive the row. With Starts 0, 4, 10 column 1 is the
// 6 characters from position 4; the last column works the same way because ReadRows stores a
// closing offset.
QStringView TCustomerListModel::TRow::Text(int column) const {
    return QStringView(Texts).mid(Starts[column], Starts[column + 1] - Starts[column]);
}

bool TCustomerListModel::Load(const TCrmStatement& rows, QString* error) {
    FRows = rows;
    return Reload(error);
}

bool TCustomerListModel::Reload(QString* error) {
    return Restart(true, error);
}

bool TCustomerListModel::Restart(bool withTotals, QString* error) {
    beginResetModel();
    // The list may have been scrolled far down, so squeeze gives back the memory that clear can
    // keep.
    FRowsFetched.clear();
    FRowsFetched.squeeze();
    FKeys.clear();
    FKeys.squeeze();
    FKeysLoaded = false;
    FFetchFailed = false;
    if (withTotals)
        FTotals = {};
    // The totals must come first: FetchPage compares its offset with RowCount and reads nothing
    // while that is 0.
    const bool ok = (!withTotals || RunTotals(error)) && FetchPage(error);
    if (!ok) {
        // With the count back at 0 canFetchMore is false, so the view does not start paging
        // through a list that failed.
        FRowsFetched.clear();
        FTotals = {};
    }
    endResetModel();
    return ok;
}

bool TCustomerListModel::SortByField(const QString& field, QString* error) {
    if (!FSort.Click(field))
        return false;
    // The same rows in another order: the totals stand.
    const bool ok = Restart(false, error);
    // The titles come from FSort, so they are announced as changed even when the statement failed.
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    return ok;
}

bool TCustomerListModel::RunTotals(QString* error) {
    const TCrmStatement totals = FQuery.Totals(FRows);
    QSqlQuery query(FDb);
    query.setForwardOnly(true);
    query.prepare(totals.Sql);
    for (const QVariant& value : totals.Values)
        query.addBindValue(value);
    // A statement that runs but gives no row is a failure too.
    if (!query.exec() || !query.next()) {
        if (error)
            *error = query.lastError().text();
        return false;
    }
    // Read by position, so the order of these six columns in TCustomerQuery::Totals and here must
    // stay the same.
    FTotals.RowCount = query.value(0).toLongLong();
    FTotals.Moneys = query.value(1).toLongLong();
    FTotals.Following = query.value(2).toLongLong();
    FTotals.Lumora = query.value(3).toLongLong();
    FTotals.Opened = query.value(4).toLongLong();
    FTotals.Trading = query.value(5).toLongLong();
    return true;
}

// Runs when the second page is wanted and makes FKeys[i] the number of FRowsFetched[i]. If rows 7,
// 3, 9 are on screen and the database now answers 3, 5, 7, 9, 2, the keys become 7, 3, 9, 5, 2.
bool TCustomerListModel::LoadKeys(QString* error) {
    const TCrmStatement keys = FQuery.Keys(FRows, FSort);
    QSqlQuery query(FDb);
    query.setForwardOnly(true);
    query.prepare(keys.Sql);
    for (const QVariant& value : keys.Values)
        query.addBindValue(value);
    if (!query.exec()) {
        if (error)
            *error = query.lastError().text();
        return false;
    }
    // The rows on screen keep their places; the keys after them are the
    // list's others in order, whatever changed since the first page.
    QSet<qint64> shown;
    FKeys.clear();
    FKeys.reserve(FTotals.RowCount);
    for (const TRow& row : std::as_const(FRowsFetched)) {
        shown.insert(row.No);
        FKeys.append(row.No);
    }
    while (query.next())
        if (const qint64 no = query.value(0).toLongLong(); !shown.contains(no))
            FKeys.append(no);
    FKeysLoaded = true;
    return true;
}

bool TCustomerListModel::ReadRows(const TCrmStatement& statement, QVector<TRow>* rows,
                                  QString* error) const {
    QSqlQuery query(FDb);
    query.setForwardOnly(true);
    query.prepare(statement.Sql);
    for (const QVariant& value : statement.Values)
        query.addBindValue(value);
    if (!query.exec()) {
        if (error)
            *error = query.lastError().text();
        return false;
    }
    // Positions are looked up once per statement, not per row. A grid field the statement does not
    // return gets -1 and shows as empty text.
    const QSqlRecord record = query.record();
    int index[ColumnCount];
    for (int i = 0; i < ColumnCount; ++i)
        index[i] = record.indexOf(QString::fromLatin1(Columns[i].Field));
    // These four are no grid columns: No is the row's key, the others become the flags that choose
    // its colour.
    const int noIndex = record.indexOf(QStringLiteral("No"));
    const int stockIndex = record.indexOf(QStringLiteral("IfStock"));
    const int openIndex = record.indexOf(QStringLiteral("state_open"));
    const int tradeIndex = record.indexOf(QStringLiteral("state_trade"));
    while (query.next()) {
        TRow row;
        row.No = query.value(noIndex).toLongLong();
        if (query.value(stockIndex).toInt() == 1)
            row.Flags |= Stock;
        if (query.value(openIndex).toInt() == 1)
            row.Flags |= Opened;
        if (query.value(tradeIndex).toInt() == 1)
            row.Flags |= Trading;
        for (int i = 0; i < ColumnCount; ++i) {
            // An offset is stored even for an empty cell: texts of 3, 0 and 4 characters give 0,
            // 3, 3, 7. The cut at 2000 characters bounds a row to 26 * 2000 = 52,000, within the
            // 65,535 a quint16 can hold.
            row.Starts[i] = quint16(row.Texts.size());
            // Columns are at most a few hundred characters wide, far below
            // what the 16-bit offsets hold.
            if (index[i] >= 0)
                row.Texts +=
                    DisplayText(QString::fromLatin1(Columns[i].Field), query.value(index[i]))
                        .left(2000);
        }
        row.Starts[ColumnCount] = quint16(row.Texts.size());
        row.Texts.squeeze();
        rows->append(std::move(row));
    }
    return true;
}

// The number of rows held is the offset of the next page: a list of 450 is read at 0, 200 and 400,
// the last page bringing 50. True with nothing added means the end is reached.
bool TCustomerListModel::FetchPage(QString* error) {
    const int offset = FRowsFetched.size();
    if (offset >= FTotals.RowCount)
        return true;
    QVector<TRow> pageRows;
    pageRows.reserve(PageSize);
    if (offset == 0) {
        // The first screen alone: the database picks its rows without
        // ordering the whole list.
        if (!ReadRows(FQuery.Paged(FRows, FSort, 0, PageSize), &pageRows, error))
            return false;
    } else {
        if (!FKeysLoaded && !LoadKeys(error))
            return false;
        const QList<qint64> nos = FKeys.mid(offset, PageSize);
        QVector<TRow> unordered;
        if (!ReadRows(FQuery.RowsOf(FRows, nos), &unordered, error))
            return false;
        // Maps a customer number to its place in the answer, whose order is not relied on.
        QHash<qint64, int> at;
        for (int i = 0; i < unordered.size(); ++i)
            at.insert(unordered[i].No, i);
        // In the keys' order; a customer deleted meanwhile is left out, and
        // so is its key, so row i stays the row of key i.
        QVector<qint64> kept;
        for (const qint64 no : nos) {
            if (const auto found = at.constFind(no); found != at.constEnd()) {
                pageRows.append(std::move(unordered[*found]));
                kept.append(no);
            }
        }
        if (kept.size() != nos.size()) {
            // If 198 of the 200 keys at offset 200 still have rows, the two others leave FKeys,
            // and the next page starts at 398 in both lists.
            FKeys = FKeys.mid(0, offset) + kept + FKeys.mid(offset + nos.size());
            // The whole page was deleted, so the keys that followed it now stand at the same
            // offset and are tried instead. Each round shortens FKeys, so this ends.
            if (pageRows.isEmpty() && offset < FKeys.size())
                return FetchPage(error);
        }
    }
    // Rows deleted by someone else since the count shrink the list.
    if (pageRows.isEmpty()) {
        // Single gaps do not correct the count; this does, once no rows are left, and canFetchMore
        // turns false.
        FTotals.RowCount = offset;
        return true;
    }
    if (offset == 0) {
        // No insert signals here: offset 0 occurs only inside Restart's model reset, which already
        // tells the views to read everything again.
        FRowsFetched = std::move(pageRows);
    } else {
        beginInsertRows({}, offset, offset + pageRows.size() - 1);
        FRowsFetched += pageRows;
        endInsertRows();
    }
    return true;
}

// 0 stands for a row outside the fetched ones.
qint64 TCustomerListModel::CustomerNo(int row) const {
    return row >= 0 && row < FRowsFetched.size() ? FRowsFetched[row].No : 0;
}

QString TCustomerListModel::CustomerName(int row) const {
    if (row < 0 || row >= FRowsFetched.size())
        return {};
    const TRow& r = FRowsFetched[row];
    const QStringView name = r.Text(ColumnOf("CustName"));
    // A name of spaces alone counts as empty. The text chosen is returned untrimmed.
    return (name.trimmed().isEmpty() ? r.Text(ColumnOf("Corp")) : name).toString();
}

// Searches the fetched rows first and reads on only when they run out, so a number that is not
// listed costs reading the list to its end.
int TCustomerListModel::RowOfCustomer(qint64 no) {
    for (int row = 0;; ++row) {
        if (row == FRowsFetched.size()) {
            if (!canFetchMore())
                return -1;
            fetchMore();
            // fetchMore can add nothing, after an error or when the remaining rows were deleted;
            // without this check the index below would run past the end.
            if (row == FRowsFetched.size())
                return -1;
        }
        if (FRowsFetched[row].No == no)
            return row;
    }
}

int TCustomerListModel::rowCount(const QModelIndex& parent) const {
    // Only the fetched rows, not the total: the view learns of later pages through the insert
    // signals. A table's cells have no children, hence 0 under a valid parent.
    return parent.isValid() ? 0 : FRowsFetched.size();
}

int TCustomerListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TCustomerListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= FRowsFetched.size())
        return {};
    const TRow& row = FRowsFetched[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return row.Text(index.column()).toString();
    case Qt::BackgroundRole:
        // Without a state colour the empty value leaves the cell's background to the view.
        if (const auto colour =
                CustomerRowColour(row.Flags & Stock, row.Flags & Opened, row.Flags & Trading))
            return *colour;
        return {};
    case NoRole:
        return row.No;
    default:
        return {};
    }
}

QVariant TCustomerListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Row headers and sections out of range get Qt's default, which numbers rows from 1.
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return FSort.Title(QString::fromLatin1(Columns[section].Field),
                           QString::fromUtf8(Columns[section].Title));
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

bool TCustomerListModel::canFetchMore(const QModelIndex& parent) const {
    // FFetchFailed stays set until Restart clears it.
    return !parent.isValid() && !FFetchFailed && FRowsFetched.size() < FTotals.RowCount;
}

void TCustomerListModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    QString error;
    if (!FetchPage(&error)) {
        // Not again on every scroll step: the next reload tries afresh.
        FFetchFailed = true;
        emit FetchFailed(error);
    }
}
