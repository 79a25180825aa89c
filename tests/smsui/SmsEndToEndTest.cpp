// The SMS windows on real client objects against a real lumora-server with
// an inbox of simulated replies: the balance drops, the gateway log has the
// numbers, a refused text comes back, and a reply reaches the user who last
// texted that phone, whose "回复" opens the composer on it.

#include <PathInfo.h>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <ServerProcess.h>
#include <LimitedTextEdit.h>
#include <TestSupport.h>
#include <ZelAppClient.h>
#include <frmRecPhoneMes.h>
#include <frmSendPhoneMes.h>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>

namespace {

struct TUser {
    explicit TUser(const QString& id) {
        Client.MeInfo.UserId = id;
        Client.MeInfo.UserPwd = QStringLiteral("demo123");
        Client.OnLogin = [this](TZelAppClient*, int errorid) { Logins.append(errorid); };
        Client.OnRecPhoneMes = [this](TZelAppClient*, const TPhoneMesItem& r) {
            Results.append(r);
        };
        Client.OnPhoneSendMes = [this](TZelAppClient*, const TPhoneMesItem& r) {
            Replies.append(r);
        };
    }
    bool Login() {
        Client.Login();
        return WaitUntil([&] { return !Logins.isEmpty(); }) && Logins.last() == 0;
    }
    TZelAppClient Client;
    QList<int> Logins;
    QList<TPhoneMesItem> Results;
    QList<TPhoneMesItem> Replies;
};

class SmsEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        QLoggingCategory::setFilterRules(QStringLiteral("lumora.protocol.info=false"));
        ASSERT_TRUE(FDir.isValid());
        PathInfo().SetDataDir(FDir.path());
        PathInfo().SetProgramDir(FDir.path());
        // Replies already in the file when the server starts answer nothing.
        Append("13800000003\told reply\n");
        QString error;
        FServer = TServerProcess::StartDemo(FDir.path(), &error);
        ASSERT_TRUE(FServer) << error.toStdString();
        ASSERT_TRUE(FServer->WriteClientOptions());
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TfrmSendPhoneMes::ConnectionLost();
        while (TfrmSendPhoneMes::Outbox().HasDraft())
            TfrmSendPhoneMes::Outbox().TakeDraft();
        if (HasFailure() && FServer)
            std::cerr << "server log:\n" << FServer->Log().toStdString();
        FServer.reset();
        PathInfo().SetDataDir(QString());
        PathInfo().SetProgramDir(QString());
    }
    // The inbox of the server StartDemo starts (beside its database).
    QString Inbox() const { return FDir.filePath(QStringLiteral("demo.db.sms-inbox.txt")); }
    void Append(const char* lines) {
        QFile inbox(Inbox());
        ASSERT_TRUE(inbox.open(QIODevice::WriteOnly | QIODevice::Append));
        inbox.write(lines);
    }
    QStringList GatewayLines() const {
        QFile log(FServer->SmsLog());
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir FDir;
    std::unique_ptr<TServerProcess> FServer;
};

TEST_F(SmsEndToEndTest, SendChargesTheBalanceAndTheRightUserGetsThePhonesReply) {
    TUser customer(QStringLiteral("customer01")); // 张三, balance 20
    TUser expert(QStringLiteral("expert01"));
    ASSERT_TRUE(customer.Login());
    ASSERT_TRUE(expert.Login());
    ASSERT_EQ(customer.Client.MeInfo.PhoneMesCount, 20);

    // The customer writes to the manager's and an agent's phones.
    TfrmSendPhoneMes* w = TfrmSendPhoneMes::ShowSendPhoneMes(nullptr, &customer.Client, {});
    w->AddItem(QStringLiteral("赵经理"), QStringLiteral("13800000003"));
    w->AddItem(QStringLiteral("钱顾问"), QStringLiteral("13800000004"));
    w->ContentEdit()->setPlainText(QStringLiteral("明天见"));
    w->Send();
    ASSERT_TRUE(WaitUntil([&] { return !customer.Results.isEmpty(); }));
    const TSmsOutbox::TResult r = TfrmSendPhoneMes::OnSendResult(customer.Results.last());
    EXPECT_TRUE(r.RefreshBalance);
    EXPECT_EQ(r.HintText, QStringLiteral("短信发送成功！"));
    EXPECT_EQ(customer.Client.MeInfo.PhoneMesCount, 18);
    QStringList lines = GatewayLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("\tcustomer01\t13800000003,13800000004\t")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("张三[customer01]:明天见")))
        << lines[0].toStdString();

    // The expert texts the agent afterwards: the agent's reply is his.
    TPhoneMesItem sms;
    sms.ToUserList = QStringLiteral("13800000004");
    sms.Content = QStringLiteral("收盘后回电");
    expert.Client.SendPhoneMessage(sms);
    ASSERT_TRUE(WaitUntil([&] { return !expert.Results.isEmpty(); }));
    EXPECT_TRUE(expert.Results.last().IsSendOk);

    // Malformed lines, a reply nobody asked for, then the real replies.
    Append("not a reply\n13800000003\t\n13811111111\t无人发过\n"
           "13800000003\t收到，谢谢\n13800000004\t我是钱顾问\n");
    ASSERT_TRUE(
        WaitUntil([&] { return !customer.Replies.isEmpty() && !expert.Replies.isEmpty(); }));
    QTest::qWait(500); // nothing else arrives
    ASSERT_EQ(customer.Replies.size(), 1);
    ASSERT_EQ(expert.Replies.size(), 1);
    EXPECT_EQ(customer.Replies[0].PhoneNum, QStringLiteral("13800000003"));
    EXPECT_EQ(customer.Replies[0].FromUser, QStringLiteral("manager01"));
    EXPECT_EQ(customer.Replies[0].FromNickName, QStringLiteral("赵经理"));
    EXPECT_EQ(customer.Replies[0].Content, QStringLiteral("收到，谢谢"));
    EXPECT_EQ(expert.Replies[0].PhoneNum, QStringLiteral("13800000004"));
    EXPECT_EQ(expert.Replies[0].Content, QStringLiteral("我是钱顾问"));

    // The customer's reply window answers the manager's phone.
    TfrmRecPhoneMes* reply =
        TfrmRecPhoneMes::ShowReply(nullptr, &customer.Client, customer.Replies[0]);
    EXPECT_EQ(reply->FromEdit()->text(), QStringLiteral("赵经理[manager01]"));
    reply->Reply();
    w = TfrmSendPhoneMes::Instance();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->ToPhoneList(), QStringLiteral("13800000003"));

    // A number the server refuses: the text is not lost with the window.
    w->AddItem(QStringLiteral("坏号码"), QStringLiteral("12"));
    w->ContentEdit()->setPlainText(QStringLiteral("别丢了我"));
    w->Send();
    ASSERT_TRUE(WaitUntil([&] { return customer.Results.size() == 2; }));
    EXPECT_FALSE(customer.Results.last().IsSendOk);
    TfrmSendPhoneMes::OnSendResult(customer.Results.last());
    EXPECT_EQ(customer.Client.MeInfo.PhoneMesCount, 18);
    EXPECT_EQ(GatewayLines().size(), 2); // the expert's only
    w = TfrmSendPhoneMes::ShowSendPhoneMes(nullptr, &customer.Client, {});
    EXPECT_EQ(w->ContentEdit()->toPlainText(), QStringLiteral("别丢了我"));
}

} // namespace
