/*
 * Checks the web addresses kept per department: loading, saving as insert or update, and refusing
 * bad input. The parameterised tests save through the store on SQLite and PostgreSQL and confirm
 * with plain counts how many rows exist. The address rule is tested separately as a plain function
 * that needs no database. For SQL Server only the text of the statement is examined.
 */
#include "DeptServiceStore.h"

#include "CrmTestDatabase.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

class DeptServiceStoreTest : public TCrmEngineFixture {
protected:
    TDeptServiceStore Store() const { return TDeptServiceStore(FDb->Db(), FDb->Dialect()); }
};

TEST_P(DeptServiceStoreTest, ADepartmentWithoutARowGetsOneAndASecondSaveUpdatesIt) {
    QString error;
    // A department with no row is a normal case: Load succeeds and gives empty services, so a
    // caller can tell it from a failed query.
    const auto none = Store().Load(QStringLiteral("D001"), &error);
    ASSERT_TRUE(none) << error.toStdString();
    EXPECT_EQ(*none, TDeptServices{});

    const TDeptServices first{QStringLiteral("http://q.example/"), QStringLiteral(""),
                              QStringLiteral("https://k.example/wiki"),
                              QStringLiteral("http://a.example/")};
    ASSERT_TRUE(Store().Save(QStringLiteral("D001"), first, &error)) << error.toStdString();
    // QString treats null and empty as equal, so this comparison can't show which of the two was
    // stored. The count below asks the table.
    EXPECT_EQ(Store().Load(QStringLiteral("D001")), first);
    // The empty address is stored as no address at all.
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM T_DeptService WHERE DeptID = ? AND "
                                    "Research IS NULL"),
                     {QStringLiteral("D001")}),
              QStringList{QStringLiteral("1")});

    // The padded address must come back trimmed, and the null third one must clear the wiki
    // address saved before.
    const TDeptServices second{QStringLiteral("  http://q2.example/  "),
                               QStringLiteral("http://r2/"), QString(),
                               QStringLiteral("http://a2/")};
    ASSERT_TRUE(Store().Save(QStringLiteral("D001"), second, &error)) << error.toStdString();
    EXPECT_EQ(Store().Load(QStringLiteral("D001")),
              (TDeptServices{QStringLiteral("http://q2.example/"), QStringLiteral("http://r2/"),
                             QString(), QStringLiteral("http://a2/")}));
    // One row after two saves shows that the second replaced the first instead of adding to it.
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM T_DeptService"), {}),
              QStringList{QStringLiteral("1")});
}

TEST_P(DeptServiceStoreTest, EachDepartmentKeepsItsOwnRow) {
    // Just the first field, Quotation, is given; the remaining addresses take their defaults.
    ASSERT_TRUE(Store().Save(QStringLiteral("D001"), {QStringLiteral("http://one/")}));
    ASSERT_TRUE(Store().Save(QStringLiteral("D002"), {QStringLiteral("http://two/")}));
    EXPECT_EQ(Store().Load(QStringLiteral("D001"))->Quotation, QStringLiteral("http://one/"));
    EXPECT_EQ(Store().Load(QStringLiteral("D002"))->Quotation, QStringLiteral("http://two/"));
}

TEST_P(DeptServiceStoreTest, NothingIsWrittenUnderAnEmptyDepartmentOrWithABadAddress) {
    QString error;
    EXPECT_FALSE(Store().Save(QString(), {QStringLiteral("http://q/")}, &error));
    EXPECT_EQ(error, QStringLiteral("请选择所属部门！"));
    // The first address is valid and the last is not. The save is refused as a whole, so the count
    // below is 0, and the message names the field at fault.
    EXPECT_FALSE(Store().Save(
        QStringLiteral("D001"),
        {QStringLiteral("http://q/"), QString(), QString(), QStringLiteral("javascript:alert(1)")},
        &error));
    EXPECT_TRUE(error.contains(QStringLiteral("我的活动"))) << error.toStdString();
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM T_DeptService"), {}),
              QStringList{QStringLiteral("0")});
}

INSTANTIATE_TEST_SUITE_P(Engines, DeptServiceStoreTest,
                         ::testing::Values(TCrmEngine::SQLite, TCrmEngine::PostgreSQL),
                         [](const auto& info) { return CrmEngineName(info.param); });

TEST(DeptServiceAddressTest, OnlyWebAddressesWithAHostAreAccepted) {
    struct TCase {
        const char* Address;
        bool Accepted;
    };
    // Blank text passes because an address is optional. Otherwise the scheme must be http or https
    // in any letter case, with a host after it, so a bare host name, an empty host and a space
    // inside the host are refused.
    const TCase cases[] = {
        {"", true},
        {"   ", true},
        {"http://quotes.example.com/", true},
        {"HTTPS://Quotes.Example.com:8443/a?b=c", true},
        {" http://10.0.0.5/research ", true},
        {"ftp://files.example.com/", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"quotes.example.com", false},
        {"http://", false},
        {"http:///path-only", false},
        {"http://exa mple.com/", false},
    };
    for (const TCase& c : cases) {
        // The function returns the complaint as text, so an empty result means the address is
        // accepted.
        const QString problem =
            DeptServiceAddressProblem(QStringLiteral("我的行情"), QString::fromUtf8(c.Address));
        EXPECT_EQ(problem.isEmpty(), c.Accepted) << c.Address << ": " << problem.toStdString();
        // The complaint has to open with the quoted field label, which tells the user which of
        // several inputs to correct.
        if (!c.Accepted)
            EXPECT_TRUE(problem.startsWith(QStringLiteral("“我的行情”"))) << problem.toStdString();
    }
    // The prefix is 17 characters long, so the padding brings the address to exactly the limit.
    // That length passes and one more character fails.
    const QString longest = QStringLiteral("http://a.example/") +
                            QString(kDeptServiceAddressLength - 17, QLatin1Char('x'));
    EXPECT_TRUE(DeptServiceAddressProblem(QStringLiteral("我的百科"), longest).isEmpty());
    EXPECT_FALSE(DeptServiceAddressProblem(QStringLiteral("我的百科"), longest + QLatin1Char('x'))
                     .isEmpty());
}

// This engine isn't in the list the fixture runs on, so the statement is checked as text and never
// executed here.
TEST(DeptServiceUpsertTest, SqlServerMergesInOneStatement) {
    const QString sql = TDeptServiceStore::UpsertSql(TCrmEngine::SqlServer);
    // HOLDLOCK keeps the key range locked through the MERGE, so two saves for the same new
    // department can't both decide to insert.
    EXPECT_TRUE(sql.startsWith(QStringLiteral("MERGE T_DeptService WITH (HOLDLOCK)")));
    // Five placeholders fit the department code plus four addresses, each bound once.
    EXPECT_EQ(sql.count(QLatin1Char('?')), 5);
    // SQL Server requires a MERGE statement to end with a semicolon.
    EXPECT_TRUE(sql.endsWith(QLatin1Char(';')));
}
