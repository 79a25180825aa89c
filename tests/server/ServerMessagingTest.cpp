// One-to-one messages, SMS, shared files and room music, through raw
// connections that speak the same frames as the client.

#include "ServerFixture.h"

#include <JsonObject.h>
#include <ProtocolNumbers.h>
#include <TestSupport.h>
#include <gtest/gtest.h>

namespace {

const QString Md5Jpg = QStringLiteral("0123456789abcdef0123456789abcdef.jpg");

TJsonWriter IMMessage(const QString& to, const QString& content) {
    TJsonWriter m;
    m.AddInt("fromusertype", 99)
        .AddString("fromuser", QStringLiteral("root")) // forged: replaced by the server
        .AddString("fromnickname", QStringLiteral("冒充者"))
        .AddInt("tousertype", 2)
        .AddString("touser", to)
        .AddString("content", content)
        .AddString("font", QStringLiteral("{}"))
        .AddString("imgdata", QString());
    return m;
}

} // namespace

TEST_F(ServerTest, OneToOneMessagesGoToTheAddresseeAndBackToTheSender) {
    TRawPeer& zhang = PeerLoggedIn(QStringLiteral("zhang"), QStringLiteral("z-pw"));
    TRawPeer& wang = PeerLoggedIn(QStringLiteral("wang"), QStringLiteral("w-pw"));
    zhang.Send(PN_IMMessage, IMMessage(QStringLiteral("WANG"), QStringLiteral("老师好/\"")));
    for (TRawPeer* p : {&wang, &zhang}) {
        const std::optional<QString> m = p->Take(PN_IMMessage);
        ASSERT_TRUE(m);
        EXPECT_EQ(S(*m, "fromuser"), QStringLiteral("zhang"));
        EXPECT_EQ(S(*m, "fromnickname"), QStringLiteral("张三"));
        EXPECT_EQ(I(*m, "fromusertype"), 1);
        EXPECT_EQ(S(*m, "touser"), QStringLiteral("wang"));
        EXPECT_EQ(S(*m, "content"), QStringLiteral("老师好/\""));
        EXPECT_FALSE(S(*m, "createdate").isEmpty());
    }
}

TEST_F(ServerTest, OneToOneNeedsUsersWhoKnowEachOther) {
    TRawPeer& zhang = PeerLoggedIn(QStringLiteral("zhang"), QStringLiteral("z-pw"));
    TRawPeer& li = PeerLoggedIn(QStringLiteral("li"), QStringLiteral("l-pw"));
    TRawPeer& far = PeerLoggedIn(QStringLiteral("far"), QStringLiteral("f-pw"));
    TRawPeer& root = PeerLoggedIn(QStringLiteral("root"), QStringLiteral("r-pw"));
    zhang.Send(PN_IMMessage, IMMessage(QStringLiteral("li"), QStringLiteral("客户之间")));
    zhang.Send(PN_IMMessage, IMMessage(QStringLiteral("far"), QStringLiteral("跨部门")));
    zhang.Send(PN_IMMessage, IMMessage(QStringLiteral("zhang"), QStringLiteral("自己")));
    zhang.Send(PN_IMMessage, IMMessage(QStringLiteral("nobody"), QStringLiteral("没人")));
    // The super administrator may talk to anybody, and be answered.
    zhang.Send(PN_IMMessage, IMMessage(QStringLiteral("root"), QStringLiteral("求助")));
    const std::optional<QString> echo = zhang.Take(PN_IMMessage);
    ASSERT_TRUE(echo);
    EXPECT_EQ(S(*echo, "content"), QStringLiteral("求助"));
    ASSERT_TRUE(root.Take(PN_IMMessage));
    EXPECT_EQ(li.Count(PN_IMMessage), 0);
    EXPECT_EQ(far.Count(PN_IMMessage), 0);
}

