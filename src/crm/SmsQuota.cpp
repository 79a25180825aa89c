/*
 * Records SMS top-ups for departments and users and keeps the balances in step with them. Each
 * change runs in one transaction that writes the top-up row and moves the balance by the
 * difference between the new and the old amount. Amounts pass TSmsAmount::Parse before a
 * transaction is opened. A user's top-up also needs room in the department's quota, which is
 * checked while the department's row is locked. Lists and quota queries are plain reads without a
 * transaction.
 */
#include "SmsQuota.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// Rolls back unless committed, so every early return leaves the balances
// and the top-ups as they were.
class TTransaction {
public:
    // FDb must be declared before FOpen, because members are initialised in declaration order and
    // FOpen comes from calling transaction() on FDb.
    explicit TTransaction(QSqlDatabase db) : FDb(std::move(db)), FOpen(FDb.transaction()) {}
    ~TTransaction() {
        if (FOpen)
            FDb.rollback();
    }
    // A copy would roll back the same transaction a second time.
    TTransaction(const TTransaction&) = delete;
    TTransaction& operator=(const TTransaction&) = delete;

    bool IsOpen() const { return FOpen; }
    // The pointer is written without a null test, so callers must pass a real one. On failure
    // FOpen stays true, and the destructor then rolls back.
    bool Commit(QString* error) {
        if (!FDb.commit()) {
            *error = FDb.lastError().text();
            return false;
        }
        FOpen = false;
        return true;
    }

private:
    QSqlDatabase FDb;
    bool FOpen;
};

// Statements run one at a time and finished at once: SQLite cannot commit
// while a statement is still stepping.
class TRunner {
public:
    explicit TRunner(QSqlDatabase db) : FDb(std::move(db)) {}

    // The query is local, so its statement ends when this returns. A result of true says that the
    // statement ran, not that a row matched; pass affected to learn that.
    bool Exec(const QString& sql, const QVariantList& values, int* affected = nullptr) {
        QSqlQuery query(FDb);
        if (!Prepare(query, sql, values))
            return false;
        if (affected)
            *affected = query.numRowsAffected();
        return true;
    }
    // The first row's values; an empty list when there is no row.
    std::optional<QVariantList> First(const QString& sql, const QVariantList& values, int columns) {
        // There are three outcomes to tell apart: nullopt for a failed statement, an empty list
        // for no row, and otherwise as many values as columns asks for.
        QSqlQuery query(FDb);
        query.setForwardOnly(true);
        if (!Prepare(query, sql, values))
            return std::nullopt;
        QVariantList row;
        if (query.next()) {
            for (int i = 0; i < columns; ++i)
                row << query.value(i);
        }
        query.finish();
        return row;
    }
    // Reads by position, so the statement must select its columns in the order of TopUpColumns. An
    // empty list means no top-ups, nullopt a failed query.
    std::optional<QList<TSmsTopUp>> TopUps(const QString& sql, const QVariantList& values) {
        QSqlQuery query(FDb);
        query.setForwardOnly(true);
        if (!Prepare(query, sql, values))
            return std::nullopt;
        QList<TSmsTopUp> rows;
        while (query.next()) {
            TSmsTopUp row;
            row.PID = query.value(0).toLongLong();
            row.Date = StoredDateTime(query.value(1));
            // Trimmed so that blanks padded on by a fixed-width column do not become part of the
            // ID.
            row.Target = query.value(2).toString().trimmed();
            row.Nums = query.value(3).toInt();
            row.Remark = query.value(4).toString();
            rows << row;
        }
        return rows;
    }
    // A later success does not clear the text, so it has a meaning only right after a call that
    // failed.
    QString Error() const { return FError; }

private:
    // Drivers hand a date over either as a date value or as text. Text is brought to ISO form and
    // cut to whole seconds: "2024-05-01 09:30:00.000" becomes "2024-05-01T09:30:00", which is 19
    // characters. Text that does not fit gives an invalid QDateTime.
    static QDateTime StoredDateTime(const QVariant& value) {
        if (value.metaType().id() == QMetaType::QDateTime)
            return value.toDateTime();
        QString text = value.toString().trimmed();
        text.replace(QLatin1Char(' '), QLatin1Char('T'));
        return QDateTime::fromString(text.left(19), Qt::ISODate);
    }
    // Runs the statement as well as preparing it, so after true the caller can read rows at once.
    // Values are bound by position.
    bool Prepare(QSqlQuery& query, const QString& sql, const QVariantList& values) {
        query.prepare(sql);
        for (const QVariant& value : values)
            query.addBindValue(value);
        if (!query.exec()) {
            FError = query.lastError().text();
            return false;
        }
        return true;
    }

