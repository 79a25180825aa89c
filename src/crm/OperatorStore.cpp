/*
 * Builds the SQL behind the user list and reads, adds, changes and deletes rows of t_operator. The
 * query half returns statements with their values still unbound: Base sets the rows a signed-in
 * user may see, Search adds conditions to it and Ordered appends the sort. The store half runs its
 * own statements, most of them through Prepared. Changes that touch more than one table run in a
 * transaction that ends in either Commit or a rollback on every path. When the database refuses an
 * insert or update, WhyRefused queries the table again to turn the engine's error into a result
 * the caller can act on.
 */
#include "OperatorStore.h"

#include "CustomerRecord.h"
#include "PasswordHash.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Name must equal the column name or alias in the SELECT of TOperatorQuery::Base, and Expression
// must be valid in that statement's ORDER BY. The two differ for joined columns: typename is the
// alias, b.TypeName the expression.
struct TColumn {
    const char* Name;
    const char* Expression; // what the grid sorts by
    const char* Title;
};

// The grid's columns in the order staff see them.
const QList<TColumn>& GridColumns() {
    // Columns() returns the names in this order, so moving an entry here moves the column. Type,
    // DeptID, EnumModule, custname and hascust are selected by Base but have no entry, so they
    // have no title and are not offered for sorting.
    static const QList<TColumn> columns = {
        {"OperID", "a.OperID", "用户账号"},         {"OperName", "a.OperName", "用户昵称"},
        {"RegDate", "a.RegDate", "注册时间"},       {"UseFlag", "a.UseFlag", "登录标志"},
        {"IBTeach", "a.IBTeach", "IB老师"},         {"SmsNum", "a.SmsNum", "短信余额"},
        {"logintimes", "a.logintimes", "登录次数"}, {"LoginDate", "a.LoginDate", "登录时间"},
        {"OperSex", "a.OperSex", "性别"},           {"Mobile1", "a.Mobile1", "手机号码"},
        {"UpOperID", "a.UpOperID", "所属上级"},     {"typename", "b.TypeName", "用户类别"},
        {"deptname", "c.DeptName", "单位名称"},     {"Notes", "a.Notes", "备注"},
    };
    return columns;
}

// The rows that name a user by his ID, carried along when the ID changes.
const QList<QPair<const char*, const char*>>& UserIdColumns() {
    // Update pastes these names straight into its SQL, since identifiers cannot be bound, so they
    // must stay literals from the code. A table appears once per column that can hold a user ID:
    // t_userrel names a user on either side of a relation. A new table that stores user IDs needs
    // an entry, or its rows keep the old ID after a rename.
    static const QList<QPair<const char*, const char*>> columns = {
        {"t_customer", "BOperID"},
        {"t_customer", "OperID"},
        {"t_userrel", "expertid"},
        {"t_userrel", "custid"},
        {"t_operator", "UpOperID"},
        {"t_expert", "operid"},
        {"T_SmsManage_Operator", "IOperID"},
        {"T_Writer", "OperID"},
        {"T_ChatRoom", "UserID"},
    };
    return columns;
}

// The result is false by design, so a bool method can report and leave in one return statement.
// Methods with another result type call it for the text alone. A null error pointer means the
// caller does not want the text.
bool Fail(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

// Values are bound by position, so their order must follow the question marks in sql. The query
// comes back prepared but not run; the caller calls exec. Being forward-only, it can be read with
// next() but not stepped back.
QSqlQuery Prepared(const QSqlDatabase& db, const QString& sql, const QVariantList& values) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(sql);
    for (const QVariant& value : values)
        query.addBindValue(value);
    return query;
}

