// Every received protocol number: message object in, event and arguments
// out (or no event), with every event assigned to a recorder that writes one
// line per event.
#include <ProtocolData.h>
#include <TestSupport.h>
#include <ZelAppClient.h>
#include <gtest/gtest.h>

namespace {

QString B(bool b) {
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

QString Room(const TRoomItem& r) {
    return QStringLiteral("room(%1,%2,%3,%4,%5,%6,%7,%8,%9,")
               .arg(r.RoomID)
               .arg(r.RoomName, QString::number(r.UserCount), r.CreateTime, r.CreateUser,
                    r.NickName, B(r.NeedPwd), r.RoomPwd, r.Mark) +
           QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8)")
               .arg(r.Deptid, r.BackList, r.AssistantList, r.Notice, r.WorkUser,
                    B(r.IsCreateUserOnline))
               .arg(r.SVBeginTime)
               .arg(r.SVEndTime);
}

QString Message(const TMessageItem& m) {
    return QStringLiteral("msg(%1,%2,%3,%4,%5,%6,%7,%8,%9,")
               .arg(m.RoomID)
               .arg(m.Deptid, m.FromUser, m.ToUser, QString::number(m.FromUserType),
                    B(m.FromUserIBTeach), m.FromNickName, m.CreateDate, m.Content) +
           QStringLiteral("%1,%2,%3,%4,%5)")
               .arg(m.FontString, m.ImgData, B(m.IsAlone), B(m.IsHistory))
               .arg(m.TouserType);
}

QString Music(const TMusicItem& m) {
    return QStringLiteral("music(%1,%2,%3,%4,%5,%6,%7,%8,%9)")
        .arg(m.RoomID)
        .arg(m.Deptid)
        .arg(m.FromUserType)
        .arg(m.FromUser, m.FromNickName, m.FileName)
        .arg(static_cast<int>(m.PlayType))
        .arg(B(m.IsLoop))
        .arg(m.Postion);
}

// Assigns every event to a handler that records it.
void RecordAll(TZelAppClient& c, QStringList& log) {
    c.OnConnect = [&](TZelAppClient*, bool ok) { log << "OnConnect " + B(ok); };
    c.OnCreateRoom = [&](TZelAppClient*, std::unique_ptr<TRoomItem> r, const QString& e) {
        log << "OnCreateRoom " + (r ? Room(*r) : QStringLiteral("nil")) + " " + e;
    };
    c.OnEditRoom = [&](TZelAppClient*, const TRoomItem* r, const QString& e) {
        log << "OnEditRoom " + (r ? Room(*r) : QStringLiteral("nil")) + " " + e;
    };
    c.OnAddRoomItem = [&](TZelAppClient*, std::unique_ptr<TRoomItem> r) {
        log << "OnAddRoomItem " + Room(*r);
    };
    c.OnDeleteRoom = [&](TZelAppClient*, const QString& u, bool ok, int id) {
        log << QStringLiteral("OnDeleteRoom %1 %2 %3").arg(u, B(ok)).arg(id);
    };
    c.OnEnterRoom = [&](TZelAppClient*, std::unique_ptr<TMeInfo> m, const TRoomItem& r, bool ok,
                        const QString& info) {
        const QString member = m ? QStringLiteral("me(%1,%2,%3,%4)")
                                       .arg(m->UserId, m->NickName)
                                       .arg(m->UserType)
                                       .arg(m->Sex)
                                 : QStringLiteral("nil");
        log << QStringLiteral("OnEnterRoom %1 %2 %3 %4").arg(member, Room(r), B(ok), info);
    };
    c.OnExitRoom = [&](TZelAppClient*, int room, int type, int count, const QString& u,
                       const QString& n) {
        log << QStringLiteral("OnExitRoom %1 %2 %3 %4 %5").arg(room).arg(type).arg(count).arg(u, n);
    };
    c.OnRecNotice = [&](TZelAppClient*, int room, int type, const QString& text) {
        log << QStringLiteral("OnRecNotice %1 %2 %3").arg(room).arg(type).arg(text);
    };
    c.OnRecCmd = [&](TZelAppClient*, const TOrderItem& o) {
        log << QStringLiteral("OnRecCmd %1 %2 %3 [%4] %5 %6 %7 %8 %9")
                   .arg(o.RoomID)
                   .arg(o.Deptid, o.FromUser, o.FromNickName)
                   .arg(o.FromUserType)
                   .arg(o.CreateDate, o.Content, o.FontString)
                   .arg(o.HideString + " " + B(o.IsHistory));
    };
    c.OnRecMes = [&](TZelAppClient*, const TMessageItem& m) { log << "OnRecMes " + Message(m); };
    c.OnAddRoomUserItem = [&](TZelAppClient*, int room, bool ok, const QString& list) {
        log << QStringLiteral("OnAddRoomUserItem %1 %2 %3").arg(room).arg(B(ok), list);
    };
    c.OnChageAssistant = [&](TZelAppClient*, int room, const QString& a, const QString& d) {
        log << QStringLiteral("OnChageAssistant %1 %2 %3").arg(room).arg(a, d);
    };
    c.OnChageBackList = [&](TZelAppClient*, int room, const QString& b, const QString& d) {
        log << QStringLiteral("OnChageBackList %1 %2 %3").arg(room).arg(b, d);
    };
    c.OnSetAssistant = [&](TZelAppClient*, int room, const QString& u, const QString& d) {
        log << QStringLiteral("OnSetAssistant %1 %2 %3").arg(room).arg(u, d);
    };
    c.OnKickUser = [&](TZelAppClient*, int room, const QString& u, const QString& d) {
        log << QStringLiteral("OnKickUser %1 %2 %3").arg(room).arg(u, d);
    };
    c.OnImageUploadEnd = [&](TZelAppClient*, int room, const QString& md5) {
        log << QStringLiteral("OnImageUploadEnd %1 %2").arg(room).arg(md5);
    };
    c.OnIMImageUploadEnd = [&](TZelAppClient*, const QString& f, const QString& t,
                               const QString& md5) {
        log << QStringLiteral("OnIMImageUploadEnd %1 %2 %3").arg(f, t, md5);
    };
    c.OnLogin = [&](TZelAppClient*, int e) { log << QStringLiteral("OnLogin %1").arg(e); };
    c.OnRecImSendMes = [&](TZelAppClient*, const TMessageItem& m) {
        log << "OnRecImSendMes " + Message(m);
    };
    c.OnRecPhoneMes = [&](TZelAppClient*, const TPhoneMesItem& p) {
        log << QStringLiteral("OnRecPhoneMes %1 %2").arg(B(p.IsSendOk)).arg(p.SMSCount);
    };
    c.OnImFriendList = [&](TZelAppClient*, const QString& list) {
        log << "OnImFriendList " + list;
    };
    c.OnPhoneSendMes = [&](TZelAppClient*, const TPhoneMesItem& p) {
        log << QStringLiteral("OnPhoneSendMes %1 %2 %3 %4")
                   .arg(p.FromUser, p.FromNickName, p.Content, p.PhoneNum);
    };
    c.OnUserState = [&](TZelAppClient*, const QString& u, bool on) {
        log << QStringLiteral("OnUserState %1 %2").arg(u, B(on));
    };
    c.OnDisConnectUser = [&](TZelAppClient*, const QString& r) { log << "OnDisConnectUser " + r; };
    c.OnFileUpEnd = [&](TZelAppClient*, int id) {
        log << QStringLiteral("OnFileUpEnd %1").arg(id);
    };
    c.OnAddFileShare = [&](TZelAppClient*, bool ok, int id) {
        log << QStringLiteral("OnAddFileShare %1 %2").arg(B(ok)).arg(id);
    };
    c.OnGetFileList = [&](TZelAppClient*, bool ok, const QString& l) {
        log << QStringLiteral("OnGetFileList %1 %2").arg(B(ok), l);
    };
    c.OnDelFileShare = [&](TZelAppClient*, bool ok, int id) {
        log << QStringLiteral("OnDelFileShare %1 %2").arg(B(ok)).arg(id);
    };
    c.OnEditFileShare = [&](TZelAppClient*, bool ok, const QString& i) {
        log << QStringLiteral("OnEditFileShare %1 %2").arg(B(ok), i);
    };
    c.OnFileShareReply = [&](TZelAppClient*, const TFileShareReply& r) {
        log << QStringLiteral("OnFileShareReply %1 %2 id=%3 tag=%4 owner=%5 %6")
                   .arg(r.Protocol)
                   .arg(B(r.Ok))
                   .arg(r.FileID)
                   .arg(r.RequestTag)
                   .arg(r.OwnerId, r.FileList);
    };
    c.OnDecreaseCmsCount = [&](TZelAppClient* cl) {
        log << QStringLiteral("OnDecreaseCmsCount %1").arg(cl->MeInfo.PhoneMesCount);
    };
    c.OnAddUserToImUserList = [&](TZelAppClient* cl, TMeInfo* m) {
        log << QStringLiteral("OnAddUserToImUserList %1,%2,%3,%4,%5,%6,%7 listed=%8")
                   .arg(m->UserId, m->Deptid, m->NickName)
                   .arg(m->Sex)
                   .arg(m->UserType)
                   .arg(m->PhoneNum, B(m->IsOnline))
                   .arg(B(cl->FindFriendInfoByID(m->UserId) == m));
    };
    c.OnMusicPlay = [&](TZelAppClient*, const TMusicItem& m) { log << "OnMusicPlay " + Music(m); };
    c.OnMusicPositon = [&](TZelAppClient*, const TMusicItem& m) {
        log << "OnMusicPositon " + Music(m);
    };
}

struct TReceiveCase {
    const char* name;
    int protocol;
    const char* data; // the message object as the server sends it
    QStringList expected;
};

struct TClientUnderTest {
    TZelAppClient client;
    QStringList log;
    QStringList sent;
    TClientUnderTest() {
        client.MeInfo.UserId = QStringLiteral("me");
        client.SetFrameSink([this](const QString& f) { sent << f; });
    }
    void Receive(int protocol, const QString& data) {
        client.DoReceiveData(client.Transport(), MakeProtocolData(protocol, data));
    }
};

} // namespace

