/*
 * Checks the stores that hand out SMS messages against a real database, once on SQLite and once on
 * PostgreSQL. SetUp gives two departments a balance and books the first top-ups through the store
 * itself; the tests then add, edit and remove top-ups and read the balances back with plain SQL,
 * so a store's own answer is compared with what it wrote. The rule behind most cases is that the
 * top-ups of a department's users may not add up to more than the department's balance. The last
 * argument of the user store's calls is the department the caller is limited to, or an empty
 * string for no limit.
 */
#include "SmsQuota.h"

#include "CrmTestDatabase.h"

#include <QSqlError>
#include <QThread>
#include <QUuid>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

// Department D001 may hand out 1,000 messages and has handed out 900 to
// u1 (600) and u2 (300); D002 has 500 and nothing handed out.
class SmsQuotaTest : public TCrmEngineFixture {
protected:
    void SetUp() override {
        TCrmEngineFixture::SetUp();
        // A skip or fatal failure in the base SetUp ends only that function, so it has to be
        // checked here before anything uses the database.
        if (IsSkipped() || HasFatalFailure())
            return;
        Run(QStringLiteral("INSERT INTO t_dept (DeptID, DeptName, SmsNum) VALUES (?, ?, ?)"),
            {QStringLiteral("D001"), QStringLiteral("一部"), 1000});
        Run(QStringLiteral("INSERT INTO t_dept (DeptID, DeptName, SmsNum) VALUES (?, ?, ?)"),
            {QStringLiteral("D002"), QStringLiteral("二部"), 500});
        // Each row follows the placeholders below: OperID, Type, DeptID. root belongs to no
        // department.
        const QList<QVariantList> users = {
            {QStringLiteral("adm1"), 3, QStringLiteral("D001")},
            {QStringLiteral("u1"), 1, QStringLiteral("D001")},
            {QStringLiteral("u2"), 2, QStringLiteral("D001")},
            {QStringLiteral("u9"), 1, QStringLiteral("D002")},
            {QStringLiteral("root"), 99, QString()},
        };
        // Everyone starts at 0, so that the balances come from the top-ups alone and agree with
        // their rows.
        for (const QVariantList& u : users)
            Run(QStringLiteral("INSERT INTO t_operator (OperID, Type, DeptID, SmsNum) "
                               "VALUES (?, ?, ?, 0)"),
                u);
        // Both top-ups carry the same time, so their order in a list rests on which was entered
        // later. They leave D001 with 1,000 - 600 - 300 = 100 to hand out, the number many cases
        // below are built around.
        ASSERT_TRUE(Users().Add(QStringLiteral("u1"), 600, QString(), Now(), QString()).Ok());
        ASSERT_TRUE(Users().Add(QStringLiteral("u2"), 300, QString(), Now(), QString()).Ok());
    }

    TOperatorSmsStore Users() const { return TOperatorSmsStore(FDb->Db(), FDb->Dialect()); }
    TDeptSmsStore Depts() const { return TDeptSmsStore(FDb->Db(), FDb->Dialect()); }
    // A fixed time, so that dates can be compared exactly and entries can share one.
    static QDateTime Now() { return QDateTime(QDate(2026, 3, 1), QTime(9, 30, 0)); }

    // Reads the table directly and not through the store. If no value comes back the result is 0,
    // the same as an empty balance, so a 0 does not prove that the user exists.
    int UserBalance(const QString& operId) {
        return Column(QStringLiteral("SELECT SmsNum FROM t_operator WHERE OperID = ?"), {operId})
            .value(0)
            .toInt();
    }
    int DeptBalance(const QString& deptId) {
        return Column(QStringLiteral("SELECT SmsNum FROM t_dept WHERE DeptID = ?"), {deptId})
            .value(0)
            .toInt();
    }
    // Relies on List giving the newest entry first. A function that returns a value cannot use
    // ASSERT, so a missing row is recorded as a failure and 0 is returned instead of reading an
    // empty list.
    qint64 LastUserTopUp(const QString& operId) {
        const auto rows = Users().List(operId);
        EXPECT_TRUE(rows && !rows->isEmpty());
        return rows && !rows->isEmpty() ? rows->first().PID : 0;
    }
    // A table name cannot be bound as a value, so it is joined into the SQL; pass fixed names
    // only.
    int TopUpCount(const QString& table) {
        return Column(QStringLiteral("SELECT COUNT(*) FROM ") + table, {}).value(0).toInt();
    }
};