// Runs a statement inside the open transaction; on failure rolls it back.
bool ExecOrRollBack(QSqlDatabase& db, const QString& sql, const QVariantList& values,
                    QString* error, int* affected = nullptr) {
    QSqlQuery query = Prepared(db, sql, values);
    if (!query.exec()) {
        // The text is copied first, because finishing the statement and rolling back may replace
        // the error. The statement is finished before the rollback so that it no longer holds its
        // table.
        const QString text = query.lastError().text();
        query.finish();
        // After a false result the transaction is already over, so callers return at once and do
        // not roll back again.
        db.rollback();
        return Fail(error, text);
    }
    if (affected)
        *affected = query.numRowsAffected();
    return true;
}

// A failed commit is rolled back as well, so the connection is not left inside a transaction that
// would swallow later statements. The error text is read before the rollback can replace it.
bool Commit(QSqlDatabase& db, QString* error) {
    if (db.commit())
        return true;
    const QString text = db.lastError().text();
    db.rollback();
    return Fail(error, text);
}

// The null keeps the string type, so the driver still knows what kind of parameter it binds.
// Loading turns NULL back into an empty text, so an empty optional field survives a load and a
// save unchanged.
QVariant TextOrNull(const QString& text) {
    return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
}

// Texts cut to their columns, so no engine refuses the row for a length
// the fields would not have let through anyway.
QVariantList Bound(const TOperatorRecord& r) {
    // The order must match RecordColumns and the SET list in Update, and the ID must stay first,
    // because Update reads the stored form of it from there. Trimming comes before cutting, so
    // leading blanks do not use up the column: two blanks followed by a 20-character ID keep all
    // 20 characters.
    return {r.OperID.trimmed().left(20), r.OperName.trimmed().left(30), r.OperSex ? 1 : 0, r.Type,
            r.EnumModule.left(100), TextOrNull(r.DeptID.trimmed().left(4)),
            // A blank mobile is stored empty, never NULL, so the unique
            // index's "not empty" rule covers every spelling of no number.
            r.Mobile1.trimmed().left(20), TextOrNull(r.Notes.left(500)),
            TextOrNull(r.UpOperID.trimmed().left(20))};
}

// One order shared by three places: Load reads the columns by index 0 to 8, Bound supplies the
// values in this order, and Insert appends its five extra columns after them. A column added here
// has to be added in all three, and in the SET list of Update.
const QString RecordColumns =
    QStringLiteral("OperID, OperName, OperSex, Type, EnumModule, DeptID, Mobile1, Notes, UpOperID");

} // namespace

TOperatorQuery::TOperatorQuery(TCrmDialect dialect, TCrmSignIn signIn)
    : FDialect(dialect), FSignIn(std::move(signIn)) {}

// Customer data comes from subqueries instead of a join, so a user with several t_customer rows
// still gives one row in the list; MAX then picks one of the names. The LEFT JOINs keep users
// whose type or department has no matching row.
TCrmStatement TOperatorQuery::Base() const {
    TCrmStatement statement;
    statement.Sql = QStringLiteral(
        "SELECT a.OperID, a.OperName, a.RegDate, a.UseFlag, a.IBTeach, a.SmsNum, a.logintimes, "
        "a.LoginDate, a.OperSex, a.Mobile1, a.UpOperID, b.TypeName AS typename, "
        "c.DeptName AS deptname, a.Notes, a.Type, a.DeptID, a.EnumModule, "
        "(SELECT MAX(k.CustName) FROM t_customer k WHERE k.OperID = a.OperID) AS custname, "
        "(CASE WHEN EXISTS (SELECT 1 FROM t_customer k WHERE k.OperID = a.OperID) "
        "THEN 1 ELSE 0 END) AS hascust "
        "FROM t_operator a LEFT JOIN T_OperType b ON b.TypeID = a.Type "
        "LEFT JOIN t_dept c ON c.DeptID = a.DeptID");
    // Search relies on this test: it assumes a WHERE is present exactly when the user is not a
    // super administrator. The department is the first bound value, so later conditions have to
    // append both their SQL and their values.
    if (!IsSuper()) {
        statement.Sql += QStringLiteral(" WHERE a.DeptID = ? AND a.Type <> 99");
        statement.Values << FSignIn.DeptID;
    }
    return statement;
}

