#include "CrmDialect.h"

#include "CrmTestDatabase.h"
#include "TestSupport.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

class CrmEngineTest : public TCrmEngineFixture {
protected:
    QStringList Names(const QString& sql, const QVariantList& values) {
        return Column(sql, values);
    }
    void AddCustomer(const QString& name, const QString& mobile, const QString& regDate,
                     const QString& goods = {}) {
        ASSERT_TRUE(FDb->Exec(
            QStringLiteral(
                "INSERT INTO t_customer (CustName, Mobile1, RegDate, TradeGoods, BOperID) "
                "VALUES (?, ?, ?, ?, 'boss')"),
            {name, mobile, regDate, goods}))
            << FDb->Error().toStdString();
    }
};

TEST_P(CrmEngineTest, PrefixSearchMatchesStartOnlyAndTakesWildcardsLiterally) {
    const TCrmDialect d = FDb->Dialect();
    AddCustomer(QStringLiteral("Wang"), QStringLiteral("13800001111"),
                QStringLiteral("2026-01-01 10:00:00"));
    AddCustomer(QStringLiteral("Li"), QStringLiteral("15913800000"),
                QStringLiteral("2026-01-01 10:00:00"));
    AddCustomer(QStringLiteral("50%off"), QStringLiteral("1"),
                QStringLiteral("2026-01-01 10:00:00"));
    AddCustomer(QStringLiteral("500ff"), QStringLiteral("2"),
                QStringLiteral("2026-01-01 10:00:00"));
    AddCustomer(QStringLiteral("a_b"), QStringLiteral("3"), QStringLiteral("2026-01-01 10:00:00"));
    AddCustomer(QStringLiteral("axb"), QStringLiteral("4"), QStringLiteral("2026-01-01 10:00:00"));
    const QString byMobile = QStringLiteral("SELECT CustName FROM t_customer WHERE ") +
                             d.PrefixLike(QStringLiteral("Mobile1")) +
                             QStringLiteral(" ORDER BY No");
    const QString byName = QStringLiteral("SELECT CustName FROM t_customer WHERE ") +
                           d.PrefixLike(QStringLiteral("CustName")) +
                           QStringLiteral(" ORDER BY No");
    struct Case {
        QString Sql;
        QString Text;
        QStringList Expected;
    };
    const QList<Case> cases = {
        {byMobile, QStringLiteral("138"), {QStringLiteral("Wang")}},
        {byName, QStringLiteral("50%"), {QStringLiteral("50%off")}},
        {byName, QStringLiteral("a_"), {QStringLiteral("a_b")}},
        {byName, QStringLiteral("WANG"), {QStringLiteral("Wang")}},
        {byName, QStringLiteral("wa"), {QStringLiteral("Wang")}},
        {byName, QStringLiteral("\\"), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Names(c.Sql, {d.PrefixPattern(c.Text)}), c.Expected) << c.Text.toStdString();
}

TEST_P(CrmEngineTest, DateRangeCountsTheWholeEndDay) {
    const TCrmDialect d = FDb->Dialect();
    AddCustomer(QStringLiteral("before"), {}, QStringLiteral("2026-03-31 23:59:59"));
    AddCustomer(QStringLiteral("first"), {}, QStringLiteral("2026-04-01 00:00:00"));
    AddCustomer(QStringLiteral("lastEvening"), {}, QStringLiteral("2026-04-05 18:30:00"));
    AddCustomer(QStringLiteral("after"), {}, QStringLiteral("2026-04-06 00:00:00"));
    const TCrmFragment range =
        d.DateRange(QStringLiteral("RegDate"), QDate(2026, 4, 1), QDate(2026, 4, 5));
    EXPECT_EQ(Names(QStringLiteral("SELECT CustName FROM t_customer WHERE ") + range.Sql +
                        QStringLiteral(" ORDER BY RegDate"),
                    range.Values),
              (QStringList{QStringLiteral("first"), QStringLiteral("lastEvening")}));
}

TEST_P(CrmEngineTest, GoodsMatchNeedsACommonCodeNotASubstring) {
    const TCrmDialect d = FDb->Dialect();
    AddCustomer(QStringLiteral("copper"), {}, {}, QStringLiteral("cu,al"));
    AddCustomer(QStringLiteral("spaced"), {}, {}, QStringLiteral("rb, cu"));
    AddCustomer(QStringLiteral("cuu"), {}, {}, QStringLiteral("cuu"));
    AddCustomer(QStringLiteral("none"), {}, {}, {});
    AddCustomer(QStringLiteral("wild"), {}, {}, QStringLiteral("a_"));
    struct Case {
        QString Codes;
        QStringList Expected;
    };
    const QList<Case> cases = {
        {QStringLiteral("cu"), {QStringLiteral("copper"), QStringLiteral("spaced")}},
        {QStringLiteral(" al , zn"), {QStringLiteral("copper")}},
        {QStringLiteral("ab"), {}},
        {QStringLiteral("a_"), {QStringLiteral("wild")}},
        {QStringLiteral(","), {}},
    };
    for (const Case& c : cases) {
        const TCrmFragment match = d.GoodsMatch(QStringLiteral("TradeGoods"), c.Codes);
        EXPECT_EQ(Names(QStringLiteral("SELECT CustName FROM t_customer WHERE ") + match.Sql +
                            QStringLiteral(" ORDER BY No"),
                        match.Values),
                  c.Expected)
            << c.Codes.toStdString();
    }
}

TEST_P(CrmEngineTest, InsertHandsBackTheNewIdentity) {
    const TCrmDialect d = FDb->Dialect();
    QString error;
    const auto first = d.InsertAndReadKey(FDb->Db(), QStringLiteral("t_customer"),
                                          {QStringLiteral("CustName"), QStringLiteral("BOperID")},
                                          {QStringLiteral("one"), QStringLiteral("x")},
                                          QStringLiteral("No"), &error);
    const auto second = d.InsertAndReadKey(FDb->Db(), QStringLiteral("t_custtrace"),
                                           {QStringLiteral("CustNo"), QStringLiteral("tracecont")},
                                           {first.value_or(0), QStringLiteral("called")},
                                           QStringLiteral("No"), &error);
    ASSERT_TRUE(first && second) << error.toStdString();
    EXPECT_EQ(Names(QStringLiteral("SELECT CustName FROM t_customer WHERE No = ?"), {*first}),
              QStringList{QStringLiteral("one")});
    EXPECT_EQ(Names(QStringLiteral("SELECT tracecont FROM t_custtrace WHERE No = ? AND CustNo = ?"),
                    {*second, *first}),
              QStringList{QStringLiteral("called")});
    // A value too wide for its column is refused or kept whole, never cut
    // silently into another user's ID.
    const QString longId = QStringLiteral("manager0001");
    ASSERT_TRUE(FDb->Exec(QStringLiteral("UPDATE t_customer SET BOperID = ? WHERE No = ?"),
                          {longId, *first}));
    EXPECT_EQ(Names(QStringLiteral("SELECT BOperID FROM t_customer WHERE No = ?"), {*first}),
              QStringList{longId});
}

INSTANTIATE_TEST_SUITE_P(Engines, CrmEngineTest,
                         ::testing::Values(TCrmEngine::SQLite, TCrmEngine::PostgreSQL),
                         [](const auto& info) { return std::string(CrmEngineName(info.param)); });

TEST(CrmDialectText, SqlServerSpellings) {
    const TCrmDialect d(TCrmEngine::SqlServer);
    const QStringList schema = d.SchemaStatements(QStringLiteral(
        "-- a comment; with a semicolon\nCREATE TABLE IF NOT EXISTS t_x (\n  No INTEGER PRIMARY "
        "KEY AUTOINCREMENT,\n"
        "  RegDate TIMESTAMP\n);\nCREATE INDEX IF NOT EXISTS t_x_d ON t_x (RegDate);\n"));
    ASSERT_EQ(schema.size(), 2);
    EXPECT_EQ(schema[0],
              QStringLiteral(
                  "IF OBJECT_ID(N't_x', N'U') IS NULL CREATE TABLE t_x (\n  No INT IDENTITY(1,1) "
                  "PRIMARY KEY,\n  RegDate DATETIME\n)"));
    EXPECT_EQ(schema[1],
              QStringLiteral(
                  "IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N't_x_d') CREATE INDEX "
                  "t_x_d ON t_x (RegDate)"));
    EXPECT_EQ(d.InsertReturningKey(QStringLiteral("t_custtrace"),
                                   {QStringLiteral("CustNo"), QStringLiteral("tracecont")},
                                   QStringLiteral("No")),
              QStringLiteral(
                  "INSERT INTO t_custtrace (CustNo, tracecont) OUTPUT INSERTED.No VALUES (?, ?)"));
    EXPECT_EQ(d.DateText(QDate(2026, 2, 3)), QStringLiteral("20260203"));
    EXPECT_EQ(d.PrefixPattern(QStringLiteral("[1]%")), QStringLiteral("\\[1]\\%%"));
    const TCrmFragment goods =
        d.GoodsMatch(QStringLiteral("a.TradeGoods"), QStringLiteral("cu, al,cu"));
    EXPECT_EQ(goods.Sql,
              QStringLiteral("EXISTS (SELECT 1 FROM ufn_GetTradeGoods(a.TradeGoods, ?))"));
    EXPECT_EQ(goods.Values, (QVariantList{QStringLiteral("cu,al")}));
    const TCrmFragment page = d.Page(40, 20);
    EXPECT_EQ(page.Sql, QStringLiteral("OFFSET ? ROWS FETCH NEXT ? ROWS ONLY"));
    EXPECT_EQ(page.Values, (QVariantList{40, 20}));
}

TEST(CrmDialectText, OdbcDriverLoadsWhenInstalled) {
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
        GTEST_SKIP() << "Qt's ODBC driver (libqt6sql6-odbc) is not installed";
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("odbc_probe"));
        EXPECT_TRUE(db.isValid());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("odbc_probe"));
}
