/*
 * Prepares the database and message box handling for the customer grid tests and offers helpers
 * that add and read customers. SetUp seeds departments and staff, then opens the connection handle
 * that every Context shares. Helpers write and read through FDb directly, so a test can change
 * data behind a model's back. TearDown undoes the setup in reverse, before the base class takes
 * the database away.
 */
#include "CustomerGridFixture.h"

#include <QSqlQuery>

void CustomerGridFixture::SetUp() {
    TCrmEngineFixture::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
    // checked here before FDb is used.
    if (IsSkipped() || HasFatalFailure())
        return;
    // The presenter captures this fixture, so it must not stay registered after the test; TearDown
    // replaces it with an empty one.
    TMessageBoxService::SetPresenter([this](QWidget*, const TMessageBoxRequest& request) {
        FBoxes << request.Title + QLatin1Char('|') + request.Text;
        return FAnswer;
    });
    ASSERT_TRUE(FDb->Exec(QStringLiteral("INSERT INTO t_dept (DeptID, DeptName) VALUES (?, ?)"),
                          {QStringLiteral("D001"), QStringLiteral("上海营业部")}));
    ASSERT_TRUE(FDb->Exec(QStringLiteral("INSERT INTO t_dept (DeptID, DeptName) VALUES (?, ?)"),
                          {QStringLiteral("D002"), QStringLiteral("北京营业部")}));
    const QList<QVariantList> staff = {
        {QStringLiteral("adm1"), 3, QStringLiteral("D001"), QString()},
        {QStringLiteral("exp1"), 2, QStringLiteral("D001"), QString()},
        {QStringLiteral("cta1"), 4, QStringLiteral("D001"), QStringLiteral("exp1")},
        {QStringLiteral("exp2"), 2, QStringLiteral("D001"), QString()},
        {QStringLiteral("acc1"), 1, QStringLiteral("D001"), QString()},
        {QStringLiteral("exp9"), 2, QStringLiteral("D002"), QString()},
        {QStringLiteral("root"), 99, QStringLiteral("D001"), QString()},
    };
    // The name is "名" plus the ID, such as 名exp1. Context builds OperName the same way, so the two
    // agree.
    for (const QVariantList& s : staff)
        ASSERT_TRUE(FDb->Exec(QStringLiteral("INSERT INTO t_operator (OperID, OperName, Type, "
                                             "DeptID, UpOperID) VALUES (?, ?, ?, ?, ?)"),
                              {s[0], QStringLiteral("名") + s[0].toString(), s[1], s[2], s[3]}))
            << FDb->Error().toStdString();
    FHandle = std::make_shared<TCrmConnectionShare>(FDb->Db().connectionName());
}

void CustomerGridFixture::TearDown() {
    TMessageBoxService::SetPresenter({});
    // The shared handle is released while the database still exists, ahead of the base class's own
    // cleanup.
    FHandle.reset();
    TCrmEngineFixture::TearDown();
}

// Does not look the user up: type and department are taken as passed, so they should match the
// seeded row. Type 99 alone makes a super administrator.
TCrmContext CustomerGridFixture::Context(const QString& operID, int userType,
                                         const QString& deptID) {
    TCrmContext ctx;
    ctx.Connection = FHandle;
    ctx.SignIn = {operID, userType, deptID};
    ctx.OperName = QStringLiteral("名") + operID;
    ctx.AppName = QStringLiteral("朗川 - ");
    ctx.IsSuperAdmin = userType == 99;
    return ctx;
}

// Opened becomes a fixed OpenDate or NULL, and the flags are stored as 0 or 1. A failed insert
// marks the test as failed and returns -1.
qint64 CustomerGridFixture::AddCustomer(const TCustomer& c) {
    const std::optional<qint64> no = FDb->Dialect().InsertAndReadKey(
        FDb->Db(), QStringLiteral("t_customer"),
        {QStringLiteral("CustName"), QStringLiteral("BOperID"), QStringLiteral("Mobile1"),
         QStringLiteral("Moneys"), QStringLiteral("OpenDate"), QStringLiteral("IfTrade"),
         QStringLiteral("IfLumora"), QStringLiteral("IfStock"), QStringLiteral("RegDate"),
         QStringLiteral("Property"), QStringLiteral("MarketType")},
        {c.Name, c.Owner, c.Mobile, c.Moneys,
         c.Opened ? QVariant(QStringLiteral("2026-02-01 00:00:00")) : QVariant(), int(c.Trading),
         int(c.Lumora), int(c.Stock), c.RegDate, 0, 1},
        QStringLiteral("No"), nullptr);
    EXPECT_TRUE(no.has_value()) << c.Name.toStdString();
    return no.value_or(-1);
}

// Days run from 01 to 09 and then start over, because the text has room for one digit: i = 8 gives
// 09, i = 9 gives 01 again.
void CustomerGridFixture::AddFollowUps(qint64 customerNo, int count) {
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(FDb->Exec(QStringLiteral("INSERT INTO t_custtrace (CustNo, tracedate, "
                                             "tracecont) VALUES (?, ?, ?)"),
                              {customerNo, QStringLiteral("2026-03-0%1 10:00:00").arg(i % 9 + 1),
                               QStringLiteral("回访 %1").arg(i)}));
}

// A query that yields no row gives -1, which keeps a failure apart from a customer with 0
// follow-ups.
int CustomerGridFixture::FollowUpsOf(qint64 customerNo) {
    QSqlQuery query =
        Run(QStringLiteral("SELECT COUNT(*) FROM t_custtrace WHERE CustNo = ?"), {customerNo});
    return query.next() ? query.value(0).toInt() : -1;
}

// An empty result can mean an unknown customer as well as one without an owner.
QString CustomerGridFixture::OwnerOf(qint64 customerNo) {
    QSqlQuery query =
        Run(QStringLiteral("SELECT BOperID FROM t_customer WHERE No = ?"), {customerNo});
    return query.next() ? query.value(0).toString() : QString();
}