TEST_P(SmsQuotaTest, TopUpWithinTheDepartmentsBalanceOnly) {
    struct Case {
        int Amount;
        bool Accepted;
    };
    // 101 would take the department past its 1,000; 100 fills it exactly.
    for (const Case& c : {Case{101, false}, Case{100, true}, Case{1, false}}) {
        // The cases build on each other, so the balance is read anew each time: 600 stays 600
        // after the refused 101, becomes 700 with the 100, and stays 700 after the refused 1.
        const int before = UserBalance(QStringLiteral("u1"));
        const TSmsChange change = Users().Add(
            QStringLiteral("u1"), c.Amount, QStringLiteral("备注"), Now(), QStringLiteral("D001"));
        EXPECT_EQ(change.Ok(), c.Accepted) << c.Amount;
        if (c.Accepted) {
            EXPECT_EQ(UserBalance(QStringLiteral("u1")), before + c.Amount);
        } else {
            EXPECT_EQ(change.State, TSmsChange::Refused);
            EXPECT_EQ(change.Text, QStringLiteral("可用余额不足，请尽快充值！"));
            EXPECT_EQ(UserBalance(QStringLiteral("u1")), before);
        }
    }
    const auto quota = Users().Quota(QStringLiteral("D001"));
    ASSERT_TRUE(quota);
    // Handed out is now u1's 700 plus u2's 300, which leaves nothing of the 1,000.
    EXPECT_EQ(quota->Balance, 1000);
    EXPECT_EQ(quota->HandedOut, 1000);
    EXPECT_EQ(quota->Available(), 0);
    // The department's own balance is the total it may hand out: unchanged.
    EXPECT_EQ(DeptBalance(QStringLiteral("D001")), 1000);
}

TEST_P(SmsQuotaTest, EditAppliesTheDifferenceAndFreesTheQuota) {
    ASSERT_TRUE(Users().Add(QStringLiteral("u1"), 100, QString(), Now(), QString()).Ok());
    // The new top-up has the same time as the 600 from SetUp; being entered later, it comes first,
    // so this is the row of 100.
    const qint64 pid = LastUserTopUp(QStringLiteral("u1"));
    ASSERT_EQ(UserBalance(QStringLiteral("u1")), 700);

    // Going from 100 to 50 takes 50 off the user, 700 to 650, and brings the department's total
    // from 1,000 down to 950.
    const TSmsChange lower = Users().Edit(pid, 50, QStringLiteral("改"), QString());
    ASSERT_TRUE(lower.Ok()) << lower.Text.toStdString();
    EXPECT_EQ(UserBalance(QStringLiteral("u1")), 650);
    EXPECT_EQ(Users().Quota(QStringLiteral("D001"))->Available(), 50);
    // The freed 50 can go to someone else; 51 cannot.
    EXPECT_FALSE(Users().Add(QStringLiteral("u2"), 51, QString(), Now(), QString()).Ok());
    EXPECT_TRUE(Users().Add(QStringLiteral("u2"), 50, QString(), Now(), QString()).Ok());

    // Raising an edited top-up is checked against the quota like a new one.
    const TSmsChange raise = Users().Edit(pid, 51, QString(), QString());
    // The quota is full again at 650 + 350, so even the one extra message from 50 to 51 is
    // refused.
    EXPECT_EQ(raise.State, TSmsChange::Refused);
    EXPECT_EQ(UserBalance(QStringLiteral("u1")), 650);
    // A refused edit must leave the row whole: the amount stays 50 and the earlier remark is not
    // replaced by the empty one just passed.
    const auto rows = Users().List(QStringLiteral("u1"));
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->first().Nums, 50);
    EXPECT_EQ(rows->first().Remark, QStringLiteral("改"));
}

