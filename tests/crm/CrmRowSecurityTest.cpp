// The optional PostgreSQL script that gives each staff member a login and
// row-level security mirroring the customer list's role rule, on the real
// server: each login sees and changes only its own rows.
#include "CrmTestDatabase.h"
#include "CustomerQuery.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct TStaff {
    const char* Id;
    int Type;
    const char* Dept;
    const char* Up;
};

// D001: expert exp1 with his CTA-IB cta1, expert exp2, administrator adm1;
// D002: expert exp9; root sees everything; cust1 is a customer (no login).
// Role names are cluster-wide: IDs get this process's suffix so parallel
// test processes with their own servers never meet, and a re-run in one
// process finds its roles made already.
const TStaff kStaff[] = {
    {"exp1", 2, "D001", ""},      {"cta1", 4, "D001", "exp1"}, {"exp2", 2, "D001", ""},
    {"adm1", 3, "D001", ""},      {"exp9", 2, "D002", ""},     {"root", 99, "HQ", ""},
    {"cust1", 1, "D001", "exp1"},
};

class CrmRowSecurityTest : public ::testing::Test {
protected:
    void SetUp() override {
        FDb = std::make_unique<TCrmTestDatabase>(TCrmEngine::PostgreSQL);
        if (!FDb->SkipReason().isEmpty())
            GTEST_SKIP() << FDb->SkipReason().toStdString();
        ASSERT_TRUE(FDb->Error().isEmpty()) << FDb->Error().toStdString();
        for (const TStaff& s : kStaff)
            ASSERT_TRUE(
                FDb->Exec(QStringLiteral("INSERT INTO t_operator (OperID, OperName, Type, "
                                         "DeptID, UpOperID, password) VALUES (?, ?, ?, ?, ?, ?)"),
                          {Id(s.Id), Id(s.Id), s.Type, QString::fromLatin1(s.Dept),
                           *s.Up ? QVariant(Id(s.Up)) : QVariant(QMetaType(QMetaType::QString)),
                           QStringLiteral("pbkdf2$secret-hash")}))
                << FDb->Error().toStdString();
        // Two customers per owner, each with a follow-up.
        for (const char* owner : {"exp1", "cta1", "exp2", "adm1", "exp9", "root", "nobody"})
            for (int i = 0; i < 2; ++i) {
                QSqlQuery q(FDb->Db());
                q.prepare(QStringLiteral("INSERT INTO t_customer (CustName, BOperID) VALUES (?, ?) "
                                         "RETURNING No"));
                q.addBindValue(QStringLiteral("%1-%2").arg(QLatin1String(owner)).arg(i));
                q.addBindValue(Id(owner));
                ASSERT_TRUE(q.exec() && q.next()) << q.lastError().text().toStdString();
                ASSERT_TRUE(FDb->Exec(
                    QStringLiteral("INSERT INTO t_custtrace (CustNo, tracecont) VALUES (?, ?)"),
                    {q.value(0), QStringLiteral("跟进")}));
            }
        QFile script(SourceDir() + QStringLiteral("/data/sql/crm-postgresql-rls.sql"));
        ASSERT_TRUE(script.open(QIODevice::ReadOnly));
        ASSERT_TRUE(FDb->Exec(QString::fromUtf8(script.readAll()))) << FDb->Error().toStdString();
        ASSERT_TRUE(FDb->Exec(QStringLiteral("SELECT lumora_rls.sync_staff_logins()")))
            << FDb->Error().toStdString();
    }
    void TearDown() override {
        for (const QString& name : FConnections)
            QSqlDatabase::removeDatabase(name);
    }

    static QString Id(const char* base) {
        static const QString suffix = QString::number(QCoreApplication::applicationPid() % 100000);
        return QLatin1String(base) + QLatin1Char('_') + suffix;
    }

