/*
 * Builds and runs the SQL for expert profiles in t_expert and for their links to followers in
 * t_userrel, and makes the names and the HTML page that go with an expert's photo. For the grid, a
 * statement is built from the sign-in and an optional search, gets its order appended, and is then
 * run and unpacked by position. A profile travels as a map from column to value, and one column
 * list drives its select, insert, update and binding so that they stay in step. Deleting profiles
 * and saving links go through a shared transaction helper that undoes the earlier steps when one
 * fails.
 */
#include "ExpertStore.h"

#include "CustomerRecord.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace {

// Keys are case-sensitive and must be spelled as in TExpertRecord::Columns(). A column missing
// here, such as Age or Sex, gets length 0 from MaxLength and so counts as no text; a new text
// column needs its width added here.
const QHash<QString, int>& TextWidths() {
    static const QHash<QString, int> widths = {
        {QStringLiteral("operid"), 20},      {QStringLiteral("DeptID"), 4},
        {QStringLiteral("ExpName"), 60},     {QStringLiteral("Intro"), 500},
        {QStringLiteral("IdCard"), 30},      {QStringLiteral("Phone1"), 30},
        {QStringLiteral("Mobile1"), 30},     {QStringLiteral("Addr"), 100},
        {QStringLiteral("TradeGoods"), 300}, {QStringLiteral("Photo"), 200},
        {QStringLiteral("Notes"), 500},      {QStringLiteral("ExpCard"), 30}};
    return widths;
}

QString Failed(QString* error, const QString& text) {
    if (error)
        *error = text;
    return text;
}

// Binds the values in list order to the question marks, so both must agree in number and order.
// Running another statement on the same query discards its previous result, so read that out
// first.
bool Exec(QSqlQuery& query, const QString& sql, const QVariantList& values, QString* error) {
    query.prepare(sql);
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (query.exec())
        return true;
    Failed(error, query.lastError().text());
    return false;
}

// Runs work inside one transaction: everything it did stays, or nothing.
bool InTransaction(QSqlDatabase db, const std::function<bool(QString*)>& work, QString* error) {
    // Copies of a QSqlDatabase share one connection, so queries the work opens on its own handle
    // fall inside this transaction. If it cannot be started, the work is not run.
    if (!db.transaction()) {
        Failed(error, db.lastError().text());
        return false;
    }
    // Collects the text of the failing step apart from the caller's error, which may be null, and
    // passes it on after the rollback.
    QString failure;
    if (!work(&failure)) {
        db.rollback();
        Failed(error, failure);
        return false;
    }
    if (!db.commit()) {
        // Read before the rollback, which could replace the connection's last error with its own.
        Failed(error, db.lastError().text());
        db.rollback();
        return false;
    }
    return true;
}

// The column order is what TExpertQuery::Load reads as indexes 0 to 9, and the aliases a and b are
// used by the conditions and sort columns. The join needs department and user ID to match; without
// a match opername is NULL and the expert still appears.
const QString ExpertSelect = QStringLiteral(
    "SELECT a.No, a.operid, a.DeptID, b.OperName AS opername, a.ExpName, a.Age, a.Sex, "
    "a.TradeMethod, a.ExpCard, a.Photo "
    "FROM t_expert a LEFT JOIN t_operator b ON a.DeptID = b.DeptID AND a.operid = b.OperID");

} // namespace

// The order is shared: Bound produces values in it, Update writes its SET list from it, and
// TExpertStore::Load maps result positions back through it. The key No is left out because it is
// passed separately.
QStringList TExpertRecord::Columns() {
    return {QStringLiteral("operid"),     QStringLiteral("DeptID"),  QStringLiteral("ExpName"),
            QStringLiteral("Intro"),      QStringLiteral("Sex"),     QStringLiteral("IdCard"),
            QStringLiteral("Phone1"),     QStringLiteral("Mobile1"), QStringLiteral("Birthday"),
            QStringLiteral("Age"),        QStringLiteral("Addr"),    QStringLiteral("TradeMethod"),
            QStringLiteral("TradeGoods"), QStringLiteral("Photo"),   QStringLiteral("RegDate"),
            QStringLiteral("Notes"),      QStringLiteral("ExpCard")};
}