    QSqlDatabase FDb;
    QString FError;
};

// For a rule the user can act on: a bad amount, another department's user or a spent quota.
// Vanished rows and database errors go through Failed instead.
TSmsChange Refused(const QString& text) {
    return {TSmsChange::Refused, text};
}

TSmsChange Failed(const QString& text) {
    return {TSmsChange::Failed, text};
}

TSmsChange Saved() {
    return {TSmsChange::Saved, QString()};
}

QString GoneText() {
    return QStringLiteral("该充值记录已不存在！");
}

QString UserGoneText() {
    return QStringLiteral("该用户已不存在！");
}

// Taking the department row's write lock before reading what was handed out
// makes the check and the write one step for every other administrator.
bool LockDept(TRunner& run, const QString& deptId) {
    // Setting SmsNum to itself changes no value but makes the engine take the write lock, which
    // lasts until the transaction ends. It must therefore run inside one. It also succeeds when no
    // department matches, as for a user without a department.
    return run.Exec(QStringLiteral("UPDATE t_dept SET SmsNum = SmsNum WHERE DeptID = ?"), {deptId});
}

// Balance is the department's own SmsNum, which handing out does not lower. HandedOut sums the
// top-ups of the users who belong to the department now, so a user who changes department takes
// his top-ups along. Messages already sent do not lower it, because it adds up top-ups, not the
// users' remaining balances.
std::optional<TSmsQuota> ReadQuota(TRunner& run, const QString& deptId) {
    const auto balance = run.First(
        QStringLiteral("SELECT COALESCE(SmsNum, 0) FROM t_dept WHERE DeptID = ?"), {deptId}, 1);
    if (!balance)
        return std::nullopt;
    const auto handedOut =
        run.First(QStringLiteral("SELECT COALESCE(SUM(s.INums), 0) FROM T_SmsManage_Operator s "
                                 "JOIN t_operator o ON o.OperID = s.IOperID WHERE o.DeptID = ?"),
                  {deptId}, 1);
    if (!handedOut)
        return std::nullopt;
    TSmsQuota quota;
    quota.DeptID = deptId;
    // An unknown department counts as a balance of 0, so nothing can be handed out from it.
    quota.Balance = balance->isEmpty() ? 0 : balance->at(0).toLongLong();
    quota.HandedOut = handedOut->isEmpty() ? 0 : handedOut->at(0).toLongLong();
    return quota;
}

// The order is the one TRunner::TopUps reads. The %1 takes the target column, IDeptID or IOperID,
// and the statement must give the top-up table the alias s.
const QString TopUpColumns = QStringLiteral("s.PID, s.IDate, %1, s.INums, s.IRemark");

} // namespace

QString TSmsAmount::EmptyText() {
    return QStringLiteral("请输入充值数量！");
}

QString TSmsAmount::OutOfRangeText() {
    return QStringLiteral("充值数量必须是1到%1之间的整数！").arg(MaxAmount);
}

// Fills why on a refusal and leaves it alone on success. Blanks around the number are ignored.
std::optional<int> TSmsAmount::Parse(const QString& text, QString* why) {
    const QString amount = text.trimmed();
    auto refuse = [why](const QString& reason) -> std::optional<int> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    if (amount.isEmpty())
        return refuse(EmptyText());
    // The length is checked before the conversion, so a very long input is refused without being
    // converted. Leading zeros count as digits here.
    if (amount.size() > MaxDigits)
        return refuse(OutOfRangeText());
    // Allows nothing but the digits 0 to 9. This refuses "-5" and "1.5", and also "+5", which
    // toInt would accept.
    for (const QChar c : amount) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return refuse(OutOfRangeText());
    }
    const int value = amount.toInt();
    if (value < 1 || value > MaxAmount)
        return refuse(OutOfRangeText());
    return value;
}

// Newest first; the PID orders top-ups that share a time. An unknown department gives an empty
// list, not an error.
std::optional<QList<TSmsTopUp>> TDeptSmsStore::List(const QString& deptId, QString* error) const {
    TRunner run(FDb);
    auto rows = run.TopUps(QStringLiteral("SELECT %1 FROM T_SmsManage_Dept s WHERE s.IDeptID = ? "
                                          "ORDER BY s.IDate DESC, s.PID DESC")
                               .arg(TopUpColumns.arg(QStringLiteral("s.IDeptID"))),
                           {deptId.trimmed()});
    if (!rows && error)
        *error = run.Error();
    return rows;
}

