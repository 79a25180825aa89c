#include "LoopbackPeer.h"

#include <LinkSecurity.h>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <TestSupport.h>
#include <TlsTestCertificate.h>
#include <ZelClient.h>
#include <gtest/gtest.h>

namespace {

enum class TLink { Plain, Tls };

// Every behaviour of the transport holds the same over plain TCP and over
// TLS with a pinned self-signed certificate.
struct TClientFixture : ::testing::TestWithParam<TLink> {
    static inline std::unique_ptr<QTemporaryDir> certificateDir;
    static inline TTestCertificate certificate;

    TLoopbackPeer peer;
    TZelClient client;
    QStringList frames;
    int connectEvents = 0;
    int connectFalse = 0;
    int disconnects = 0;
    int linkFailures = 0;

    static void SetUpTestSuite() {
        certificateDir = std::make_unique<QTemporaryDir>();
        certificate = TTestCertificate::SelfSigned(certificateDir->path(), QStringLiteral("peer"));
    }
    static void TearDownTestSuite() { certificateDir.reset(); }

    void SetUp() override {
        if (GetParam() == TLink::Tls) {
            ASSERT_TRUE(certificate.Ok()) << certificate.Error.toStdString();
            peer.ServeTls(certificate.Certificate, certificate.Key);
            TLinkSecurity security;
            security.Tls = true;
            security.PinnedSha256 = certificate.Sha256();
            client.SetLinkSecurity(security);
        }
        client.OnLinkFailureEvent = [this](TZelClient*, TLinkFailure, const QString&) {
            ++linkFailures;
        };
        client.SetHost(QStringLiteral("127.0.0.1"));
        client.SetPort(peer.Port());
        client.SetCodePage(QStringLiteral("GBK"));
        client.OnReceiveDataSuccessEvent = [this](TZelClient*, const QString& f) {
            frames.append(f);
        };
        client.OnConnectEvent = [this](TZelClient*, bool ok) {
            ++connectEvents;
            if (!ok)
                ++connectFalse;
        };
        client.OnDisConnectEvent = [this](TZelClient*) { ++disconnects; };
    }

    void ConnectNow() {
        client.Connect();
        ASSERT_TRUE(WaitUntil([&] { return client.Connected() && peer.HasClient(); }));
        EXPECT_EQ(client.Encrypted(), GetParam() == TLink::Tls);
    }
};

QByteArray IconvGbk(const QString& text) {
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("UTF-8"),
                                          QStringLiteral("-t"), QStringLiteral("GBK")});
    iconv.write(text.toUtf8());
    iconv.closeWriteChannel();
    iconv.waitForFinished();
    return iconv.readAllStandardOutput();
}

} // namespace

TEST_P(TClientFixture, ConnectingRaisesNoEvent) {
    ConnectNow();
    EXPECT_EQ(connectEvents, 0);
    EXPECT_EQ(disconnects, 0);
}