int TExpertRecord::MaxLength(const QString& column) {
    return TextWidths().value(column, 0);
}

// Decides which columns are turned into dates on loading and, through Bound, which are handed to
// CrmBindRow as dates. A new date column must be named here too.
bool TExpertRecord::IsDate(const QString& column) {
    return column == QLatin1String("Birthday") || column == QLatin1String("RegDate");
}

// Leaves the other columns unset, the account included, so they are stored as NULL unless the
// dialog fills them.
TExpertRecord TExpertRecord::NewFor(const QString& deptId, const QDate& today) {
    TExpertRecord record;
    record.Set(QStringLiteral("DeptID"), deptId);
    record.Set(QStringLiteral("RegDate"), today);
    record.Set(QStringLiteral("Sex"), 1);
    return record;
}

TExpertQuery::TExpertQuery(TCrmDialect dialect, TCrmSignIn signIn)
    : FDialect(dialect), FSignIn(std::move(signIn)) {}

TCrmStatement TExpertQuery::Rows(const TExpertSearch* search) const {
    QStringList where;
    QVariantList values;
    // Added before any search condition and joined with AND, so a search can narrow what the user
    // sees but not widen it. Type 99 gets no such limit.
    if (FSignIn.UserType != 99) {
        where << QStringLiteral("a.DeptID = ?");
        values << FSignIn.DeptID;
    }
    if (search) {
        if (const QString nick = search->NickName.trimmed(); !nick.isEmpty()) {
            where << FDialect.PrefixLike(QStringLiteral("b.OperName"));
            values << FDialect.PrefixPattern(nick);
        }
        // Position 0 is a real trade method, so the test is for negative values rather than for
        // zero.
        if (search->TradeMethod >= 0) {
            where << QStringLiteral("a.TradeMethod = ?");
            values << search->TradeMethod;
        }
        // The list is split first to find out whether it names any goods at all; a blank one adds
        // no condition. The fragment brings its own placeholders, so its values must be added at
        // this same point.
        if (!CrmSplitCommaList(search->Goods).isEmpty()) {
            const TCrmFragment goods =
                FDialect.GoodsMatch(QStringLiteral("a.TradeGoods"), search->Goods);
            where << goods.Sql;
            values << goods.Values;
        }
        // Other users are already tied to their own department, so a department in their search is
        // ignored.
        if (FSignIn.UserType == 99 && !search->Dept.trimmed().isEmpty()) {
            where << QStringLiteral("a.DeptID = ?");
            values << search->Dept.trimmed();
        }
    }
    QString sql = ExpertSelect;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    return {sql, values};
}

TCrmStatement TExpertQuery::Base() const {
    return Rows(nullptr);
}

TCrmStatement TExpertQuery::Search(const TExpertSearch& search) const {
    return Rows(&search);
}

// Expects rows without an ORDER BY of its own. The sort adds column names and no placeholders, so
// the values carry over unchanged.
TCrmStatement TExpertQuery::Ordered(const TCrmStatement& rows, const TCrmGridSort& sort) const {
    return {rows.Sql + QStringLiteral(" ORDER BY ") + sort.OrderBy(), rows.Values};
}

// Names are qualified because the statement joins two tables that both have DeptID. The default
// order may use RegDate although the grid does not select it.
TCrmGridSort TExpertQuery::GridSort() {
    return TCrmGridSort({{QStringLiteral("opername"), QStringLiteral("b.OperName")},
                         {QStringLiteral("ExpName"), QStringLiteral("a.ExpName")},
                         {QStringLiteral("Age"), QStringLiteral("a.Age")},
                         {QStringLiteral("Sex"), QStringLiteral("a.Sex")},
                         {QStringLiteral("TradeMethod"), QStringLiteral("a.TradeMethod")},
                         {QStringLiteral("ExpCard"), QStringLiteral("a.ExpCard")}},
                        QStringLiteral("a.DeptID, a.RegDate DESC"), QStringLiteral("a.No"));
}

