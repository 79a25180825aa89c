#include "LoopbackPeer.h"

#include <LinkSecurity.h>
#include <PathInfo.h>
#include <QDir>
#include <QFile>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>
#include <TestSupport.h>
#include <TlsTestCertificate.h>
#include <UserNotice.h>
#include <ZelAppClient.h>
#include <ZelClient.h>
#include <gtest/gtest.h>
#include <optional>

namespace {

// The certificates every case draws from, made once.
struct TCertificates {
    QTemporaryDir dir;
    TTestCertificate server;    // self-signed, for 127.0.0.1
    TTestCertificate other;     // self-signed, for 127.0.0.1 too: another server
    TTestCertificate ca;        // an authority the cases below may trust
    TTestCertificate byCa;      // signed by ca, for 127.0.0.1
    TTestCertificate byCaNamed; // signed by ca, for another name only

    TCertificates() {
        const QString d = dir.path();
        server = TTestCertificate::SelfSigned(d, QStringLiteral("server"));
        other = TTestCertificate::SelfSigned(d, QStringLiteral("other"));
        ca = TTestCertificate::SelfSigned(d, QStringLiteral("ca"), QStringLiteral("DNS:ca.test"));
        byCa = TTestCertificate::SignedBy(ca, d, QStringLiteral("byca"),
                                          QStringLiteral("IP:127.0.0.1"));
        byCaNamed = TTestCertificate::SignedBy(ca, d, QStringLiteral("bycanamed"),
                                               QStringLiteral("DNS:elsewhere.test"));
    }
    QString Error() const {
        for (const TTestCertificate* c : {&server, &other, &ca, &byCa, &byCaNamed}) {
            if (!c->Ok())
                return c->Error.isEmpty() ? QStringLiteral("no certificate") : c->Error;
        }
        return {};
    }
};

TCertificates& Certificates() {
    static TCertificates certificates;
    return certificates;
}

// The authority joins the process's trusted ones for one test: it stands in
// for the system's store, which a test cannot change.
class TTrustedAuthority {
public:
    explicit TTrustedAuthority(const QSslCertificate& ca)
        : FSaved(QSslConfiguration::defaultConfiguration()) {
        QSslConfiguration trusted = FSaved;
        trusted.addCaCertificate(ca);
        QSslConfiguration::setDefaultConfiguration(trusted);
    }
    ~TTrustedAuthority() { QSslConfiguration::setDefaultConfiguration(FSaved); }

private:
    QSslConfiguration FSaved;
};

// A transport with every event recorded.
struct TRecordedClient {
    TZelClient client;
    QList<TLinkFailure> failures;
    QStringList diagnostics;
    QList<bool> connects;
    int disconnects = 0;
    // The order of the two events of a failure.
    QStringList order;

    explicit TRecordedClient(quint16 port) {
        client.SetHost(QStringLiteral("127.0.0.1"));
        client.SetPort(port);
        client.OnLinkFailureEvent = [this](TZelClient*, TLinkFailure f, const QString& d) {
            failures.append(f);
            diagnostics.append(d);
            order.append(QStringLiteral("failure"));
        };
        client.OnConnectEvent = [this](TZelClient*, bool ok) {
            connects.append(ok);
            order.append(QStringLiteral("connect"));
        };
        client.OnDisConnectEvent = [this](TZelClient*) { ++disconnects; };
    }
};

enum class TServerCert { Server, ByCa, ByCaNamed };
enum class TOutcome { Accepted, Refused };

struct TVerifyCase {
    const char* name;
    TServerCert serverCert;
    bool trustCa;
    // Pins: file and fingerprint, by the name of a certificate ("" none).
    const char* pinnedFile;
    const char* pinnedSha256; // "server"/"other" or a literal text
    TOutcome outcome;
};

const TTestCertificate& ByName(const QString& name) {
    TCertificates& c = Certificates();
    if (name == QLatin1String("server"))
        return c.server;
    if (name == QLatin1String("other"))
        return c.other;
    return c.byCa;
}

const TTestCertificate& Served(TServerCert which) {
    TCertificates& c = Certificates();
    switch (which) {
    case TServerCert::Server:
        return c.server;
    case TServerCert::ByCa:
        return c.byCa;
    case TServerCert::ByCaNamed:
        break;
    }
    return c.byCaNamed;
}

// The fingerprint as a person would paste it: upper case, colon-separated.
QString Colons(const QString& hex) {
    QStringList pairs;
    for (int i = 0; i < hex.size(); i += 2)
        pairs.append(hex.mid(i, 2).toUpper());
    return pairs.join(QLatin1Char(':'));
}

class TVerifyTest : public ::testing::TestWithParam<TVerifyCase> {};

} // namespace

