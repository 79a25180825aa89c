// Every send operation of the client object: the protocol number and the
// exact message object it writes (keys, JSON types, values), checked with an
// independent JSON parser; a few frames also byte for byte.
#include "LoopbackPeer.h"

#include <CodePage.h>
#include <PathInfo.h>
#include <ProtocolData.h>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <TestSupport.h>
#include <ZelAppClient.h>
#include <ZelClient.h>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct TSendCase {
    const char* name;
    std::function<void(TZelAppClient&)> send;
    int protocol;
    const char* expected; // the message object, as JSON text
};

void PrepareMe(TZelAppClient& c) {
    c.MeInfo.UserId = QStringLiteral("u1");
    c.MeInfo.UserPwd = QStringLiteral("p\"w/d");
    c.MeInfo.NickName = QStringLiteral("Li");
    c.MeInfo.UserType = 2;
    c.MeInfo.Sex = 1;
    c.MeInfo.Deptid = QStringLiteral("0001");
    c.MeInfo.IBTeach = true;
}

TMessageItem Message() {
    TMessageItem m;
    m.RoomID = 7;
    m.Deptid = QStringLiteral("0002");
    m.FromUser = QStringLiteral("forged"); // the sender is always Me
    m.TouserType = 1;
    m.ToUser = QStringLiteral("c1");
    m.Content = QStringLiteral("买入 <b>\"RB\"</b>");
    m.FontString = QStringLiteral("{\"name\":\"宋体\"}");
    m.IsAlone = true;
    m.ImgData = QStringLiteral("{\"imagelist\":[]}");
    return m;
}