    // A connection logged in as the staff member's own role (the test
    // server trusts its private socket, so no password is needed here).
    QSqlDatabase As(const char* staff) {
        const QString name = QStringLiteral("rls_") + QUuid::createUuid().toString(QUuid::Id128);
        QSqlDatabase db = QSqlDatabase::cloneDatabase(FDb->Db(), name);
        FConnections << name;
        db.setUserName(Id(staff));
        EXPECT_TRUE(db.open()) << staff << ": " << db.lastError().text().toStdString();
        return db;
    }
    static QSet<qint64> Keys(QSqlQuery& q) {
        QSet<qint64> keys;
        while (q.next())
            keys << q.value(0).toLongLong();
        return keys;
    }
    // What the customer list's own rule lets the user see, read by the owner login.
    QSet<qint64> ListRule(const TStaff& s) {
        const TCrmStatement base =
            TCustomerQuery(FDb->Dialect(), {Id(s.Id), s.Type, QString::fromLatin1(s.Dept)}).Base();
        QSqlQuery q(FDb->Db());
        q.prepare(QStringLiteral("SELECT x.no FROM (") + base.Sql + QStringLiteral(") x"));
        for (const QVariant& v : base.Values)
            q.addBindValue(v);
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        return Keys(q);
    }
    int Changed(QSqlDatabase db, const QString& sql, const QVariantList& values) {
        QSqlQuery q(db);
        q.prepare(sql);
        for (const QVariant& v : values)
            q.addBindValue(v);
        return q.exec() ? q.numRowsAffected() : -1;
    }

    std::unique_ptr<TCrmTestDatabase> FDb;
    QStringList FConnections;
};

TEST_F(CrmRowSecurityTest, EachLoginSeesExactlyTheCustomersTheListRuleGivesIt) {
    for (const TStaff& s : kStaff) {
        if (s.Type == 1)
            continue; // customers get no login
        QSqlDatabase db = As(s.Id);
        QSqlQuery customers(db);
        ASSERT_TRUE(customers.exec(QStringLiteral("SELECT No FROM t_customer")))
            << s.Id << ": " << customers.lastError().text().toStdString();
        const QSet<qint64> seen = Keys(customers);
        if (s.Type == 99) {
            // Every row, also customers whose owner is gone, so the super
            // administrator can still reach them to give them a new owner.
            QSqlQuery all(FDb->Db());
            ASSERT_TRUE(all.exec(QStringLiteral("SELECT No FROM t_customer")));
            const QSet<qint64> every = Keys(all);
            EXPECT_EQ(seen, every);
            EXPECT_TRUE(ListRule(s).subtract(every).isEmpty());
        } else {
            EXPECT_EQ(seen, ListRule(s)) << s.Id;
        }
        EXPECT_FALSE(seen.isEmpty()) << s.Id;

        // Follow-ups: exactly those of the customers seen.
        QSqlQuery traces(db);
        ASSERT_TRUE(traces.exec(QStringLiteral("SELECT CustNo FROM t_custtrace")));
        EXPECT_EQ(Keys(traces), seen) << s.Id;
    }
    // A spot check of the rule itself: the expert sees his own and his
    // CTA-IB's customers, not his colleague's nor another department's.
    QSqlDatabase expert = As("exp1");
    QSqlQuery owners(expert);
    ASSERT_TRUE(owners.exec(QStringLiteral("SELECT DISTINCT BOperID FROM t_customer ORDER BY 1")));
    QStringList seenOwners;
    while (owners.next())
        seenOwners << owners.value(0).toString();
    EXPECT_EQ(seenOwners, (QStringList{Id("cta1"), Id("exp1")}));
}

