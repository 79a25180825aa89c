// The server serving TLS: real client objects log in and talk over it; a
// client that speaks plain TCP, or nothing, is turned away.

#include "ServerFixture.h"

#include <ConnectionListener.h>
#include <ProtocolNumbers.h>
#include <QDir>
#include <QSslSocket>
#include <QTest>
#include <ServerOptions.h>
#include <TestSupport.h>
#include <TlsTestCertificate.h>
#include <ZelClient.h>
#include <gtest/gtest.h>

namespace {

// The fixture's server over TLS; the option file turns TLS on for the
// client objects and pins the server's self-signed certificate.
class ServerTlsTest : public ServerTest {
protected:
    // ServerTest::SetUp runs first because FDir, FServer and the option file are all used below.
    void SetUp() override {
        ServerTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so without this check
        // the code would carry on with a half-built fixture.
        if (HasFatalFailure())
            return;
        FCertificate = TTestCertificate::SelfSigned(FDir.path(), QStringLiteral("server"));
        ASSERT_TRUE(FCertificate.Ok()) << FCertificate.Error.toStdString();
        QString error;
        ASSERT_TRUE(FServer.SetTls(FCertificate.CertFile, FCertificate.KeyFile, &error))
            << error.toStdString();
        // The limit is short so that the silent-connection test ends soon, but the real clients of
        // the other tests must also finish their handshake within these 300 ms.
        FServer.SetTlsHandshakeTimeoutMs(300);
        QFile ini(PathInfo().ConfigFile());
        // Append keeps the options already in the file. The two lines carry no section header, so
        // they belong to whichever section comes last; the wrong-pin test below writes the same
        // kind of keys under [Server].
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write(QStringLiteral("Tls=1\r\nTlsPinnedSha256=%1\r\n")
                      .arg(FCertificate.Sha256())
                      .toLatin1());
    }

    TTestCertificate FCertificate;
};

} // namespace

TEST_F(ServerTlsTest, LoginAndRoomMessageOverTls) {
    EXPECT_EQ(FServer.TlsCertificateSha256(), FCertificate.Sha256());
    TProbeClient& wang = InRoom(QStringLiteral("wang"), QStringLiteral("w-pw"), 1);
    TProbeClient& zhang = InRoom(QStringLiteral("zhang"), QStringLiteral("z-pw"), 1);
    // InRoom returns a reference and so cannot use ASSERT itself. HasFailure also counts EXPECT
    // failures, which HasFatalFailure would let pass.
    ASSERT_FALSE(HasFailure());
    EXPECT_TRUE(wang.Client.Transport()->Encrypted());
    EXPECT_TRUE(zhang.Client.Transport()->Encrypted());
    // Non-ASCII characters, a slash and a double quote are mixed so that an encoding or escaping
    // mistake changes the text and the lookups below find nothing.
    zhang.SendRoomMessage(1, QStringLiteral("加密的问候/\""));
    // The sender must receive its own message too. The ASSERT also guards constFirst below, which
    // must not be called on an empty list.
    for (TProbeClient* c : {&wang, &zhang})
        ASSERT_TRUE(
            WaitUntil([&] { return !c->MessagesWith(QStringLiteral("加密的问候/\"")).isEmpty(); }));
    EXPECT_EQ(wang.MessagesWith(QStringLiteral("加密的问候/\"")).constFirst().FromUser,
              QStringLiteral("zhang"));
}

TEST_F(ServerTlsTest, PlainClientIsDroppedBeforeItBecomesASession) {
    // The peer sends its login as bare bytes, which the server can only take for a broken
    // handshake. The account and password are the ones that log in elsewhere in these tests, so
    // wrong credentials are not the reason for the drop.
    TRawPeer plain(FServer.Port());
    ASSERT_TRUE(plain.WaitConnected());
    TJsonWriter login;
    login.AddString("userid", QStringLiteral("zhang")).AddString("userpwd", QStringLiteral("z-pw"));
    plain.Send(PN_Login, login);
    // The close is awaited first: the zero counts below would prove little while the server might
    // still be reading.
    EXPECT_TRUE(plain.WaitClosed());
    EXPECT_EQ(plain.Count(PN_Login), 0);
    EXPECT_EQ(FServer.ConnectionCount(), 0);
    EXPECT_EQ(FServer.OnlineCount(), 0);
}