// A failed query returns an empty list, just as a search without matches does; only error tells
// them apart.
QList<TExpertRow> TExpertQuery::Load(const QSqlDatabase& db, const TCrmStatement& statement,
                                     QString* error) {
    QList<TExpertRow> rows;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!Exec(query, statement.Sql, statement.Values, error))
        return rows;
    while (query.next()) {
        TExpertRow row;
        row.No = query.value(0).toLongLong();
        row.OperID = query.value(1).toString();
        row.DeptID = query.value(2).toString();
        row.OperName = query.value(3).toString();
        row.ExpName = query.value(4).toString();
        // Age, Sex and TradeMethod stay variants so that a NULL can still be told from 0, which
        // toInt would blur.
        row.Age = query.value(5);
        row.Sex = query.value(6);
        row.TradeMethod = query.value(7);
        row.ExpCard = query.value(8).toString();
        row.Photo = query.value(9).toString();
        rows << row;
    }
    return rows;
}

// Gives the values in the order of Columns(), ready for the statements of Insert and Update. The
// two function pointers tell CrmBindRow which columns are dates and how long each text may be.
QVariantList TExpertStore::Bound(const TExpertRecord& record) const {
    return CrmBindRow(FDialect, TExpertRecord::Columns(), record.Values, &TExpertRecord::IsDate,
                      &TExpertRecord::MaxLength);
}

std::optional<TExpertRecord> TExpertStore::Load(qint64 no, QString* error) const {
    const QStringList columns = TExpertRecord::Columns();
    QSqlQuery query(FDb);
    if (!Exec(query,
              QStringLiteral("SELECT %1 FROM t_expert WHERE No = ?")
                  .arg(columns.join(QLatin1String(", "))),
              {no}, error))
        return std::nullopt;
    // Here a missing row is an error with a text of its own, such as "no expert 12", so each
    // nullopt from this method comes with a message.
    if (!query.next()) {
        Failed(error, QStringLiteral("no expert %1").arg(no));
        return std::nullopt;
    }
    TExpertRecord record;
    for (int i = 0; i < columns.size(); ++i) {
        const QVariant value = query.value(i);
        // A NULL date is kept as a null variant, so saving the record again writes NULL and not
        // some converted date.
        if (TExpertRecord::IsDate(columns[i]))
            record.Set(columns[i], value.isNull() ? QVariant() : QVariant(CrmDateOf(value)));
        else
            record.Set(columns[i], value);
    }
    return record;
}

// Matches the same pair of user ID and department as the grid's join, so the dialog and the grid
// show the same nickname. A failed query is not reported; it looks like a missing user.
QString TExpertStore::NickName(const TExpertRecord& record) const {
    QSqlQuery query(FDb);
    if (!Exec(query,
              QStringLiteral("SELECT OperName FROM t_operator WHERE OperID = ? AND DeptID = ?"),
              {record.Value(QStringLiteral("operid")).toString(),
               record.Value(QStringLiteral("DeptID")).toString()},
              nullptr) ||
        !query.next())
        return {};
    return query.value(0).toString();
}

// The record holds no key: the database assigns No, and the caller gets it back for later calls
// such as SetPhoto.
std::optional<qint64> TExpertStore::Insert(const TExpertRecord& record, QString* error) const {
    return FDialect.InsertAndReadKey(FDb, QStringLiteral("t_expert"), TExpertRecord::Columns(),
                                     Bound(record), QStringLiteral("No"), error);
}

// Writes every column, not just changed ones. A column missing from the record becomes NULL, so
// start from a loaded record when changing a few fields. The SET list and Bound follow the same
// column order, and the key comes last for the WHERE clause.
bool TExpertStore::Update(qint64 no, const TExpertRecord& record, QString* error) const {
    QStringList sets;
    for (const QString& column : TExpertRecord::Columns())
        sets << column + QStringLiteral(" = ?");
    return CrmExecChanging(
        FDb,
        QStringLiteral("UPDATE t_expert SET %1 WHERE No = ?").arg(sets.join(QLatin1String(", "))),
        Bound(record) << no, error);
}

