/*
 * Checks the lists a customer window offers: owners, customers' accounts and departments. SetUp
 * fills a fresh database, then each test calls one chooser with a sign-in or a bare connection and
 * compares the IDs in order through Ids. The tests share no rows, since the fixture makes a new
 * database for each one. The whole suite runs once on SQLite and once on PostgreSQL.
 */
#include "CrmPickers.h"

#include "CrmTestDatabase.h"

#include <gtest/gtest.h>

// Two departments with staff of every type and three customers' accounts,
// one of them already linked to a customer row.
class CrmPickersTest : public TCrmEngineFixture {
protected:
    void SetUp() override {
        TCrmEngineFixture::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function only, so it has to
        // be asked for here; without it the inserts would run on a database that is not ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        const QList<QVariantList> users = {
            {QStringLiteral("root"), 99, QStringLiteral("0001")},
            {QStringLiteral("adm1"), 3, QStringLiteral("0001")},
            {QStringLiteral("exp1"), 2, QStringLiteral("0001")},
            {QStringLiteral("ib1"), 4, QStringLiteral("0001")},
            {QStringLiteral("cus1"), 1, QStringLiteral("0001")},
            {QStringLiteral("cus2"), 1, QStringLiteral("0001")},
            {QStringLiteral("cus3"), 1, QStringLiteral("0002")},
            {QStringLiteral("adm2"), 3, QStringLiteral("0002")},
            {QStringLiteral("exp2"), 2, QStringLiteral("0002")},
        };
        for (const QVariantList& u : users)
            ASSERT_TRUE(FDb->Exec(QStringLiteral("INSERT INTO t_operator (OperID, OperName, Type, "
                                                 "DeptID) VALUES (?, ?, ?, ?)"),
                                  {u[0], u[0].toString().toUpper(), u[1], u[2]}))
                << FDb->Error().toStdString();
        // Takes cus1 out of the free accounts. The second row below names no OperID: in SQL a NOT
        // IN over a list holding a null is never true, which is how such a row could empty the
        // list.
        ASSERT_TRUE(FDb->Exec(QStringLiteral("INSERT INTO t_customer (CustName, BOperID, OperID) "
                                             "VALUES ('linked', 'exp1', 'cus1')")));
        // A customer without an account must not hide every free account.
        ASSERT_TRUE(FDb->Exec(QStringLiteral(
            "INSERT INTO t_customer (CustName, BOperID) VALUES ('prospect', 'exp1')")));
    }
    static QStringList Ids(const QList<TCrmPickItem>& items) {
        QStringList ids;
        for (const TCrmPickItem& i : items)
            ids << i.ID;
        return ids;
    }
};

// The sign-in ID "x" is no row of t_operator, so type and department alone decide. Type 99 gets
// both departments, 0001 first and by ID within it; type 3 gets its own department without root;
// types 2 and 4 get an empty list, which is not an error.
TEST_P(CrmPickersTest, OwnersByUserType) {
    struct Case {
        int type;
        const char* dept;
        QStringList owners;
    };
    const Case cases[] = {
        {99, "0001", {"adm1", "exp1", "ib1", "root", "adm2", "exp2"}},
        {3, "0001", {"adm1", "exp1", "ib1"}},
        {3, "0002", {"adm2", "exp2"}},
        {2, "0001", {}},
        {4, "0001", {}},
    };
    for (const Case& c : cases) {
        QString error;
        const TCrmSignIn who{QStringLiteral("x"), c.type, QString::fromLatin1(c.dept)};
        EXPECT_EQ(Ids(CrmOwnerChoices(FDb->Db(), who, &error)), c.owners)
            << "type " << c.type << " dept " << c.dept;
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    }
}

TEST_P(CrmPickersTest, CtaAccountsAreTheFreeOnesOfTheDepartmentPlusTheEditedOwn) {
    const TCrmSignIn adm{QStringLiteral("adm1"), 3, QStringLiteral("0001")};
    // cus1 is linked and cus3 belongs to 0002, which leaves cus2.
    EXPECT_EQ(Ids(CrmCtaChoices(FDb->Db(), adm, QString())), QStringList{"cus2"});
    // Editing the customer linked to cus1 keeps its own account choosable.
    EXPECT_EQ(Ids(CrmCtaChoices(FDb->Db(), adm, QStringLiteral("cus1"))),
              (QStringList{"cus1", "cus2"}));
    const QList<TCrmPickItem> items = CrmCtaChoices(FDb->Db(), adm, QString());
    // Fatal, because items[0] below needs an element.
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].Name, QStringLiteral("CUS2"));
    EXPECT_EQ(items[0].DeptID, QStringLiteral("0001"));
}

TEST_P(CrmPickersTest, DepartmentsInCodeOrder) {
    // Inserted in reverse, so a list in insertion order would fail.
    ASSERT_TRUE(FDb->Exec(
        QStringLiteral("INSERT INTO t_dept (DeptID, DeptName) VALUES ('0002', '二部'), ('0001', "
                       "'一部')")));
    const QList<TCrmPickItem> depts = CrmDeptChoices(FDb->Db());
    ASSERT_EQ(Ids(depts), (QStringList{"0001", "0002"}));
    EXPECT_EQ(depts[1].Name, QStringLiteral("二部"));
}

TEST_P(CrmPickersTest, AStatementErrorIsReported) {
    // The table needs no restoring, as the database belongs to this test.
    ASSERT_TRUE(FDb->Exec(QStringLiteral("DROP TABLE t_dept")));
    QString error;
    EXPECT_TRUE(CrmDeptChoices(FDb->Db(), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, CrmPickersTest,
                         ::testing::Values(TCrmEngine::SQLite, TCrmEngine::PostgreSQL),
                         [](const auto& info) { return std::string(CrmEngineName(info.param)); });