TEST_P(TVerifyTest, CertificateAcceptedOnlyWhenItIsTheTrustedOne) {
    const TVerifyCase& c = GetParam();
    ASSERT_TRUE(Certificates().Error().isEmpty()) << Certificates().Error().toStdString();
    std::optional<TTrustedAuthority> trust;
    if (c.trustCa)
        trust.emplace(Certificates().ca.Certificate);

    TLoopbackPeer peer;
    const TTestCertificate& served = Served(c.serverCert);
    peer.ServeTls(served.Certificate, served.Key);
    TRecordedClient r(peer.Port());
    TLinkSecurity security;
    security.Tls = true;
    if (*c.pinnedFile) {
        const QString name = QString::fromLatin1(c.pinnedFile);
        security.PinnedCertificateFile =
            name == QLatin1String("missing")
                ? QDir(Certificates().dir.path()).filePath(QStringLiteral("missing.pem"))
                : ByName(name).CertFile;
    }
    const QString sha = QString::fromLatin1(c.pinnedSha256);
    if (sha == QLatin1String("server") || sha == QLatin1String("other")) {
        security.PinnedSha256 = TLinkSecurity::NormaliseSha256(Colons(ByName(sha).Sha256()));
        ASSERT_EQ(security.PinnedSha256, ByName(sha).Sha256());
    } else if (!sha.isEmpty()) {
        security.BadPinnedSha256 = sha;
    }
    r.client.SetLinkSecurity(security);
    r.client.SendData(QStringLiteral("secret frame"));
    r.client.Connect();

    if (c.outcome == TOutcome::Accepted) {
        ASSERT_TRUE(WaitUntil([&] { return peer.Frames().size() == 1; }))
            << r.diagnostics.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(peer.Frames()[0], "secret frame");
        EXPECT_TRUE(r.client.Encrypted());
        EXPECT_TRUE(r.failures.isEmpty());
        return;
    }
    ASSERT_TRUE(WaitUntil([&] { return !r.connects.isEmpty(); }));
    QTest::qWait(100); // nothing else may follow
    EXPECT_EQ(r.failures, QList<TLinkFailure>{TLinkFailure::Certificate});
    EXPECT_EQ(r.connects, QList<bool>{false});
    EXPECT_EQ(r.order, (QStringList{QStringLiteral("failure"), QStringLiteral("connect")}));
    EXPECT_EQ(r.disconnects, 0);
    EXPECT_FALSE(r.client.Connected());
    EXPECT_FALSE(r.client.Encrypted());
    EXPECT_EQ(r.client.PendingSendCount(), 0) << "the refused link's frames are dropped";
    EXPECT_TRUE(peer.Received().isEmpty()) << "nothing reached the refused server";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TVerifyTest,
    ::testing::Values(
        TVerifyCase{"PinnedFileMatches", TServerCert::Server, false, "server", "",
                    TOutcome::Accepted},
        TVerifyCase{"PinnedFingerprintMatches", TServerCert::Server, false, "", "server",
                    TOutcome::Accepted},
        TVerifyCase{"BothPinsMatch", TServerCert::Server, false, "server", "server",
                    TOutcome::Accepted},
        TVerifyCase{"PinnedFileOfAnotherServer", TServerCert::Server, false, "other", "",
                    TOutcome::Refused},
        TVerifyCase{"PinnedFingerprintOfAnotherServer", TServerCert::Server, false, "", "other",
                    TOutcome::Refused},
        TVerifyCase{"OnePinOfTwoWrong", TServerCert::Server, false, "server", "other",
                    TOutcome::Refused},
        TVerifyCase{"SelfSignedWithoutPin", TServerCert::Server, false, "", "", TOutcome::Refused},
        TVerifyCase{"TrustedAuthorityAndName", TServerCert::ByCa, true, "", "", TOutcome::Accepted},
        TVerifyCase{"TrustedAuthorityWrongName", TServerCert::ByCaNamed, true, "", "",
                    TOutcome::Refused},
        TVerifyCase{"UnknownAuthority", TServerCert::ByCa, false, "", "", TOutcome::Refused},
        TVerifyCase{"PinBeatsTrustedAuthority", TServerCert::ByCa, true, "server", "",
                    TOutcome::Refused},
        TVerifyCase{"PinnedFileMissing", TServerCert::Server, false, "missing", "",
                    TOutcome::Refused},
        TVerifyCase{"PinnedFingerprintMalformed", TServerCert::Server, false, "", "12:zz:34",
                    TOutcome::Refused}),
    [](const ::testing::TestParamInfo<TVerifyCase>& info) { return info.param.name; });

namespace {

// A plain peer: TLS client against a server that does not speak it.
struct TPlainServerTest : ::testing::Test {
    TLoopbackPeer peer; // plain
    std::unique_ptr<TRecordedClient> r;

