/*
 * Runs the customer list's statements on real engines and checks which rows, totals, pages and
 * keys come back. TCustomerQuery is built from a dialect and a sign-in; Base or Search gives a
 * statement with its bound values, and Ordered, Totals, Paged, Keys and RowsOf build on that
 * statement. The tests run the result through the fixture's Run, over four seeded customers with
 * one owner each. A last test compares the SQL Server text and values without a database.
 */
#include "CustomerQuery.h"

#include "CrmTestDatabase.h"
#include "TestSupport.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

// Two departments; in D001 an expert "exp1" with a CTA-IB "cta1" under
// him, a second expert "exp2" and the administrator "adm1".
class CustomerQueryTest : public TCrmEngineFixture {
protected:
    void SetUp() override {
        TCrmEngineFixture::SetUp();
        // Asked after each step, since a skip or fatal assertion inside a called function does not
        // end this one.
        if (IsSkipped() || HasFatalFailure())
            return;
        AddRoleStaff();
        if (HasFatalFailure())
            return;
        // name, owner, moneys, opendate, iftrade, iflumora
        const QList<QVariantList> customers = {
            {QStringLiteral("c_exp1"), QStringLiteral("exp1"), 10,
             QStringLiteral("2026-01-02 00:00:00"), 1, 1},
            {QStringLiteral("c_cta1"), QStringLiteral("cta1"), 20, QVariant(), 0, 0},
            {QStringLiteral("c_exp2"), QStringLiteral("exp2"), 30,
             QStringLiteral("2026-01-03 00:00:00"), 0, 1},
            {QStringLiteral("c_exp9"), QStringLiteral("exp9"), 40, QVariant(), 1, 0},
        };
        // All four customers share one RegDate, so that column cannot tell them apart in a sort.
        for (const QVariantList& c : customers)
            ASSERT_TRUE(
                FDb->Exec(QStringLiteral("INSERT INTO t_customer (CustName, BOperID, Moneys, "
                                         "OpenDate, IfTrade, IfLumora, RegDate) "
                                         "VALUES (?, ?, ?, ?, ?, ?, '2026-01-01 09:00:00')"),
                          {c[0], c[1], c[2], c[3], c[4], c[5]}));
    }

    // The sign-in is empty because the role filter and its values are already inside the rows
    // statement; Ordered adds the sort. Sorting by name lets the tests compare plain lists instead
    // of sets.
    QStringList Names(const TCrmStatement& rows) {
        const TCrmStatement ordered =
            TCustomerQuery(FDb->Dialect(), {}).Ordered(rows, CustNameSort());
        QSqlQuery query = Run(ordered.Sql, ordered.Values);
        QStringList names;
        while (query.next())
            names << query.value(QStringLiteral("CustName")).toString();
        return names;
    }
    // One click on a column sorts it ascending, so c_cta1 comes before c_exp1.
    static TCrmGridSort CustNameSort() {
        TCrmGridSort sort = TCustomerQuery::GridSort();
        sort.Click(QStringLiteral("CustName"));
        return sort;
    }
    // Reads the six totals by position. toInt brings the number types of the different drivers to
    // plain ints, so that the lists compare equal.
    QVariantList Totals(const TCustomerQuery& q, const TCrmStatement& rows) {
        const TCrmStatement totals = q.Totals(rows);
        QSqlQuery query = Run(totals.Sql, totals.Values);
        EXPECT_TRUE(query.next());
        QVariantList values;
        for (int i = 0; i < 6; ++i)
            values << query.value(i).toInt();
        return values;
    }
};