TEST_F(CrmRowSecurityTest, ALoginCannotChangeOrTakeAnotherStaffMembersRows) {
    QSqlDatabase expert = As("exp1");
    const QString rename = QStringLiteral("UPDATE t_customer SET CustName = ? WHERE BOperID = ?");
    EXPECT_EQ(Changed(expert, rename, {QStringLiteral("mine"), Id("exp2")}), 0);
    EXPECT_EQ(Changed(expert, rename, {QStringLiteral("mine"), Id("exp9")}), 0);
    EXPECT_EQ(Changed(expert, rename, {QStringLiteral("renamed"), Id("cta1")}), 2);
    EXPECT_EQ(Changed(expert,
                      QStringLiteral("DELETE FROM t_custtrace WHERE CustNo IN (SELECT No "
                                     "FROM t_customer WHERE BOperID = ?)"),
                      {Id("exp2")}),
              0);
    // Neither hand his own customer to another department's expert nor
    // write a customer there.
    EXPECT_EQ(Changed(expert, QStringLiteral("UPDATE t_customer SET BOperID = ? WHERE BOperID = ?"),
                      {Id("exp9"), Id("exp1")}),
              -1);
    EXPECT_EQ(Changed(expert,
                      QStringLiteral("INSERT INTO t_customer (CustName, BOperID) VALUES (?, ?)"),
                      {QStringLiteral("planted"), Id("exp9")}),
              -1);
    // His own new customer is fine.
    EXPECT_EQ(Changed(expert,
                      QStringLiteral("INSERT INTO t_customer (CustName, BOperID) VALUES (?, ?)"),
                      {QStringLiteral("new"), Id("exp1")}),
              1);

    // What the owner login reads: nothing of the others changed.
    QSqlQuery check(FDb->Db());
    ASSERT_TRUE(check.exec(QStringLiteral("SELECT BOperID, CustName FROM t_customer "
                                          "WHERE CustName IN ('mine', 'planted', 'renamed')")));
    int renamed = 0;
    while (check.next()) {
        EXPECT_EQ(check.value(0).toString(), Id("cta1"));
        ++renamed;
    }
    EXPECT_EQ(renamed, 2);
}

TEST_F(CrmRowSecurityTest, StaffReadUsersButNeitherPasswordHashesNorWriteThem) {
    QSqlDatabase expert = As("exp1");
    QSqlQuery q(expert);
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT OperID, OperName, Type, DeptID, UpOperID FROM "
                                      "t_operator WHERE OperID = '") +
                       Id("exp2") + QLatin1Char('\'')));
    EXPECT_TRUE(q.next());
    EXPECT_FALSE(QSqlQuery(expert).exec(QStringLiteral("SELECT password FROM t_operator")));
    EXPECT_EQ(Changed(expert, QStringLiteral("UPDATE t_operator SET Type = 99 WHERE OperID = ?"),
                      {Id("exp1")}),
              -1);
    // A department administrator manages users.
    QSqlDatabase admin = As("adm1");
    EXPECT_EQ(Changed(admin, QStringLiteral("UPDATE t_operator SET OperName = ? WHERE OperID = ?"),
                      {QStringLiteral("新名"), Id("exp2")}),
              1);
}

TEST_F(CrmRowSecurityTest, AUserWhoLeavesTheStaffLosesTheTables) {
    ASSERT_TRUE(
        FDb->Exec(QStringLiteral("UPDATE t_operator SET Type = 1 WHERE OperID = ?"), {Id("exp2")}));
    ASSERT_TRUE(FDb->Exec(QStringLiteral("SELECT lumora_rls.sync_staff_logins()")));
    QSqlDatabase former = As("exp2");
    EXPECT_FALSE(QSqlQuery(former).exec(QStringLiteral("SELECT No FROM t_customer")));
    // Put back for the next test of this process (roles outlive databases).
    ASSERT_TRUE(
        FDb->Exec(QStringLiteral("UPDATE t_operator SET Type = 2 WHERE OperID = ?"), {Id("exp2")}));
    ASSERT_TRUE(FDb->Exec(QStringLiteral("SELECT lumora_rls.sync_staff_logins()")));
    EXPECT_TRUE(QSqlQuery(As("exp2")).exec(QStringLiteral("SELECT No FROM t_customer")));
}

} // namespace
