/*
 * Checks how customer rows and their follow-up notes survive a trip through the database, on
 * SQLite and again on PostgreSQL. Records are filled by column name, inserted to obtain a key,
 * then read back by that key, so the assertions see what the table holds and not what the caller
 * passed in. Some checks bypass the stores and count rows with plain SQL. The fixture's database
 * is the only state the store objects share.
 */
#include "CustomerRecord.h"

#include "CrmTestDatabase.h"
#include "CustTraceStore.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

class CustomerRecordTest : public TCrmEngineFixture {
protected:
    // Builds a new store on every call, so an Insert followed by a Load goes through two separate
    // objects that share just the connection.
    TCustomerRecordStore Store() const { return TCustomerRecordStore(FDb->Db(), FDb->Dialect()); }
    TCustTraceStore Traces() const { return TCustTraceStore(FDb->Db(), FDb->Dialect()); }
};

TEST_P(CustomerRecordTest, ANewCustomerKeepsItsDefaultsAndLeavesUnsetColumnsNull) {
    TCustomerRecord record = TCustomerRecord::NewFor(QStringLiteral("exp1"), QDate(2026, 3, 4));
    record.Set(QStringLiteral("Corp"), QStringLiteral("Acme"));
    QString error;
    const auto no = Store().Insert(record, &error);
    ASSERT_TRUE(no) << error.toStdString();

    // The key is dereferenced here, which is why the insert is checked with ASSERT and not EXPECT.
    const auto loaded = Store().Load(*no, &error);
    ASSERT_TRUE(loaded) << error.toStdString();
    EXPECT_EQ(loaded->Value(QStringLiteral("Corp")).toString(), QStringLiteral("Acme"));
    EXPECT_EQ(loaded->Value(QStringLiteral("BOperID")).toString(), QStringLiteral("exp1"));
    EXPECT_EQ(loaded->Value(QStringLiteral("RegDate")).toDate(), QDate(2026, 3, 4));
    EXPECT_EQ(loaded->Value(QStringLiteral("Sex")).toInt(), 1);
    EXPECT_EQ(loaded->Value(QStringLiteral("IfStock")).toInt(), 0);
    // An opening date never set stays NULL, so the customer counts as followed up.
    EXPECT_TRUE(loaded->Value(QStringLiteral("OpenDate")).isNull());
    EXPECT_TRUE(loaded->Value(QStringLiteral("Birthday")).isNull());
    EXPECT_TRUE(loaded->Value(QStringLiteral("Trait")).isNull());
    // Asks the database itself whether the column is NULL, because a loaded value could also look
    // null after conversion. Column() yields text, hence the comparison with "1".
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM t_customer WHERE OpenDate IS NULL"), {})
                  .value(0),
              QStringLiteral("1"));
}

TEST_P(CustomerRecordTest, RegistrationDaysCompareWithTheListsDateRange) {
    TCustomerRecord record = TCustomerRecord::NewFor(QStringLiteral("exp1"), QDate(2026, 3, 4));
    ASSERT_TRUE(Store().Insert(record));
    // Both ends are the same day, so the range has to include its bounds. A registration date
    // stored in a form that doesn't compare with the range's bound values would give a count of 0.
    const TCrmFragment range =
        FDb->Dialect().DateRange(QStringLiteral("RegDate"), QDate(2026, 3, 4), QDate(2026, 3, 4));
    EXPECT_EQ(
        Column(QStringLiteral("SELECT COUNT(*) FROM t_customer WHERE ") + range.Sql, range.Values)
            .value(0),
        QStringLiteral("1"));
}

TEST_P(CustomerRecordTest, HostileTextIsStoredVerbatimOrCutAtTheColumnWidth) {
    // Quotes, a comment marker, LIKE wildcards and a backslash all have to come back unchanged,
    // which fails if the text is ever spliced into the statement.
    const QString hostile = QStringLiteral("O'Brien\"; DROP TABLE t_customer; -- 100% _x_ \\");
    TCustomerRecord record = TCustomerRecord::NewFor(QStringLiteral("exp1"), QDate(2026, 1, 1));
    record.Set(QStringLiteral("CustName"), hostile);
    // The width counts characters, not bytes: 700 go in and 500 come back, although each takes
    // three bytes in UTF-8.
    record.Set(QStringLiteral("PNotes"), QString(700, QChar(u'注')));
    QString error;
    const auto no = Store().Insert(record, &error);
    ASSERT_TRUE(no) << error.toStdString();
    auto loaded = Store().Load(*no);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->Value(QStringLiteral("CustName")).toString(), hostile);
    EXPECT_EQ(loaded->Value(QStringLiteral("PNotes")).toString(), QString(500, QChar(u'注')));

    // Update has to cut as Insert does: 150 characters become 100 in this narrower column.
    loaded->Set(QStringLiteral("Corp"), QString(150, QLatin1Char('%')));
    ASSERT_TRUE(Store().Update(*no, *loaded, &error)) << error.toStdString();
    EXPECT_EQ(Store().Load(*no)->Value(QStringLiteral("Corp")).toString(),
              QString(100, QLatin1Char('%')));
}