TSmsChange TDeptSmsStore::Add(const QString& deptId, int nums, const QString& remark,
                              const QDateTime& when) const {
    QString why;
    // The number goes through the same check as typed text, so a caller that skipped the input
    // field meets the same limits; 0 and negative amounts are refused.
    if (!TSmsAmount::Parse(QString::number(nums), &why))
        return Refused(why);
    TRunner run(FDb);
    TTransaction transaction(FDb);
    if (!transaction.IsOpen())
        return Failed(FDb.lastError().text());
    int changed = 0;
    // The balance is raised before the top-up is written. The UPDATE takes the department's row
    // lock and shows through changed whether the department exists, so no top-up is recorded for
    // one that is gone. If the INSERT then fails, the transaction's destructor takes the raise
    // back.
    if (!run.Exec(QStringLiteral("UPDATE t_dept SET SmsNum = COALESCE(SmsNum, 0) + ? "
                                 "WHERE DeptID = ?"),
                  {nums, deptId.trimmed()}, &changed))
        return Failed(run.Error());
    if (changed == 0)
        return Failed(QStringLiteral("该部门已不存在！"));
    if (!run.Exec(QStringLiteral("INSERT INTO T_SmsManage_Dept (IDate, IDeptID, INums, IRemark) "
                                 "VALUES (?, ?, ?, ?)"),
                  {FDialect.DateTimeText(when), deptId.trimmed(), nums,
                   remark.left(TSmsAmount::MaxRemarkLength)}))
        return Failed(run.Error());
    QString error;
    return transaction.Commit(&error) ? Saved() : Failed(error);
}

namespace {

// Moves a department top-up to a new amount (nothing: deletes it) and the
// department's balance by the difference.
TSmsChange ChangeDeptTopUp(QSqlDatabase db, qint64 pid, std::optional<int> nums,
                           const QString& remark) {
    // The runner is created before the transaction, so it outlives it: locals are destroyed in
    // reverse order, and any rollback happens first.
    TRunner run(db);
    TTransaction transaction(db);
    if (!transaction.IsOpen())
        return Failed(db.lastError().text());
    // The department has to be known before its row can be locked, so the top-up is read twice:
    // here for the department, and under the lock for the amount.
    const auto dept =
        run.First(QStringLiteral("SELECT IDeptID FROM T_SmsManage_Dept WHERE PID = ?"), {pid}, 1);
    if (!dept)
        return Failed(run.Error());
    if (dept->isEmpty())
        return Failed(GoneText());
    const QString deptId = dept->at(0).toString().trimmed();
    if (!LockDept(run, deptId))
        return Failed(run.Error());
    // Read under the lock: an edit saved meanwhile is the one to undo.
    const auto old = run.First(QStringLiteral("SELECT COALESCE(INums, 0) FROM T_SmsManage_Dept "
                                              "WHERE PID = ?"),
                               {pid}, 1);
    if (!old)
        return Failed(run.Error());
    if (old->isEmpty())
        return Failed(GoneText());
    // A missing amount counts as 0. Changing 500 to 300 gives -200, changing it to 800 gives +300,
    // and deleting it gives -500.
    const int difference = nums.value_or(0) - old->at(0).toInt();
    // An edit keeps the top-up's original date and department; the amount and the remark are all
    // it replaces.
    const bool written =
        nums ? run.Exec(QStringLiteral("UPDATE T_SmsManage_Dept SET INums = ?, IRemark = ? "
                                       "WHERE PID = ?"),
                        {*nums, remark.left(TSmsAmount::MaxRemarkLength), pid})
             : run.Exec(QStringLiteral("DELETE FROM T_SmsManage_Dept WHERE PID = ?"), {pid});
    if (!written)
        return Failed(run.Error());
    // Adds to the stored value instead of writing a total worked out earlier, so changes others
    // made to the balance are kept.
    if (!run.Exec(QStringLiteral("UPDATE t_dept SET SmsNum = COALESCE(SmsNum, 0) + ? "
                                 "WHERE DeptID = ?"),
                  {difference, deptId}))
        return Failed(run.Error());
    QString error;
    return transaction.Commit(&error) ? Saved() : Failed(error);
}

} // namespace

TSmsChange TDeptSmsStore::Edit(qint64 pid, int nums, const QString& remark) const {
    QString why;
    if (!TSmsAmount::Parse(QString::number(nums), &why))
        return Refused(why);
    return ChangeDeptTopUp(FDb, pid, nums, remark);
}

// The missing amount is what asks for a delete; the empty remark is not used then.
TSmsChange TDeptSmsStore::Remove(qint64 pid) const {
    return ChangeDeptTopUp(FDb, pid, std::nullopt, QString());
}

QString TOperatorSmsStore::QuotaExceededText() {
    return QStringLiteral("可用余额不足，请尽快充值！");
}