const QList<TSendCase>& Cases() {
    static const QList<TSendCase> cases = {
        {"Login", [](TZelAppClient& c) { c.Login(); }, 10018,
         R"({"userid":"u1","userpwd":"p\"w/d"})"},
        {"Connect", [](TZelAppClient& c) { c.Connect(); }, 10001,
         R"({"userid":"u1","sex":1,"userpwd":"p\"w/d","usertype":2,"deptid":"0001"})"},
        {"HeartbeatTimerTimer", [](TZelAppClient& c) { c.HeartbeatTimerTimer(); }, 10000,
         R"({"deptid":"0001","userid":"u1","datetime":"2026-12-15 08:09:10"})"},
        {"CreateRoom",
         [](TZelAppClient& c) { c.CreateRoom("黄金屋", "", "说明", "公告", "e1", "0003"); }, 10002,
         R"({"roomname":"黄金屋","roompwd":"","userid":"e1","deptid":"0003","roommark":"说明","roomnotice":"公告","workuser":"u1"})"},
        {"EditRoom", [](TZelAppClient& c) { c.EditRoom(9, "新名", "pw", "mark", "0003", "e1"); },
         10013,
         R"({"roomid":9,"roomname":"新名","roompwd":"pw","roommark":"mark","deptid":"0003","createuser":"e1"})"},
        {"DeleteRoom", [](TZelAppClient& c) { c.DeleteRoom(9, "e1"); }, 10003,
         R"({"roomid":9,"deptid":"0001","userid":"u1","createuser":"e1"})"},
        {"EnterRoom", [](TZelAppClient& c) { c.EnterRoom("0003", 9, "e1", "typed"); }, 10005,
         R"({"userid":"u1","username":"Li","userpwd":"p\"w/d","usertype":2,"deptid":"0003","sex":1,"roomid":9,"roompwd":"typed","createuser":"e1"})"},
        {"ExitRoom", [](TZelAppClient& c) { c.ExitRoom(9, "e1", "0003"); }, 10012,
         R"({"userid":"u1","nickname":"Li","usertype":2,"roomid":9,"deptid":"0003","createuser":"e1"})"},
        {"SendMes", [](TZelAppClient& c) { c.SendMes(Message()); }, 10006,
         R"({"deptid":"0002","roomid":7,"fromusertype":2,"fromuseribteach":true,"fromuser":"u1","fromnickname":"Li","tousertype":1,"touser":"c1","content":"买入 <b>\"RB\"</b>","font":"{\"name\":\"宋体\"}","isalone":true,"imgdata":"{\"imagelist\":[]}"})"},
        {"SendCmd",
         [](TZelAppClient& c) {
             TOrderItem o;
             o.RoomID = 7;
             o.Deptid = QStringLiteral("0002");
             o.Content = QStringLiteral("空 RB2605");
             o.FontString = QStringLiteral("{}");
             o.HideString = QStringLiteral("RB2605|1|3850");
             c.SendCmd(o);
         },
         10007,
         R"({"roomid":7,"deptid":"0002","usertype":2,"userid":"u1","fromnickname":"Li","content":"空 RB2605","font":"{}","hidestr":"RB2605|1|3850"})"},
        {"SendNotice", [](TZelAppClient& c) { c.SendNotice(-1, 3, "<p>通知</p>"); }, 10008,
         R"({"deptid":"0001","userid":"u1","usertype":2,"roomid":-1,"noticetype":3,"content":"<p>通知</p>"})"},
        {"KickUser", [](TZelAppClient& c) { c.KickUser(7, "c1", "0002"); }, 10014,
         R"({"deptid":"0002","userid":"c1|","roomid":7})"},
        {"SetAssistant", [](TZelAppClient& c) { c.SetAssistant(7, "a1", "0002"); }, 10010,
         R"({"deptid":"0002","userid":"a1|","roomid":7})"},
        {"ChageBackList", [](TZelAppClient& c) { c.ChageBackList(7, "|b1|b2|", "0002"); }, 10015,
         R"({"deptid":"0002","backlist":"|b1|b2|","roomid":7})"},
        {"ChageAssistant", [](TZelAppClient& c) { c.ChageAssistant(7, "|a1|", "0002"); }, 10016,
         R"({"deptid":"0002","assistant":"|a1|","roomid":7})"},
        {"DisConnectUser", [](TZelAppClient& c) { c.DisConnectUser("c1", "违规"); }, 10025,
         R"({"userid":"c1","reason":"违规"})"},
        {"SendIMMessage", [](TZelAppClient& c) { c.SendIMMessage(Message()); }, 10019,
         R"({"fromusertype":2,"fromuser":"u1","fromnickname":"Li","tousertype":1,"touser":"c1","content":"买入 <b>\"RB\"</b>","font":"{\"name\":\"宋体\"}","imgdata":"{\"imagelist\":[]}"})"},
        {"SendIMImageUploadEnd", [](TZelAppClient& c) { c.SendIMImageUploadEnd("c1", "0a1b.png"); },
         10022, R"({"fromuserid":"u1","touserid":"c1","md5filename":"0a1b.png"})"},
        {"SendImageUploadEnd", [](TZelAppClient& c) { c.SendImageUploadEnd(7, "0a1b.png"); }, 10017,
         R"({"roomid":7,"md5filename":"0a1b.png"})"},
        {"SendPhoneMessage",
         [](TZelAppClient& c) {
             TPhoneMesItem p;
             p.ToUserList = QStringLiteral("13800000001,13800000002");
             p.Content = QStringLiteral("hi");
             p.IsOnTime = true;
             p.SendDate = QStringLiteral("20261215083000");
             c.SendPhoneMessage(p);
         },
         10020,
         R"({"fromusertype":2,"fromuser":"u1","fromnickname":"Li","touserlist":"13800000001,13800000002","content":"Li[u1]:hi","isontime":true,"senddate":"20261215083000"})"},
        {"GetCmdCms", [](TZelAppClient& c) { c.GetCmdCms("e1", false); }, 10032,
         R"({"expertid":"e1","isgetcms":false})"},
        {"SetNoDisturb", [](TZelAppClient& c) { c.SetNoDisturb(true); }, 10026,
         R"({"deptid":"0001","userid":"u1","allowdisturb":true})"},
        {"AddFileShare",
         [](TZelAppClient& c) {
             TFileItem f;
             f.FileName = QStringLiteral("/home/li/报告/年报.pdf");
             f.FileSize = 5000000000LL; // beyond 32 bits
             f.SaveName = QStringLiteral("0123abcd.pdf");
             f.Pwd = QStringLiteral("x");
             f.Mark = QStringLiteral("m");
             f.Date = QStringLiteral("2026-12-15 08:00:00");
             c.AddFileShare(f);
         },
         10027,
         R"({"userid":"u1","filename":"年报.pdf","filesize":5000000000,"savename":"0123abcd.pdf","pwd":"x","mark":"m","isok":false,"date":"2026-12-15 08:00:00"})"},
        {"AddFileShare with a Windows path",
         [](TZelAppClient& c) {
             TFileItem f;
             f.FileName = QStringLiteral("C:\\docs\\a.txt");
             c.AddFileShare(f);
         },
         10027,
         R"({"userid":"u1","filename":"a.txt","filesize":0,"savename":"","pwd":"","mark":"","isok":false,"date":""})"},
        {"AddFileShare with a request mark",
         [](TZelAppClient& c) {
             TFileItem f;
             f.FileName = QStringLiteral("a.txt");
             c.AddFileShare(f, 12);
         },
         10027,
         R"({"userid":"u1","filename":"a.txt","filesize":0,"savename":"","pwd":"","mark":"","isok":false,"date":"","reqid":12})"},
        {"FileUpEnd", [](TZelAppClient& c) { c.FileUpEnd(31); }, 10030,
         R"({"userid":"u1","fileid":31})"},
        {"EditFileShare", [](TZelAppClient& c) { c.EditFileShare(31, "b.txt", "", "备注"); }, 10028,
         R"({"userid":"u1","fileid":31,"filename":"b.txt","pwd":"","mark":"备注"})"},
        {"DelFileShare", [](TZelAppClient& c) { c.DelFileShare(31, "0123abcd.pdf"); }, 10029,
         R"({"userid":"u1","savename":"0123abcd.pdf","fileid":31})"},
        {"PlayMusic",
         [](TZelAppClient& c) {
             TMusicItem m;
             m.RoomID = 7;
             m.Deptid = QStringLiteral("0002");
             m.FileName = QStringLiteral("song.mp3");
             m.PlayType = PT_Pause;
             m.IsLoop = true;
             c.PlayMusic(m);
         },
         10035,
         R"({"roomid":7,"deptid":"0002","usertype":2,"userid":"u1","fromnickname":"Li","musicfilename":"song.mp3","musicplaytype":1,"isloop":true})"},
        {"SendMusicPositon",
         [](TZelAppClient& c) {
             c.SetMusicStateProvider([](int roomId) {
                 return roomId == 7 ? TMusicState{QStringLiteral("/music/room7/曲子.mp3"),
                                                  PT_Resume, true, 61000}
                                    : TMusicState();
             });
             c.SendMusicPositon(7, "c1");
         },
         10037,
         R"({"touser":"c1","roomid":7,"deptid":"0001","usertype":2,"userid":"u1","fromnickname":"Li","musicfilename":"曲子.mp3","musicplaytype":2,"isloop":true,"postion":61000})"},
        {"SendMusicPositon without a player", [](TZelAppClient& c) { c.SendMusicPositon(7, "c1"); },
         10037,
         R"({"touser":"c1","roomid":7,"deptid":"0001","usertype":2,"userid":"u1","fromnickname":"Li","musicfilename":"","musicplaytype":3,"isloop":false,"postion":0})"},
        {"Updateoauth_token", [](TZelAppClient& c) { c.Updateoauth_token("tok", "sec"); }, 10036,
         R"({"userid":"u1","oauth_token":"tok","oauth_token_secret":"sec"})"},
    };
    return cases;
}