TEST(ReceiveCases, EveryNumberRaisesItsEventWithItsArguments) {
    const QList<TReceiveCase> cases = {
        {"heartbeat", 10000, R"({"anything":1})", {}},
        {"sign-on ok", 10001, R"({"ok":true})", {"OnConnect true"}},
        {"sign-on refused", 10001, R"({"ok":false})", {"OnConnect false"}},
        {"create ok",
         10002,
         R"({"ok":true,"roomid":5,"roomname":"金","createtime":"t","userid":"e1","nickname":"王","needpwd":true,"roommark":"m","roomnotice":"n","roomdeptid":"0002","workuser":"op","usercount":9,"roompwd":"secret"})",
         {"OnCreateRoom room(5,金,0,t,e1,王,true,secret,m,0002,,,n,op,false,0,0) "}},
        {"create failed",
         10002,
         R"({"ok":false,"errorinfo":"名称重复","roomid":5})",
         {"OnCreateRoom nil 名称重复"}},
        {"edit ok",
         10013,
         R"({"ok":true,"roomid":5,"roomname":"新","needpwd":true,"roompwd":"p","roommark":"m2","usercount":3})",
         {"OnEditRoom room(5,新,0,,,,true,p,m2,,,,,,false,0,0) "}},
        {"edit failed", 10013, R"({"ok":false,"errorinfo":"无权限"})", {"OnEditRoom nil 无权限"}},
        {"delete", 10003, R"({"ok":true,"roomid":5,"userid":"e1"})", {"OnDeleteRoom e1 true 5"}},
        {"enter ok",
         10005,
         R"({"ok":true,"userid":"c1","username":"客户甲","usertype":1,"sex":1,"roomid":5,"roomdeptid":"0002","createuser":"e1","assistantlist":"|a|","backlist":"|b|","notice":"公告","isonline":true,"usercount":12,"info":""})",
         {"OnEnterRoom me(c1,客户甲,1,1) room(5,,12,,e1,,false,,,0002,|b|,|a|,公告,,true,0,0) "
          "true "}},
        {"enter refused passes nil and a room with only its ID",
         10005,
         R"({"ok":false,"roomid":5,"info":"密码错误","createuser":"e1","usercount":12})",
         {"OnEnterRoom nil room(5,,0,,,,false,,,,,,,,false,0,0) false 密码错误"}},
        {"room message",
         10006,
         R"({"roomid":5,"deptid":"0002","fromuser":"e1","touser":"","fromusertype":2,"fromuseribteach":true,"fromnickname":"王","createdate":"2026-12-15 09:00:00","content":"<b>早</b>","font":"{}","imgdata":"","isalone":false,"Ishistory":true,"tousertype":4})",
         {"OnRecMes msg(5,0002,e1,,2,true,王,2026-12-15 09:00:00,<b>早</b>,{},,false,true,0)"}},
        {"room message without Ishistory is live",
         10006,
         R"({"roomid":5,"ishistory":true})",
         {"OnRecMes msg(5,,,,0,false,,,,,,false,false,0)"}},
        {"instruction: sender from fromuser, name empty",
         10007,
         R"({"roomid":5,"deptid":"0002","fromuser":"e1","userid":"other","fromnickname":"王","usertype":2,"createdate":"d","content":"多","font":"f","hidestr":"h","Ishistory":false})",
         {"OnRecCmd 5 0002 e1 [] 0 d 多 f h false"}},
        {"notice",
         10008,
         R"({"noticetype":4,"content":"<p>n</p>","roomid":5})",
         {"OnRecNotice 5 4 <p>n</p>"}},
        {"room list",
         10009,
         R"({"roomlist":[{"roomid":1,"roomname":"A","usercount":3,"createtime":"c","createuser":"e1","nickname":"王","needpwd":true,"roompwd":"p","roommark":"m","roomdeptid":"0002","backlist":"|b|","assistantlist":"|a|","isonline":true,"svbegintime":1700000000,"svendtime":4294967295},{"roomid":2}]})",
         {"OnAddRoomItem room(1,A,3,c,e1,王,true,p,m,0002,|b|,|a|,,,true,1700000000,4294967295)",
          "OnAddRoomItem room(2,,0,,,,false,,,,,,,,false,0,0)"}},
        {"room list without its array", 10009, R"({"rooms":[]})", {}},
        {"set assistant",
         10010,
         R"({"userid":"a1","deptid":"0002","roomid":5})",
         {"OnSetAssistant 5 a1 0002"}},
        {"members ok",
         10011,
         R"({"ok":true,"roomid":5,"data":"{\"userlist\":[]}"})",
         {"OnAddRoomUserItem 5 true {\"userlist\":[]}"}},
        {"members refused",
         10011,
         R"({"ok":false,"roomid":5,"data":"ignored"})",
         {"OnAddRoomUserItem 5 false "}},
        {"exit",
         10012,
         R"({"usertype":1,"usercount":11,"userid":"c1","nickname":"客户甲","roomid":5})",
         {"OnExitRoom 5 1 11 c1 客户甲"}},
        {"kick",
         10014,
         R"({"userid":"c1|","deptid":"0002","roomid":5})",
         {"OnKickUser 5 c1| 0002"}},
        {"black list",
         10015,
         R"({"backlist":"|c1|","deptid":"0002","roomid":5})",
         {"OnChageBackList 5 |c1| 0002"}},
        {"assistant list",
         10016,
         R"({"assistant":"|a1|","assistantlist":"wrong key","deptid":"0002","roomid":5})",
         {"OnChageAssistant 5 |a1| 0002"}},
        {"room picture",
         10017,
         R"({"md5filename":"ab.png","roomid":5})",
         {"OnImageUploadEnd 5 ab.png"}},
        {"one-to-one message",
         10019,
         R"({"fromuser":"c1","touser":"me","fromusertype":1,"fromnickname":"甲","createdate":"d","content":"你好","font":"f","imgdata":"i","roomid":9,"Ishistory":true})",
         {"OnRecImSendMes msg(0,,c1,me,1,false,甲,d,你好,f,i,false,false,0)"}},
        {"one-to-one message from oneself",
         10019,
         R"({"fromuser":"me","touser":"c1","content":"echo"})",
         {"OnRecImSendMes msg(0,,me,c1,0,false,,,echo,,,false,false,0)"}},
        {"sms result", 10020, R"({"ok":true,"smscount":17})", {"OnRecPhoneMes true 17"}},
        {"contact list",
         10021,
         R"({"friendlist":"{\"userlist\":[]}"})",
         {"OnImFriendList {\"userlist\":[]}"}},
        {"one-to-one picture",
         10022,
         R"({"touserid":"me","md5filename":"cd.jpg","fromuserid":"c1"})",
         {"OnIMImageUploadEnd c1 me cd.jpg"}},
        {"presence", 10023, R"({"isonline":true,"userid":"c1"})", {"OnUserState c1 true"}},
        {"sms from a phone",
         10024,
         R"({"fromuser":"c1","fromnickname":"甲","content":"收到","phonenum":"138"})",
         {"OnPhoneSendMes c1 甲 收到 138"}},
        {"forced offline",
         10025,
         R"({"reason":"管理员强制下线"})",
         {"OnDisConnectUser 管理员强制下线"}},
        {"do-not-disturb has no event", 10026, R"({"userid":"c1","allowdisturb":true})", {}},
        {"file registered",
         10027,
         R"({"fileid":31,"ok":true})",
         {"OnFileShareReply 10027 true id=31 tag=0 owner= ", "OnAddFileShare true 31"}},
        {"file registered, the request's mark echoed",
         10027,
         R"({"fileid":32,"ok":true,"reqid":7})",
         {"OnFileShareReply 10027 true id=32 tag=7 owner= ", "OnAddFileShare true 32"}},
        {"file edited",
         10028,
         R"({"fileinfo":"{\"fileid\":31}","ok":false})",
         {"OnEditFileShare false {\"fileid\":31}"}},
        {"file deleted", 10029, R"({"fileid":31,"ok":true})", {"OnDelFileShare true 31"}},
        {"upload finished",
         10030,
         R"({"fileid":31})",
         {"OnFileShareReply 10030 true id=31 tag=0 owner= ", "OnFileUpEnd 31"}},
        {"upload finished, said so",
         10030,
         R"({"fileid":31,"ok":true})",
         {"OnFileShareReply 10030 true id=31 tag=0 owner= ", "OnFileUpEnd 31"}},
        {"upload not finished: no upload end",
         10030,
         R"({"fileid":31,"ok":false})",
         {"OnFileShareReply 10030 false id=31 tag=0 owner= "}},
        {"file list",
         10031,
         R"({"filelist":"[]","ok":true})",
         {"OnFileShareReply 10031 true id=0 tag=0 owner= []", "OnGetFileList true []"}},
        {"file list naming its owner",
         10031,
         R"({"filelist":"[]","ok":false,"userid":"Bob"})",
         {"OnFileShareReply 10031 false id=0 tag=0 owner=Bob []", "OnGetFileList false []"}},
        {"subscription answer has no event",
         10032,
         R"({"ok":true,"expertid":"e1","isgetcms":true})",
         {}},
        {"balance down by one", 10033, R"({})", {"OnDecreaseCmsCount -1"}},
        {"balance down by one without a message object", 10033, "", {"OnDecreaseCmsCount -1"}},
        {"balance named by the server", 10033, R"({"smscount":119})", {"OnDecreaseCmsCount 119"}},
        {"balance named as zero", 10033, R"({"smscount":0})", {"OnDecreaseCmsCount 0"}},
        {"balance beyond an int",
         10033,
         R"({"smscount":9999999999})",
         {"OnDecreaseCmsCount 2147483647"}},
        {"negative balance is no balance", 10033, R"({"smscount":-5})", {"OnDecreaseCmsCount -1"}},
        {"balance as text is no balance", 10033, R"({"smscount":"7"})", {"OnDecreaseCmsCount -1"}},
        {"contact added",
         10034,
         R"({"userid":"n1","deptid":"0002","nickname":"新","sex":1,"usertype":4,"phonenum":"139","isonline":true})",
         {"OnAddUserToImUserList n1,0002,新,1,4,139,true listed=true"}},
        {"music",
         10035,
         R"({"roomid":5,"deptid":"0002","usertype":2,"userid":"e1","fromnickname":"王","musicfilename":"a.mp3","musicplaytype":1,"isloop":true,"postion":99})",
         {"OnMusicPlay music(5,0002,2,e1,王,a.mp3,1,true,0)"}},
        {"music position",
         10037,
         R"({"roomid":5,"deptid":"0002","usertype":2,"userid":"e1","fromnickname":"王","musicfilename":"a.mp3","musicplaytype":2,"isloop":false,"postion":61000,"touser":"me"})",
         {"OnMusicPositon music(5,0002,2,e1,王,a.mp3,2,false,61000)"}},
        {"unused number", 10004, R"({"ok":true})", {}},
        {"token store has no answer", 10036, R"({"ok":true})", {}},
        {"outside the protocol", 10038, R"({"ok":true})", {}},
        {"message object that is not JSON", 10006, "not json", {}},
    };
    for (const TReceiveCase& c : cases) {
        TClientUnderTest t;
        RecordAll(t.client, t.log);
        t.Receive(c.protocol, QString::fromUtf8(c.data));
        EXPECT_EQ(t.log, c.expected) << c.name;
    }
}