QString TOperatorSmsStore::OtherDeptText() {
    return QStringLiteral("只能给本部门的用户充值！");
}

std::optional<QList<TSmsTopUp>> TOperatorSmsStore::List(const QString& operId,
                                                        QString* error) const {
    TRunner run(FDb);
    auto rows = run.TopUps(QStringLiteral("SELECT %1 FROM T_SmsManage_Operator s "
                                          "WHERE s.IOperID = ? ORDER BY s.IDate DESC, s.PID DESC")
                               .arg(TopUpColumns.arg(QStringLiteral("s.IOperID"))),
                           {operId.trimmed()});
    if (!rows && error)
        *error = run.Error();
    return rows;
}

// The department is the one the user belongs to now, not the one he had when the top-up was made.
// An empty deptId lists the top-ups of users without a department, because the COALESCE turns
// their NULL into an empty text. The join leaves out top-ups whose user no longer exists.
std::optional<QList<TSmsTopUp>> TOperatorSmsStore::Log(const QString& deptId,
                                                       QString* error) const {
    TRunner run(FDb);
    auto rows = run.TopUps(QStringLiteral("SELECT %1 FROM T_SmsManage_Operator s "
                                          "JOIN t_operator o ON o.OperID = s.IOperID "
                                          "WHERE COALESCE(o.DeptID, '') = ? "
                                          "ORDER BY s.IDate DESC, s.PID DESC")
                               .arg(TopUpColumns.arg(QStringLiteral("s.IOperID"))),
                           {deptId.trimmed()});
    if (!rows && error)
        *error = run.Error();
    return rows;
}

// Reads the top-ups without joining the users, so entries whose user is gone appear here though
// Log leaves them out.
std::optional<QList<TSmsTopUp>> TOperatorSmsStore::LogAll(QString* error) const {
    TRunner run(FDb);
    auto rows = run.TopUps(QStringLiteral("SELECT %1 FROM T_SmsManage_Operator s "
                                          "ORDER BY s.IDate DESC, s.PID DESC")
                               .arg(TopUpColumns.arg(QStringLiteral("s.IOperID"))),
                           {});
    if (!rows && error)
        *error = run.Error();
    return rows;
}

// An empty text is a valid answer and means that the user has no department. nullopt covers both a
// failed query and an unknown user, with the reason in error.
std::optional<QString> TOperatorSmsStore::DeptOf(const QString& operId, QString* error) const {
    TRunner run(FDb);
    const auto row =
        run.First(QStringLiteral("SELECT COALESCE(DeptID, '') FROM t_operator WHERE OperID = ?"),
                  {operId.trimmed()}, 1);
    if (!row) {
        if (error)
            *error = run.Error();
        return std::nullopt;
    }
    if (row->isEmpty()) {
        if (error)
            *error = UserGoneText();
        return std::nullopt;
    }
    return row->at(0).toString().trimmed();
}

// Takes no lock, so the figures can be out of date by the time a top-up is saved. ChangeUserTopUp
// reads them again under the lock and decides by those.
std::optional<TSmsQuota> TOperatorSmsStore::Quota(const QString& deptId, QString* error) const {
    TRunner run(FDb);
    auto quota = ReadQuota(run, deptId.trimmed());
    if (!quota && error)
        *error = run.Error();
    return quota;
}