// Login connects to the option file's server: a peer of this test's own,
// never a port or an option file another test or a demo server might use.
struct TCapture {
    QTemporaryDir dir;
    TLoopbackPeer peer;
    TZelAppClient client;
    QStringList frames;
    TCapture() {
        PathInfo().SetProgramDir(dir.path());
        PathInfo().SetDataDir(dir.path());
        QFile ini(PathInfo().ConfigFile());
        if (ini.open(QIODevice::WriteOnly))
            ini.write(QStringLiteral("[Server]\r\nHost=127.0.0.1\r\nPort=%1\r\n")
                          .arg(peer.Port())
                          .toLatin1());
        PrepareMe(client);
        client.SetClock([] { return QDateTime(QDate(2026, 12, 15), QTime(8, 9, 10)).toUTC(); });
        client.SetFrameSink([this](const QString& f) { frames.append(f); });
    }
    ~TCapture() {
        PathInfo().SetProgramDir(QString());
        PathInfo().SetDataDir(QString());
    }
};

// Integer literals only: the client never writes a fraction or an exponent.
bool NumbersAreIntegers(const QString& text) {
    static const QRegularExpression fraction(QStringLiteral(R"(:-?\d+[.eE])"));
    return !fraction.match(text).hasMatch();
}

} // namespace

