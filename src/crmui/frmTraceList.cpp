/*
 * Follow-up report: a grid of follow-ups with their total number below. The dialog builds its
 * widgets and then runs two statements of the same report object, one for the rows and one for the
 * count. The model puts six display columns of its own over the query's columns, finding the raw
 * values by name through Raw. A double click passes the date and full text of the row to a detail
 * dialog.
 */
#include "frmTraceList.h"

#include "CrmForms.h"
#include "CrmLookups.h"
#include "CustomerRecord.h"
#include "MessageBoxService.h"
#include "TraceListQuery.h"
#include "frmTraceDetail.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The shown columns from left to right. The header titles and the column widths follow this order
// by position, so all three must change together; ColumnCount has to stay last.
enum TColumn { Owner, Customer, Market, Mobile, Date, Text, ColumnCount };

} // namespace

// A fixed number, whatever the query returns, so the grid has its columns before any query is set.
// A cell has no children, hence 0 below a valid parent.
int TTraceListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

// A name the query doesn't have gives an empty value instead of an error. The base class data() is
// called on purpose: the override refuses columns past the shown ones and would call back into Raw
// for the others.
QVariant TTraceListModel::Raw(int row, const QString& column) const {
    const int raw = record().indexOf(column);
    if (raw < 0)
        return {};
    // The query's own columns lie beyond the shown ones: read them directly.
    return QSqlQueryModel::data(createIndex(row, raw), Qt::DisplayRole);
}

QDate TTraceListModel::DateAt(int row) const {
    return CrmDateOf(Raw(row, QStringLiteral("tracedate")));
}

QString TTraceListModel::TextAt(int row) const {
    return Raw(row, QStringLiteral("tracecont")).toString();
}

// The tooltip repeats the cell's text, so a value cut off by the column width can be read by
// hovering.
QVariant TTraceListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() >= ColumnCount)
        return {};
    if (role == Qt::TextAlignmentRole && index.column() == Date)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    const int row = index.row();
    switch (index.column()) {
    case Owner:
        return Raw(row, QStringLiteral("bopername"));
    case Customer:
    case Mobile: {
        // record() without a row has the field names but no values, so the fields the two text
        // functions are given are filled in from this row first.
        QSqlRecord values = record();
        for (const char* column : {"Property", "CustName", "Corp", "Mobile1", "CorpMobile1"})
            values.setValue(QLatin1String(column), Raw(row, QLatin1String(column)));
        return index.column() == Customer ? TraceListCustomerText(values)
                                          : TraceListMobileText(values);
    }
    case Market:
        return MarketTypeToText(Raw(row, QStringLiteral("MarketType")));
    case Date:
        return DateAt(row).toString(QStringLiteral("yyyy-MM-dd"));
    case Text:
        return TextAt(row);
    default:
        return {};
    }
}

// Vertical headers and sections beyond the shown columns go to the base class; titles.at() would
// fail on such an index.
QVariant TTraceListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section >= ColumnCount)
        return QSqlQueryModel::headerData(section, orientation, role);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    static const QStringList titles = {QStringLiteral("跟进人"),   QStringLiteral("客户"),
                                       QStringLiteral("市场分类"), QStringLiteral("手机号"),
                                       QStringLiteral("跟进日期"), QStringLiteral("跟进内容")};
    return titles.at(section);
}

TfrmTraceList::TfrmTraceList(const TCrmContext& ctx, const QString& owner, const QString& dept,
                             QWidget* parent)
    : QDialog(parent), FCtx(ctx) {
    setWindowTitle(QStringLiteral("跟进报告"));
    FModel = new TTraceListModel(this);
    FGrid = new QTableView(this);
    FGrid->setObjectName(QStringLiteral("traceListGrid"));
    FGrid->setModel(FModel);
    FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid->verticalHeader()->hide();
    FGrid->horizontalHeader()->setStretchLastSection(true);
    // Company rows carry two names and two numbers: room for both.
    const int em = fontMetrics().horizontalAdvance(QLatin1Char('M'));
    // Widths in units of the letter M, so they follow the font: at 10 pixels per M the customer
    // column gets 220. The last column has no entry because it stretches.
    const int widths[] = {8, 22, 6, 30, 8};
    for (int column = 0; column < 5 && column < FModel->columnCount(); ++column)
        FGrid->setColumnWidth(column, widths[column] * em);
    connect(FGrid, &QTableView::doubleClicked, this, &TfrmTraceList::ShowDetail);

    FTotal = new QLabel(QStringLiteral("0"), this);
    FTotal->setObjectName(QStringLiteral("traceTotal"));
    auto* bar = new QHBoxLayout;
    bar->addStretch();
    bar->addWidget(new QLabel(QStringLiteral("跟进次数合计"), this));
    bar->addWidget(FTotal);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FGrid);
    layout->addLayout(bar);
    TCrmFormKeys::Install(this);
    resize(1120, 600);
    // Comes last because Load writes to the model and the total label.
    Load(owner, dept);
}

// Runs once per dialog. The count is attempted even if the rows failed, and the first error is the
// one reported.
void TfrmTraceList::Load(const QString& owner, const QString& dept) {
    const TTraceListQuery report(FCtx.Dialect(), FCtx.SignIn, owner.trimmed(), dept.trimmed());
    QString error;
    const TCrmStatement rows = report.Rows();
    QSqlQuery query(FCtx.Db());
    query.prepare(rows.Sql);
    // Values are bound by position, so their order must match the placeholders in the statement.
    for (const QVariant& value : rows.Values)
        query.addBindValue(value);
    // The model takes over the executed query and reads further rows from it, which is why the
    // count below uses a query of its own.
    if (query.exec())
        FModel->setQuery(std::move(query));
    else
        error = query.lastError().text();

    // The model fetches as the grid scrolls, so its row count is not yet
    // the total.
    const TCrmStatement count = report.Count();
    QSqlQuery total(FCtx.Db());
    total.prepare(count.Sql);
    for (const QVariant& value : count.Values)
        total.addBindValue(value);
    // On failure the label keeps the "0" it was created with.
    if (total.exec() && total.next())
        FTotal->setText(QString::number(total.value(0).toLongLong()));
    else if (error.isEmpty())
        error = total.lastError().text();

    if (!error.isEmpty()) {
        qWarning() << "follow-up report:" << error;
        TMessageBoxService::Open(this, {QStringLiteral("错误"), error, QMessageBox::Critical});
    }
}

// The date and text are read now and handed over, so the detail dialog doesn't depend on the model
// afterwards.
void TfrmTraceList::ShowDetail(const QModelIndex& index) {
    if (!index.isValid())
        return;
    auto* detail =
        new TfrmTraceDetail(FModel->DateAt(index.row()), FModel->TextAt(index.row()), this);
    // Without this, each detail dialog would stay in memory as a child of the report until the
    // report itself is destroyed.
    detail->setAttribute(Qt::WA_DeleteOnClose);
    detail->open();
}
