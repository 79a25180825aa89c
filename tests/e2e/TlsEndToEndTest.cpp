// Client objects against a real lumora-server process serving TLS, and the
// two mismatches: a plain client at a TLS port, a TLS client at a plain one.

#include "DemoServerTest.h"

#include <PathInfo.h>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>
#include <TestSupport.h>
#include <TlsTestCertificate.h>
#include <UserNotice.h>
#include <ZelClient.h>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <vector>

namespace {

// Stands in for the message box: it keeps only the text, so a test can compare the exact list of
// notices, and an empty list means that nothing was shown.
struct TRecordedNotice : TUserNotice {
    QStringList texts;
    void ShowMessageBox(const QString&, const QString& text, TIcon) override { texts.append(text); }
};

class TlsEndToEndTest : public TDemoServerTest {
protected:
    void SetUp() override {
        TDemoServerTest::SetUp();
        // A fatal failure in the base SetUp ends only that function, so it has to be checked here
        // before more setup is built on it.
        if (HasFatalFailure())
            return;
        // Created before any server starts, because StartServer passes its two file names on the
        // command line.
        FCertificate = TTestCertificate::SelfSigned(FDir.path(), QStringLiteral("server"));
        ASSERT_TRUE(FCertificate.Ok()) << FCertificate.Error.toStdString();
    }

    // Hides the base method of the same name. With false the extra list stays empty, so the server
    // gets no TLS options at all.
    void StartServer(bool tls) {
        QStringList extra;
        if (tls)
            extra = QStringList{QStringLiteral("--tls-cert"), FCertificate.CertFile,
                                QStringLiteral("--tls-key"), FCertificate.KeyFile};
        TDemoServerTest::StartServer(extra);
    }

    // The keys the client reads after the server address.
    void AddClientOptions(const QString& lines) {
        // Append keeps the keys already in the file. Since toLatin1 replaces characters outside
        // Latin-1 with '?', a path among the lines must stay within that set.
        QFile ini(PathInfo().ConfigFile());
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write(lines.toLatin1());
    }

    // All clients of a test share FNotice, so a notice from any one of them shows up in the same
    // list.
    TProbeClient& Client(const QString& userId) {
        TProbeClient& client = TDemoServerTest::Client(userId);
        client.Client.SetUserNotice(&FNotice);
        return client;
    }
    // Uses EXPECT because gtest's ASSERT needs a void function and this one returns a reference. A
    // failed step therefore does not stop the test; the caller has to check HasFailure.
    TProbeClient& InRoom(const QString& userId, int roomId) {
        TProbeClient& client = Client(userId);
        EXPECT_EQ(client.Login(), 0) << userId.toStdString();
        EXPECT_TRUE(client.SignOn()) << userId.toStdString();
        EXPECT_TRUE(client.Enter(roomId)) << userId.toStdString() << " in " << roomId;
        return client;
    }

    TTestCertificate FCertificate;
    TRecordedNotice FNotice;
};

} // namespace

TEST_F(TlsEndToEndTest, LoginAndRoomMessageWithThePinnedCertificate) {
    StartServer(true);
    AddClientOptions(
        QStringLiteral("Tls=1\r\nTlsPinnedCertificate=%1\r\n").arg(FCertificate.CertFile));
    TProbeClient& expert = InRoom(QStringLiteral("expert01"), 1);
    TProbeClient& customer = InRoom(QStringLiteral("customer02"), 1);
    // Turns the non-fatal failures of InRoom into a stop, so the test does not wait for messages
    // in a room that was never entered.
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(customer.Client.Transport()->Encrypted());
    customer.SendRoomMessage(1, QStringLiteral("老师好，加密了吗？"));
    // The sender is checked too: its own message must appear with it as well as with the other
    // client.
    for (TProbeClient* c : {&expert, &customer})
        ASSERT_TRUE(WaitUntil(
            [&] { return !c->MessagesWith(QStringLiteral("老师好，加密了吗？")).isEmpty(); }));
    EXPECT_TRUE(FNotice.texts.isEmpty());
    EXPECT_TRUE(FServer->Log().contains(QLatin1String("connected over TLS")));
    EXPECT_TRUE(FServer->Log().contains(FCertificate.Sha256())) << "the log names what to pin";
}

TEST_F(TlsEndToEndTest, AnotherCertificateIsRefusedWithTheMessage) {
    StartServer(true);
    const TTestCertificate other =
        TTestCertificate::SelfSigned(FDir.path(), QStringLiteral("other"));
    ASSERT_TRUE(other.Ok()) << other.Error.toStdString();
    // Pins the fingerprint of a certificate the server does not present, so the TLS port answers
    // but the client must reject what it gets.
    AddClientOptions(QStringLiteral("Tls=1\r\nTlsPinnedSha256=%1\r\n").arg(other.Sha256()));
    TProbeClient& customer = Client(QStringLiteral("customer02"));
    customer.Client.Login();
    ASSERT_TRUE(WaitUntil([&] { return !customer.Connects.isEmpty(); }));
    // The exact list matters: one failed attempt, with no second try and no success reported
    // before the refusal.
    EXPECT_EQ(customer.Connects, QList<bool>{false});
    EXPECT_EQ(FNotice.texts, QStringList{QStringLiteral("服务器证书验证失败，连接已断开。")});
    // Gives a login sent by mistake time to arrive; without the pause the two checks for absence
    // could pass too early.
    QTest::qWait(200);
    EXPECT_TRUE(customer.Logins.isEmpty());
    EXPECT_FALSE(FServer->Log().contains(QLatin1String("customer02"))) << "no login arrived";
}

TEST_F(TlsEndToEndTest, PlainClientAtTheTlsPortLosesTheConnection) {
    StartServer(true);
    TProbeClient& customer = Client(QStringLiteral("customer02"));
    customer.Client.Login();
    // Waits for a disconnect, not for a failed connect as in the refused-certificate test.
    ASSERT_TRUE(WaitUntil([&] { return customer.Disconnects == 1; }));
    EXPECT_TRUE(customer.Logins.isEmpty());
    EXPECT_TRUE(FNotice.texts.isEmpty()) << "a plain link has no certificate to refuse";
    // The log is written by another process and may lag behind the client's disconnect, so it is
    // polled.
    ASSERT_TRUE(WaitUntil([&] { return FServer->Log().contains(QLatin1String("TLS handshake")); }));
    EXPECT_FALSE(FServer->Log().contains(QLatin1String("customer02")));
}

TEST_F(TlsEndToEndTest, TlsClientAtAPlainPortGetsTheHandshakeMessage) {
    StartServer(false);
    // The lowered timeout keeps the test short when the plain server gives no TLS answer to the
    // handshake.
    AddClientOptions(QStringLiteral("Tls=1\r\nTlsHandshakeTimeout=500\r\n"));
    TProbeClient& customer = Client(QStringLiteral("customer02"));
    customer.Client.Login();
    ASSERT_TRUE(WaitUntil([&] { return !customer.Connects.isEmpty(); }));
    EXPECT_EQ(customer.Connects, QList<bool>{false});
    EXPECT_EQ(FNotice.texts, QStringList{QStringLiteral("无法与服务器建立加密连接。")});
    EXPECT_TRUE(customer.Logins.isEmpty());
    EXPECT_FALSE(FServer->Log().contains(QLatin1String("customer02"))) << "no login arrived";
}
