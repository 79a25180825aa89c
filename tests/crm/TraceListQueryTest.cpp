/*
 * Checks which customer follow-ups a signed-in staff member gets to see, and how a row's customer
 * and mobile are worded, on both database engines. SetUp gives each customer two follow-ups whose
 * text is the customer's name, so the list of texts a query returns shows at once whose rows came
 * through and in what order. The tests build a query from a sign-in and optional filters, run its
 * row and count statements through the helpers, and compare both with the same expectation.
 */
#include "TraceListQuery.h"

#include "CrmTestDatabase.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

// In D001 the expert "exp1" with his CTA-IB "cta1", a second expert "exp2"
// and the administrator "adm1"; in D002 the expert "exp9". Each owns one
// customer; "c_exp2" is a company.
class TraceListQueryTest : public TCrmEngineFixture {
protected:
    void SetUp() override {
        TCrmEngineFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        AddRoleStaff();
        // Checked a second time because a fatal failure in AddRoleStaff returns from that function
        // only, and the customers below need its staff.
        if (HasFatalFailure())
            return;
        // name, owner, property, corp
        const QList<QVariantList> customers = {
            {QStringLiteral("c_exp1"), QStringLiteral("exp1"), 0, QString()},
            {QStringLiteral("c_cta1"), QStringLiteral("cta1"), 0, QString()},
            {QStringLiteral("c_exp2"), QStringLiteral("exp2"), 1, QStringLiteral("Acme 100%")},
            {QStringLiteral("c_exp9"), QStringLiteral("exp9"), 0, QString()},
        };
        for (const QVariantList& c : customers) {
            // The key read back links the follow-ups to their customer. Every customer gets the
            // company mobile "139corp", private persons too, so a test can tell that it is left
            // out for them and not just missing.
            const auto no = FDb->Dialect().InsertAndReadKey(
                FDb->Db(), QStringLiteral("t_customer"),
                {QStringLiteral("CustName"), QStringLiteral("BOperID"), QStringLiteral("Property"),
                 QStringLiteral("Corp"), QStringLiteral("Mobile1"), QStringLiteral("CorpMobile1"),
                 QStringLiteral("MarketType")},
                {c[0], c[1], c[2], c[3], QStringLiteral("138") + c[0].toString(),
                 QStringLiteral("139corp"), 2},
                QStringLiteral("No"), nullptr);
            ASSERT_TRUE(no);
            // One follow-up on the same day for all, a second, older one.
            ASSERT_TRUE(FDb->Exec(QStringLiteral("INSERT INTO t_custtrace (CustNo, tracedate, "
                                                 "tracecont) VALUES (?, ?, ?)"),
                                  {*no, QStringLiteral("2026-05-01 00:00:00"), c[0]}));
            // Each customer's older follow-up is entered right after the newer one, so the
            // expected order, all of May before all of January, cannot come from the order of
            // entry.
            ASSERT_TRUE(FDb->Exec(QStringLiteral("INSERT INTO t_custtrace (CustNo, tracedate, "
                                                 "tracecont) VALUES (?, ?, ?)"),
                                  {*no, QStringLiteral("2026-01-01 00:00:00"), c[0]}));
        }
    }

    // The records are copies holding their values, so they stay usable after the query object is
    // gone.
    QList<QSqlRecord> Rows(const TTraceListQuery& query) {
        const TCrmStatement rows = query.Rows();
        QSqlQuery q = Run(rows.Sql, rows.Values);
        QList<QSqlRecord> records;
        while (q.next())
            records << q.record();
        return records;
    }
    QStringList Texts(const TTraceListQuery& query) {
        QStringList texts;
        for (const QSqlRecord& r : Rows(query))
            texts << r.value(QStringLiteral("tracecont")).toString();
        return texts;
    }
    // The count is a statement of its own and has to keep to the same filters as the rows, or the
    // total would not fit the list.
    int Count(const TTraceListQuery& query) {
        const TCrmStatement count = query.Count();
        return Column(count.Sql, count.Values).value(0).toInt();
    }
};