TEST_F(ServerTest, OneToOnePictureNoticesAreRelayed) {
    TRawPeer& zhang = PeerLoggedIn(QStringLiteral("zhang"), QStringLiteral("z-pw"));
    TRawPeer& wang = PeerLoggedIn(QStringLiteral("wang"), QStringLiteral("w-pw"));
    TJsonWriter bad;
    bad.AddString("touserid", QStringLiteral("wang"))
        .AddString("md5filename", QStringLiteral("../../x.exe"));
    zhang.Send(PN_IMImageUploadEnd, bad);
    TJsonWriter good;
    good.AddString("fromuserid", QStringLiteral("root"))
        .AddString("touserid", QStringLiteral("wang"))
        .AddString("md5filename", Md5Jpg);
    zhang.Send(PN_IMImageUploadEnd, good);
    const std::optional<QString> notice = wang.Take(PN_IMImageUploadEnd);
    ASSERT_TRUE(notice);
    EXPECT_EQ(S(*notice, "md5filename"), Md5Jpg);
    EXPECT_EQ(S(*notice, "fromuserid"), QStringLiteral("zhang"));
    EXPECT_EQ(wang.Count(PN_IMImageUploadEnd), 1);
    EXPECT_TRUE(zhang.Take(PN_IMImageUploadEnd));
}

TEST_F(ServerTest, SmsIsChargedAgainstTheBalance) {
    TRawPeer& zhang = PeerLoggedIn(QStringLiteral("zhang"), QStringLiteral("z-pw")); // balance 20
    struct Case {
        const char* to;
        const char* content;
        bool onTime;
        const char* when;
        bool ok;
        int balance;
    };
    const Case cases[] = {
        {"13800000001,13800000002", "hi", false, "", true, 18},
        {"13800000001", "", false, "", false, 18},       // nothing to send
        {"", "hi", false, "", false, 18},                // nobody to send to
        {"13800000001,abc", "hi", false, "", false, 18}, // not a number
        {"13800000001", "hi", true, "20240101093000", true, 17},
        {"13800000001", "hi", true, "tomorrow", false, 17},
        {"1380000000,1380000001,1380000002,1380000003,1380000004,1380000005,1380000006,1380000007,"
         "1380000008,1380000009,1380000010,1380000011,1380000012,1380000013,1380000014,1380000015,"
         "1380000016,1380000017",
         "hi", false, "", false, 17}, // 18 numbers, 17 left
        {"+8613800000001", "hi", false, "", true, 16},
    };
    for (const Case& c : cases) {
        TJsonWriter sms;
        sms.AddString("touserlist", QString::fromUtf8(c.to))
            .AddString("content", QString::fromUtf8(c.content))
            .AddBool("isontime", c.onTime)
            .AddString("senddate", QString::fromUtf8(c.when));
        zhang.Send(PN_PhoneMessage, sms);
        const std::optional<QString> answer = zhang.Take(PN_PhoneMessage);
        ASSERT_TRUE(answer) << c.to;
        EXPECT_EQ(B(*answer, "ok"), c.ok) << c.to << " / " << c.content;
        EXPECT_EQ(I(*answer, "smscount"), c.balance) << c.to;
    }
}

