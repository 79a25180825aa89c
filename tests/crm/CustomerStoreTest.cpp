/*
 * Checks deleting and reassigning several customers at once, and turning goods codes into names,
 * on both SQLite and PostgreSQL. The fixture inserts customers with follow-ups and keeps their
 * keys, and tests pass those keys to the store and compare the tables before and after. For the
 * failure case a database trigger rejects one customer, which shows whether the whole batch is
 * undone. Small query helpers condense each table into something that compares in one line.
 */
#include "CustomerStore.h"

#include "CrmLookups.h"
#include "CrmTestDatabase.h"

#include <gtest/gtest.h>

// Customers 1, 2 and 3 with two follow-ups each.
class CustomerStoreTest : public TCrmEngineFixture {
protected:
    // The base class has to run first because it provides FDb. When it skips the engine or fails,
    // returning early keeps the inserts below from using a database that isn't there.
    void SetUp() override {
        TCrmEngineFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (int i = 1; i <= 3; ++i) {
            // Reads back the key the database assigned, so the tests needn't assume that numbering
            // starts at 1.
            const auto no = FDb->Dialect().InsertAndReadKey(
                FDb->Db(), QStringLiteral("t_customer"),
                {QStringLiteral("CustName"), QStringLiteral("BOperID")},
                {QStringLiteral("c%1").arg(i), QStringLiteral("exp1")}, QStringLiteral("No"),
                nullptr);
            ASSERT_TRUE(no);
            FNos << *no;
            // Three customers with two notes each make 6 follow-up rows, the number the later
            // counts start from.
            for (int t = 0; t < 2; ++t)
                ASSERT_TRUE(
                    FDb->Exec(QStringLiteral(
                                  "INSERT INTO t_custtrace (CustNo, tracecont) VALUES (?, 'call')"),
                              {*no}));
        }
    }
    // Makes deleting or updating customer c3 fail inside the database.
    void LockThirdCustomer() {
        if (GetParam() == TCrmEngine::SQLite) {
            // A SQLite trigger handles a single event, so the loop creates two, lock_DELETE and
            // lock_UPDATE. The one argument fills both %1 places.
            for (const char* event : {"DELETE", "UPDATE"})
                ASSERT_TRUE(FDb->Exec(
                    QStringLiteral(
                        "CREATE TRIGGER lock_%1 BEFORE %1 ON t_customer WHEN old.CustName = 'c3' "
                        "BEGIN SELECT RAISE(ABORT, 'locked'); END")
                        .arg(QLatin1String(event))))
                    << FDb->Error().toStdString();
        } else {
            // PostgreSQL needs the function before the trigger that calls it. For a DELETE it must
            // return old, because new is null there and a null result from a BEFORE row trigger
            // silently skips the row.
            ASSERT_TRUE(
                FDb->Exec(QStringLiteral("CREATE FUNCTION lock_c3() RETURNS trigger AS $$ BEGIN IF "
                                         "old.CustName = 'c3' THEN RAISE EXCEPTION "
                                         "'locked'; END IF; IF TG_OP = 'DELETE' THEN RETURN old; "
                                         "END IF; RETURN new; END $$ LANGUAGE plpgsql")))
                << FDb->Error().toStdString();
            ASSERT_TRUE(
                FDb->Exec(QStringLiteral("CREATE TRIGGER lock_c3 BEFORE DELETE OR UPDATE ON "
                                         "t_customer FOR EACH ROW EXECUTE FUNCTION lock_c3()")))
                << FDb->Error().toStdString();
        }
    }
    // Gives one "name:owner" text per customer in key order, such as "c1:exp1", so a single
    // comparison shows both who is left and who owns them.
    QStringList Owners() {
        return Column(
            QStringLiteral("SELECT CustName || ':' || BOperID FROM t_customer ORDER BY No"), {});
    }
    int Traces() {
        return Column(QStringLiteral("SELECT COUNT(*) FROM t_custtrace"), {}).value(0).toInt();
    }

    // Keys in insertion order: index 2 is c3, the customer that LockThirdCustomer blocks.
    QList<qint64> FNos;
};

TEST_P(CustomerStoreTest, DeleteTakesTheFollowUpsAlong) {
    TCustomerStore store(FDb->Db());
    QString error;
    // Deletes c1 and c3, whose four notes go with them, leaving 2 of 6.
    ASSERT_TRUE(store.DeleteCustomers({FNos[0], FNos[2]}, &error)) << error.toStdString();
    EXPECT_EQ(Owners(), QStringList{QStringLiteral("c2:exp1")});
    EXPECT_EQ(Traces(), 2);
}

TEST_P(CustomerStoreTest, AFailureInTheMiddleLeavesNothingHalfDone) {
    LockThirdCustomer();
    TCustomerStore store(FDb->Db());
    QString error;
    // The blocked customer comes last in the list, so work done for c1 and c2 before the error has
    // to be rolled back too.
    EXPECT_FALSE(store.DeleteCustomers(FNos, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(Owners().size(), 3);
    EXPECT_EQ(Traces(), 6);
    EXPECT_FALSE(store.Reassign(FNos, QStringLiteral("exp2"), &error));
    EXPECT_EQ(Owners(), (QStringList{QStringLiteral("c1:exp1"), QStringLiteral("c2:exp1"),
                                     QStringLiteral("c3:exp1")}));
    // The connection is usable afterwards.
    ASSERT_TRUE(store.Reassign({FNos[0], FNos[1]}, QStringLiteral("exp2"), &error))
        << error.toStdString();
    EXPECT_EQ(Owners(), (QStringList{QStringLiteral("c1:exp2"), QStringLiteral("c2:exp2"),
                                     QStringLiteral("c3:exp1")}));
}

TEST_P(CustomerStoreTest, ReassignRefusesAnEmptyOwner) {
    TCustomerStore store(FDb->Db());
    QString error;
    // Two spaces count as empty, so a blank owner is refused before any row changes.
    EXPECT_FALSE(store.Reassign(FNos, QStringLiteral("  "), &error));
    EXPECT_EQ(error, QStringLiteral("所属人员不能为空！"));
    EXPECT_EQ(Owners().first(), QStringLiteral("c1:exp1"));
}

TEST_P(CustomerStoreTest, GoodsNamesInTheGoodsTableOrder) {
    const QList<QVariantList> goods = {
        {QStringLiteral("rb"), QStringLiteral("螺纹钢"), QStringLiteral("SHFE")},
        {QStringLiteral("m"), QStringLiteral("豆粕"), QStringLiteral("DCE")},
        {QStringLiteral("cu"), QStringLiteral("铜"), QStringLiteral("SHFE")}};
    for (const QVariantList& g : goods)
        ASSERT_TRUE(FDb->Exec(
            QStringLiteral("INSERT INTO t_goods (typeen, type, belong) VALUES (?, ?, ?)"), g));
    const QList<TCrmGoods> loaded = CrmLoadGoods(FDb->Db());
    // The codes are passed as rb, cu, m and were inserted as rb, m, cu, but the names come out as
    // m, cu, rb. The order therefore follows the loaded goods list, not the argument.
    EXPECT_EQ(GoodsCodesToNames(loaded, QStringLiteral("rb,cu,m")),
              QStringLiteral("豆粕,铜,螺纹钢"));
}

INSTANTIATE_TEST_SUITE_P(Engines, CustomerStoreTest,
                         ::testing::Values(TCrmEngine::SQLite, TCrmEngine::PostgreSQL),
                         [](const auto& info) { return std::string(CrmEngineName(info.param)); });