    void SetUp() override {
        r = std::make_unique<TRecordedClient>(peer.Port());
        TLinkSecurity security;
        security.Tls = true;
        security.HandshakeTimeoutMs = 300;
        r->client.SetLinkSecurity(security);
        r->client.SendData(QStringLiteral("secret frame"));
    }

    void ExpectHandshakeFailure() {
        ASSERT_TRUE(WaitUntil([&] { return !r->connects.isEmpty(); }));
        QTest::qWait(100);
        EXPECT_EQ(r->failures, QList<TLinkFailure>{TLinkFailure::Handshake});
        EXPECT_EQ(r->connects, QList<bool>{false});
        EXPECT_EQ(r->disconnects, 0);
        EXPECT_FALSE(r->client.Connected());
        EXPECT_EQ(r->client.PendingSendCount(), 0);
        EXPECT_FALSE(peer.Received().contains("secret frame")) << "never sent in plain";
    }
};

} // namespace

TEST_F(TPlainServerTest, SilentServerEndsTheHandshakeAtItsTimeLimit) {
    r->client.Connect();
    ExpectHandshakeFailure();
    EXPECT_TRUE(r->diagnostics.value(0).contains(QLatin1String("300 ms")))
        << r->diagnostics.value(0).toStdString();
    EXPECT_FALSE(peer.Received().isEmpty()) << "the peer saw the TLS greeting";
}

TEST_F(TPlainServerTest, ServerClosingDuringTheHandshakeIsAHandshakeFailure) {
    r->client.Connect();
    ASSERT_TRUE(WaitUntil([&] { return peer.Client() != nullptr; }));
    peer.CloseClient();
    ExpectHandshakeFailure();
}

TEST_F(TPlainServerTest, ServerAnsweringInPlainIsAHandshakeFailure) {
    r->client.Connect();
    ASSERT_TRUE(WaitUntil([&] { return !peer.Received().isEmpty(); }));
    peer.SendFrame("{\"protocol\":10018,\"data\":\"{}\",\"version\":27}");
    ExpectHandshakeFailure();
}

TEST(PlainClientTlsServer, ServerDropsTheConnectionAndTheClientSeesItGo) {
    ASSERT_TRUE(Certificates().Error().isEmpty()) << Certificates().Error().toStdString();
    TLoopbackPeer peer;
    peer.ServeTls(Certificates().server.Certificate, Certificates().server.Key);
    TRecordedClient r(peer.Port());
    r.client.Connect();
    r.client.SendData(QStringLiteral("plain frame"));
    ASSERT_TRUE(WaitUntil([&] { return r.disconnects == 1; }));
    EXPECT_TRUE(r.failures.isEmpty()) << "a plain link has no encryption to fail";
    EXPECT_FALSE(r.client.Connected());
    EXPECT_TRUE(peer.Frames().isEmpty());
}

TEST(LinkSecurityOptions, ReadFromTheServerSection) {
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("LMOption.ini"));
    struct TCase {
        const char* text;
        bool tls;
        QString pinnedFile;
        QString sha;
        QString badSha;
        int timeout;
    };
    const QString hex = QStringLiteral("00112233445566778899aabbccddeeff"
                                       "00112233445566778899aabbccddeeff");
    const TCase cases[] = {
        {"[Server]\r\nHost=1.2.3.4\r\n", false, {}, {}, {}, 5000},
        {"[Server]\r\nTls=1\r\n", true, {}, {}, {}, 5000},
        {"[Server]\r\nTls=0\r\nTlsPinnedCertificate=server.pem\r\n",
         false,
         QDir(dir.path()).filePath(QStringLiteral("server.pem")),
         {},
         {},
         5000},
        {"[Server]\r\nTls=1\r\nTlsPinnedCertificate=/etc/lumora/server.pem\r\n",
         true,
         QStringLiteral("/etc/lumora/server.pem"),
         {},
         {},
         5000},
        {"[Server]\r\nTls=1\r\nTlsPinnedSha256=00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF:"
         "00:11:22:33:44:55:66:77:88:99:aa:bb:cc:dd:ee:ff\r\n",
         true,
         {},
         hex,
         {},
         5000},
        {"[Server]\r\nTls=1\r\nTlsPinnedSha256=00112233\r\n",
         true,
         {},
         {},
         QStringLiteral("00112233"),
         5000},
        {"[Server]\r\nTls=1\r\nTlsHandshakeTimeout=2500\r\n", true, {}, {}, {}, 2500},
        {"[Server]\r\nTls=1\r\nTlsHandshakeTimeout=0\r\n", true, {}, {}, {}, 5000},
        {"[TradeParam]\r\nTls=1\r\n", false, {}, {}, {}, 5000},
    };
    for (const TCase& c : cases) {
        QFile ini(file);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(c.text);
        ini.close();
        const TLinkSecurity s = TLinkSecurity::FromOptionFile(file);
        EXPECT_EQ(s.Tls, c.tls) << c.text;
        EXPECT_EQ(s.PinnedCertificateFile, c.pinnedFile) << c.text;
        EXPECT_EQ(s.PinnedSha256, c.sha) << c.text;
        EXPECT_EQ(s.BadPinnedSha256, c.badSha) << c.text;
        EXPECT_EQ(s.Pinned(), !c.pinnedFile.isEmpty() || !c.sha.isEmpty() || !c.badSha.isEmpty())
            << c.text;
        EXPECT_EQ(s.HandshakeTimeoutMs, c.timeout) << c.text;
    }
}