// Touches the one column, so the rest of the row need not be loaded. This suits a new expert,
// whose photo name contains the key and can be built only once the row exists.
bool TExpertStore::SetPhoto(qint64 no, const QString& photo, QString* error) const {
    return CrmExecChanging(FDb, QStringLiteral("UPDATE t_expert SET Photo = ? WHERE No = ?"),
                           {photo.left(TExpertRecord::MaxLength(QStringLiteral("Photo"))), no},
                           error);
}

bool TExpertStore::Delete(const QList<qint64>& nos, QString* error) const {
    return InTransaction(
        FDb,
        [&](QString* failure) {
            QSqlQuery query(FDb);
            // The first failing statement ends the loop, and the false result rolls back the
            // deletions before it. A number that matches no row is not a failure, and an empty
            // list succeeds without deleting.
            for (const qint64 no : nos)
                if (!Exec(query, QStringLiteral("DELETE FROM t_expert WHERE No = ?"), {no},
                          failure))
                    return false;
            return true;
        },
        error);
}

// An edited profile already uses its account, so the test for a free account alone would drop it
// from its own choices; the comparison with keep lets it back in. On failure the list is empty, as
// it is when no account is free.
QList<TCrmPickItem> CrmExpertCtaChoices(const QSqlDatabase& db, const QString& deptId,
                                        const QString& keep, QString* error) {
    QList<TCrmPickItem> items;
    QSqlQuery query(db);
    // NOT EXISTS rather than NOT IN: a profile without an account (NULL)
    // would make NOT IN match nothing at all.
    if (!Exec(query,
              QStringLiteral("SELECT o.OperID, o.OperName, o.DeptID FROM t_operator o "
                             "WHERE o.Type = 2 AND o.DeptID = ? AND (o.OperID = ? OR NOT EXISTS "
                             "(SELECT 1 FROM t_expert e WHERE e.operid = o.OperID)) "
                             "ORDER BY o.DeptID, o.OperID"),
              {deptId, keep}, error))
        return items;
    while (query.next())
        items << TCrmPickItem{query.value(0).toString(), query.value(1).toString(),
                              query.value(2).toString()};
    return items;
}

QString TRelationItem::Text() const {
    return Name + QStringLiteral("（") + ID + QStringLiteral("）") +
           (GetSms ? QStringLiteral("【已经订阅短信指令】")
                   : QStringLiteral("【没有订阅短信指令】"));
}

// Both callers must select ID, nickname, number of relations and number of subscribed relations,
// in this order. The counts become flags, so 1 and 2 both read as true.
QList<TRelationItem> TExpertRelations::Items(const QString& sql, const QVariantList& values,
                                             QString* error) const {
    QList<TRelationItem> items;
    QSqlQuery query(FDb);
    query.setForwardOnly(true);
    if (!Exec(query, sql, values, error))
        return items;
    while (query.next())
        items << TRelationItem{query.value(0).toString(), query.value(1).toString(),
                               query.value(2).toLongLong() > 0, query.value(3).toLongLong() > 0};
    return items;
}

// The ID is bound three times: for the two counts and for the subquery that finds the follower's
// department. Unrelated experts are listed too, with both counts 0, so they can be ticked. An
// unknown follower yields a NULL department, which equals nothing, so the list is empty.
QList<TRelationItem> TExpertRelations::ExpertsOf(const QString& followerId, QString* error) const {
    // Counted, not joined: a relation stored twice still lists its expert once.
    return Items(QStringLiteral("SELECT o.OperID, o.OperName, "
                                "(SELECT COUNT(*) FROM t_userrel r WHERE r.expertid = o.OperID "
                                "AND r.custid = ?), "
                                "(SELECT COUNT(*) FROM t_userrel r WHERE r.expertid = o.OperID "
                                "AND r.custid = ? AND r.GetSms = 1) "
                                "FROM t_operator o WHERE o.Type = 2 AND o.DeptID = "
                                "(SELECT f.DeptID FROM t_operator f WHERE f.OperID = ?) "
                                "ORDER BY o.OperID"),
                 {followerId, followerId, followerId}, error);
}