// Conditions are joined with AND, and the text and its value are appended together so that
// positions stay matched. For a super administrator who fills in nickname and mobile, the first
// gets WHERE and the second AND; for anyone else both get AND, because Base already wrote the
// WHERE.
TCrmStatement TOperatorQuery::Search(const TOperatorSearch& search) const {
    TCrmStatement statement = Base();
    bool hasWhere = !IsSuper();
    const QList<QPair<QString, QString>> conditions = {
        {QStringLiteral("a.OperID"), search.OperID},
        {QStringLiteral("a.OperName"), search.OperName},
        {QStringLiteral("a.Mobile1"), search.Mobile}};
    for (const auto& [column, text] : conditions) {
        if (text.trimmed().isEmpty())
            continue;
        statement.Sql += hasWhere ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ");
        statement.Sql += FDialect.PrefixLike(column);
        statement.Values << FDialect.PrefixPattern(text.trimmed());
        hasWhere = true;
    }
    return statement;
}

// Rows must not carry an ORDER BY yet. The values pass through unchanged, as the sort text is
// appended after the last condition.
TCrmStatement TOperatorQuery::Ordered(const TCrmStatement& rows, const TCrmGridSort& sort) const {
    return {rows.Sql + QStringLiteral(" ORDER BY ") + sort.OrderBy(), rows.Values};
}

TCrmGridSort TOperatorQuery::GridSort() {
    QList<QPair<QString, QString>> sortable;
    for (const TColumn& column : GridColumns())
        sortable.append({QString::fromLatin1(column.Name), QString::fromLatin1(column.Expression)});
    // RegDate and DeptID can be equal for several users; the user ID settles such ties, so the
    // rows keep a fixed order.
    return TCrmGridSort(sortable, QStringLiteral("a.RegDate DESC, a.DeptID"),
                        QStringLiteral("a.OperID"));
}

QStringList TOperatorQuery::Columns() {
    QStringList names;
    for (const TColumn& column : GridColumns())
        names << QString::fromLatin1(column.Name);
    return names;
}

// A column without an entry gets its own name as title. Names are plain ASCII, while titles hold
// Chinese text and so are decoded as UTF-8. The comparison is case-sensitive.
QString TOperatorQuery::Title(const QString& column) {
    for (const TColumn& c : GridColumns())
        if (column == QLatin1String(c.Name))
            return QString::fromUtf8(c.Title);
    return column;
}

// An empty list can mean that no type exists or that the query failed; in the second case error is
// filled in.
QList<TCrmPickItem> TOperatorQuery::TypeChoices(const QSqlDatabase& db, QString* error) const {
    QList<TCrmPickItem> types;
    QSqlQuery query = Prepared(
        db,
        IsSuper()
            ? QStringLiteral("SELECT TypeID, TypeName FROM T_OperType ORDER BY TypeID")
            : QStringLiteral(
                  "SELECT TypeID, TypeName FROM T_OperType WHERE TypeID <> 99 ORDER BY TypeID"),
        {});
    if (!query.exec()) {
        Fail(error, query.lastError().text());
        return types;
    }
    while (query.next())
        types.append({query.value(0).toString(), query.value(1).toString(), {}});
    return types;
}

// Gives nullopt both when the query fails and when no row has the ID; the text tells them apart.
// The ID is bound as given, without trimming.
std::optional<TOperatorRecord> TOperatorStore::Load(const QString& operId, QString* error) const {
    QSqlQuery query = Prepared(FDb,
                               QStringLiteral("SELECT ") + RecordColumns +
                                   QStringLiteral(" FROM t_operator WHERE OperID = ?"),
                               {operId});
    if (!query.exec()) {
        Fail(error, query.lastError().text());
        return std::nullopt;
    }
    if (!query.next()) {
        Fail(error, QStringLiteral("the row no longer exists"));
        return std::nullopt;
    }
    // The indexes follow RecordColumns. A NULL text reads as empty and a NULL number as 0, so a
    // row without OperSex loads as false, not as the record's default of true.
    TOperatorRecord r;
    r.OperID = query.value(0).toString();
    r.OperName = query.value(1).toString();
    r.OperSex = query.value(2).toInt() != 0;
    r.Type = query.value(3).toInt();
    r.EnumModule = query.value(4).toString();
    r.DeptID = query.value(5).toString();
    r.Mobile1 = query.value(6).toString();
    r.Notes = query.value(7).toString();
    r.UpOperID = query.value(8).toString();
    return r;
}