TEST_F(ServerTest, SharedFilesFromRegistrationToDeletion) {
    TRawPeer& zhang = PeerLoggedIn(QStringLiteral("zhang"), QStringLiteral("z-pw"));
    TRawPeer& wang = PeerLoggedIn(QStringLiteral("wang"), QStringLiteral("w-pw"));
    auto list = [](TRawPeer& peer, const QString& owner) {
        TJsonWriter ask;
        ask.AddString("userid", owner);
        peer.Send(PN_ShareFileList, ask);
        const std::optional<QString> answer = peer.Take(PN_ShareFileList);
        EXPECT_TRUE(answer);
        return answer ? S(*answer, "filelist") : QString();
    };
    auto files = [](const QString& listText) {
        // The list is a JSON array text; wrap it to read it with the getters.
        TJsonDocument doc(QStringLiteral("{\"a\":") + listText + QLatin1Char('}'));
        QStringList names;
        for (const TJsonObject& f : doc.Root().Objects("a"))
            names.append(f.S("filename") + (f.B("isok") ? QStringLiteral("+") : QString()));
        return names;
    };

    TJsonWriter add;
    add.AddString("userid", QStringLiteral("wang")) // ignored: the file is zhang's
        .AddString("filename", QStringLiteral("C:\\资料\\报告.pdf"))
        .AddInt("filesize", 1234567890123LL)
        .AddString("savename", QStringLiteral("0123456789abcdef0123456789abcdef.pdf"))
        .AddString("pwd", QStringLiteral("123"))
        .AddString("mark", QStringLiteral("周报"))
        .AddBool("isok", true) // not believed before the upload ends
        .AddString("date", QStringLiteral("2024-05-01 10:00:00"))
        .AddInt("reqid", 41); // the client's mark, given back
    zhang.Send(PN_AddFileShare, add);
    const std::optional<QString> added = zhang.Take(PN_AddFileShare);
    ASSERT_TRUE(added);
    ASSERT_TRUE(B(*added, "ok"));
    const qint64 id = I(*added, "fileid");
    EXPECT_GT(id, 0);
    EXPECT_EQ(I(*added, "reqid"), 41);

    // A bad name on the file server is refused.
    TJsonWriter bad;
    bad.AddString("filename", QStringLiteral("x.pdf"))
        .AddString("savename", QStringLiteral("../../x.pdf"));
    zhang.Send(PN_AddFileShare, bad);
    const std::optional<QString> refused = zhang.Take(PN_AddFileShare);
    ASSERT_TRUE(refused);
    EXPECT_FALSE(B(*refused, "ok"));
    EXPECT_FALSE(refused->contains(QStringLiteral("reqid"))); // none was given

    EXPECT_EQ(files(list(zhang, QStringLiteral("zhang"))), QStringList{QStringLiteral("报告.pdf")});
    EXPECT_TRUE(files(list(wang, QStringLiteral("zhang"))).isEmpty()); // not uploaded yet

    TJsonWriter done;
    done.AddInt("fileid", id);
    wang.Send(PN_FileUpEnd, done); // not his file: refused, but answered
    const std::optional<QString> notEnded = wang.Take(PN_FileUpEnd);
    ASSERT_TRUE(notEnded);
    EXPECT_EQ(I(*notEnded, "fileid"), id);
    EXPECT_FALSE(B(*notEnded, "ok"));
    zhang.Send(PN_FileUpEnd, done);
    const std::optional<QString> ended = zhang.Take(PN_FileUpEnd);
    ASSERT_TRUE(ended);
    EXPECT_EQ(I(*ended, "fileid"), id);
    EXPECT_TRUE(B(*ended, "ok"));
    const QString wangsView = list(wang, QStringLiteral("zhang"));
    EXPECT_EQ(files(wangsView), QStringList{QStringLiteral("报告.pdf+")});
    TJsonDocument view(QStringLiteral("{\"a\":") + wangsView + QLatin1Char('}'));
    const TJsonObject entry = view.Root().Objects("a").front();
    EXPECT_EQ(entry.I("filesize"), 1234567890123LL);
    EXPECT_EQ(entry.S("userid"), QStringLiteral("zhang"));
    EXPECT_EQ(entry.S("date"), QStringLiteral("2024-05-01 10:00:00"));
    EXPECT_EQ(entry.S("pwd"), QStringLiteral("123")); // the client checks it before downloading

    TJsonWriter edit;
    edit.AddInt("fileid", id)
        .AddString("filename", QStringLiteral("新名字.pdf"))
        .AddString("pwd", QString())
        .AddString("mark", QStringLiteral("改了"));
    wang.Send(PN_EditFileShare, edit);
    const std::optional<QString> notEdited = wang.Take(PN_EditFileShare);
    ASSERT_TRUE(notEdited);
    EXPECT_FALSE(B(*notEdited, "ok"));
    zhang.Send(PN_EditFileShare, edit);
    const std::optional<QString> edited = zhang.Take(PN_EditFileShare);
    ASSERT_TRUE(edited);
    EXPECT_TRUE(B(*edited, "ok"));
    const QString info = S(*edited, "fileinfo");
    EXPECT_EQ(I(info, "fileid"), id);
    EXPECT_EQ(S(info, "filename"), QStringLiteral("新名字.pdf"));
    EXPECT_EQ(S(info, "mark"), QStringLiteral("改了"));

    TJsonWriter remove;
    remove.AddInt("fileid", id);
    wang.Send(PN_DelFileShare, remove);
    const std::optional<QString> notRemoved = wang.Take(PN_DelFileShare);
    ASSERT_TRUE(notRemoved);
    EXPECT_FALSE(B(*notRemoved, "ok"));
    zhang.Send(PN_DelFileShare, remove);
    const std::optional<QString> removed = zhang.Take(PN_DelFileShare);
    ASSERT_TRUE(removed);
    EXPECT_TRUE(B(*removed, "ok"));
    EXPECT_TRUE(files(list(zhang, QStringLiteral("zhang"))).isEmpty());

    // Files of someone unknown or unrelated are not listed.
    // Every list answer names the owner as asked, so a client with several
    // lists open knows whose it is.
    TJsonWriter ask;
    ask.AddString("userid", QStringLiteral("far"));
    zhang.Send(PN_ShareFileList, ask);
    const std::optional<QString> stranger = zhang.Take(PN_ShareFileList);
    ASSERT_TRUE(stranger);
    EXPECT_FALSE(B(*stranger, "ok"));
    EXPECT_EQ(S(*stranger, "userid"), QStringLiteral("far"));
    TJsonWriter askZhang;
    askZhang.AddString("userid", QStringLiteral("ZHANG"));
    wang.Send(PN_ShareFileList, askZhang);
    const std::optional<QString> zhangs = wang.Take(PN_ShareFileList);
    ASSERT_TRUE(zhangs);
    EXPECT_TRUE(B(*zhangs, "ok"));
    EXPECT_EQ(S(*zhangs, "userid"), QStringLiteral("ZHANG"));
}