// The mirror image of ExpertsOf: the counts fix the expert and vary the follower, and the
// department is taken from the expert.
QList<TRelationItem> TExpertRelations::FollowersOf(const QString& expertId, QString* error) const {
    return Items(QStringLiteral("SELECT o.OperID, o.OperName, "
                                "(SELECT COUNT(*) FROM t_userrel r WHERE r.custid = o.OperID "
                                "AND r.expertid = ?), "
                                "(SELECT COUNT(*) FROM t_userrel r WHERE r.custid = o.OperID "
                                "AND r.expertid = ? AND r.GetSms = 1) "
                                "FROM t_operator o WHERE o.Type IN (1, 4) AND o.DeptID = "
                                "(SELECT e.DeptID FROM t_operator e WHERE e.OperID = ?) "
                                "ORDER BY o.OperID"),
                 {expertId, expertId, expertId}, error);
}

// Brings the stored links of one side in line with the ticked IDs. With A and B stored and B and C
// ticked, A is deleted, B is left untouched with its subscription, and C is inserted unsubscribed.
// An empty list removes every link of fixedId. The column names become part of the SQL text, so
// they must be the fixed names the two callers pass.
bool TExpertRelations::Save(const QString& fixedColumn, const QString& fixedId,
                            const QString& otherColumn, const QStringList& ticked,
                            QString* error) const {
    const bool fixedIsExpert = fixedColumn == QLatin1String("expertid");
    return InTransaction(
        FDb,
        [&](QString* failure) {
            QSqlQuery query(FDb);
            if (!Exec(query,
                      QStringLiteral("SELECT %1 FROM t_userrel WHERE %2 = ?")
                          .arg(otherColumn, fixedColumn),
                      {fixedId}, failure))
                return false;
            // Read to the end before the loops, because they reuse the same query and would lose
            // the remaining rows. A link stored twice shrinks to one entry.
            QSet<QString> existing;
            while (query.next())
                existing.insert(query.value(0).toString());
            const QSet<QString> keep(ticked.cbegin(), ticked.cend());
            for (const QString& other : existing) {
                if (keep.contains(other))
                    continue;
                // Matches by the pair of IDs, so this one statement also removes duplicate rows of
                // the link.
                if (!Exec(query,
                          QStringLiteral("DELETE FROM t_userrel WHERE %1 = ? AND %2 = ?")
                              .arg(fixedColumn, otherColumn),
                          {fixedId, other}, failure))
                    return false;
            }
            // The ticked list may name an ID twice; remembering what was inserted keeps the second
            // from creating another row.
            QSet<QString> inserted;
            for (const QString& other : ticked) {
                if (existing.contains(other) || inserted.contains(other))
                    continue;
                inserted.insert(other);
                // The INSERT names its columns in one fixed order, so the pair is swapped when the
                // follower is the fixed side. The closing 0 means a new link starts without SMS.
                const QVariantList row = fixedIsExpert ? QVariantList{fixedId, other, 0}
                                                       : QVariantList{other, fixedId, 0};
                if (!Exec(query,
                          QStringLiteral(
                              "INSERT INTO t_userrel (expertid, custid, GetSms) VALUES (?, ?, ?)"),
                          row, failure))
                    return false;
            }
            return true;
        },
        error);
}

// The follower stays fixed and the experts vary; SaveFollowersOf passes the two columns the other
// way round.
bool TExpertRelations::SaveExpertsOf(const QString& followerId, const QStringList& experts,
                                     QString* error) const {
    return Save(QStringLiteral("custid"), followerId, QStringLiteral("expertid"), experts, error);
}

bool TExpertRelations::SaveFollowersOf(const QString& expertId, const QStringList& followers,
                                       QString* error) const {
    return Save(QStringLiteral("expertid"), expertId, QStringLiteral("custid"), followers, error);
}