// False means either that the ID is free or that the query failed, so a caller who must know the
// difference has to look at error. The ID is trimmed because Bound trims it before storing.
bool TOperatorStore::IdExists(const QString& operId, QString* error) const {
    QSqlQuery query = Prepared(FDb, QStringLiteral("SELECT 1 FROM t_operator WHERE OperID = ?"),
                               {operId.trimmed()});
    if (!query.exec())
        return Fail(error, query.lastError().text());
    return query.next();
}

bool TOperatorStore::MobileTaken(const QString& mobile, const QString& exceptId,
                                 QString* error) const {
    // Any number of users may have no mobile number, so a blank one never counts as taken and
    // needs no query.
    if (mobile.trimmed().isEmpty())
        return false;
    QSqlQuery query =
        Prepared(FDb, QStringLiteral("SELECT 1 FROM t_operator WHERE Mobile1 = ? AND OperID <> ?"),
                 {mobile.trimmed(), exceptId.trimmed()});
    if (!query.exec())
        return Fail(error, query.lastError().text());
    return query.next();
}

// A null exceptId marks an insert, where any row with the ID is a conflict. For an update the ID
// counts only if it was changed: zhang renamed to an existing li is a conflict, while zhang kept
// as zhang would just find his own row. Callers must have rolled back before this runs, or a
// renamed row could be found under its new ID and reported as its own conflict.
TOperatorSaveResult TOperatorStore::WhyRefused(const TOperatorRecord& record,
                                               const QString& exceptId, const QString& dbError,
                                               QString* error) const {
    // The unique keys refused the row; which one is read back, the same
    // way on every engine.
    if (exceptId.isNull() ? IdExists(record.OperID)
                          : (record.OperID.trimmed() != exceptId && IdExists(record.OperID))) {
        Fail(error, IdTakenText());
        return TOperatorSaveResult::IdTaken;
    }
    // For an insert the record's own ID is the exception, which excludes nobody, as the step
    // before found no row with it.
    if (MobileTaken(record.Mobile1, exceptId.isNull() ? record.OperID : exceptId)) {
        Fail(error, MobileTakenText());
        return TOperatorSaveResult::MobileTaken;
    }
    // The lookups above pass no error pointer, so if one of them fails, the database's first
    // message still reaches the caller.
    Fail(error, dbError);
    return TOperatorSaveResult::Failed;
}

// A new user may log in at once (UseFlag 1) and starts with no teacher mark, no SMS balance and no
// logins. The password is not part of this statement; SetPassword stores it. Being a single
// statement, the insert needs no transaction of its own.
TOperatorSaveResult TOperatorStore::Insert(const TOperatorRecord& record, QString* error) const {
    QSqlQuery query =
        Prepared(FDb,
                 QStringLiteral("INSERT INTO t_operator (") + RecordColumns +
                     QStringLiteral(", UseFlag, IBTeach, SmsNum, logintimes, RegDate) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 0, 0, 0, ?)"),
                 Bound(record) << FDialect.DateTimeText(QDateTime::currentDateTime()));
    if (query.exec())
        return TOperatorSaveResult::Saved;
    const QString text = query.lastError().text();
    // Finishing the refused statement releases it before WhyRefused runs its lookups on the same
    // connection.
    query.finish();
    return WhyRefused(record, QString(), text, error);
}