// A raw connection logged in and present in the room.
static TRawPeer& Entered(TRawPeer& peer, int roomId, const QString& roomPassword = QString()) {
    TJsonWriter enter;
    enter.AddInt("roomid", roomId).AddString("roompwd", roomPassword);
    peer.Send(PN_EnterRoom, enter);
    const std::optional<QString> answer = peer.Take(PN_EnterRoom);
    EXPECT_TRUE(answer && B(*answer, "ok"));
    return peer;
}

TEST_F(ServerTest, RoomMusicFollowsTheRoomsExpert) {
    TRawPeer& wang = Entered(PeerLoggedIn(QStringLiteral("wang"), QStringLiteral("w-pw")), 1);
    TRawPeer& zhang = Entered(PeerLoggedIn(QStringLiteral("zhang"), QStringLiteral("z-pw")), 1);
    TRawPeer& li = PeerLoggedIn(QStringLiteral("li"), QStringLiteral("l-pw")); // not in the room
    TRawPeer& chen = PeerLoggedIn(QStringLiteral("chen"), QStringLiteral("c-pw"));

    auto music = [](int type, const QString& file) {
        TJsonWriter m;
        m.AddInt("roomid", 1)
            .AddString("musicfilename", file)
            .AddInt("musicplaytype", type)
            .AddBool("isloop", true);
        return m;
    };
    zhang.Send(PN_MusicPlay, music(0, QStringLiteral("customer.mp3"))); // a customer cannot
    wang.Send(PN_MusicPlay, music(7, QStringLiteral("bad.mp3")));       // no such command
    li.Send(PN_MusicPlay, music(0, QStringLiteral("outsider.mp3")));    // not in the room
    chen.Send(PN_MusicPlay, music(0, QStringLiteral("stranger.mp3")));
    wang.Send(PN_MusicPlay, music(0, QStringLiteral("C:\\Music\\春江花月夜.mp3")));
    const std::optional<QString> command = zhang.Take(PN_MusicPlay);
    ASSERT_TRUE(command);
    EXPECT_EQ(S(*command, "musicfilename"), QStringLiteral("春江花月夜.mp3"));
    EXPECT_EQ(S(*command, "userid"), QStringLiteral("wang"));
    EXPECT_EQ(S(*command, "fromnickname"), QStringLiteral("王老师"));
    EXPECT_EQ(I(*command, "musicplaytype"), 0);
    EXPECT_TRUE(B(*command, "isloop"));
    EXPECT_TRUE(wang.Take(PN_MusicPlay)); // the expert's own client follows too
    EXPECT_EQ(zhang.Count(PN_MusicPlay), 1);
    EXPECT_EQ(li.Count(PN_MusicPlay), 0);

    // The state for a newcomer goes to him alone, and only the room's own
    // expert's counts: other staff present (every expert's client sends one)
    // have no say in the room's music.
    TRawPeer& boss = Entered(PeerLoggedIn(QStringLiteral("boss"), QStringLiteral("boss-pw")), 1);
    TJsonWriter idle = music(3, QString());
    idle.AddString("touser", QStringLiteral("zhang")).AddInt("postion", 0);
    boss.Send(PN_MusicPosition, idle);
    boss.Send(PN_Heartbeat, TJsonWriter());
    ASSERT_TRUE(boss.Take(PN_Heartbeat)); // the position before it was handled
    TJsonWriter state = music(1, QStringLiteral("春江花月夜.mp3"));
    state.AddString("touser", QStringLiteral("zhang")).AddInt("postion", 123456);
    wang.Send(PN_MusicPosition, state);
    const std::optional<QString> position = zhang.Take(PN_MusicPosition);
    ASSERT_TRUE(position);
    EXPECT_EQ(I(*position, "postion"), 123456);
    EXPECT_EQ(I(*position, "musicplaytype"), 1);
    EXPECT_EQ(zhang.Count(PN_MusicPosition), 1);
    EXPECT_EQ(wang.Count(PN_MusicPosition), 0);
}

