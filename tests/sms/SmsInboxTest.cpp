// The reference server's inbox of simulated replies, in-process: a line is
// delivered only once it is whole, a cut file starts again from its
// beginning, an overlong line never blocks the lines after it, and a user who
// is offline misses the reply.

#include <CentralServer.h>
#include <PathInfo.h>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>
#include <SmsInbox.h>
#include <TestSupport.h>
#include <ZelAppClient.h>
#include <gtest/gtest.h>

namespace {

QByteArray Accounts() {
    return QByteArrayLiteral(R"({
  "service": {},
  "users": [
    {"userid": "wang", "password": "w-pw", "nickname": "王老师", "usertype": 2, "deptid": "D1",
     "phonenum": "13800000001", "phonemescount": 10},
    {"userid": "zhang", "password": "z-pw", "nickname": "张三", "usertype": 1, "deptid": "D1",
     "phonenum": "13900000001", "phonemescount": 10}
  ],
  "rooms": []
})");
}

class SmsInboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        QLoggingCategory::setFilterRules(
            QStringLiteral("lumora.server.info=false\nlumora.server.warning=false\n"
                           "lumora.protocol.info=false"));
        ASSERT_TRUE(FDir.isValid());
        PathInfo().SetDataDir(FDir.path());
        PathInfo().SetProgramDir(FDir.path());
        QString error;
        ASSERT_TRUE(FServer.Directory().LoadJson(Accounts(), &error)) << error.toStdString();
        ASSERT_TRUE(FServer.Listen(QHostAddress::LocalHost, 0));
        QFile ini(PathInfo().ConfigFile());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[Server]\r\nHost=127.0.0.1\r\nPort=%1\r\n")
                      .arg(FServer.Port())
                      .toLatin1());
        ini.close();
        FInbox.SetFile(FDir.filePath(QStringLiteral("inbox.txt")));

        FClient.MeInfo.UserId = QStringLiteral("wang");
        FClient.MeInfo.UserPwd = QStringLiteral("w-pw");
        FClient.OnLogin = [this](TZelAppClient*, int e) { FLogins << e; };
        FClient.OnRecPhoneMes = [this](TZelAppClient*, const TPhoneMesItem& r) {
            FResults << r.IsSendOk;
        };
        FClient.OnPhoneSendMes = [this](TZelAppClient*, const TPhoneMesItem& r) {
            FReplies << r.Content;
            FFrom << r.FromUser + QLatin1Char('/') + r.FromNickName;
        };
        FClient.Login();
        ASSERT_TRUE(WaitUntil([&] { return !FLogins.isEmpty(); }));
        ASSERT_EQ(FLogins.last(), 0);
        TPhoneMesItem sms;
        sms.ToUserList = QStringLiteral("13900000001,13700000000");
        sms.Content = QStringLiteral("hi");
        FClient.SendPhoneMessage(sms);
        ASSERT_TRUE(WaitUntil([&] { return !FResults.isEmpty(); }));
        ASSERT_TRUE(FResults.last());
    }
    void TearDown() override {
        PathInfo().SetDataDir(QString());
        PathInfo().SetProgramDir(QString());
    }
    void Write(const QByteArray& bytes, QIODevice::OpenMode mode = QIODevice::Append) {
        QFile inbox(FInbox.File());
        ASSERT_TRUE(inbox.open(QIODevice::WriteOnly | mode));
        inbox.write(bytes);
    }
    // Looks at the file now and lets the replies arrive.
    void Settle() {
        FInbox.Poll();
        QTest::qWait(150);
    }

    QTemporaryDir FDir;
    TCentralServer FServer;
    TSmsInbox FInbox{FServer.Context()};
    TZelAppClient FClient;
    QList<int> FLogins;
    QList<bool> FResults;
    QStringList FReplies;
    QStringList FFrom;
};

TEST_F(SmsInboxTest, ALineIsDeliveredOnceWholeAndOnlyOnce) {
    Write("13900000001\t半句");
    Settle();
    EXPECT_TRUE(FReplies.isEmpty());
    Write("话\r\n13700000000\t陌生号码\n");
    Settle();
    Settle();
    EXPECT_EQ(FReplies, (QStringList{QStringLiteral("半句话"), QStringLiteral("陌生号码")}));
    // The account that owns a number answers by name; an unknown phone by its number.
    EXPECT_EQ(FFrom, (QStringList{QStringLiteral("zhang/张三"), QStringLiteral("/13700000000")}));
}

TEST_F(SmsInboxTest, ACutFileStartsAgainAndAnOverlongLineDoesNotBlockTheRest) {
    Write("13900000001\tfirst\n");
    Settle();
    Write("13900000001\tagain\n", QIODevice::Truncate);
    Settle();
    Write(QByteArray("13900000001\t") + QByteArray(TSmsInbox::MaxLineBytes + 10, 'x'));
    Settle();
    Write("\n\t\n13900000001\tlast\n");
    Settle();
    EXPECT_EQ(FReplies, (QStringList{QStringLiteral("first"), QStringLiteral("again"),
                                     QStringLiteral("last")}));
}

TEST_F(SmsInboxTest, AUserWhoIsOfflineMissesTheReply) {
    FClient.DisConnect();
    ASSERT_TRUE(WaitUntil([&] { return FServer.OnlineCount() == 0; }));
    Write("13900000001\tmissed\n");
    Settle();
    EXPECT_EQ(FInbox.DeliveredCount(), 0);
    FLogins.clear();
    FClient.Login();
    ASSERT_TRUE(WaitUntil([&] { return !FLogins.isEmpty(); }));
    Write("13900000001\tseen\n");
    Settle();
    EXPECT_EQ(FReplies, QStringList{QStringLiteral("seen")});
}

} // namespace
