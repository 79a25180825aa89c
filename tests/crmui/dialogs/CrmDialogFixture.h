/*
 * Gives each dialog test a freshly filled database, sign-in contexts to open windows with, and
 * control over message boxes. SetUp() adds staff and goods and installs a presenter that records
 * each request in FBoxes instead of showing it. A test then calls Context() for a window and
 * AddCustomer() or AddTrace() for further rows, and checks the texts through BoxTexts().
 * TearDown() removes the presenter before the base class cleans up. Suites are started through the
 * macro at the end, which runs them on both engines.
 */
#pragma once

#include "CrmContext.h"
#include "CrmTestDatabase.h"
#include "MessageBoxService.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QUuid>
#include <gtest/gtest.h>

// A CRM database per engine with two departments' staff, CTA accounts and
// goods; windows get a context on their own connection to it. Message
// boxes are recorded and answered with FAnswer.
class TCrmDialogFixture : public TCrmEngineFixture {
protected:
    void SetUp() override {
        TCrmEngineFixture::SetUp();
        // A skip or a failed assertion in the base SetUp() ends only that function. Without this
        // check the code below would go on to use a database that may not be ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Values are in the order of the INSERT below: id, name, type, department, superior. Only
        // cta1 has a superior, exp1; D001 gets five people and D002 two.
        const QList<QVariantList> staff = {
            {QStringLiteral("adm1"), QStringLiteral("管理员"), 3, QStringLiteral("D001"),
             QString()},
            {QStringLiteral("exp1"), QStringLiteral("专家一"), 2, QStringLiteral("D001"),
             QString()},
            {QStringLiteral("cta1"), QStringLiteral("助理"), 4, QStringLiteral("D001"),
             QStringLiteral("exp1")},
            {QStringLiteral("exp9"), QStringLiteral("专家九"), 2, QStringLiteral("D002"),
             QString()},
            {QStringLiteral("c01"), QStringLiteral("客一"), 1, QStringLiteral("D001"), QString()},
            {QStringLiteral("c02"), QStringLiteral("客二"), 1, QStringLiteral("D001"), QString()},
            {QStringLiteral("c09"), QStringLiteral("客九"), 1, QStringLiteral("D002"), QString()},
        };
        for (const QVariantList& s : staff)
            ASSERT_TRUE(FDb->Exec(QStringLiteral("INSERT INTO t_operator (OperID, OperName, Type, "
                                                 "DeptID, UpOperID) VALUES (?, ?, ?, ?, ?)"),
                                  s))
                << FDb->Error().toStdString();
        const QList<QVariantList> goods = {
            {QStringLiteral("cu"), QStringLiteral("铜"), QStringLiteral("SHFE")},
            {QStringLiteral("a"), QStringLiteral("豆一"), QStringLiteral("DCE")},
            {QStringLiteral("m"), QStringLiteral("豆粕"), QStringLiteral("DCE")},
        };
        for (const QVariantList& g : goods)
            ASSERT_TRUE(FDb->Exec(
                QStringLiteral("INSERT INTO t_goods (typeen, type, belong) VALUES (?, ?, ?)"), g));
        // The presenter holds a pointer to this fixture, so it must not stay installed after the
        // test ends.
        TMessageBoxService::SetPresenter([this](QWidget*, const TMessageBoxRequest& request) {
            FBoxes << request;
            // FAnswer is used only if the box offers that button. With the default Yes, a question
            // gets Yes, while a notice with just an OK button gets Ok.
            return request.Buttons.testFlag(FAnswer) ? FAnswer : QMessageBox::Ok;
        });
    }
    void TearDown() override {
        TMessageBoxService::SetPresenter({});
        TCrmEngineFixture::TearDown();
    }

    TCrmContext Context(const QString& operId, int userType, const QString& dept,
                        const QString& name = QString()) {
        // Qt replaces an existing connection when its name is used again. A unique name lets one
        // test hold several contexts at the same time.
        const QString connection =
            QStringLiteral("crmui_") + QUuid::createUuid().toString(QUuid::Id128);
        QSqlDatabase db = QSqlDatabase::cloneDatabase(FDb->Db(), connection);
        EXPECT_TRUE(db.open());
        // Cloning copies the connection settings but not the state of the session, so the new
        // connection has to be prepared after it is opened.
        FDb->Dialect().PrepareSession(db);
        TCrmContext ctx;
        ctx.Connection = std::make_shared<TCrmConnectionShare>(connection);
        ctx.SignIn = {operId, userType, dept};
        ctx.OperName = name;
        ctx.AppName = QStringLiteral("朗川 ");
        // Only type 99 counts as super administrator; a department administrator of type 3 does
        // not.
        ctx.IsSuperAdmin = userType == 99;
        return ctx;
    }

    // Inserts a customer and returns its generated number. Columns and values are matched by
    // position, so both lists need the same length and order. A failed insert is reported as a
    // test failure and gives 0.
    qint64 AddCustomer(const QStringList& columns, const QVariantList& values) {
        const auto no =
            FDb->Dialect().InsertAndReadKey(FDb->Db(), QStringLiteral("t_customer"), columns,
                                            values, QStringLiteral("No"), nullptr);
        EXPECT_TRUE(no);
        return no.value_or(0);
    }
    void AddTrace(qint64 custNo, const QString& date, const QString& text) {
        ASSERT_TRUE(FDb->Exec(QStringLiteral("INSERT INTO t_custtrace (CustNo, tracedate, "
                                             "tracecont) VALUES (?, ?, ?)"),
                              {custNo, date, text}));
    }
    QStringList BoxTexts() const {
        QStringList texts;
        for (const TMessageBoxRequest& r : FBoxes)
            texts << r.Text;
        return texts;
    }

    QList<TMessageBoxRequest> FBoxes;
    // Set this before the click that opens the box, since the presenter reads it at that moment.
    QMessageBox::StandardButton FAnswer = QMessageBox::Yes;
};

// Use once per suite, after its tests, at file level. The engine's name becomes the end of each
// test name, which shows on which database a failure happened.
#define CRM_DIALOG_ENGINES(Suite)                                                                  \
    INSTANTIATE_TEST_SUITE_P(                                                                      \
        Engines, Suite, ::testing::Values(TCrmEngine::SQLite, TCrmEngine::PostgreSQL),             \
        [](const auto& info) { return std::string(CrmEngineName(info.param)); })