TEST_P(CustomerRecordTest, UpdateChangesOnlyItsRowAndClearsADate) {
    TCustomerRecord first = TCustomerRecord::NewFor(QStringLiteral("exp1"), QDate(2026, 1, 1));
    first.Set(QStringLiteral("CustName"), QStringLiteral("first"));
    first.Set(QStringLiteral("OpenDate"), QDate(2026, 2, 1));
    // Copied before the first record changes, so both rows start with the same opening date and
    // differ in name alone.
    TCustomerRecord second = first;
    second.Set(QStringLiteral("CustName"), QStringLiteral("second"));
    const auto a = Store().Insert(first);
    const auto b = Store().Insert(second);
    ASSERT_TRUE(a && b);

    // An invalid QVariant stands for NULL. Update must write it out; skipping it as "not set"
    // would leave the old date in place.
    first.Set(QStringLiteral("OpenDate"), QVariant());
    first.Set(QStringLiteral("Moneys"), 12);
    ASSERT_TRUE(Store().Update(*a, first));
    EXPECT_TRUE(Store().Load(*a)->Value(QStringLiteral("OpenDate")).isNull());
    EXPECT_EQ(Store().Load(*a)->Value(QStringLiteral("Moneys")).toInt(), 12);
    EXPECT_EQ(Store().Load(*b)->Value(QStringLiteral("OpenDate")).toDate(), QDate(2026, 2, 1));
}

TEST_P(CustomerRecordTest, AMissingCustomerIsAnErrorNotAnEmptyRecord) {
    QString error;
    EXPECT_FALSE(Store().Load(987654, &error));
    EXPECT_FALSE(error.isEmpty());
    // An UPDATE that matches no row is no error in SQL, so the store has to report the missing key
    // itself.
    EXPECT_FALSE(Store().Update(987654, TCustomerRecord::NewFor(QStringLiteral("x"), {}), &error));
}

TEST_P(CustomerRecordTest, FollowUpsComeNewestFirstAndChangeOneAtATime) {
    const auto cust = Store().Insert(TCustomerRecord::NewFor(QStringLiteral("e"), {}));
    const auto other = Store().Insert(TCustomerRecord::NewFor(QStringLiteral("e"), {}));
    ASSERT_TRUE(cust && other);
    const auto old = Traces().Add(*cust, QDate(2026, 1, 1), QStringLiteral("old"));
    // Two notes on one day test the tie-break: the one added later is listed first.
    const auto sameDayFirst = Traces().Add(*cust, QDate(2026, 5, 1), QStringLiteral("am"));
    const auto sameDayLater = Traces().Add(*cust, QDate(2026, 5, 1), QStringLiteral("pm"));
    // This date is later than the others, so the note would head the first customer's list if the
    // customer filter were lost.
    ASSERT_TRUE(Traces().Add(*other, QDate(2026, 9, 9), QStringLiteral("not hers")));
    ASSERT_TRUE(old && sameDayFirst && sameDayLater);

    auto texts = [&] {
        QStringList result;
        const QList<TCustTrace> traces = Traces().List(*cust).value();
        for (const TCustTrace& t : traces)
            result << t.Text;
        return result;
    };
    EXPECT_EQ(texts(), (QStringList{"pm", "am", "old"}));
    EXPECT_EQ(Traces().List(*cust)->first().Date, QDate(2026, 5, 1));

    // The new date moves the oldest note to the front, ahead of "pm", and its 600 apostrophes are
    // cut to 500.
    ASSERT_TRUE(Traces().Edit(*old, QDate(2026, 12, 1), QString(600, QLatin1Char('\''))));
    EXPECT_EQ(texts(), (QStringList{QString(500, QLatin1Char('\'')), "pm", "am"}));

    ASSERT_TRUE(Traces().Remove(*sameDayFirst));
    EXPECT_EQ(texts().size(), 2);
    QString error;
    // Removing the same note again must fail with a message, since no row is left to delete.
    EXPECT_FALSE(Traces().Remove(*sameDayFirst, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(Traces().List(*other)->size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, CustomerRecordTest,
                         ::testing::Values(TCrmEngine::SQLite, TCrmEngine::PostgreSQL),
                         [](const auto& info) { return CrmEngineName(info.param); });
