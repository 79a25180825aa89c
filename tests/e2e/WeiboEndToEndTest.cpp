// The microblog values through a real lumora-server process and the real
// client object: the user's own token stored and handed back at later
// logins (also after a hard restart), the official account only for those
// who may post there, and no token in anything the server logs.

#include "DemoServerTest.h"

#include <PathInfo.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <vector>

namespace {

class WeiboEndToEndTest : public TDemoServerTest {
protected:
    void SetUp() override {
        TDemoServerTest::SetUp();
        if (!HasFatalFailure())
            StartServer();
    }

    // Sends the token and waits until the server has handled it: the
    // connection's frames are handled in order, so the answer to the
    // sign-on sent behind it comes after.
    static void UpdateToken(TProbeClient& client, const QString& token, const QString& secret) {
        client.Client.Updateoauth_token(token, secret);
        EXPECT_TRUE(client.SignOn());
    }

    void LogOut(TProbeClient& client) {
        client.Client.DisConnect();
        std::erase_if(FClients, [&](const auto& c) { return c.get() == &client; });
    }

    // Everything the server wrote besides its database: its log and the
    // files it keeps beside the database.
    QString ServerOutput() {
        QString text = FServer->Log();
        const QDir dir(FDir.path());
        for (const QString& name : dir.entryList(QDir::Files)) {
            if (name.startsWith(QLatin1String("demo.db")) &&
                !name.endsWith(QLatin1String(".log")) && !name.endsWith(QLatin1String(".txt")))
                continue; // the database itself keeps the tokens on purpose
            QFile file(dir.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(file.readAll());
        }
        return text;
    }
};

TEST_F(WeiboEndToEndTest, TheOwnTokenComesBackAtLaterLoginsAndAfterARestart) {
    const QString token1 = QStringLiteral("tok-first-7Hq2");
    const QString secret1 = QStringLiteral("sec-first=9Zp4&x");
    const QString token2 = QStringLiteral("tok-second-3Rm8");
    const QString secret2 = QStringLiteral("sec-second-中文-1Kd5");
    const QString expert = QStringLiteral("expert01");
    {
        TProbeClient& first = LoggedIn(expert);
        EXPECT_TRUE(first.Client.MeInfo.oauth_token.isEmpty());
        UpdateToken(first, token1, secret1);
        // The client keeps what it sent.
        EXPECT_EQ(first.Client.MeInfo.oauth_token, token1);
        EXPECT_EQ(first.Client.MeInfo.oauth_token_secret, secret1);
        LogOut(first);
    }
    {
        TProbeClient& second = LoggedIn(expert);
        EXPECT_EQ(second.Client.MeInfo.oauth_token, token1);
        EXPECT_EQ(second.Client.MeInfo.oauth_token_secret, secret1);
        // A second authorisation replaces the first.
        UpdateToken(second, token2, secret2);
        LogOut(second);
    }
    {
        TProbeClient& third = LoggedIn(expert);
        EXPECT_EQ(third.Client.MeInfo.oauth_token, token2);
        EXPECT_EQ(third.Client.MeInfo.oauth_token_secret, secret2);
        // Too long for the store: refused, the stored pair stays. The limit
        // holds for the token and for the secret.
        UpdateToken(third, QString(501, QLatin1Char('t')), QStringLiteral("short"));
        UpdateToken(third, QStringLiteral("short"), QString(501, QLatin1Char('s')));
        LogOut(third);
    }
    {
        TProbeClient& fourth = LoggedIn(expert);
        EXPECT_EQ(fourth.Client.MeInfo.oauth_token, token2);
        EXPECT_EQ(fourth.Client.MeInfo.oauth_token_secret, secret2);
        // Another account's token is its own.
        EXPECT_TRUE(LoggedIn(QStringLiteral("expert02")).Client.MeInfo.oauth_token.isEmpty());
        LogOut(fourth);
    }

    // SIGKILL: only what was written through at once survives.
    FServer->KillHard();
    ASSERT_TRUE(FServer->Restart());
    {
        TProbeClient& afterRestart = LoggedIn(expert);
        EXPECT_EQ(afterRestart.Client.MeInfo.oauth_token, token2);
        EXPECT_EQ(afterRestart.Client.MeInfo.oauth_token_secret, secret2);
    }

    const QString output = ServerOutput();
    EXPECT_TRUE(output.contains(QLatin1String("logged in"))) << "the log was not read";
    for (const QString& value : {token1, secret1, token2, secret2})
        EXPECT_FALSE(output.contains(value)) << value.toStdString();
}

TEST_F(WeiboEndToEndTest, TheDemoDatabaseHandsTheOfficialAccountOnlyToThoseWhoPostThere) {
    // The service settings the demo database was made from.
    QFile data(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("demo-users.json")));
    ASSERT_TRUE(data.open(QIODevice::ReadOnly));
    const QJsonObject service =
        QJsonDocument::fromJson(data.readAll()).object().value(QLatin1String("service")).toObject();
    const QString appKey = service.value(QLatin1String("systemappkey")).toString();
    const QString appSecret = service.value(QLatin1String("systemappsecret")).toString();
    const QString official = service.value(QLatin1String("systemoauth_token")).toString();
    const QString officialSecret =
        service.value(QLatin1String("systemoauth_token_secret")).toString();
    ASSERT_FALSE(appKey.isEmpty());
    ASSERT_FALSE(official.isEmpty());

    struct Case {
        const char* user;
        bool values;
    };
    // customer01 holds the microblog module, customer02 does not; ib02
    // teaches.
    const Case cases[] = {{"expert01", true},   {"manager01", true},  {"admin", true},
                          {"ib02", true},       {"customer01", true}, {"customer02", false},
                          {"customer03", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        const TZelAppClient& client = LoggedIn(QString::fromLatin1(c.user)).Client;
        EXPECT_EQ(client.systemappkey, c.values ? appKey : QString());
        EXPECT_EQ(client.systemappsecret, c.values ? appSecret : QString());
        EXPECT_EQ(client.systemoauth_token, c.values ? official : QString());
        EXPECT_EQ(client.systemoauth_token_secret, c.values ? officialSecret : QString());
    }
    const QString output = ServerOutput();
    for (const QString& value : {appSecret, official, officialSecret})
        EXPECT_FALSE(output.contains(value)) << value.toStdString();
}

} // namespace