TOperatorSaveResult TOperatorStore::Update(const QString& originalId, const TOperatorRecord& record,
                                           QString* error) const {
    // Starting a transaction needs a non-const object, and this method is const. The copy refers
    // to the same connection, so statements run through FDb would belong to the transaction too.
    QSqlDatabase db = FDb;
    if (!db.transaction()) {
        Fail(error, db.lastError().text());
        return TOperatorSaveResult::Failed;
    }
    QString dbError;
    int affected = 0;
    QVariantList values = Bound(record);
    // The old ID is the tenth value and fills the WHERE clause; the first nine fill the SET list.
    values << originalId;
    if (!ExecOrRollBack(db,
                        QStringLiteral("UPDATE t_operator SET OperID = ?, OperName = ?, "
                                       "OperSex = ?, Type = ?, EnumModule = ?, DeptID = ?, "
                                       "Mobile1 = ?, Notes = ?, UpOperID = ? WHERE OperID = ?"),
                        values, &dbError, &affected))
        return WhyRefused(record, originalId, dbError, error);
    if (affected == 0) {
        db.rollback();
        Fail(error, QStringLiteral("the row no longer exists"));
        return TOperatorSaveResult::Failed;
    }
    // The ID is taken from the bound values because that is the text actually stored: " li " was
    // trimmed to "li", and the other tables must receive exactly that. If only blanks were added
    // around the ID, it equals originalId and no other table is touched.
    const QString newId = values.first().toString();
    if (newId != originalId) {
        for (const auto& [table, column] : UserIdColumns()) {
            // A failure in any table has already rolled back the user's row and the tables done
            // before it, so returning is enough.
            if (!ExecOrRollBack(db,
                                QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?")
                                    .arg(QLatin1String(table), QLatin1String(column)),
                                {newId, originalId}, error))
                return TOperatorSaveResult::Failed;
        }
    }
    // Some engines check constraints as late as the commit, so a refusal here is explained the
    // same way as one from the UPDATE.
    if (!Commit(db, &dbError))
        return WhyRefused(record, originalId, dbError, error);
    return TOperatorSaveResult::Saved;
}

// Ownership is counted through BOperID; customers that carry the ID in another column do not stop
// the delete. The order is count, relations, user, commit, and each early exit ends the
// transaction.
TOperatorDeleteResult TOperatorStore::Delete(const QString& operId, QString* error) const {
    QSqlDatabase db = FDb;
    if (!db.transaction()) {
        Fail(error, db.lastError().text());
        return TOperatorDeleteResult::Failed;
    }
    // Checked inside the transaction, so a customer given to the user
    // meanwhile is seen on engines that lock, and the rows stay together.
    QSqlQuery owned =
        Prepared(db, QStringLiteral("SELECT COUNT(*) FROM t_customer WHERE BOperID = ?"), {operId});
    if (!owned.exec() || !owned.next()) {
        const QString text = owned.lastError().text();
        owned.finish();
        db.rollback();
        Fail(error, text);
        return TOperatorDeleteResult::Failed;
    }
    const bool ownsCustomers = owned.value(0).toLongLong() > 0;
    // The count is finished before anything is deleted, since an open read can block the commit on
    // engines such as SQLite.
    owned.finish();
    if (ownsCustomers) {
        // Nothing has been written yet, but the transaction still has to be closed before
        // returning.
        db.rollback();
        Fail(error, OwnsCustomersText());
        return TOperatorDeleteResult::OwnsCustomers;
    }
    int affected = 0;
    // The ID is bound twice because the user can stand on either side of a relation. The || stops
    // at the first failure, so the user's row is not touched after a rollback.
    if (!ExecOrRollBack(db,
                        QStringLiteral("DELETE FROM t_userrel WHERE expertid = ? OR custid = ?"),
                        {operId, operId}, error) ||
        !ExecOrRollBack(db, QStringLiteral("DELETE FROM t_operator WHERE OperID = ?"), {operId},
                        error, &affected))
        return TOperatorDeleteResult::Failed;
    // Another client may have deleted the user first; the rollback brings back any relations
    // removed just above.
    if (affected == 0) {
        db.rollback();
        Fail(error, QStringLiteral("the row no longer exists"));
        return TOperatorDeleteResult::Failed;
    }
    if (!Commit(db, error))
        return TOperatorDeleteResult::Failed;
    return TOperatorDeleteResult::Deleted;
}

