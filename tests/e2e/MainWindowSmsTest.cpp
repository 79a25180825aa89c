// SMS through the real main window against a real lumora-server: the
// contact menu's request opens the composer with the contact, the server's
// answer lowers the balance in the status bar, a reply from the phone opens
// its own window, and an expert's instruction texted to a subscriber lowers
// the subscriber's balance on screen.

#include "MainWindowServerFixture.h"
#include "ProbeClient.h"

#include <ContactDirectory.h>
#include <LimitedTextEdit.h>
#include <QFile>
#include <QPlainTextEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <frmRecPhoneMes.h>
#include <frmSendPhoneMes.h>

namespace {

class MainWindowSmsTest : public TMainWindowServerFixture {
protected:
    void ReleasePeers() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TfrmRecPhoneMes*>(w) || qobject_cast<TfrmSendPhoneMes*>(w))
                delete w;
    }
    static QList<TfrmRecPhoneMes*> ReplyWindows() {
        QList<TfrmRecPhoneMes*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* r = qobject_cast<TfrmRecPhoneMes*>(w); r && r->isVisible())
                found << r;
        return found;
    }
};

TEST_F(MainWindowSmsTest, SendLowersTheBalanceAndAReplyOpensItsWindow) {
    LogInWindow(QStringLiteral("customer01"));
    ASSERT_TRUE(WaitUntil(
        [&] { return FMain->Client().FindFriendInfoByID(QStringLiteral("manager01")); }, LongWait));
    const int before = FMain->Client().MeInfo.PhoneMesCount;
    ASSERT_GT(before, 0);

    // What "发送手机短信" on the contact sends.
    emit FMain->Contacts()->SmsRequested(
        {FMain->Client().FindFriendInfoByID(QStringLiteral("manager01"))});
    TfrmSendPhoneMes* composer = TfrmSendPhoneMes::Instance();
    ASSERT_NE(composer, nullptr);
    ASSERT_EQ(composer->Receivers().Count(), 1);
    composer->ContentEdit()->setPlainText(QStringLiteral("明天见"));
    composer->Send();

    ASSERT_TRUE(
        WaitUntil([&] { return FMain->Client().MeInfo.PhoneMesCount == before - 1; }, LongWait));
    bool shown = false;
    for (int panel = 0; panel < 7; ++panel)
        shown = shown || FMain->StatusPanelText(panel).contains(QString::number(before - 1));
    EXPECT_TRUE(shown) << "the status bar still shows the old balance";
    QFile log(FServer->SmsLog());
    ASSERT_TRUE(WaitUntil([&] { return log.exists() && log.size() > 0; }, LongWait));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("13800000003")));

    QFile inbox(FServer->SmsInbox());
    ASSERT_TRUE(inbox.open(QIODevice::Append));
    inbox.write(QStringLiteral("13800000003\t收到，明早回电\n").toUtf8());
    inbox.close();
    ASSERT_TRUE(WaitUntil([&] { return !ReplyWindows().isEmpty(); }, LongWait));
    TfrmRecPhoneMes* reply = ReplyWindows().first();
    EXPECT_EQ(reply->ContentView()->toPlainText(), QStringLiteral("收到，明早回电"));
    EXPECT_EQ(reply->FromPhoneNum(), QStringLiteral("13800000003"));
}

// customer01 of the demo gets expert01's instructions by SMS: each costs
// him one message, and his status bar shows the balance the server keeps,
// a top-up made in the CRM since he logged in included.
TEST_F(MainWindowSmsTest, AnInstructionTextedToASubscriberShowsTheServersBalance) {
    LogInWindow(QStringLiteral("customer01"));
    const int before = FMain->Client().MeInfo.PhoneMesCount;
    ASSERT_EQ(FMain->StatusPanelText(5), QStringLiteral("短信余额：%1条").arg(before));
    {
        // The CRM writes the balance straight into the service's database.
        QSqlDatabase crm = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                     QStringLiteral("MainWindowSmsTest.crm"));
        crm.setDatabaseName(FServer->Database());
        ASSERT_TRUE(crm.open());
        QSqlQuery topUp(crm);
        ASSERT_TRUE(topUp.exec(QStringLiteral(
            "UPDATE t_operator SET SmsNum = SmsNum + 100 WHERE OperID = 'customer01'")));
        ASSERT_EQ(topUp.numRowsAffected(), 1);
        crm.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("MainWindowSmsTest.crm"));

    TProbeClient expert(QStringLiteral("expert01"), DemoPassword);
    ASSERT_EQ(expert.Login(), 0);
    ASSERT_TRUE(expert.SignOn());
    ASSERT_TRUE(expert.Enter(1));
    expert.SendInstruction(1, QStringLiteral("rb2410 多 3600 止损 3500"));
    const QString shown = QStringLiteral("短信余额：%1条").arg(before + 100 - 1);
    EXPECT_TRUE(WaitUntil([&] { return FMain->StatusPanelText(5) == shown; }, LongWait))
        << FMain->StatusPanelText(5).toStdString();
    EXPECT_EQ(FMain->Client().MeInfo.PhoneMesCount, before + 99);
}

} // namespace