TEST_P(TraceListQueryTest, EachRoleSeesTheFollowUpsOfItsOwnCustomers) {
    struct Case {
        TCrmSignIn SignIn;
        QString Owner;
        QString Dept;
        QStringList Expected; // newest day first, then by customer name
    };
    const QString d1 = QStringLiteral("D001");
    // Each case is a sign-in, an owner filter, a department filter and the expected texts. Type 2
    // sees his own customers and those of his CTA-IB, type 4 only his own, type 3 the whole
    // department and type 99 everything, here 4 customers with 2 follow-ups each. The filters
    // narrow that further, and the unknown type 7 gets nothing, not everything.
    const QList<Case> cases = {
        {{QStringLiteral("exp1"), 2, d1}, {}, {}, {"c_cta1", "c_exp1", "c_cta1", "c_exp1"}},
        {{QStringLiteral("cta1"), 4, d1}, {}, {}, {"c_cta1", "c_cta1"}},
        {{QStringLiteral("exp2"), 2, d1}, {}, {}, {"c_exp2", "c_exp2"}},
        // An expert signed in with a department that is not his own sees nothing.
        {{QStringLiteral("exp1"), 2, QStringLiteral("D002")}, {}, {}, {}},
        {{QStringLiteral("adm1"), 3, d1},
         {},
         {},
         {"c_cta1", "c_exp1", "c_exp2", "c_cta1", "c_exp1", "c_exp2"}},
        {{QStringLiteral("adm1"), 3, d1}, QStringLiteral("exp2"), {}, {"c_exp2", "c_exp2"}},
        {{QStringLiteral("root"), 99, QString()}, {}, QStringLiteral("D002"), {"c_exp9", "c_exp9"}},
        {{QStringLiteral("root"), 99, QString()},
         {},
         {},
         {"c_cta1", "c_exp1", "c_exp2", "c_exp9", "c_cta1", "c_exp1", "c_exp2", "c_exp9"}},
        {{QStringLiteral("who"), 7, d1}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        // Names the sign-in in failure messages, since all cases share the same two checks.
        SCOPED_TRACE(c.SignIn.OperID.toStdString() + " type " + std::to_string(c.SignIn.UserType));
        const TTraceListQuery query(FDb->Dialect(), c.SignIn, c.Owner, c.Dept);
        EXPECT_EQ(Texts(query), c.Expected);
        EXPECT_EQ(Count(query), c.Expected.size());
    }
}

TEST_P(TraceListQueryTest, ACompanyShowsItsContactMobileAndCompanyName) {
    const TTraceListQuery query(FDb->Dialect(), {QStringLiteral("exp2"), 2, "D001"}, {}, {});
    const QList<QSqlRecord> rows = Rows(query);
    ASSERT_FALSE(rows.isEmpty());
    // Property 1 marks the company, which adds its name after the customer's. The percent sign
    // must come out just as it was stored.
    EXPECT_EQ(TraceListCustomerText(rows.first()), QStringLiteral("c_exp2【企业名称】：Acme 100%"));
    EXPECT_EQ(TraceListMobileText(rows.first()),
              QStringLiteral("138c_exp2【企业联系人手机】：139corp"));
    EXPECT_EQ(rows.first().value(QStringLiteral("bopername")).toString(), QStringLiteral("exp2"));

    // The counterpart with Property 0: the row has a company mobile stored as well, yet only the
    // person's own name and number may appear.
    const TTraceListQuery person(FDb->Dialect(), {QStringLiteral("cta1"), 4, "D001"}, {}, {});
    const QList<QSqlRecord> personRows = Rows(person);
    ASSERT_FALSE(personRows.isEmpty());
    EXPECT_EQ(TraceListCustomerText(personRows.first()), QStringLiteral("c_cta1"));
    EXPECT_EQ(TraceListMobileText(personRows.first()), QStringLiteral("138c_cta1"));
}

INSTANTIATE_TEST_SUITE_P(Engines, TraceListQueryTest,
                         ::testing::Values(TCrmEngine::SQLite, TCrmEngine::PostgreSQL),
                         [](const auto& info) { return std::string(CrmEngineName(info.param)); });