TEST_P(SmsQuotaTest, DeleteSubtractsFromTheUserAndFreesTheQuota) {
    const qint64 pid = LastUserTopUp(QStringLiteral("u2"));
    // The 300 from SetUp is u2's only top-up, so removing it empties both his balance and his
    // list, and only u1's 600 still counts against D001.
    ASSERT_TRUE(Users().Remove(pid, QString()).Ok());
    EXPECT_EQ(UserBalance(QStringLiteral("u2")), 0);
    EXPECT_EQ(Users().Quota(QStringLiteral("D001"))->HandedOut, 600);
    EXPECT_TRUE(Users().List(QStringLiteral("u2"))->isEmpty());
    // A second delete of the same row changes nothing.
    const TSmsChange again = Users().Remove(pid, QString());
    // Failed is the answer when the row or person to work on is not there; Refused is the answer
    // when a rule forbids the change.
    EXPECT_EQ(again.State, TSmsChange::Failed);
    EXPECT_EQ(UserBalance(QStringLiteral("u2")), 0);
}

TEST_P(SmsQuotaTest, AmountsMustBePositiveWholeNumbersWithinTheMaximum) {
    struct Case {
        QString Text;
        std::optional<int> Value;
    };
    // Spaces around the number and leading zeros are accepted, but signs, exponents, trailing
    // letters and full-width digits are not. The maximum of 1,000,000 is itself allowed and one
    // more is not; 99999999999 does not even fit an int and must be turned down, not wrapped round
    // to some smaller number.
    const QList<Case> cases = {
        {QStringLiteral(""), std::nullopt},
        {QStringLiteral("  "), std::nullopt},
        {QStringLiteral("0"), std::nullopt},
        {QStringLiteral("-5"), std::nullopt},
        {QStringLiteral("+5"), std::nullopt},
        {QStringLiteral("1e3"), std::nullopt},
        {QStringLiteral("12a"), std::nullopt},
        {QStringLiteral("1000001"), std::nullopt},
        {QStringLiteral("99999999999"), std::nullopt},
        {QStringLiteral("１２"), std::nullopt},
        {QStringLiteral(" 42 "), 42},
        {QStringLiteral("1000000"), 1000000},
        {QStringLiteral("007"), 7},
    };
    for (const Case& c : cases) {
        QString why;
        EXPECT_EQ(TSmsAmount::Parse(c.Text, &why), c.Value) << c.Text.toStdString();
        // Every refusal has to come with a reason that can be shown to the user.
        if (!c.Value) {
            EXPECT_FALSE(why.isEmpty());
        }
    }
    QString why;
    TSmsAmount::Parse(QString(), &why);
    EXPECT_EQ(why, QStringLiteral("请输入充值数量！"));

    // The stores refuse them too, whoever calls them.
    for (const int amount : {0, -100}) {
        EXPECT_EQ(Users().Add(QStringLiteral("u1"), amount, QString(), Now(), QString()).State,
                  TSmsChange::Refused);
        EXPECT_EQ(Depts().Add(QStringLiteral("D001"), amount, QString(), Now()).State,
                  TSmsChange::Refused);
        EXPECT_EQ(
            Users().Edit(LastUserTopUp(QStringLiteral("u1")), amount, QString(), QString()).State,
            TSmsChange::Refused);
    }
    // None of the refused calls above may have moved a balance, neither the negative amounts nor
    // the edits.
    EXPECT_EQ(UserBalance(QStringLiteral("u1")), 600);
    EXPECT_EQ(DeptBalance(QStringLiteral("D001")), 1000);
}

TEST_P(SmsQuotaTest, SuperAdministratorTopsUpFromTheTargetsDepartment) {
    // He has no department of his own: the user's department pays.
    const TSmsChange change = Users().Add(QStringLiteral("u9"), 500, QString(), Now(), QString());
    ASSERT_TRUE(change.Ok()) << change.Text.toStdString();
    EXPECT_EQ(UserBalance(QStringLiteral("u9")), 500);
    EXPECT_EQ(Users().Add(QStringLiteral("u9"), 1, QString(), Now(), QString()).State,
              TSmsChange::Refused);
    EXPECT_EQ(Users().DeptOf(QStringLiteral("u9")), QStringLiteral("D002"));
    EXPECT_EQ(Users().Quota(QStringLiteral("D002"))->Available(), 0);
    // D001's quota is untouched by it.
    EXPECT_EQ(Users().Quota(QStringLiteral("D001"))->Available(), 100);
}