TEST_P(CustomerQueryTest, EachRoleSeesItsOwnCustomers) {
    struct Case {
        TCrmSignIn SignIn;
        QStringList Expected;
    };
    // exp1 gets c_cta1 too because cta1 has him as UpOperID, while cta1 does not see upwards. root
    // is no row of t_operator, so type 99 alone opens the whole list. The last case repeats the
    // administrator's ID and department with the unknown type 7 and must get nothing.
    const QList<Case> cases = {
        {{QStringLiteral("exp1"), 2, QStringLiteral("D001")},
         {QStringLiteral("c_cta1"), QStringLiteral("c_exp1")}},
        {{QStringLiteral("cta1"), 4, QStringLiteral("D001")}, {QStringLiteral("c_cta1")}},
        {{QStringLiteral("exp2"), 2, QStringLiteral("D001")}, {QStringLiteral("c_exp2")}},
        // Right user, wrong department: nothing.
        {{QStringLiteral("exp1"), 2, QStringLiteral("D002")}, {}},
        {{QStringLiteral("adm1"), 3, QStringLiteral("D001")},
         {QStringLiteral("c_cta1"), QStringLiteral("c_exp1"), QStringLiteral("c_exp2")}},
        {{QStringLiteral("root"), 99, QString()},
         {QStringLiteral("c_cta1"), QStringLiteral("c_exp1"), QStringLiteral("c_exp2"),
          QStringLiteral("c_exp9")}},
        {{QStringLiteral("adm1"), 7, QStringLiteral("D001")}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Names(TCustomerQuery(FDb->Dialect(), c.SignIn).Base()), c.Expected)
            << c.SignIn.OperID.toStdString() << " type " << c.SignIn.UserType;
}

TEST_P(CustomerQueryTest, SearchConditionsNarrowTheRoleFilter) {
    const TCustomerQuery q(FDb->Dialect(), {QStringLiteral("root"), 99, QString()});
    struct Case {
        TCustomerSearch Search;
        QStringList Expected;
    };
    TCustomerSearch owner;
    // The spaces around the ID must not keep it from matching exp2.
    owner.Owner = QStringLiteral(" exp2 ");
    TCustomerSearch following;
    // Status 0 is a condition, an empty OpenDate, and not the unset value: the owner search above
    // leaves Status alone and still finds c_exp2, which has a date.
    following.Status = 0;
    TCustomerSearch opened;
    opened.Status = 1;
    TCustomerSearch trading;
    // Looks at IfTrade and not at OpenDate, so c_exp9, which trades without an open date, is found
    // by both this search and the following one.
    trading.Status = 2;
    TCustomerSearch dept;
    dept.Dept = QStringLiteral("D002");
    TCustomerSearch online;
    online.Lumora = 1;
    TCustomerSearch text;
    // Upper case against names in lower case: the text search ignores case. c_cta1 does not
    // contain "c_e" and drops out.
    text.CustText = QStringLiteral("C_E");
    TCustomerSearch openedOn;
    // Both ends of the range count: with From and To on 3 January, c_exp2, opened that day, is in,
    // and c_exp1, opened the day before, is out.
    openedOn.DateKind = 1;
    openedOn.From = QDate(2026, 1, 3);
    openedOn.To = QDate(2026, 1, 3);
    const QList<Case> cases = {
        {owner, {QStringLiteral("c_exp2")}},
        {following, {QStringLiteral("c_cta1"), QStringLiteral("c_exp9")}},
        {opened, {QStringLiteral("c_exp1"), QStringLiteral("c_exp2")}},
        {trading, {QStringLiteral("c_exp1"), QStringLiteral("c_exp9")}},
        {dept, {QStringLiteral("c_exp9")}},
        {online, {QStringLiteral("c_exp1"), QStringLiteral("c_exp2")}},
        {text, {QStringLiteral("c_exp1"), QStringLiteral("c_exp2"), QStringLiteral("c_exp9")}},
        {openedOn, {QStringLiteral("c_exp2")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Names(q.Search(c.Search)), c.Expected);
}

TEST_P(CustomerQueryTest, TotalsFollowTheSearchAndADelete) {
    // D001 holds c_exp1, c_cta1 and c_exp2: money 10 + 20 + 30 = 60, one without an open date, two
    // online, two opened, one trading. The 40 of c_exp9 in D002 must not be counted.
    const TCustomerQuery q(FDb->Dialect(), {QStringLiteral("adm1"), 3, QStringLiteral("D001")});
    // rows, money, following, online, opened, trading
    EXPECT_EQ(Totals(q, q.Base()), (QVariantList{3, 60, 1, 2, 2, 1}));
    // Drops c_cta1, the one without an open date: 10 + 30 = 40, and following falls to 0.
    TCustomerSearch opened;
    opened.Status = 1;
    EXPECT_EQ(Totals(q, q.Search(opened)), (QVariantList{2, 40, 0, 2, 2, 1}));
    // c_exp1 was online, opened and trading, so each of these falls by one; the money left is 20 +
    // 30 = 50.
    ASSERT_TRUE(FDb->Exec(QStringLiteral("DELETE FROM t_customer WHERE CustName = ?"),
                          {QStringLiteral("c_exp1")}));
    EXPECT_EQ(Totals(q, q.Base()), (QVariantList{2, 50, 1, 1, 1, 0}));
}

// The 25 new rows and the four seeded ones make 29 for root; adm1 does not see c_exp9 and gets 28.
// With so many equal sort values an engine may return ties in a different order for each page
// unless a unique column settles them.
TEST_P(CustomerQueryTest, PagesNeverOverlapUnderTies) {
    // Same department, owner and date everywhere: only the tie-break orders.
    for (int i = 0; i < 25; ++i)
        ASSERT_TRUE(FDb->Exec(QStringLiteral("INSERT INTO t_customer (CustName, BOperID, RegDate) "
                                             "VALUES (?, 'exp2', '2026-01-01 09:00:00')"),
                              {QStringLiteral("t%1").arg(i)}));
    // One follow-up for t7 and none for the others puts it first when the counts run downwards.
    ASSERT_TRUE(FDb->Exec(
        QStringLiteral("INSERT INTO t_custtrace (CustNo, tracecont) SELECT No, 'x' FROM t_customer "
                       "WHERE CustName = 't7'")));
    TCrmGridSort byFollowUps = TCustomerQuery::GridSort();
    // The first click sorts by the count ascending, the second turns it round. The assertion makes
    // sure that the column can be sorted at all.
    ASSERT_TRUE(byFollowUps.Click(QStringLiteral("tracenum")));
    byFollowUps.Click(QStringLiteral("tracenum")); // most follow-ups first
    struct Case {
        TCrmSignIn SignIn;
        TCrmGridSort Sort;
        int Rows;
        QString First;
    };
    const QList<Case> cases = {
        {{QStringLiteral("root"), 99, QString()}, TCustomerQuery::GridSort(), 29, QString()},
        {{QStringLiteral("adm1"), 3, QStringLiteral("D001")},
         TCustomerQuery::GridSort(),
         28,
         QString()},
        {{QStringLiteral("root"), 99, QString()}, byFollowUps, 29, QStringLiteral("t7")},
    };
    for (const Case& c : cases) {
        const TCustomerQuery q(FDb->Dialect(), c.SignIn);
        QSet<qint64> seen;
        QStringList names;
        // Offsets 0, 10, 20 and 30 give 10, 10, 9 and 0 rows for root, so the last page also tests
        // reading past the end.
        for (int offset = 0; offset < 40; offset += 10) {
            const TCrmStatement page = q.Paged(q.Base(), c.Sort, offset, 10);
            QSqlQuery query = Run(page.Sql, page.Values);
            while (query.next()) {
                seen.insert(query.value(QStringLiteral("No")).toLongLong());
                names << query.value(QStringLiteral("CustName")).toString();
            }
        }
        // names counts the rows delivered and seen the different keys. If one customer came twice
        // and another was left out, names would still be 29 but seen only 28, so both are needed.
        EXPECT_EQ(names.size(), c.Rows) << c.Sort.OrderBy().toStdString();
        EXPECT_EQ(seen.size(), c.Rows);
        // The size check above does not stop the test, and first() must not be called on an empty
        // list.
        if (!c.First.isEmpty() && !names.isEmpty()) {
            EXPECT_EQ(names.first(), c.First);
        }
    }
}

// The keys of the whole list and the rows of some of them: the list read
// past its first page. Follow-up counts 3, 0, 1, 1 with a tie that only the
// key orders, in both directions.
TEST_P(CustomerQueryTest, KeysFollowTheSortAndRowsOfKeepTheRoleFilter) {
    // A name that is not found gives 0, as value(0) of an empty list is an empty string.
    auto noOf = [&](const QString& name) {
        return Column(QStringLiteral("SELECT No FROM t_customer WHERE CustName = ?"), {name})
            .value(0)
            .toLongLong();
    };
    const qint64 exp1 = noOf(QStringLiteral("c_exp1")), cta1 = noOf(QStringLiteral("c_cta1")),
                 exp2 = noOf(QStringLiteral("c_exp2")), exp9 = noOf(QStringLiteral("c_exp9"));
    for (const auto& [no, count] : {std::pair{exp1, 3}, {exp2, 1}, {exp9, 1}})
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(FDb->Exec(
                QStringLiteral("INSERT INTO t_custtrace (CustNo, tracecont) VALUES (?, 'x')"),
                {no}));
    const TCustomerQuery super(FDb->Dialect(), {QStringLiteral("root"), 99, QString()});
    // Reads the key from the first column, in the order the statement gives.
    auto keys = [&](const TCustomerQuery& q, const TCrmGridSort& sort) {
        const TCrmStatement statement = q.Keys(q.Base(), sort);
        QList<qint64> nos;
        QSqlQuery query = Run(statement.Sql, statement.Values);
        while (query.next())
            nos << query.value(0).toLongLong();
        return nos;
    };
    TCrmGridSort byFollowUps = TCustomerQuery::GridSort();
    byFollowUps.Click(QStringLiteral("tracenum"));
    // Ties by the key, newest first.
    const QList<qint64> fewest = {cta1, std::max(exp2, exp9), std::min(exp2, exp9), exp1};
    // Counts 0, 1, 1, 3. max and min of the two tied keys spare the test from assuming in which
    // order the engine numbered the rows.
    EXPECT_EQ(keys(super, byFollowUps), fewest);
    // Turns the counts round but not the tie, where the larger key stays first; the result is
    // therefore not the first list reversed.
    byFollowUps.Click(QStringLiteral("tracenum"));
    EXPECT_EQ(keys(super, byFollowUps),
              (QList<qint64>{exp1, std::max(exp2, exp9), std::min(exp2, exp9), cta1}));
    // The first page picks the same customers as the keys' head.
    const TCrmStatement page = super.Paged(super.Base(), byFollowUps, 0, 2);
    // A page of two cuts through the tie of exp2 and exp9, so it matches the head of the keys only
    // if Paged breaks ties as Keys does.
    QSqlQuery first = Run(page.Sql, page.Values);
    QList<qint64> paged;
    while (first.next())
        paged << first.value(QStringLiteral("No")).toLongLong();
    EXPECT_EQ(paged, (QList<qint64>{exp1, std::max(exp2, exp9)}));

    // Another department's customer asked for by key is still not shown.
    const TCustomerQuery admin(FDb->Dialect(), {QStringLiteral("adm1"), 3, QStringLiteral("D001")});
    // exp9's customer is in D002, and the filter in Base drops it although its key is in the list.
    // The result is compared as a set, so the order of RowsOf is not tested here.
    const TCrmStatement rows = admin.RowsOf(admin.Base(), {exp1, exp9, cta1});
    QSqlQuery query = Run(rows.Sql, rows.Values);
    QSet<qint64> listed;
    while (query.next())
        listed << query.value(QStringLiteral("No")).toLongLong();
    EXPECT_EQ(listed, (QSet<qint64>{exp1, cta1}));
    // An empty key list must still make a statement that runs and finds nothing; a bare IN ()
    // would be a syntax error on PostgreSQL.
    const TCrmStatement none = admin.RowsOf(admin.Base(), {});
    EXPECT_FALSE(Run(none.Sql, none.Values).next());
}

INSTANTIATE_TEST_SUITE_P(Engines, CustomerQueryTest,
                         ::testing::Values(TCrmEngine::SQLite, TCrmEngine::PostgreSQL),
                         [](const auto& info) { return std::string(CrmEngineName(info.param)); });

// The inner SELECT picks the page and the outer one sorts again, because IN keeps no order. The
// department filter stands in both, so D001 is bound twice. Values go to the question marks by
// position: offset 200 has to come before count 100, as OFFSET stands before FETCH NEXT.
TEST(CustomerQueryText, SqlServerPageBindsOffsetBeforeCount) {
    const TCustomerQuery q(TCrmDialect(TCrmEngine::SqlServer),
                           {QStringLiteral("adm1"), 3, QStringLiteral("D001")});
    const TCrmStatement page = q.Paged(q.Base(), TCustomerQuery::GridSort(), 200, 100);
    EXPECT_TRUE(page.Sql.contains(QStringLiteral(
        " JOIN t_operator b ON a.BOperID = b.OperID WHERE b.DeptID = ? AND a.No IN (SELECT a.No "
        "FROM t_customer a JOIN t_operator b ON a.BOperID = b.OperID WHERE b.DeptID = ? ORDER BY "
        "b.DeptID, a.BOperID, a.RegDate DESC, a.No DESC OFFSET ? ROWS FETCH NEXT ? ROWS ONLY) "
        "ORDER BY b.DeptID, a.BOperID, a.RegDate DESC, a.No DESC")))
        << page.Sql.toStdString();
    EXPECT_FALSE(page.Sql.contains(QLatin1String("CROSS")));
    EXPECT_EQ(page.Values,
              (QVariantList{QStringLiteral("D001"), QStringLiteral("D001"), 200, 100}));
}