// The expert's one player serves both his rooms: a state that is not the
// music of the newcomer's room reaches him as a stopped player.
TEST_F(ServerTest, ANewcomerIsSentOnlyHisOwnRoomsMusic) {
    TRawPeer& wang =
        Entered(Entered(PeerLoggedIn(QStringLiteral("wang"), QStringLiteral("w-pw")), 1), 2);
    TRawPeer& zhang = Entered(PeerLoggedIn(QStringLiteral("zhang"), QStringLiteral("z-pw")), 2,
                              QStringLiteral("vip"));
    TRawPeer& li = Entered(PeerLoggedIn(QStringLiteral("li"), QStringLiteral("l-pw")), 1);
    const auto command = [](int roomId, int type, const QString& file) {
        TJsonWriter m;
        m.AddInt("roomid", roomId)
            .AddString("musicfilename", file)
            .AddInt("musicplaytype", type)
            .AddBool("isloop", true);
        return m;
    };
    // What the newcomer gets for the state the expert sends.
    const auto stateFor = [&](TRawPeer& newcomer, const QString& id, int roomId, int type,
                              const QString& file) -> std::optional<QString> {
        TJsonWriter state = command(roomId, type, file);
        state.AddString("touser", id).AddInt("postion", 4321);
        wang.Send(PN_MusicPosition, state);
        return newcomer.Take(PN_MusicPosition);
    };
    wang.Send(PN_MusicPlay, command(1, 0, QStringLiteral("晨曲.mp3")));
    ASSERT_TRUE(li.Take(PN_MusicPlay));

    // Room 1's piece for a newcomer to room 2, which has no music.
    std::optional<QString> other =
        stateFor(zhang, QStringLiteral("zhang"), 2, 0, QStringLiteral("晨曲.mp3"));
    ASSERT_TRUE(other);
    EXPECT_EQ(I(*other, "roomid"), 2);
    EXPECT_EQ(I(*other, "musicplaytype"), 3);
    EXPECT_EQ(S(*other, "musicfilename"), QString());
    EXPECT_EQ(I(*other, "postion"), 0);

    // Room 1's own piece for room 1: as the expert sent it.
    std::optional<QString> own =
        stateFor(li, QStringLiteral("li"), 1, 1, QStringLiteral("晨曲.mp3"));
    ASSERT_TRUE(own);
    EXPECT_EQ(I(*own, "musicplaytype"), 1);
    EXPECT_EQ(S(*own, "musicfilename"), QStringLiteral("晨曲.mp3"));
    EXPECT_EQ(I(*own, "postion"), 4321);

    // Room 2 starts a piece of its own and the player moves there: a state
    // naming room 2's piece is now room 2's, room 1's piece is not.
    wang.Send(PN_MusicPlay, command(2, 0, QStringLiteral("夜曲.mp3")));
    ASSERT_TRUE(zhang.Take(PN_MusicPlay));
    std::optional<QString> moved =
        stateFor(zhang, QStringLiteral("zhang"), 2, 0, QStringLiteral("夜曲.mp3"));
    ASSERT_TRUE(moved);
    EXPECT_EQ(S(*moved, "musicfilename"), QStringLiteral("夜曲.mp3"));
    std::optional<QString> stale =
        stateFor(zhang, QStringLiteral("zhang"), 2, 0, QStringLiteral("晨曲.mp3"));
    ASSERT_TRUE(stale);
    EXPECT_EQ(I(*stale, "musicplaytype"), 3);

    // Stopped music is no music.
    wang.Send(PN_MusicPlay, command(1, 3, QStringLiteral("晨曲.mp3")));
    ASSERT_TRUE(li.Take(PN_MusicPlay));
    std::optional<QString> stopped =
        stateFor(li, QStringLiteral("li"), 1, 0, QStringLiteral("晨曲.mp3"));
    ASSERT_TRUE(stopped);
    EXPECT_EQ(I(*stopped, "musicplaytype"), 3);
}