// Changes every row of the pair, so a link stored twice cannot keep one row subscribed and the
// other not, which Items would still count as subscribed.
bool TExpertRelations::SetSubscription(const QString& expertId, const QString& followerId, bool on,
                                       QString* error) const {
    return CrmExecChanging(
        FDb, QStringLiteral("UPDATE t_userrel SET GetSms = ? WHERE expertid = ? AND custid = ?"),
        {TCrmDialect::BoolValue(on), expertId, followerId}, error);
}

// EXISTS lists a follower once even if the link is stored twice. Unlike FollowersOf, it filters by
// neither user type nor department: the subscription alone decides.
QList<TCrmPickItem> TExpertRelations::Subscribers(const QString& expertId, QString* error) const {
    QList<TCrmPickItem> items;
    QSqlQuery query(FDb);
    query.setForwardOnly(true);
    if (!Exec(query,
              QStringLiteral("SELECT o.OperID, o.OperName, o.DeptID FROM t_operator o "
                             "WHERE EXISTS (SELECT 1 FROM t_userrel r WHERE r.custid = o.OperID "
                             "AND r.expertid = ? AND r.GetSms = 1) ORDER BY o.OperID"),
              {expertId}, error))
        return items;
    while (query.next())
        items << TCrmPickItem{query.value(0).toString(), query.value(1).toString(),
                              query.value(2).toString()};
    return items;
}

// The figure is computed from the limit, so the text follows when the constant changes: 204800 /
// 1024 gives 200. The division drops fractions, so a limit in whole K is shown exactly.
QString ExpertPhotoTooLargeText() {
    return QStringLiteral("图片文件大小不能超过 %1K！").arg(ExpertPhotoMaxBytes / 1024);
}

// The part after the last dot counts: "a.PNG" passes, "a.jpg.exe" does not, and a name without a
// dot has an empty suffix that is not in the list.
bool IsExpertPhotoExtension(const QString& fileName) {
    static const QStringList allowed = {QStringLiteral("bmp"), QStringLiteral("jpg"),
                                        QStringLiteral("jpeg"), QStringLiteral("png"),
                                        QStringLiteral("gif")};
    return allowed.contains(QFileInfo(fileName).suffix().toLower());
}

// Takes only the last suffix and keeps its letter case: key 12 with "face.old.JPG" gives "12.JPG".
// A name without a suffix would give "12.", which is a reason to ask IsExpertPhotoExtension first.
QString ExpertPhotoName(qint64 no, const QString& chosenFile) {
    return QString::number(no) + QLatin1Char('.') + QFileInfo(chosenFile).suffix();
}

QString ExpertPageName(const QString& operId) {
    // Trimmed before the test, so an ID of blanks also gives an empty name rather than a bare
    // ".html".
    const QString id = operId.trimmed();
    return id.isEmpty() ? QString() : id + QStringLiteral(".html");
}

QString ExpertLinkPage(const QString& pageHost, const QString& operId, const QString& photoName) {
    // The ID is percent-encoded first and the whole address HTML-escaped afterwards, one layer for
    // each context: "a&b" becomes "a%26b" and stays one pid value. The host is only trimmed and
    // escaped, because percent-encoding would turn the colon before a port into "%3A".
    const QString href = QStringLiteral("http://") + pageHost.trimmed() +
                         QStringLiteral("/hudong.asp?pid=") +
                         QString::fromLatin1(QUrl::toPercentEncoding(operId.trimmed()));
    // The image address is relative, so the browser looks for the photo in the folder the page
    // came from. Percent-encoding also covers a slash, so photoName has to be a bare file name.
    return QStringLiteral("<html><head><a target=_blank href=\"") + href.toHtmlEscaped() +
           QStringLiteral("\"><img alt=点击访问专家服务专区 border=0 src=\"") +
           QString::fromLatin1(QUrl::toPercentEncoding(photoName)).toHtmlEscaped() +
           QStringLiteral("\" width=128 height=128/></a></head></html>");
}