TEST(SendCases, EveryOperationWritesExactlyItsKeysAndTypes) {
    for (const TSendCase& c : Cases()) {
        TCapture cap;
        c.send(cap.client);
        ASSERT_EQ(cap.frames.size(), 1) << c.name;
        int protocol = 0, version = 0;
        QString data;
        ASSERT_TRUE(ResolveProtocolData(cap.frames[0], protocol, data, version)) << c.name;
        EXPECT_EQ(protocol, c.protocol) << c.name;
        EXPECT_EQ(version, 27) << c.name;
        QJsonParseError error;
        const QJsonDocument actual = QJsonDocument::fromJson(data.toUtf8(), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << c.name << ": " << data.toStdString();
        const QJsonDocument expected = QJsonDocument::fromJson(QByteArray(c.expected));
        ASSERT_TRUE(expected.isObject()) << c.name;
        EXPECT_EQ(actual.object(), expected.object())
            << c.name << "\n  actual:   " << data.toStdString() << "\n  expected: " << c.expected;
        // Same keys with the same JSON types (QJsonObject equality already
        // tells string "1" from number 1 and true from 1).
        const QJsonObject want = expected.object();
        const QJsonObject got = actual.object();
        EXPECT_EQ(got.keys(), want.keys()) << c.name;
        for (auto it = want.begin(); it != want.end(); ++it)
            EXPECT_EQ(got.value(it.key()).type(), it.value().type())
                << c.name << " " << it.key().toStdString();
        EXPECT_TRUE(NumbersAreIntegers(data)) << c.name;
    }
}

TEST(SendCases, RepresentativeFramesByteForByte) {
    TCapture cap;
    cap.client.GetCmdCms(QStringLiteral("e1"), true);
    cap.client.SendPhoneMessage([] {
        TPhoneMesItem p;
        p.ToUserList = QStringLiteral("138");
        p.Content = QStringLiteral("a/\"中\"");
        return p;
    }());
    ASSERT_EQ(cap.frames.size(), 2);
    EXPECT_EQ(
        cap.frames[0],
        QStringLiteral(
            R"({"protocol":10032,"data":"{\"expertid\":\"e1\",\"isgetcms\":true}","version":27})"));
    EXPECT_EQ(
        cap.frames[1],
        QStringLiteral(
            R"({"protocol":10020,"data":"{\"fromusertype\":2,\"fromuser\":\"u1\",\"fromnickname\":\"Li\",\"touserlist\":\"138\",\"content\":\"Li[u1]:a\\\/\\\"中\\\"\",\"isontime\":false,\"senddate\":\"\"}","version":27})"));
    // On the wire: GBK bytes, unescaped, and one 0 byte.
    TCodePage gbk(QStringLiteral("GBK"));
    const QByteArray bytes = TZelClient::EncodeFrame(gbk, cap.frames[1]);
    EXPECT_TRUE(bytes.contains(QByteArray("\\\"\xd6\xd0\\\\\\\"")));
    EXPECT_EQ(bytes.count('\0'), 1);
    EXPECT_TRUE(bytes.endsWith('\0'));
}

TEST(SendCases, RoomPictureOfRoomZeroIsNotAnnounced) {
    TCapture cap;
    cap.client.SendImageUploadEnd(0, QStringLiteral("x.png"));
    EXPECT_TRUE(cap.frames.isEmpty());
}

TEST(SendCases, TokenIsKeptInMeBeforeItIsSent) {
    TCapture cap;
    cap.client.Updateoauth_token(QStringLiteral("tok"), QStringLiteral("sec"));
    EXPECT_EQ(cap.client.MeInfo.oauth_token, QStringLiteral("tok"));
    EXPECT_EQ(cap.client.MeInfo.oauth_token_secret, QStringLiteral("sec"));
}

TEST(SendCases, ShareFileListLeavesAfterOneSecondAndNothingOvertakesIt) {
    TCapture cap;
    QElapsedTimer clock;
    clock.start();
    QList<qint64> leftAt;
    cap.client.SetFrameSink([&](const QString& f) {
        cap.frames.append(f);
        leftAt.append(clock.elapsed());
    });
    cap.client.GetShareFileList(QStringLiteral("owner"));
    cap.client.FileUpEnd(31); // sent after the request: must leave after it
    EXPECT_TRUE(cap.frames.isEmpty()) << "the caller is not held up, the request is";
    ASSERT_TRUE(WaitUntil([&] { return cap.frames.size() == 2; }, 5000));
    int protocol = 0, version = 0;
    QString data;
    ASSERT_TRUE(ResolveProtocolData(cap.frames[0], protocol, data, version));
    EXPECT_EQ(protocol, 10031);
    EXPECT_EQ(data, QStringLiteral(R"({"userid":"owner"})"));
    ASSERT_TRUE(ResolveProtocolData(cap.frames[1], protocol, data, version));
    EXPECT_EQ(protocol, 10030);
    EXPECT_GE(leftAt[0], 950);
}

TEST(SendCases, LoginDropsFramesHeldBehindAListRequest) {
    TCapture cap;
    cap.client.GetShareFileList(QStringLiteral("owner"));
    cap.client.Login();
    QTest::qWait(1200);
    ASSERT_EQ(cap.frames.size(), 1);
    int protocol = 0, version = 0;
    QString data;
    ASSERT_TRUE(ResolveProtocolData(cap.frames[0], protocol, data, version));
    EXPECT_EQ(protocol, 10018);
}