namespace {

// Gives a user's top-up a new amount (a new top-up when pid is 0, a delete
// when nums is empty) and moves the user's balance by the difference, after
// checking a rise against the department's quota under its lock.
TSmsChange ChangeUserTopUp(QSqlDatabase db, const TCrmDialect& dialect, qint64 pid,
                           const QString& newOperId, std::optional<int> nums, const QString& remark,
                           const QDateTime& when, const QString& actingDept) {
    TRunner run(db);
    TTransaction transaction(db);
    if (!transaction.IsOpen())
        return Failed(db.lastError().text());
    QString operId = newOperId.trimmed();
    // For a stored top-up the user comes from its row and newOperId is ignored, which is why Edit
    // and Remove can pass an empty one.
    if (pid != 0) {
        const auto row = run.First(
            QStringLiteral("SELECT IOperID FROM T_SmsManage_Operator WHERE PID = ?"), {pid}, 1);
        if (!row)
            return Failed(run.Error());
        if (row->isEmpty())
            return Failed(GoneText());
        operId = row->at(0).toString().trimmed();
    }
    const auto dept =
        run.First(QStringLiteral("SELECT COALESCE(DeptID, '') FROM t_operator WHERE OperID = ?"),
                  {operId}, 1);
    if (!dept)
        return Failed(run.Error());
    if (dept->isEmpty())
        return Failed(UserGoneText());
    const QString deptId = dept->at(0).toString().trimmed();
    // An empty actingDept skips this check and allows users of any department. Otherwise the user
    // must be in exactly that department. The refusal comes before the lock and before any write.
    if (!actingDept.trimmed().isEmpty() && deptId != actingDept.trimmed())
        return Refused(TOperatorSmsStore::OtherDeptText());
    // From here until the transaction ends, another change to a user of this department waits at
    // its own LockDept. The old amount and the quota must both be read after this point, or two
    // administrators could each use up the same remainder.
    if (!LockDept(run, deptId))
        return Failed(run.Error());

    int old = 0;
    if (pid != 0) {
        const auto row = run.First(
            QStringLiteral("SELECT COALESCE(INums, 0) FROM T_SmsManage_Operator WHERE PID = ?"),
            {pid}, 1);
        if (!row)
            return Failed(run.Error());
        if (row->isEmpty())
            return Failed(GoneText());
        old = row->at(0).toInt();
    }
    // As with departments, a missing amount counts as 0, and old is 0 for a new top-up, so adding
    // 200 gives +200 and deleting 200 gives -200.
    const int difference = nums.value_or(0) - old;
    // Lowering or deleting a top-up skips the quota, so it still works when the department has
    // handed out more than its balance.
    if (difference > 0) {
        const auto quota = ReadQuota(run, deptId);
        if (!quota)
            return Failed(run.Error());
        // HandedOut already contains the old amount, so only the rise is added. With a balance of
        // 1000 and 800 handed out, raising a top-up from 100 to 300 needs 800 + 200 = 1000 and
        // passes; raising it to 301 needs 1001 and is refused. A user without a department has a
        // quota of 0, so any rise is refused.
        if (quota->Balance < quota->HandedOut + difference)
            return Refused(TOperatorSmsStore::QuotaExceededText());
    }

    const QString cut = remark.left(TSmsAmount::MaxRemarkLength);
    bool written = false;
    // A pid of 0 requires an amount, because nums is read here without a test; Add always supplies
    // one. The date is written just for a new top-up, so an edit keeps the old one.
    if (pid == 0)
        written = run.Exec(QStringLiteral("INSERT INTO T_SmsManage_Operator (IDate, IOperID, "
                                          "INums, IRemark) VALUES (?, ?, ?, ?)"),
                           {dialect.DateTimeText(when), operId, *nums, cut});
    else if (nums)
        written = run.Exec(QStringLiteral("UPDATE T_SmsManage_Operator SET INums = ?, "
                                          "IRemark = ? WHERE PID = ?"),
                           {*nums, cut, pid});
    else
        written = run.Exec(QStringLiteral("DELETE FROM T_SmsManage_Operator WHERE PID = ?"), {pid});
    if (!written)
        return Failed(run.Error());
    // Relative, like the server's own debits when it sends a message.
    int changed = 0;
    if (!run.Exec(QStringLiteral("UPDATE t_operator SET SmsNum = COALESCE(SmsNum, 0) + ? "
                                 "WHERE OperID = ?"),
                  {difference, operId}, &changed))
        return Failed(run.Error());
    // The user may have been deleted since his department was read. Returning without a commit
    // also undoes the top-up written above.
    if (changed == 0)
        return Failed(UserGoneText());
    QString error;
    return transaction.Commit(&error) ? Saved() : Failed(error);
}

} // namespace

TSmsChange TOperatorSmsStore::Add(const QString& operId, int nums, const QString& remark,
                                  const QDateTime& when, const QString& actingDept) const {
    QString why;
    if (!TSmsAmount::Parse(QString::number(nums), &why))
        return Refused(why);
    return ChangeUserTopUp(FDb, FDialect, 0, operId, nums, remark, when, actingDept);
}

TSmsChange TOperatorSmsStore::Edit(qint64 pid, int nums, const QString& remark,
                                   const QString& actingDept) const {
    QString why;
    if (!TSmsAmount::Parse(QString::number(nums), &why))
        return Refused(why);
    // The empty ID and date are placeholders: with a stored pid neither is used.
    return ChangeUserTopUp(FDb, FDialect, pid, QString(), nums, remark, QDateTime(), actingDept);
}

// Needs no amount check, as there is no amount. The department check still applies, so actingDept
// limits deletes in the same way as edits.
TSmsChange TOperatorSmsStore::Remove(qint64 pid, const QString& actingDept) const {
    return ChangeUserTopUp(FDb, FDialect, pid, QString(), std::nullopt, QString(), QDateTime(),
                           actingDept);
}
