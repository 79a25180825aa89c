#include "LoopbackPeer.h"

#include <CodePage.h>
#include <JsonObject.h>
#include <JsonWriter.h>
#include <PathInfo.h>
#include <ProtocolData.h>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <TestSupport.h>
#include <TlsTestCertificate.h>
#include <ZelAppClient.h>
#include <ZelClient.h>
#include <gtest/gtest.h>

namespace {

// The message object of a frame the client sent.
struct TSent {
    int protocol = 0;
    QString data;
};

TSent Decode(const QByteArray& frame) {
    TSent sent;
    int version = 0;
    ResolveProtocolData(QString::fromLatin1(frame), sent.protocol, sent.data, version);
    return sent;
}

QString Frame(int protocol, const TJsonWriter& w) {
    return MakeProtocolData(protocol, w.Text());
}

struct TAppClientFixture : ::testing::Test {
    QTemporaryDir dir;
    TLoopbackPeer peer;
    std::unique_ptr<TZelAppClient> client;
    QDateTime now = QDateTime(QDate(2026, 12, 15), QTime(10, 0, 0));

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        PathInfo().SetDataDir(dir.path());
        PathInfo().SetProgramDir(dir.path());
        QFile ini(PathInfo().ConfigFile());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[Server]\r\nHost=127.0.0.1\r\nPort=%1\r\n")
                      .arg(peer.Port())
                      .toLatin1());
        ini.close();
        client = std::make_unique<TZelAppClient>();
        client->SetClock([this] { return now; });
        client->MeInfo.UserId = QStringLiteral("zhang");
        client->MeInfo.UserPwd = QStringLiteral("pw\"/");
    }
    void TearDown() override {
        client.reset();
        PathInfo().SetDataDir(QString());
        PathInfo().SetProgramDir(QString());
    }

    // Feeds one frame to the dispatcher as if it came from the server.
    void Receive(const QString& frame) { client->DoReceiveData(client->Transport(), frame); }

    QList<TSent> SentFrames() {
        QList<TSent> out;
        for (const QByteArray& f : peer.Frames())
            out.append(Decode(f));
        return out;
    }
};

// The same client over plain TCP and over TLS (the option file turns it
// on and pins the peer's self-signed certificate): login, heartbeat and the
// silent-link detection must not notice the difference.
struct TAppClientLinkFixture : TAppClientFixture, ::testing::WithParamInterface<bool> {
    static inline std::unique_ptr<QTemporaryDir> certificateDir;
    static inline TTestCertificate certificate;

    static void SetUpTestSuite() {
        certificateDir = std::make_unique<QTemporaryDir>();
        certificate = TTestCertificate::SelfSigned(certificateDir->path(), QStringLiteral("peer"));
    }
    static void TearDownTestSuite() { certificateDir.reset(); }

    bool Tls() const { return GetParam(); }

    void SetUp() override {
        if (Tls()) {
            ASSERT_TRUE(certificate.Ok()) << certificate.Error.toStdString();
            peer.ServeTls(certificate.Certificate, certificate.Key);
        }
        TAppClientFixture::SetUp();
        if (Tls()) {
            QFile ini(PathInfo().ConfigFile());
            ASSERT_TRUE(ini.open(QIODevice::Append));
            ini.write(QStringLiteral("Tls=1\r\nTlsPinnedCertificate=%1\r\n")
                          .arg(certificate.CertFile)
                          .toLatin1());
        }
    }
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Link, TAppClientLinkFixture, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Tls" : "Plain";
                         });