TEST(ReceiveCases, UnassignedEventsParseNothingExceptTheBookkeepingNumbers) {
    TClientUnderTest t; // no event assigned
    auto contact = std::make_unique<TMeInfo>();
    contact->UserId = QStringLiteral("E1");
    contact->IsWaitGetCms = true;
    TMeInfo* e1 = contact.get();
    t.client.AddFriendInfo(std::move(contact));
    t.client.MeInfo.PhoneMesCount = 10;

    t.Receive(10033, QStringLiteral("{}"));
    EXPECT_EQ(t.client.MeInfo.PhoneMesCount, 10) << "10033 counts only when listened to";
    t.Receive(10034, QStringLiteral(R"({"userid":"x"})"));
    EXPECT_EQ(t.client.FriendCount(), 1);
    // 10026 and 10032 are always read.
    t.Receive(10026, QStringLiteral(R"({"userid":"e1","allowdisturb":true})"));
    EXPECT_TRUE(e1->NoDisturb);
    t.Receive(10032, QStringLiteral(R"({"ok":true,"expertid":"e1","isgetcms":true})"));
    EXPECT_FALSE(e1->IsWaitGetCms);
    EXPECT_TRUE(e1->IsGetCms);
    // The SMS balance of a result is kept even without a listener.
    t.Receive(10020, QStringLiteral(R"({"ok":true,"smscount":7})"));
    EXPECT_EQ(t.client.MeInfo.PhoneMesCount, 7);
}