// Make draws a new salt on each call, so setting the same password twice stores two different
// texts. A stored password therefore has to be checked with CheckPassword, not by comparing
// hashes.
bool TOperatorStore::SetPassword(const QString& operId, const QString& password,
                                 QString* error) const {
    return CrmExecChanging(FDb,
                           QStringLiteral("UPDATE t_operator SET password = ? WHERE OperID = ?"),
                           {TPasswordHash::Make(password), operId}, error);
}

// Three outcomes: true or false once the row was read, nullopt when it could not be. A caller must
// test for nullopt first, or a database error looks like a wrong password.
std::optional<bool> TOperatorStore::CheckPassword(const QString& operId, const QString& password,
                                                  QString* error) const {
    QSqlQuery query =
        Prepared(FDb, QStringLiteral("SELECT password FROM t_operator WHERE OperID = ?"), {operId});
    if (!query.exec()) {
        Fail(error, query.lastError().text());
        return std::nullopt;
    }
    if (!query.next()) {
        Fail(error, QStringLiteral("the row no longer exists"));
        return std::nullopt;
    }
    const QString stored = query.value(0).toString();
    // A text with the hash prefix goes to Verify and is never compared as plain text, so entering
    // the stored hash itself does not match.
    if (TPasswordHash::IsHash(stored))
        return TPasswordHash::Verify(stored, password);
    // An empty column never admits an empty password.
    return !stored.isEmpty() && stored == password;
}

bool TOperatorStore::SetUseFlag(const QString& operId, bool mayLogIn, QString* error) const {
    return CrmExecChanging(FDb,
                           QStringLiteral("UPDATE t_operator SET UseFlag = ? WHERE OperID = ?"),
                           {mayLogIn ? 1 : 0, operId}, error);
}

// Like UseFlag, this column is not in RecordColumns, so Update leaves it as it is and this method
// is the way to change it here.
bool TOperatorStore::SetIBTeach(const QString& operId, bool teacher, QString* error) const {
    return CrmExecChanging(FDb,
                           QStringLiteral("UPDATE t_operator SET IBTeach = ? WHERE OperID = ?"),
                           {teacher ? 1 : 0, operId}, error);
}

// Empty can mean an unknown department, a NULL list or a failed query; error is filled in just for
// the last.
QString TOperatorStore::DeptModules(const QString& deptId, QString* error) const {
    QSqlQuery query = Prepared(
        FDb, QStringLiteral("SELECT DeptEnumModule FROM t_dept WHERE DeptID = ?"), {deptId});
    if (!query.exec()) {
        Fail(error, query.lastError().text());
        return {};
    }
    return query.next() ? query.value(0).toString() : QString();
}

// As with DeptModules, 0 also stands for an unknown department or a failed query.
int TOperatorStore::DeptSmsNum(const QString& deptId, QString* error) const {
    QSqlQuery query =
        Prepared(FDb, QStringLiteral("SELECT SmsNum FROM t_dept WHERE DeptID = ?"), {deptId});
    if (!query.exec()) {
        Fail(error, query.lastError().text());
        return 0;
    }
    return query.next() ? query.value(0).toInt() : 0;
}

QString TOperatorStore::IdTakenText() {
    return QStringLiteral("该用户账号已被注册过，请重新设置一个新的用户账号！");
}

QString TOperatorStore::MobileTakenText() {
    return QStringLiteral("用户手机号码不允许重复，请重新输入！");
}

QString TOperatorStore::OwnsCustomersText() {
    return QStringLiteral("该用户名下还有客户，请先更换客户所属人员后再删除！");
}