TEST_F(TAppClientFixture, HostAndPortComeFromTheOptionFile) {
    EXPECT_EQ(client->Host(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(client->Port(), peer.Port());
    QFile::remove(PathInfo().ConfigFile());
    EXPECT_EQ(client->Host(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(client->Port(), 8821);
}

TEST_P(TAppClientLinkFixture, LoginConnectsAndSendsUserAndPassword) {
    client->Login();
    ASSERT_TRUE(WaitUntil([&] { return peer.Frames().size() == 1; }));
    const TSent login = Decode(peer.Frames()[0]);
    EXPECT_EQ(login.protocol, 10018);
    TJsonDocument doc(login.data);
    EXPECT_EQ(doc.Root().S("userid"), QStringLiteral("zhang"));
    EXPECT_EQ(doc.Root().S("userpwd"), QStringLiteral("pw\"/"));
    EXPECT_TRUE(client->Transport()->Connected());
    EXPECT_EQ(client->Transport()->Encrypted(), Tls());
}

TEST_F(TAppClientFixture, LoginAnswerFillsMeAndAlwaysAsksForTheContactList) {
    int errorid = -1;
    client->OnLogin = [&](TZelAppClient*, int e) { errorid = e; };
    client->Login();
    ASSERT_TRUE(WaitUntil([&] { return peer.Frames().size() == 1; }));
    TJsonWriter w;
    w.AddString("Quotation", QStringLiteral("http://q"))
        .AddString("Research", QStringLiteral("http://r"))
        .AddString("Knowledge", QStringLiteral("http://k"))
        .AddString("Activities", QStringLiteral("http://a"))
        .AddString("deptid", QStringLiteral("0001"))
        .AddInt("usertype", 2)
        .AddBool("fromuseribteach", true)
        .AddInt("sex", 1)
        .AddString("nickname", QStringLiteral("张老师"))
        .AddString("deptname", QStringLiteral("总部"))
        .AddString("enummodule", QStringLiteral("1,2,3"))
        .AddString("phonenum", QStringLiteral("13800000000"))
        .AddString("userlist", QStringLiteral("{\"userlist\":[]}"))
        .AddInt("phonemescount", 42)
        .AddString("ftphost", QStringLiteral("10.0.0.1"))
        .AddInt("ftpport", 2121)
        .AddString("ftppwd", QStringLiteral("SECRET-FTP"))
        .AddString("imagewebroot", QStringLiteral("http://img/"))
        .AddString("systemnotice", QStringLiteral("维护通知"))
        .AddInt("errorid", 5);
    peer.Clear();
    // Delivered through the socket so the whole path is exercised.
    QByteArray bytes;
    {
        TCodePage gbk(QStringLiteral("GBK"));
        bytes = gbk.Encode(Frame(10018, w));
    }
    peer.SendFrame(bytes);
    ASSERT_TRUE(WaitUntil([&] { return errorid == 5; }));
    EXPECT_EQ(client->MeInfo.NickName, QStringLiteral("张老师"));
    EXPECT_EQ(client->MeInfo.UserType, 2);
    EXPECT_TRUE(client->MeInfo.IBTeach);
    EXPECT_EQ(client->MeInfo.PhoneMesCount, 42);
    EXPECT_EQ(client->MeInfo.ServiceList,
              (QStringList{"http://q", "http://r", "http://k", "http://a"}));
    EXPECT_EQ(client->FtpPort(), 2121);
    EXPECT_EQ(client->FtpPwd(), QStringLiteral("SECRET-FTP"));
    EXPECT_EQ(client->ImageWebRoot(), QStringLiteral("http://img/"));
    EXPECT_EQ(client->systemnotice(), QStringLiteral("维护通知"));
    EXPECT_TRUE(client->HeartbeatActive());
    ASSERT_TRUE(WaitUntil([&] { return !peer.Frames().isEmpty(); }));
    const TSent request = Decode(peer.Frames().last());
    EXPECT_EQ(request.protocol, 10021);
    EXPECT_EQ(TJsonDocument(request.data).Root().S("userid"), QStringLiteral("zhang"));
}

// A refused login answer carries no pages; the next one's pages are the
// ones in use, at their places.
TEST_F(TAppClientFixture, EachLoginAnswerReplacesTheServicePages) {
    client->OnLogin = [](TZelAppClient*, int) {};
    TJsonWriter refused;
    refused.AddInt("errorid", 5);
    TJsonWriter first;
    first.AddString("Quotation", QStringLiteral("q1"))
        .AddString("Research", QStringLiteral("r1"))
        .AddString("Knowledge", QStringLiteral("k1"))
        .AddString("Activities", QStringLiteral("a1"));
    TJsonWriter second;
    second.AddString("Quotation", QStringLiteral("q2")).AddString("Knowledge", QStringLiteral("k2"));
    Receive(Frame(10018, refused));
    EXPECT_EQ(client->MeInfo.ServiceList, (QStringList{"", "", "", ""}));
    Receive(Frame(10018, first));
    EXPECT_EQ(client->MeInfo.ServiceList, (QStringList{"q1", "r1", "k1", "a1"}));
    Receive(Frame(10018, second));
    EXPECT_EQ(client->MeInfo.ServiceList, (QStringList{"q2", "", "k2", ""}));
}

// The server knows the account by its own spelling; a successful login
// makes it the client's, anything else leaves the typed ID.
TEST_F(TAppClientFixture, SuccessfulLoginTakesTheServersSpellingOfTheSameAccount) {
    client->OnLogin = [](TZelAppClient*, int) {};
    struct TCase {
        const char* typed;
        const char* answered; // nullptr: the answer has no "userid"
        int errorId;
        const char* kept;
    };
    const TCase cases[] = {
        {"Customer02", "customer02", 0, "customer02"},
        {"CUSTOMER02", "Customer02", 0, "Customer02"},
        {"Customer02", nullptr, 0, "Customer02"},     // an answer without the key
        {"Customer02", "  customer02 ", 0, "customer02"},
        {"Customer02", "", 0, "Customer02"},
        {"Customer02", "customer02", 5, "Customer02"}, // refused: nothing is known
        {"Customer02", "expert01", 0, "Customer02"},   // another account: not taken
        {"Customer02", "../customer02", 0, "Customer02"},
    };
    for (const TCase& c : cases) {
        client->MeInfo.UserId = QString::fromLatin1(c.typed);
        TJsonWriter w;
        if (c.answered)
            w.AddString("userid", QString::fromLatin1(c.answered));
        w.AddInt("errorid", c.errorId);
        Receive(Frame(10018, w));
        EXPECT_EQ(client->MeInfo.UserId, QString::fromLatin1(c.kept))
            << c.typed << " / " << (c.answered ? c.answered : "(none)") << " / " << c.errorId;
    }
}

TEST_F(TAppClientFixture, FramesAfterTheLoginAnswerNameTheUserAsTheServerDoes) {
    client->OnLogin = [](TZelAppClient*, int) {};
    client->MeInfo.UserId = QStringLiteral("Zhang");
    TJsonWriter ok;
    ok.AddString("userid", QStringLiteral("zhang")).AddInt("errorid", 0);
    peer.Clear();
    client->Login();
    ASSERT_TRUE(WaitUntil([&] { return peer.Frames().size() == 1; }));
    peer.Clear();
    Receive(Frame(10018, ok));
    ASSERT_TRUE(WaitUntil([&] { return !peer.Frames().isEmpty(); }));
    const TSent request = Decode(peer.Frames().last());
    EXPECT_EQ(request.protocol, 10021);
    EXPECT_EQ(TJsonDocument(request.data).Root().S("userid"), QStringLiteral("zhang"));
}

TEST_F(TAppClientFixture, UnassignedLoginStillStartsHeartbeatAndAsksForContacts) {
    client->Login();
    ASSERT_TRUE(WaitUntil([&] { return peer.Frames().size() == 1; }));
    Receive(MakeProtocolData(10018, QStringLiteral("{\"nickname\":\"x\"}")));
    EXPECT_TRUE(client->HeartbeatActive());
    EXPECT_TRUE(client->MeInfo.NickName.isEmpty());
    ASSERT_TRUE(WaitUntil([&] { return peer.Frames().size() == 2; }));
    EXPECT_EQ(Decode(peer.Frames()[1]).protocol, 10021);
}

TEST_F(TAppClientFixture, DebugOutputNeverCarriesTheLoginAnswer) {
    static QStringList messages;
    messages.clear();
    QLoggingCategory::setFilterRules(QStringLiteral("lumora.*.debug=true"));
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& m) { messages.append(m); });
    client->OnLogin = [](TZelAppClient*, int) {};
    client->OnImFriendList = [](TZelAppClient*, const QString&) {};
    Receive(MakeProtocolData(
        10018,
        QStringLiteral("{\"ftppwd\":\"SECRET-FTP\",\"oauth_token_secret\":\"SECRET-TOKEN\"}")));
    Receive(MakeProtocolData(10021, QStringLiteral("{\"friendlist\":\"visible\"}")));
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    const QString all = messages.join(QLatin1Char('\n'));
    EXPECT_FALSE(all.contains(QLatin1String("SECRET")));
    EXPECT_TRUE(all.contains(QLatin1String("10018")));
    EXPECT_TRUE(all.contains(QLatin1String("visible"))) << "other frames are logged";
}

TEST_P(TAppClientLinkFixture, HeartbeatIsAliveAt40SecondsAndDeadAt41) {
    client->Login();
    ASSERT_TRUE(WaitUntil([&] { return client->Transport()->Connected(); }));
    QList<bool> beats;
    client->OnHeartbeat = [&](TZelAppClient*, bool alive) { beats.append(alive); };
    Receive(MakeProtocolData(10000, QString())); // a frame arrives at `now`
    now = now.addSecs(40);
    client->HeartbeatTimerTimer();
    now = now.addSecs(1);
    client->HeartbeatTimerTimer();
    EXPECT_EQ(beats, (QList<bool>{true, false}));
    // Each step sends a heartbeat with the user, department and time.
    ASSERT_TRUE(WaitUntil([&] { return peer.Frames().size() == 3; }));
    const TSent beat = Decode(peer.Frames()[2]);
    EXPECT_EQ(beat.protocol, 10000);
    const TJsonDocument doc(beat.data);
    EXPECT_EQ(doc.Root().S("datetime"), QStringLiteral("2026-12-15 10:00:41"));
    EXPECT_EQ(doc.Root().S("userid"), QStringLiteral("zhang"));
}

TEST_P(TAppClientLinkFixture, HeartbeatReportsFalseWhileDisconnected) {
    QList<bool> beats;
    client->OnHeartbeat = [&](TZelAppClient*, bool alive) { beats.append(alive); };
    Receive(MakeProtocolData(10000, QString()));
    client->HeartbeatTimerTimer();
    EXPECT_EQ(beats, QList<bool>{false});
}

TEST_F(TAppClientFixture, AnyFrameRefreshesHeartbeatDateEvenWithoutProtocol) {
    Receive(QStringLiteral("{\"data\":\"{}\"}"));
    EXPECT_EQ(client->MeInfo.HeartbeatDate, now);
    now = now.addSecs(5);
    Receive(QStringLiteral("not json at all"));
    EXPECT_EQ(client->MeInfo.HeartbeatDate, now);
}

TEST_F(TAppClientFixture, SignOnRefusedDisconnectsBeforeTheEvent) {
    client->Login();
    ASSERT_TRUE(WaitUntil([&] { return client->Transport()->Connected(); }));
    QList<std::pair<bool, bool>> seen; // (ok, connected at the time)
    client->OnConnect = [&](TZelAppClient* c, bool ok) {
        seen.append({ok, c->Transport()->Connected()});
    };
    Receive(MakeProtocolData(10001, QStringLiteral("{\"ok\":false}")));
    ASSERT_EQ(seen.size(), 1);
    EXPECT_FALSE(seen[0].first);
    EXPECT_FALSE(seen[0].second);
}

TEST_F(TAppClientFixture, SocketErrorRaisesConnectFalse) {
    QList<bool> seen;
    client->OnConnect = [&](TZelAppClient*, bool ok) { seen.append(ok); };
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close();
    QFile ini(PathInfo().ConfigFile());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Server]\r\nPort=%1\r\n").arg(port).toLatin1());
    ini.close();
    client->Login();
    ASSERT_TRUE(WaitUntil([&] { return !seen.isEmpty(); }));
    EXPECT_EQ(seen, QList<bool>{false});
}

TEST_F(TAppClientFixture, UnassignedEventsLeaveMessagesUnread) {
    // No handler: no event and no side effect (10034 would add a contact).
    Receive(MakeProtocolData(10034, QStringLiteral("{\"userid\":\"li\"}")));
    EXPECT_EQ(client->FriendCount(), 0);
    int added = 0;
    client->OnAddUserToImUserList = [&](TZelAppClient* c, TMeInfo* info) {
        ++added;
        EXPECT_EQ(c->FindFriendInfoByID(QStringLiteral("LI")), info);
    };
    Receive(MakeProtocolData(
        10034, QStringLiteral("{\"userid\":\"li\",\"isonline\":true,\"usertype\":2}")));
    EXPECT_EQ(added, 1);
    EXPECT_EQ(client->GetOnlieUserCountByType(2), 1);
}

TEST_F(TAppClientFixture, RoomListWithoutItsArrayIsDropped) {
    int rooms = 0;
    client->OnAddRoomItem = [&](TZelAppClient*, std::unique_ptr<TRoomItem>) { ++rooms; };
    Receive(MakeProtocolData(10009, QStringLiteral("{\"roomlist\":\"[]\"}")));
    Receive(MakeProtocolData(10009, QStringLiteral("{}")));
    EXPECT_EQ(rooms, 0);
    Receive(
        MakeProtocolData(10009, QStringLiteral("{\"roomlist\":[{\"roomid\":7,\"roomname\":\"黄金\","
                                               "\"svbegintime\":4294967295},{\"roomid\":8}]}")));
    EXPECT_EQ(rooms, 2);
}

TEST_F(TAppClientFixture, NumbersWithoutACaseAreIgnored) {
    for (int protocol : {0, 10004, 10036, 9999, 10038, -1})
        Receive(MakeProtocolData(protocol, QStringLiteral("{}")));
    SUCCEED();
}

TEST_F(TAppClientFixture, FindFriendInfoByIDReturnsTheLastMatch) {
    auto a = std::make_unique<TMeInfo>();
    a->UserId = QStringLiteral("Wang");
    a->NickName = QStringLiteral("first");
    auto b = std::make_unique<TMeInfo>();
    b->UserId = QStringLiteral("wang");
    b->NickName = QStringLiteral("second");
    b->PhoneNum = QStringLiteral("139");
    client->AddFriendInfo(std::move(a));
    client->AddFriendInfo(std::move(b));
    ASSERT_NE(client->FindFriendInfoByID(QStringLiteral("WANG")), nullptr);
    EXPECT_EQ(client->FindFriendInfoByID(QStringLiteral("WANG"))->NickName,
              QStringLiteral("second"));
    EXPECT_EQ(client->FindFriendInfoByNum(QStringLiteral("139"))->NickName,
              QStringLiteral("second"));
    EXPECT_EQ(client->FindFriendInfoByID(QStringLiteral("nobody")), nullptr);
    EXPECT_EQ(client->FriendCount(), 2);
    EXPECT_EQ(client->GetFriendInfo(0)->NickName, QStringLiteral("first"));
    EXPECT_EQ(client->GetFriendInfo(2), nullptr);
    client->ClearFriendList();
    EXPECT_EQ(client->FriendCount(), 0);
}

// Bytes GBK gives no character, inside a string of a received message, read
// as U+FFFD each, through the socket, the frame splitter, the code page, the
// envelope and the message object; the text around them is kept whole.
TEST_F(TAppClientFixture, InvalidCodePageBytesInAReceivedStringReadAsReplacementCharacters) {
    QStringList contents;
    client->OnRecMes = [&](TZelAppClient*, const TMessageItem& m) { contents << m.Content; };
    client->Login();
    ASSERT_TRUE(WaitUntil([&] { return peer.HasClient() && !peer.Frames().isEmpty(); }));
    const QString bad(QChar::ReplacementCharacter);
    const std::pair<QByteArray, QString> cases[] = {
        {"g\xFF\xFE\x81", "g" + bad + bad},
        {"\xFF", bad},
        {"\xD6\xD0\xFF\xCE\xC4", QStringLiteral("中") + bad + QStringLiteral("文")},
        {"a\x81\x7F", "a" + bad + QChar(0x7F)},
    };
    for (const auto& [inner, expected] : cases) {
        // The message object as a server writes it, its quotes escaped once
        // more inside the envelope; the raw bytes sit just before a quote.
        peer.SendFrame(
            QByteArrayLiteral(R"({"protocol":10006,"data":"{\"roomid\":7,\"content\":\")") + inner +
            QByteArrayLiteral(R"(\",\"fromuser\":\"w\"}","version":27})"));
    }
    ASSERT_TRUE(WaitUntil([&] { return contents.size() == std::size(cases); }));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(contents[static_cast<qsizetype>(i)], cases[i].second)
            << cases[i].first.toHex().toStdString();
}