TEST_F(ServerTest, RoomPictureNoticesReachTheMembers) {
    TRawPeer& wang = Entered(PeerLoggedIn(QStringLiteral("wang"), QStringLiteral("w-pw")), 1);
    TRawPeer& zhang = Entered(PeerLoggedIn(QStringLiteral("zhang"), QStringLiteral("z-pw")), 1);
    TRawPeer& li = PeerLoggedIn(QStringLiteral("li"), QStringLiteral("l-pw"));
    TJsonWriter bad;
    bad.AddInt("roomid", 1).AddString("md5filename", QStringLiteral("x.exe"));
    zhang.Send(PN_ImageUploadEnd, bad);
    TJsonWriter outsider;
    outsider.AddInt("roomid", 1).AddString("md5filename", Md5Jpg);
    li.Send(PN_ImageUploadEnd, outsider);
    TJsonWriter good;
    good.AddInt("roomid", 1).AddString("md5filename", Md5Jpg);
    zhang.Send(PN_ImageUploadEnd, good);
    for (TRawPeer* p : {&wang, &zhang}) {
        const std::optional<QString> notice = p->Take(PN_ImageUploadEnd);
        ASSERT_TRUE(notice);
        EXPECT_EQ(I(*notice, "roomid"), 1);
        EXPECT_EQ(S(*notice, "md5filename"), Md5Jpg);
    }
    EXPECT_EQ(wang.Count(PN_ImageUploadEnd), 1);
}