TEST_P(SmsQuotaTest, DepartmentAdministratorServesHisOwnDepartmentOnly) {
    // D002 still has 500 free, so the refusal can only come from the caller being limited to D001.
    // The removal below tries the same the other way round, with D002 reaching for a top-up of
    // D001.
    const TSmsChange change =
        Users().Add(QStringLiteral("u9"), 10, QString(), Now(), QStringLiteral("D001"));
    EXPECT_EQ(change.State, TSmsChange::Refused);
    EXPECT_EQ(UserBalance(QStringLiteral("u9")), 0);
    EXPECT_EQ(Users().Remove(LastUserTopUp(QStringLiteral("u1")), QStringLiteral("D002")).State,
              TSmsChange::Refused);
    EXPECT_EQ(UserBalance(QStringLiteral("u1")), 600);
    EXPECT_EQ(Users().Add(QStringLiteral("nobody"), 10, QString(), Now(), QString()).State,
              TSmsChange::Failed);
}

TEST_P(SmsQuotaTest, DepartmentTopUpsMoveTheDepartmentsBalance) {
    ASSERT_TRUE(Depts().Add(QStringLiteral("D002"), 300, QStringLiteral("购买"), Now()).Ok());
    EXPECT_EQ(DeptBalance(QStringLiteral("D002")), 800);
    const auto rows = Depts().List(QStringLiteral("D002"));
    ASSERT_TRUE(rows);
    // SetUp wrote the department's 500 straight into t_dept without a top-up row, so this is the
    // only one.
    ASSERT_EQ(rows->size(), 1);
    EXPECT_EQ(rows->first().Date, Now());
    EXPECT_EQ(rows->first().Target, QStringLiteral("D002"));
    const qint64 pid = rows->first().PID;

    // An edit moves the balance by the difference between new and old: 300 to 100 gives 800 - 200
    // = 600, then 100 to 250 gives 600 + 150 = 750. Removing the row takes off its current 250,
    // not the first 300, and ends at 500.
    ASSERT_TRUE(Depts().Edit(pid, 100, QString()).Ok());
    EXPECT_EQ(DeptBalance(QStringLiteral("D002")), 600);
    ASSERT_TRUE(Depts().Edit(pid, 250, QString()).Ok());
    EXPECT_EQ(DeptBalance(QStringLiteral("D002")), 750);
    ASSERT_TRUE(Depts().Remove(pid).Ok());
    EXPECT_EQ(DeptBalance(QStringLiteral("D002")), 500);
    EXPECT_EQ(Depts().Remove(pid).State, TSmsChange::Failed);
    EXPECT_EQ(DeptBalance(QStringLiteral("D002")), 500);

    // A department that is gone gets no top-up row.
    EXPECT_EQ(Depts().Add(QStringLiteral("D404"), 10, QString(), Now()).State, TSmsChange::Failed);
    EXPECT_EQ(TopUpCount(QStringLiteral("T_SmsManage_Dept")), 0);
}

TEST_P(SmsQuotaTest, NewestFirstAndTheLogKeepsToTheDepartment) {
    // The entries lie one and two days after those of SetUp, so the newest in the whole log is
    // u1's 7, followed by u9's 5. The log of D001 must leave out the 5, as u9 belongs to D002.
    ASSERT_TRUE(Users().Add(QStringLiteral("u9"), 5, QString(), Now().addDays(1), QString()).Ok());
    ASSERT_TRUE(Users().Add(QStringLiteral("u1"), 7, QString(), Now().addDays(2), QString()).Ok());
    const auto own = Users().Log(QStringLiteral("D001"));
    ASSERT_TRUE(own);
    QList<int> amounts;
    for (const TSmsTopUp& t : *own)
        amounts << t.Nums;
    // Same time: the later entry first.
    EXPECT_EQ(amounts, (QList<int>{7, 300, 600}));
    const auto all = Users().LogAll();
    ASSERT_TRUE(all);
    EXPECT_EQ(all->size(), 4);
    EXPECT_EQ(all->first().Target, QStringLiteral("u1"));
    // Users without a department (the super administrator) are a group of
    // their own, never everyone.
    EXPECT_TRUE(Users().Log(QString())->isEmpty());
}