namespace {

struct TRecordedNotice : TUserNotice {
    struct TBox {
        QString caption;
        QString text;
        TIcon icon;
    };
    QList<TBox> boxes;
    void ShowMessageBox(const QString& caption, const QString& text, TIcon icon) override {
        boxes.append({caption, text, icon});
    }
};

// The client object against a TLS peer, configured by the option file.
struct TAppClientTlsTest : ::testing::Test {
    QTemporaryDir dir;
    TLoopbackPeer peer;
    TRecordedNotice notice;
    std::unique_ptr<TZelAppClient> client;
    QList<bool> connects;

    void SetUp() override {
        ASSERT_TRUE(Certificates().Error().isEmpty()) << Certificates().Error().toStdString();
        ASSERT_TRUE(dir.isValid());
        PathInfo().SetDataDir(dir.path());
        PathInfo().SetProgramDir(dir.path());
        client = std::make_unique<TZelAppClient>();
        client->SetUserNotice(&notice);
        client->OnConnect = [this](TZelAppClient*, bool ok) { connects.append(ok); };
        client->MeInfo.UserId = QStringLiteral("zhang");
        client->MeInfo.UserPwd = QStringLiteral("z-pw");
    }
    void TearDown() override {
        client.reset();
        PathInfo().SetDataDir(QString());
        PathInfo().SetProgramDir(QString());
    }
    void WriteOptions(const QString& extra) {
        QFile ini(PathInfo().ConfigFile());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(QStringLiteral("[Server]\r\nHost=127.0.0.1\r\nPort=%1\r\n%2")
                      .arg(peer.Port())
                      .arg(extra)
                      .toLatin1());
    }
};

} // namespace

TEST_F(TAppClientTlsTest, PinnedCertificateBesideTheOptionFileCarriesTheLogin) {
    peer.ServeTls(Certificates().server.Certificate, Certificates().server.Key);
    ASSERT_TRUE(QFile::copy(Certificates().server.CertFile,
                            QDir(dir.path()).filePath(QStringLiteral("server.pem"))));
    WriteOptions(QStringLiteral("Tls=1\r\nTlsPinnedCertificate=server.pem\r\n"));
    client->Login();
    ASSERT_TRUE(WaitUntil([&] { return peer.Frames().size() == 1; }));
    EXPECT_TRUE(peer.Frames()[0].contains("\\\"userpwd\\\":\\\"z-pw\\\""));
    EXPECT_TRUE(client->Transport()->Encrypted());
    EXPECT_TRUE(notice.boxes.isEmpty());
}

TEST_F(TAppClientTlsTest, WrongCertificateIsRefusedWithTheUsersMessage) {
    peer.ServeTls(Certificates().other.Certificate, Certificates().other.Key);
    WriteOptions(
        QStringLiteral("Tls=1\r\nTlsPinnedSha256=%1\r\n").arg(Certificates().server.Sha256()));
    client->Login();
    ASSERT_TRUE(WaitUntil([&] { return !connects.isEmpty(); }));
    ASSERT_EQ(notice.boxes.size(), 1);
    EXPECT_EQ(notice.boxes[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(notice.boxes[0].text, QStringLiteral("服务器证书验证失败，连接已断开。"));
    EXPECT_EQ(notice.boxes[0].icon, TUserNotice::TIcon::Error);
    EXPECT_EQ(connects, QList<bool>{false});
    EXPECT_FALSE(client->Transport()->Connected());
    EXPECT_FALSE(client->HasPendingFrames()) << "the login is not kept for another link";
    EXPECT_TRUE(peer.Frames().isEmpty());
}

TEST_F(TAppClientTlsTest, PlainServerGivesTheHandshakeMessage) {
    WriteOptions(QStringLiteral("Tls=1\r\nTlsHandshakeTimeout=300\r\n"));
    client->Login();
    ASSERT_TRUE(WaitUntil([&] { return !connects.isEmpty(); }));
    ASSERT_EQ(notice.boxes.size(), 1);
    EXPECT_EQ(notice.boxes[0].text, QStringLiteral("无法与服务器建立加密连接。"));
    EXPECT_FALSE(peer.Received().contains("z-pw")) << "the password never left in plain";
}