TEST(ReceiveCases, DoNotDisturbForAStrangerChangesNothing) {
    TClientUnderTest t;
    RecordAll(t.client, t.log);
    auto contact = std::make_unique<TMeInfo>();
    contact->UserId = QStringLiteral("c1");
    TMeInfo* c1 = contact.get();
    t.client.AddFriendInfo(std::move(contact));
    t.Receive(10026, QStringLiteral(R"({"userid":"stranger","allowdisturb":true})"));
    EXPECT_FALSE(c1->NoDisturb);
    EXPECT_TRUE(t.log.isEmpty());
}

namespace {
struct TRecordingNotice : TUserNotice {
    QStringList shown;
    void ShowMessageBox(const QString& caption, const QString& text, TIcon icon) override {
        shown << QStringLiteral("%1|%2|%3")
                     .arg(caption, text,
                          icon == TIcon::Error ? QStringLiteral("error") : QStringLiteral("info"));
    }
};
} // namespace

TEST(ReceiveCases, RefusedSubscriptionTellsTheUserAndKeepsWaiting) {
    TClientUnderTest t;
    TRecordingNotice notice;
    t.client.SetUserNotice(&notice);
    auto contact = std::make_unique<TMeInfo>();
    contact->UserId = QStringLiteral("e1");
    contact->IsWaitGetCms = true;
    TMeInfo* e1 = contact.get();
    t.client.AddFriendInfo(std::move(contact));
    t.Receive(10032, QStringLiteral(R"({"ok":false,"expertid":"e1","isgetcms":true})"));
    EXPECT_EQ(notice.shown,
              QStringList{QStringLiteral("提示|订阅短信失败咯，请联系管理员！|error")});
    EXPECT_TRUE(e1->IsWaitGetCms);
    EXPECT_FALSE(e1->IsGetCms);
}

TEST(ReceiveCases, LoginAnswerWithErrorStillFillsMeAndAsksForContacts) {
    TClientUnderTest t;
    RecordAll(t.client, t.log);
    t.Receive(10018,
              QStringLiteral(R"({"errorid":5,"nickname":"甲","usertype":1,"phonemescount":3})"));
    EXPECT_EQ(t.log, QStringList{QStringLiteral("OnLogin 5")});
    EXPECT_EQ(t.client.MeInfo.NickName, QStringLiteral("甲"));
    EXPECT_EQ(t.client.MeInfo.PhoneMesCount, 3);
    ASSERT_EQ(t.sent.size(), 1);
    int protocol = 0, version = 0;
    QString data;
    ASSERT_TRUE(ResolveProtocolData(t.sent[0], protocol, data, version));
    EXPECT_EQ(protocol, 10021);
}