// Another administrator is mid-save: he holds the department's row and has
// written a top-up of 100 that is not committed yet. A second top-up of 100
// must wait for him and then see the quota used up, never both pass.
TEST_P(SmsQuotaTest, TwoAdministratorsAtOnceCannotExceedTheQuota) {
    // SQLite locks the database as a whole, so there is no row lock to wait for.
    if (GetParam() != TCrmEngine::PostgreSQL)
        GTEST_SKIP() << "row locks between connections are PostgreSQL's";
    const QString first = QStringLiteral("first_") + QUuid::createUuid().toString(QUuid::Id128);
    // A lock holds up other sessions only, so the first administrator needs a connection of his
    // own. Connection names count for the whole process, hence the unique suffix.
    QSqlDatabase other = QSqlDatabase::cloneDatabase(FDb->Db(), first);
    ASSERT_TRUE(other.open());
    {
        ASSERT_TRUE(other.transaction());
        QSqlQuery lock(other);
        // Setting SmsNum to itself changes no value but locks the row of D001 until the commit.
        ASSERT_TRUE(
            lock.exec(QStringLiteral("UPDATE t_dept SET SmsNum = SmsNum WHERE DeptID = 'D001'")));
        // A top-up is a row and a raised balance together, so both are written by hand. Once
        // committed they bring D001 to 600 + 300 + 100 = 1,000.
        ASSERT_TRUE(lock.exec(QStringLiteral("INSERT INTO T_SmsManage_Operator (IDate, IOperID, "
                                             "INums) VALUES ('2026-03-01 10:00:00', 'u2', 100)")));
        ASSERT_TRUE(lock.exec(
            QStringLiteral("UPDATE t_operator SET SmsNum = SmsNum + 100 WHERE OperID = 'u2'")));
    }

    // A Qt connection may be used only in the thread that made it, so the thread gets the name and
    // clones its own connection from that.
    const QString source = FDb->Db().connectionName();
    // Atomic because the loop below reads it while the thread may write it. The result itself
    // needs no lock: it is read only after join.
    std::atomic<bool> done{false};
    TSmsChange second;
    std::thread saver([&] {
        const QString name = QStringLiteral("second_") + QUuid::createUuid().toString(QUuid::Id128);
        {
            // The inner block ends the handle's life before removeDatabase, which must not run
            // while a handle to the connection still exists.
            QSqlDatabase db = QSqlDatabase::cloneDatabase(source, name);
            if (db.open())
                second = TOperatorSmsStore(db, TCrmDialect(TCrmEngine::PostgreSQL))
                             .Add(QStringLiteral("u1"), 100, QString(), Now(), QString());
            else
                second = {TSmsChange::Failed, db.lastError().text()};
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        done = true;
    });

    // Wait until the second save either finished (it did not wait: the
    // fault) or is queued behind the first one's lock.
    const QString watchName = QStringLiteral("watch_") + QUuid::createUuid().toString(QUuid::Id128);
    {
        // Watching needs a third connection, since the first is inside its transaction. This one
        // opens none: within a transaction PostgreSQL would keep showing the same snapshot of the
        // activity view, and the wait might not be noticed.
        QSqlDatabase watch = QSqlDatabase::cloneDatabase(FDb->Db(), watchName);
        ASSERT_TRUE(watch.open());
        bool waiting = false;
        while (!done && !waiting) {
            QSqlQuery q(watch);
            // Counts sessions held up by a lock, in this database only, so that waits in others on
            // the same server do not end the loop early.
            ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE "
                                              "wait_event_type = 'Lock' AND "
                                              "datname = current_database()")));
            waiting = q.next() && q.value(0).toInt() > 0;
            if (!waiting)
                QThread::yieldCurrentThread();
        }
        watch.close();
    }
    QSqlDatabase::removeDatabase(watchName);
    // The commit has to come before join: the thread is waiting for this very lock, so joining
    // first would hang for good.
    ASSERT_TRUE(other.commit());
    saver.join();
    other.close();
    // The handle is emptied first, so that the connection is no longer in use when its name is
    // removed.
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(first);

    // Had the second save not waited, it would have seen 900 handed out and passed, for 1,100 in
    // total.
    EXPECT_EQ(second.State, TSmsChange::Refused) << second.Text.toStdString();
    EXPECT_EQ(UserBalance(QStringLiteral("u1")), 600);
    EXPECT_EQ(Users().Quota(QStringLiteral("D001"))->HandedOut, 1000);
}

// Runs each test once per engine and puts the engine's name into the test's name, so a failure
// shows where it happened.
INSTANTIATE_TEST_SUITE_P(Engines, SmsQuotaTest,
                         ::testing::Values(TCrmEngine::SQLite, TCrmEngine::PostgreSQL),
                         [](const auto& info) { return std::string(CrmEngineName(info.param)); });