TEST_F(ServerTlsTest, SilentConnectionIsDroppedAfterTheHandshakeTimeLimit) {
    QTcpSocket silent;
    silent.connectToHost(QHostAddress::LocalHost, FServer.Port());
    ASSERT_TRUE(silent.waitForConnected(5000));
    // Nothing is ever written to this socket, so it is the 300 ms limit from SetUp that ends the
    // connection.
    ASSERT_TRUE(WaitUntil([&] { return silent.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(FServer.ConnectionCount(), 0);
    // The server is still there for the next client.
    EXPECT_EQ(Client(QStringLiteral("zhang"), QStringLiteral("z-pw")).Login(), 0);
}

TEST_F(ServerTlsTest, WrongPinnedCertificateNeverSendsTheLogin) {
    // This certificate is valid in itself and made the same way as the server's; it differs only
    // in being another one.
    const TTestCertificate other =
        TTestCertificate::SelfSigned(FDir.path(), QStringLiteral("other"));
    ASSERT_TRUE(other.Ok()) << other.Error.toStdString();
    QFile ini(PathInfo().ConfigFile());
    // Truncate drops the correct fingerprint written by SetUp, so host, port and the TLS switch
    // have to be written again. The pin is given here as a certificate file instead of a hash.
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(QStringLiteral("[Server]\r\nHost=127.0.0.1\r\nPort=%1\r\nTls=1\r\n"
                             "TlsPinnedCertificate=%2\r\n")
                  .arg(FServer.Port())
                  .arg(other.CertFile)
                  .toLatin1());
    // QFile buffers its writes, so the file is closed before the client below is created and may
    // read it.
    ini.close();
    TProbeClient& zhang = Client(QStringLiteral("zhang"), QStringLiteral("z-pw"));
    zhang.Client.Login();
    ASSERT_TRUE(WaitUntil([&] { return !zhang.Connects.isEmpty(); }));
    EXPECT_EQ(zhang.Connects, QList<bool>{false});
    // The absence of a login cannot be waited for, so the event loop runs another 100 ms to let a
    // late one show up.
    QTest::qWait(100);
    EXPECT_TRUE(zhang.Logins.isEmpty());
    EXPECT_EQ(FServer.OnlineCount(), 0);
}

TEST(ServerTlsSetup, CertificateAndKeyAreCheckedBeforeServing) {
    QTemporaryDir dir;
    const TTestCertificate ec = TTestCertificate::SelfSigned(dir.path(), QStringLiteral("ec"));
    ASSERT_TRUE(ec.Ok()) << ec.Error.toStdString();
    // An RSA key is readable and well formed, which leaves its mismatch with the certificate's
    // kind of key as the one thing to refuse.
    const QString rsaKey = QDir(dir.path()).filePath(QStringLiteral("rsa.key"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("RSA"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("rsa_keygen_bits:1024"),
                   QStringLiteral("-out"), rsaKey});
    // waitForFinished is also false when openssl cannot be started, so a machine without it fails
    // here. The exit code is read only once the process has ended.
    ASSERT_TRUE(openssl.waitForFinished(30000) && openssl.exitCode() == 0);
    const QString missing = QDir(dir.path()).filePath(QStringLiteral("missing.pem"));
    struct TCase {
        QString cert;
        QString key;
        const char* says;
    };
    // Each pair has a single fault. In the third row a key file stands in for the certificate, in
    // the fourth the certificate file stands in for the key: both can be read, but lack the
    // expected PEM block.
    const TCase cases[] = {
        {missing, ec.KeyFile, "cannot read"},
        {ec.CertFile, missing, "cannot read"},
        {ec.KeyFile, ec.KeyFile, "no PEM certificate"},
        {ec.CertFile, ec.CertFile, "no unencrypted PEM private key"},
        {ec.CertFile, rsaKey, "not the certificate's kind of key"},
    };
    for (const TCase& c : cases) {
        // A new listener per row keeps one refusal from influencing the next, and lets Tls() show
        // that a refused pair leaves TLS off.
        TConnectionListener listener;
        QString error;
        EXPECT_FALSE(listener.SetTls(c.cert, c.key, &error)) << c.says;
        EXPECT_TRUE(error.contains(QLatin1String(c.says))) << error.toStdString();
        EXPECT_FALSE(listener.Tls());
    }
    TConnectionListener listener;
    QString error;
    EXPECT_TRUE(listener.SetTls(ec.CertFile, ec.KeyFile, &error)) << error.toStdString();
    EXPECT_EQ(listener.CertificateSha256(), ec.Sha256());
}

TEST(ServerTlsOptions, CertificateAndKeyGoTogether) {
    const QString program = QStringLiteral("lumora-server");
    struct TCase {
        QStringList arguments;
        bool ok;
        int timeoutMs;
    };
    // The option is given in seconds and stored in milliseconds, so "3" becomes 3000; without it
    // the limit is 10000, and zero is refused. In refused rows timeoutMs is a filler that is never
    // compared.
    const TCase cases[] = {
        {{}, true, 10000},
        {{"--tls-cert", "s.pem", "--tls-key", "s.key"}, true, 10000},
        {{"--tls-cert", "s.pem"}, false, 0},
        {{"--tls-key", "s.key"}, false, 0},
        {{"--tls-cert", "s.pem", "--tls-key", "s.key", "--tls-handshake-timeout", "3"}, true, 3000},
        {{"--tls-handshake-timeout", "0"}, false, 0},
    };
    for (const TCase& c : cases) {
        TServerOptions options;
        QString error;
        EXPECT_EQ(options.Parse(QStringList{program} + c.arguments, &error), c.ok)
            << c.arguments.join(' ').toStdString() << ": " << error.toStdString();
        if (c.ok) {
            // With "--tls-cert" at index 0 this expects the entry at index 1, "s.pem". When it is
            // absent, indexOf gives -1 and value(0) is asked for, which yields the empty default
            // because the one accepted row without a certificate has no arguments at all.
            EXPECT_EQ(options.TlsCert,
                      c.arguments.value(c.arguments.indexOf("--tls-cert") + 1, QString()));
            EXPECT_EQ(options.TlsHandshakeTimeoutMs, c.timeoutMs);
        }
    }
}