TEST_P(TClientFixture, FramesCutFromBytesSentOneByOne) {
    ConnectNow();
    // A, B, 0, C, 0 each as its own write: two frames, in order.
    for (char c : QByteArray("AB\0C\0", 5)) {
        peer.Send(QByteArray(1, c));
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(WaitUntil([&] { return frames.size() == 2; }));
    EXPECT_EQ(frames, (QStringList{QStringLiteral("AB"), QStringLiteral("C")}));
}

TEST_P(TClientFixture, SeveralFramesInOneReadAndAnEmptyFrame) {
    ConnectNow();
    QByteArray bytes = QByteArray("one") + '\0' + '\0' + QByteArray("three") + '\0';
    bytes += IconvGbk(QStringLiteral("中文消息")) + '\0';
    peer.Send(bytes);
    ASSERT_TRUE(WaitUntil([&] { return frames.size() == 4; }));
    EXPECT_EQ(frames, (QStringList{QStringLiteral("one"), QString(), QStringLiteral("three"),
                                   QStringLiteral("中文消息")}));
}

TEST_P(TClientFixture, FramesSplitAtEveryBoundaryArriveWhole) {
    ConnectNow();
    const QByteArray frame = QByteArray("{\"k\":\"") + IconvGbk(QStringLiteral("交易")) + "\"}";
    const QByteArray wire = frame + '\0' + frame + '\0';
    for (qsizetype cut = 1; cut < wire.size(); ++cut) {
        frames.clear();
        peer.Send(wire.left(cut));
        QCoreApplication::processEvents();
        peer.Send(wire.mid(cut));
        ASSERT_TRUE(WaitUntil([&] { return frames.size() == 2; })) << cut;
        EXPECT_EQ(frames[0], QStringLiteral("{\"k\":\"交易\"}")) << cut;
        EXPECT_EQ(frames[1], frames[0]) << cut;
    }
}

TEST_P(TClientFixture, OutgoingTextInTheCodePageWithOneZeroByte) {
    ConnectNow();
    const QString text = QStringLiteral("A€中文 交易互动平台");
    client.SendData(text);
    client.SendData(QStringLiteral("x\u0E01y\U0001F600z")); // Thai letter and an emoji: not in GBK
    ASSERT_TRUE(WaitUntil([&] { return peer.Frames().size() == 2; }));
    EXPECT_EQ(peer.Frames()[0], IconvGbk(text));
    EXPECT_EQ(peer.Frames()[0].left(2), QByteArray("A\x80"));
    EXPECT_EQ(peer.Frames()[1], QByteArray("x?y?z"));
    EXPECT_EQ(peer.Received().count('\0'), 2);
}

TEST_P(TClientFixture, InvalidCodePageBytesBecomeReplacementCharacters) {
    ConnectNow();
    peer.SendFrame(QByteArray("A\x81\x20"
                              "B",
                              4));
    ASSERT_TRUE(WaitUntil([&] { return frames.size() == 1; }));
    EXPECT_EQ(frames[0], QStringLiteral("A\uFFFD B"));
}

TEST_P(TClientFixture, FramesLeaveAtMostOneEvery100ms) {
    ConnectNow();
    QList<qint64> arrivals;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(peer.Client(), &QTcpSocket::readyRead, &peer,
                     [&] { arrivals.append(clock.elapsed()); });
    for (int i = 0; i < 3; ++i)
        client.SendData(QStringLiteral("f%1").arg(i));
    ASSERT_TRUE(WaitUntil([&] { return peer.Frames().size() == 3; }));
    EXPECT_EQ(peer.Frames(), (QList<QByteArray>{"f0", "f1", "f2"}));
    ASSERT_EQ(arrivals.size(), 3) << "each frame is written on its own";
    EXPECT_GE(arrivals[1] - arrivals[0], 80);
    EXPECT_GE(arrivals[2] - arrivals[1], 80);
}

TEST_P(TClientFixture, FrameQueuedWhileDisconnectedLeavesAfterConnect) {
    client.SendData(QStringLiteral("early"));
    EXPECT_EQ(client.PendingSendCount(), 1);
    ConnectNow();
    ASSERT_TRUE(WaitUntil([&] { return peer.Frames().size() == 1; }));
    EXPECT_EQ(peer.Frames()[0], "early");
}

TEST_P(TClientFixture, DisConnectAndClearAllDataDropTheQueue) {
    client.SendData(QStringLiteral("dropped by ClearAllData"));
    client.ClearAllData();
    EXPECT_EQ(client.PendingSendCount(), 0);
    client.SendData(QStringLiteral("dropped by DisConnect"));
    client.DisConnect();
    EXPECT_EQ(client.PendingSendCount(), 0);
    ConnectNow();
    client.SendData(QStringLiteral("kept"));
    ASSERT_TRUE(WaitUntil([&] { return peer.Frames().size() == 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(peer.Frames(), QList<QByteArray>{"kept"});
}

TEST_P(TClientFixture, SocketErrorRaisesOnlyConnectEventFalse) {
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close(); // nothing listens there now: the connection is refused
    client.SetPort(port);
    client.Connect();
    ASSERT_TRUE(WaitUntil([&] { return connectEvents == 1; }));
    QTest::qWait(50);
    EXPECT_EQ(connectFalse, 1);
    EXPECT_EQ(disconnects, 0);
    EXPECT_EQ(linkFailures, 0) << "a server that is down is no encryption failure";
    EXPECT_FALSE(client.Connected());
}

TEST_P(TClientFixture, PeerCloseRaisesDisconnectOnly) {
    ConnectNow();
    peer.CloseClient();
    ASSERT_TRUE(WaitUntil([&] { return disconnects == 1; }));
    EXPECT_EQ(connectEvents, 0);
    EXPECT_FALSE(client.Connected());
}

TEST_P(TClientFixture, FailingHandlerStopsTheDrainAndTheRestFollows) {
    int errors = 0;
    client.OnReceiveDataErrorEvent = [&](TZelClient*) { ++errors; };
    client.OnReceiveDataSuccessEvent = [&](TZelClient*, const QString& f) {
        frames.append(f);
        if (f == QLatin1String("bad"))
            throw std::runtime_error("handler failed");
    };
    ConnectNow();
    peer.Send(QByteArray("bad") + '\0' + "next" + '\0');
    ASSERT_TRUE(WaitUntil([&] { return frames.size() == 2; }));
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(frames, (QStringList{QStringLiteral("bad"), QStringLiteral("next")}));
}

TEST_P(TClientFixture, EndlessFrameIsCappedAndTheNextFrameArrives) {
    ConnectNow();
    const qint64 cap = TFrameSplitter::DefaultMaxFrameBytes;
    const QByteArray block(1024 * 1024, 'x');
    qsizetype maxCapacity = 0;
    qint64 sent = 0;
    const qint64 total = 100LL * 1024 * 1024;
    // Push 100 MB without a 0 byte, a little at a time so the socket buffers
    // stay small, then a good frame.
    while (sent < total) {
        peer.Send(block);
        sent += block.size();
        while (peer.Client()->bytesToWrite() > 4 * block.size()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            maxCapacity = std::max(maxCapacity, client.Splitter().BufferCapacity());
        }
        QCoreApplication::processEvents();
        maxCapacity = std::max(maxCapacity, client.Splitter().BufferCapacity());
    }
    peer.Send(QByteArray(1, '\0') + "good" + '\0');
    ASSERT_TRUE(WaitUntil(
        [&] {
            maxCapacity = std::max(maxCapacity, client.Splitter().BufferCapacity());
            return !frames.isEmpty();
        },
        30000));
    EXPECT_EQ(frames, QStringList{QStringLiteral("good")});
    EXPECT_LE(maxCapacity, cap + 2 * block.size());
    EXPECT_TRUE(client.Connected());
}

TEST_P(TClientFixture, ConnectAgainWhileConnectedStartsAFreshConnectionAndKeepsTheQueue) {
    ConnectNow();
    QTcpSocket* first = peer.Client();
    client.Connect(); // replaces the live connection without raising events
    client.SendData(QStringLiteral("after reconnect")); // waits for the new one
    EXPECT_EQ(client.PendingSendCount(), 1);
    ASSERT_TRUE(WaitUntil(
        [&] { return peer.Client() != first && client.Connected() && peer.HasClient(); }));
    ASSERT_TRUE(WaitUntil([&] { return peer.Frames().contains("after reconnect"); }));
    EXPECT_EQ(disconnects, 0);
    EXPECT_EQ(connectEvents, 0);
}

INSTANTIATE_TEST_SUITE_P(Link, TClientFixture, ::testing::Values(TLink::Plain, TLink::Tls),
                         [](const ::testing::TestParamInfo<TLink>& info) {
                             return info.param == TLink::Tls ? "Tls" : "Plain";
                         });
