// Rooms with real client objects: the room list, entering, messages,
// instructions, leaving, and what managers do to rooms.

#include "ServerFixture.h"

#include <JsonObject.h>
#include <JsonWriter.h>
#include <ProtocolNumbers.h>
#include <QRegularExpression>
#include <TestSupport.h>
#include <gtest/gtest.h>

namespace {

// Returns a pointer into the caller's list, so it holds only as long as that list lives and is not
// changed. The tests use a null result as proof that a room was not sent.
const TRoomItem* FindRoom(const QList<TRoomItem>& rooms, int id) {
    for (const TRoomItem& r : rooms) {
        if (r.RoomID == id)
            return &r;
    }
    return nullptr;
}

// Checks the shape only, not whether the date exists: "2024-06-01 09:30:05" passes and "2024-6-1
// 9:30:05" does not. Used where the test leaves the server's clock running and cannot know the
// exact time.
bool IsServerTime(const QString& text) {
    // Static, so the pattern is built once. \A and \z tie it to the whole text; unlike $, \z does
    // not let a trailing line break through.
    static const QRegularExpression format(
        QStringLiteral("\\A\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\z"));
    return format.match(text).hasMatch();
}

} // namespace

// Compares the same room list as three kinds of account see it: the owner, a customer of his
// department and the super administrator. The differences between the three lists are what is
// tested.
TEST_F(ServerTest, SignOnListsTheRoomsOfTheDepartment) {
    TProbeClient& wang = LoggedIn(QStringLiteral("wang"), QStringLiteral("w-pw"));
    TProbeClient& zhang = LoggedIn(QStringLiteral("zhang"), QStringLiteral("z-pw"));
    TProbeClient& root = LoggedIn(QStringLiteral("root"), QStringLiteral("r-pw"));
    // The owner signs on first, before the customer does. The check of IsCreateUserOnline in
    // zhang's list relies on wang being online by then.
    for (TProbeClient* c : {&wang, &zhang, &root})
        ASSERT_TRUE(c->SignOn());
    // The lists are waited for separately, because a successful sign-on does not by itself show
    // that they are in. Department D1 has rooms 1 and 2; root also gets room 3, hence 3 instead of
    // 2.
    ASSERT_TRUE(WaitUntil([&] {
        return zhang.Rooms.size() == 2 && wang.Rooms.size() == 2 && root.Rooms.size() == 3;
    }));

    const TRoomItem* open = FindRoom(zhang.Rooms, 1);
    // ASSERT and not EXPECT, since the lines below dereference the pointer.
    ASSERT_TRUE(open);
    EXPECT_EQ(open->RoomName, QStringLiteral("王老师的互动区"));
    EXPECT_EQ(open->CreateUser, QStringLiteral("wang"));
    EXPECT_EQ(open->NickName, QStringLiteral("王老师"));
    EXPECT_EQ(open->Deptid, QStringLiteral("D1"));
    // User lists are stored with a bar on both sides of each id, so one member gives "|asst|" and
    // two would give "|asst|li|".
    EXPECT_EQ(open->AssistantList, QStringLiteral("|asst|"));
    EXPECT_EQ(open->BackList, QStringLiteral("|blocked|"));
    EXPECT_EQ(open->CreateTime, QStringLiteral("2024-01-01 09:00:00"));
    EXPECT_TRUE(open->IsCreateUserOnline);
    EXPECT_FALSE(open->NeedPwd);
    EXPECT_FALSE(FindRoom(zhang.Rooms, 3)); // another department's room

    // The password goes to those who may edit the room, not to customers.
    const TRoomItem* vipForZhang = FindRoom(zhang.Rooms, 2);
    const TRoomItem* vipForWang = FindRoom(wang.Rooms, 2);
    // Both pointers are dereferenced below, so the test must stop here if either room is absent.
    ASSERT_TRUE(vipForZhang && vipForWang);
    // The customer is told that a password is needed, so his client can ask for it, while the
    // password field itself arrives empty.
    EXPECT_TRUE(vipForZhang->NeedPwd);
    EXPECT_TRUE(vipForZhang->RoomPwd.isEmpty());
    EXPECT_EQ(vipForWang->RoomPwd, QStringLiteral("vip"));
}

// Shows that the sender fields of a message come from the login the server knows and not from what
// the client wrote, and that the message goes to members of the room only.
TEST_F(ServerTest, RoomMessageReachesEveryMemberWithTheServersSender) {
    TProbeClient& wang = InRoom(QStringLiteral("wang"), QStringLiteral("w-pw"), 1);
    TProbeClient& zhang = InRoom(QStringLiteral("zhang"), QStringLiteral("z-pw"), 1);
    TProbeClient& li =
        LoggedIn(QStringLiteral("li"), QStringLiteral("l-pw")); // online, not in the room

    // Fixes the server's time before the message is sent, so that CreateDate can be compared
    // exactly with 2024-06-01 09:30:05 below. The members have already entered at this point.
    FServer.Context().SetClock([] { return QDateTime(QDate(2024, 6, 1), QTime(9, 30, 5)); });
    // A forged sender: the client writes "fromuser" from MeInfo.
    zhang.Client.MeInfo.UserId = QStringLiteral("wang");
    // Id, nickname and user type are all falsified, and each has its own check below. A server
    // that corrected only the id would still fail on the nickname or the type.
    zhang.Client.MeInfo.NickName = QStringLiteral("假老师");
    zhang.Client.MeInfo.UserType = 2;
    // Quotes and a backslash have to be escaped in JSON, and the tags must not be stripped. The
    // same string is used to look the message up afterwards, so a changed character would make the
    // wait below fail.
    const QString content = QStringLiteral("大家好 \"引号\" a/b \\ <b>粗</b>");
    zhang.SendRoomMessage(1, content);
    ASSERT_TRUE(WaitUntil([&] {
        return !wang.MessagesWith(content).isEmpty() && !zhang.MessagesWith(content).isEmpty();
    }));
    // The sender gets his own message back from the server too, and his copy must carry the
    // corrected fields just like the other member's.
    for (TProbeClient* c : {&wang, &zhang}) {
        const TMessageItem m = c->MessagesWith(content).first();
        EXPECT_EQ(m.FromUser, QStringLiteral("zhang"));
        EXPECT_EQ(m.FromNickName, QStringLiteral("张三"));
        EXPECT_EQ(m.FromUserType, 1);
        EXPECT_EQ(m.RoomID, 1);
        EXPECT_EQ(m.Deptid, QStringLiteral("D1"));
        // The font is JSON text inside a string field, so its quotes must survive being escaped
        // once more within the message.
        EXPECT_EQ(m.FontString, QStringLiteral("{\"name\":\"宋体\",\"size\":9}"));
        EXPECT_FALSE(m.IsAlone);
        EXPECT_FALSE(m.IsHistory);
        EXPECT_EQ(m.CreateDate, QStringLiteral("2024-06-01 09:30:05"));
    }
    // li belongs to the same department and is online, so being a colleague is not enough: only
    // having entered the room counts.
    EXPECT_TRUE(li.Messages.isEmpty());
}

// Four members share the room, and a message marked as alone must reach the sender, the addressee
// and the administrator, while the fourth member sees nothing of it.
TEST_F(ServerTest, OneToOneRoomMessagesReachOnlyTheTwoAndTheAdministrators) {
    TProbeClient& wang = InRoom(QStringLiteral("wang"), QStringLiteral("w-pw"), 1);
    TProbeClient& zhang = InRoom(QStringLiteral("zhang"), QStringLiteral("z-pw"), 1);
    TProbeClient& li = InRoom(QStringLiteral("li"), QStringLiteral("l-pw"), 1);
    TProbeClient& boss = InRoom(QStringLiteral("boss"), QStringLiteral("boss-pw"), 1);
    // The addressee is written in capitals on purpose. Delivery has to match ids without regard to
    // case, and the message arrives with the server's own spelling, "wang", as checked below.
    zhang.SendRoomMessage(1, QStringLiteral("悄悄话"), QStringLiteral("WANG"), true);
    // A public message after it shows that everything before it has arrived.
    zhang.SendRoomMessage(1, QStringLiteral("公开"));
    // All four must have the public message before anything is checked. For li this matters most:
    // that something did not arrive can only be judged once a later message has.
    for (TProbeClient* c : {&wang, &zhang, &li, &boss})
        ASSERT_TRUE(WaitUntil([&] { return !c->MessagesWith(QStringLiteral("公开")).isEmpty(); }));
    for (TProbeClient* c : {&wang, &zhang, &boss}) {
        // Exactly one copy each. This also covers the sender, who must not get one copy as sender
        // and another as member.
        ASSERT_EQ(c->MessagesWith(QStringLiteral("悄悄话")).size(), 1);
        const TMessageItem m = c->MessagesWith(QStringLiteral("悄悄话")).first();
        EXPECT_TRUE(m.IsAlone);
        EXPECT_EQ(m.ToUser, QStringLiteral("wang"));
    }
    EXPECT_TRUE(li.MessagesWith(QStringLiteral("悄悄话")).isEmpty());
}

// Runs through the members one after another, with wang as the observer who receives what the
// server lets through. A customer's instruction must be dropped; those of the administrator, the
// assistant and the owner must arrive.
TEST_F(ServerTest, OnlyTheRoomsStaffSendInstructions) {
    TProbeClient& wang = InRoom(QStringLiteral("wang"), QStringLiteral("w-pw"), 1);
    struct Case {
        const char* user;
        const char* password;
        bool allowed;
    };
    const Case cases[] = {
        {"zhang", "z-pw", false},
        {"boss", "boss-pw", true}, // the room window gives administrators the composer
        {"asst", "a-pw", true},
        {"wang", "w-pw", true},
    };
    for (const Case& c : cases) {
        // The observer is already in the room, so his own turn uses the existing client. InRoom
        // would make a second client for the same account.
        TProbeClient& sender =
            QLatin1String(c.user) == QLatin1String("wang")
                ? wang
                : InRoom(QString::fromUtf8(c.user), QString::fromUtf8(c.password), 1);
        // The user's name makes the text unique to this round, because wang.Orders keeps the
        // instructions of the earlier rounds.
        const QString content = QStringLiteral("指令 from ") + QString::fromUtf8(c.user);
        sender.SendInstruction(1, content, QStringLiteral("rb2405|buy|3500"));
        // The sender's next room message shows whether the instruction went on.
        const QString marker = QStringLiteral("marker ") + QString::fromUtf8(c.user);
        sender.SendRoomMessage(1, marker);
        // The marker follows the instruction on the same connection and goes to the same receiver.
        // Once it is there, an instruction that is still missing was refused and is not merely
        // late.
        ASSERT_TRUE(WaitUntil([&] { return !wang.MessagesWith(marker).isEmpty(); })) << c.user;
        // Picks this round's instruction out of all that wang has received so far. An allowed
        // sender must give exactly one, so a doubled delivery fails as well.
        QList<TOrderItem> got;
        for (const TOrderItem& o : wang.Orders) {
            if (o.Content == content)
                got.append(o);
        }
        ASSERT_EQ(got.size(), c.allowed ? 1 : 0) << c.user;
        if (c.allowed) {
            EXPECT_EQ(got.first().FromUser, QString::fromUtf8(c.user));
            // The hidden part must arrive unchanged next to the visible text.
            EXPECT_EQ(got.first().HideString, QStringLiteral("rb2405|buy|3500"));
            EXPECT_TRUE(IsServerTime(got.first().CreateDate));
            EXPECT_FALSE(got.first().IsHistory);
        }
    }
}

// Each row is one attempt to enter with the exact answer expected. Rooms 1 and 2 differ in that
// only room 2 has a password, so a refusal for room 1 must have another reason.
TEST_F(ServerTest, EnteringChecksPasswordAndBlackList) {
    struct Case {
        const char* user;
        const char* password;
        int room;
        const char* roomPassword;
        bool ok;
        const char* info;
    };
    // The row with "VIP" shows that room passwords are compared with regard to case, unlike user
    // ids. An empty password is refused with the same text as a wrong one.
    const Case cases[] = {
        {"zhang", "z-pw", 2, "wrong", false, "互动区密码错误！"},
        {"zhang", "z-pw", 2, "", false, "互动区密码错误！"},
        {"zhang", "z-pw", 2, "VIP", false, "互动区密码错误！"},
        {"zhang", "z-pw", 2, "vip", true, ""},
        {"boss", "boss-pw", 2, "", true, ""}, // staff enter without it
        {"blocked", "b-pw", 1, "", false, "您已经被加入该互动区的黑名单了！"},
        {"far", "f-pw", 1, "", false, "您没有进入该互动区的权限！"},
        {"li", "l-pw", 99, "", false, "该互动区不存在！"},
    };
    for (const Case& c : cases) {
        // Every row logs in with a client of its own, so neither an enter answer nor a member list
        // from the row before can satisfy the checks.
        TProbeClient& client = LoggedIn(QString::fromUtf8(c.user), QString::fromUtf8(c.password));
        ASSERT_TRUE(client.SignOn());
        EXPECT_EQ(client.Enter(c.room, QString::fromUtf8(c.roomPassword)), c.ok)
            << c.user << " " << c.room;
        // The result of Enter and the recorded answer are checked separately; the record also
        // holds the text shown to the user, which must be empty on success.
        const TProbeClient::TEnter e = client.LastOwnEnter(c.room);
        EXPECT_EQ(e.Ok, c.ok);
        EXPECT_EQ(e.Info, QString::fromUtf8(c.info)) << c.user;
        // Only an admitted user gets the member list.
        if (c.ok)
            EXPECT_TRUE(WaitUntil([&] { return !client.RoomUsers.isEmpty(); }));
        else
            EXPECT_TRUE(client.RoomUsers.isEmpty());
    }
}

// Looks at one entrance from both sides: what the member already in the room is told, and what the
// newcomer receives, namely the notice, the member list and the earlier conversation.
TEST_F(ServerTest, EnteringTellsTheMembersAndListsThemToTheNewcomer) {
    TProbeClient& wang = InRoom(QStringLiteral("wang"), QStringLiteral("w-pw"), 1);
    wang.SendRoomMessage(1, QStringLiteral("早盘观点"));
    wang.SendInstruction(1, QStringLiteral("空单止损"));
    // The instruction was sent after the message on the same connection. When it has come back,
    // the server has dealt with both, so both belong to the history before zhang enters.
    ASSERT_TRUE(WaitUntil([&] { return !wang.Orders.isEmpty(); }));

    TProbeClient& zhang = InRoom(QStringLiteral("zhang"), QStringLiteral("z-pw"), 1);
    // The first entry is wang's own entrance, the second zhang's.
    ASSERT_TRUE(WaitUntil([&] { return wang.Enters.size() == 2; }));
    const TProbeClient::TEnter told = wang.Enters.last();
    EXPECT_EQ(told.UserId, QStringLiteral("zhang"));
    EXPECT_EQ(told.UserType, 1);
    // The count already includes the newcomer: wang and zhang make 2.
    EXPECT_EQ(told.UserCount, 2);
    EXPECT_EQ(zhang.LastOwnEnter(1).Notice, QStringLiteral("欢迎"));

    ASSERT_TRUE(WaitUntil([&] { return !zhang.RoomUsers.isEmpty(); }));
    // Each entry pairs a room id with the text of its member list; the newest one is read.
    EXPECT_EQ(zhang.RoomUsers.last().first, 1);
    // The newcomer finds himself in his own list. The lists are compared in order, with the member
    // who entered first in front.
    EXPECT_EQ(UserIdsOf(zhang.RoomUsers.last().second),
              (QStringList{QStringLiteral("wang"), QStringLiteral("zhang")}));

    // What was said before is replayed as history.
    ASSERT_TRUE(WaitUntil([&] { return !zhang.Messages.isEmpty() && !zhang.Orders.isEmpty(); }));
    EXPECT_EQ(zhang.Messages.first().Content, QStringLiteral("早盘观点"));
    EXPECT_TRUE(zhang.Messages.first().IsHistory);
    EXPECT_EQ(zhang.Orders.first().Content, QStringLiteral("空单止损"));
    EXPECT_TRUE(zhang.Orders.first().IsHistory);
}

// Covers the two ways out of a room, a request to leave and a lost connection. Both must produce
// the same announcement to those who stay.
TEST_F(ServerTest, LeavingAndDroppingOutAreAnnounced) {
    TProbeClient& wang = InRoom(QStringLiteral("wang"), QStringLiteral("w-pw"), 1);
    TProbeClient& zhang = InRoom(QStringLiteral("zhang"), QStringLiteral("z-pw"), 1);
    TProbeClient& li = InRoom(QStringLiteral("li"), QStringLiteral("l-pw"), 1);

    zhang.Client.ExitRoom(1, QStringLiteral("wang"), QStringLiteral("D1"));
    // The one who leaves gets the announcement as well, so both sides are waited for.
    ASSERT_TRUE(WaitUntil([&] { return !wang.Exits.isEmpty() && !zhang.Exits.isEmpty(); }));
    const TProbeClient::TExit left = wang.Exits.last();
    EXPECT_EQ(left.RoomID, 1);
    EXPECT_EQ(left.UserId, QStringLiteral("zhang"));
    EXPECT_EQ(left.NickName, QStringLiteral("张三"));
    EXPECT_EQ(left.UserType, 1);
    // The count is taken after the departure: three members less zhang leaves 2. When li drops out
    // below, it falls to 1.
    EXPECT_EQ(left.UserCount, 2);

    // A member whose connection drops leaves too.
    li.Client.DisConnect();
    // li sends no request to leave, so the server has to announce him on finding the connection
    // closed. The first of the two entries is zhang's.
    ASSERT_TRUE(WaitUntil([&] { return wang.Exits.size() == 2; }));
    EXPECT_EQ(wang.Exits.last().UserId, QStringLiteral("li"));
    EXPECT_EQ(wang.Exits.last().UserCount, 1);

    // Messages no longer reach those who left.
    wang.SendRoomMessage(1, QStringLiteral("还有人吗"));
    // wang's own copy shows that the server has dealt with the message. This has to come first,
    // since zhang uses another connection and his sign-on could otherwise overtake it.
    ASSERT_TRUE(
        WaitUntil([&] { return !wang.MessagesWith(QStringLiteral("还有人吗")).isEmpty(); }));
    // Anything the server sent zhang for it went out before this answer.
    ASSERT_TRUE(zhang.SignOn());
    EXPECT_TRUE(zhang.MessagesWith(QStringLiteral("还有人吗")).isEmpty());
}

// --- managing rooms ------------------------------------------------------------

TEST_F(ServerTest, CreateAnswerCarriesThePasswordToThoseWhoMayEditTheRoom) {
    // Without it the client's edit dialog of a new room would send an empty
    // password back and clear it.
    struct Viewer {
        const char* user;
        const char* password;
        const char* roompwd; // in the create answer it receives
    };
    // The order matters: the first entry is the one who sends the request, and each position is
    // used again as an index into the peers.
    const Viewer viewers[] = {
        {"boss", "boss-pw", "pw9"}, // the operator, an administrator
        {"wang", "w-pw", "pw9"},    // the owner
        {"zhang", "z-pw", ""},      // a customer of the department
        {"root", "r-pw", "pw9"},    // the super administrator
    };
    // Filled in the order of the viewers, so peers[i] always belongs to viewers[i].
    std::vector<TRawPeer*> peers;
    for (const Viewer& v : viewers) {
        TRawPeer& peer = PeerLoggedIn(QString::fromUtf8(v.user), QString::fromUtf8(v.password));
        // A raw peer does nothing by itself, so the sign-on request is sent by hand. All four
        // answers are awaited before the room is created, so that everyone is signed on when the
        // news goes out.
        peer.Send(PN_Connect, TJsonWriter());
        ASSERT_TRUE(peer.Take(PN_Connect)) << v.user;
        peers.push_back(&peer);
    }
    // The owner, wang, and the one who does the work, boss, are different people here. This lets
    // the test tell an owner's right to the password from the operator's.
    TJsonWriter create;
    create.AddString("roomname", QStringLiteral("新VIP区"))
        .AddString("roompwd", QStringLiteral("pw9"))
        .AddString("userid", QStringLiteral("wang"))
        .AddString("deptid", QStringLiteral("D1"))
        .AddString("roommark", QStringLiteral("说明"))
        .AddString("roomnotice", QString())
        .AddString("workuser", QStringLiteral("boss"));
    peers[0]->Send(PN_CreateRoom, create);
    // The operator's answer and the news to the others use the same protocol number, so one loop
    // can read them all. Everyone is told that a password is needed, and only zhang finds the
    // password itself empty.
    for (size_t i = 0; i < std::size(viewers); ++i) {
        const std::optional<QString> answer = peers[i]->Take(PN_CreateRoom);
        ASSERT_TRUE(answer) << viewers[i].user;
        EXPECT_TRUE(B(*answer, "ok")) << viewers[i].user;
        EXPECT_TRUE(B(*answer, "needpwd")) << viewers[i].user;
        EXPECT_EQ(S(*answer, "roompwd"), QString::fromUtf8(viewers[i].roompwd)) << viewers[i].user;
        EXPECT_EQ(S(*answer, "workuser"), QStringLiteral("boss"));
    }
}

// First a series of refused requests, each with its own explanation to the one who asked, then one
// that succeeds and must reach the whole department but nobody outside it.
TEST_F(ServerTest, CreatingRoomsIsBroadcastAndRefusalsExplained) {
    TProbeClient& wang = LoggedIn(QStringLiteral("wang"), QStringLiteral("w-pw"));
    TProbeClient& zhang = LoggedIn(QStringLiteral("zhang"), QStringLiteral("z-pw"));
    TProbeClient& far = LoggedIn(QStringLiteral("far"), QStringLiteral("f-pw"));
    TProbeClient& boss = LoggedIn(QStringLiteral("boss"), QStringLiteral("boss-pw"));
    for (TProbeClient* c : {&wang, &zhang, &far})
        ASSERT_TRUE(c->SignOn());

    // One refused request: who sends it, for which owner and department, and the exact text he
    // must get back.
    struct Refusal {
        TProbeClient* op;
        const char* name;
        const char* owner;
        const char* dept;
        const char* error;
    };
    // Each row breaks a different rule or breaks it from another side. A name of blanks counts as
    // empty, and the last row shows that even an administrator cannot make an expert of D2 the
    // owner of a room in D1.
    const Refusal refusals[] = {
        {&zhang, "我的房间", "zhang", "D1", "该用户不是专家，不能拥有互动区！"},
        {&zhang, "我的房间", "wang", "D1", "您没有在该部门创建互动区的权限！"},
        {&wang, "   ", "wang", "D1", "互动区名称不能为空！"},
        {&wang, "一个非常非常非常非常非常非常非常非常非常非常非常长的互动区名称", "wang", "D1",
         "互动区名称不能超过30个字符！"},
        {&wang, "别人的", "nobody", "D1", "专家用户名不存在！"},
        {&wang, "外部门", "wang", "D2", "该专家不属于部门D2！"},
        {&boss, "外部门的专家", "chen", "D1", "该专家不属于部门D1！"},
    };
    for (const Refusal& r : refusals) {
        // The answers pile up in Creates, so the size before the request marks where the new one
        // starts. Requests go out one at a time, which ties each answer to its row.
        const qsizetype before = r.op->Creates.size();
        r.op->Client.CreateRoom(QString::fromUtf8(r.name), QString(), QStringLiteral("描述"),
                                QString(), QString::fromUtf8(r.owner), QString::fromUtf8(r.dept));
        ASSERT_TRUE(WaitUntil([&] { return r.op->Creates.size() > before; })) << r.name;
        EXPECT_FALSE(r.op->Creates.last().Ok);
        EXPECT_EQ(r.op->Creates.last().Error, QString::fromUtf8(r.error)) << r.name;
    }

    // A refusal goes only to the one who asked: two rows were sent by zhang and four by wang, and
    // neither saw the other's. The waits for 3 and 5 entries below build on these numbers.
    ASSERT_EQ(zhang.Creates.size(), 2);
    ASSERT_EQ(wang.Creates.size(), 4);
    // The blanks around the name must be gone in the answer, while the markup of the notice must
    // be kept as it is.
    wang.Client.CreateRoom(QStringLiteral(" 新互动区 "), QStringLiteral("pw"),
                           QStringLiteral("描述"), QStringLiteral("<DIV>欢迎</DIV>"),
                           QStringLiteral("wang"), QStringLiteral("D1"));
    ASSERT_TRUE(WaitUntil([&] { return zhang.Creates.size() == 3; }));
    const TRoomItem& room = zhang.Creates.last().Room;
    EXPECT_TRUE(zhang.Creates.last().Ok);
    // The test data holds rooms 1 to 3, so the next number is 4.
    EXPECT_EQ(room.RoomID, 4);
    EXPECT_EQ(room.RoomName, QStringLiteral("新互动区"));
    EXPECT_EQ(room.CreateUser, QStringLiteral("wang"));
    EXPECT_EQ(room.NickName, QStringLiteral("王老师"));
    EXPECT_EQ(room.WorkUser, QStringLiteral("wang"));
    EXPECT_EQ(room.Deptid, QStringLiteral("D1"));
    EXPECT_EQ(room.Notice, QStringLiteral("<DIV>欢迎</DIV>"));
    EXPECT_TRUE(room.NeedPwd);
    EXPECT_TRUE(IsServerTime(room.CreateTime));
    ASSERT_TRUE(WaitUntil([&] { return wang.Creates.size() == 5; }));
    EXPECT_TRUE(wang.Creates.last().Ok);
    // The new room is there for whoever signs on later.
    TProbeClient& li = LoggedIn(QStringLiteral("li"), QStringLiteral("l-pw"));
    ASSERT_TRUE(li.SignOn());
    // Rooms 1 and 2 of the department plus the new one make 3.
    ASSERT_TRUE(WaitUntil([&] { return li.Rooms.size() == 3; }));
    EXPECT_TRUE(FindRoom(li.Rooms, 4));
    // Another department hears nothing of it.
    EXPECT_TRUE(far.Creates.isEmpty());
}

// Tries editing and deleting first as a customer, who must be refused without any effect, and then
// as the owner, whose changes must reach the members and the server's directory.
TEST_F(ServerTest, EditingAndDeletingNeedTheRoomsManagers) {
    TProbeClient& wang = InRoom(QStringLiteral("wang"), QStringLiteral("w-pw"), 2);
    TProbeClient& zhang =
        InRoom(QStringLiteral("zhang"), QStringLiteral("z-pw"), 2, QStringLiteral("vip"));
    // li is logged in but not in the room, and sends his requests as raw messages. The refusals
    // can then be read directly from the answers.
    TRawPeer& raw = PeerLoggedIn(QStringLiteral("li"), QStringLiteral("l-pw"));
    TJsonWriter edit;
    edit.AddInt("roomid", 2)
        .AddString("roomname", QStringLiteral("抢来的"))
        .AddString("roompwd", QString());
    raw.Send(PN_EditRoom, edit);
    const std::optional<QString> refused = raw.Take(PN_EditRoom);
    ASSERT_TRUE(refused);
    EXPECT_FALSE(B(*refused, "ok"));
    EXPECT_FALSE(S(*refused, "errorinfo").isEmpty());

    TJsonWriter remove;
    remove.AddInt("roomid", 2);
    raw.Send(PN_DeleteRoom, remove);
    const std::optional<QString> notDeleted = raw.Take(PN_DeleteRoom);
    ASSERT_TRUE(notDeleted);
    EXPECT_FALSE(B(*notDeleted, "ok"));
    // A refusal in the answer is not enough; the room must still be there in the server's own
    // data.
    EXPECT_TRUE(FServer.Directory().FindRoom(2));

    int editsSeen = 0;
    // The starting value is not empty, so the check below holds only if the handler has run and
    // put an empty password in its place.
    QString passwordSeenByZhang = QStringLiteral("unset");
    // This takes the place of any handler the client had for edits. It refers to the locals above,
    // so it must not be called after the test body has ended.
    zhang.Client.OnEditRoom = [&](TZelAppClient*, const TRoomItem* room, const QString&) {
        ++editsSeen;
        passwordSeenByZhang = room ? room->RoomPwd : QString();
    };
    wang.Client.EditRoom(2, QStringLiteral("改名了"), QStringLiteral("new-pw"),
                         QStringLiteral("新描述"), QStringLiteral("D1"), QStringLiteral("wang"));
    ASSERT_TRUE(WaitUntil([&] { return editsSeen == 1; }));
    EXPECT_TRUE(passwordSeenByZhang.isEmpty()); // customers never see the password
    EXPECT_EQ(FServer.Directory().FindRoom(2)->RoomName, QStringLiteral("改名了"));
    // The same edit, seen from the server: it holds the new password although zhang's copy of the
    // room came without one.
    EXPECT_EQ(FServer.Directory().FindRoom(2)->RoomPwd, QStringLiteral("new-pw"));

    wang.Client.DeleteRoom(2, QStringLiteral("wang"));
    // Both the one who deletes and the other member are told. UserId in the news names the one who
    // did it, not the receiver.
    ASSERT_TRUE(WaitUntil([&] { return !zhang.Deletes.isEmpty() && !wang.Deletes.isEmpty(); }));
    EXPECT_TRUE(zhang.Deletes.last().Ok);
    EXPECT_EQ(zhang.Deletes.last().RoomID, 2);
    EXPECT_EQ(zhang.Deletes.last().UserId, QStringLiteral("wang"));
    EXPECT_FALSE(FServer.Directory().FindRoom(2));
    // Clients leave a deleted room; the server takes that quietly.
    zhang.Client.ExitRoom(2, QStringLiteral("wang"), QStringLiteral("D1"));
    // The answer to this request comes over the connection that just carried the exit from a
    // missing room, so it also shows that the connection still works. The old password no longer
    // helps, because the room is gone.
    EXPECT_FALSE(zhang.Enter(2, QStringLiteral("vip")));
}

// Follows a member through being put out, being refused at the door and being let in again once
// the owner has shortened the black list.
TEST_F(ServerTest, PuttingAMemberOutBlocksHimFromTheRoom) {
    TProbeClient& wang = InRoom(QStringLiteral("wang"), QStringLiteral("w-pw"), 1);
    TProbeClient& asst = InRoom(QStringLiteral("asst"), QStringLiteral("a-pw"), 1);
    TProbeClient& zhang = InRoom(QStringLiteral("zhang"), QStringLiteral("z-pw"), 1);
    TProbeClient& li = InRoom(QStringLiteral("li"), QStringLiteral("l-pw"), 1);

    // Nobody puts the room's owner out, and a customer puts nobody out.
    asst.Client.KickUser(1, QStringLiteral("wang"), QStringLiteral("D1"));
    li.Client.KickUser(1, QStringLiteral("zhang"), QStringLiteral("D1"));
    asst.Client.KickUser(1, QStringLiteral("zhang"), QStringLiteral("D1")); // an assistant may
    ASSERT_TRUE(WaitUntil([&] { return !zhang.Kicks.isEmpty() && !wang.Kicks.isEmpty(); }));
    // The assistant's attempt on the owner went out before his valid request on the same
    // connection. With the valid one here, a single entry shows that the earlier one was not
    // carried out.
    ASSERT_EQ(wang.Kicks.size(), 1);
    // The news names those put out as "zhang|", without the bar in front that the stored list has.
    EXPECT_EQ(zhang.Kicks.last().Value, QStringLiteral("zhang|"));
    EXPECT_EQ(zhang.Kicks.last().RoomID, 1);
    // Besides the news of being put out, the others get the ordinary announcement that he left, so
    // member lists stay right.
    ASSERT_TRUE(WaitUntil([&] { return !wang.Exits.isEmpty(); }));
    EXPECT_EQ(wang.Exits.last().UserId, QStringLiteral("zhang"));
    // The new name is added to the list, not put in its place: "|blocked|" followed by "zhang|"
    // gives "|blocked|zhang|".
    EXPECT_EQ(FServer.Directory().FindRoom(1)->BackList, QStringLiteral("|blocked|zhang|"));

    // For the server zhang has already left, and his own exit afterwards must do no harm. The
    // refusal that follows is because of the black list, as room 1 has no password.
    zhang.Client.ExitRoom(1, QStringLiteral("wang"), QStringLiteral("D1"));
    EXPECT_FALSE(zhang.Enter(1));
    EXPECT_EQ(zhang.LastOwnEnter(1).Info, QStringLiteral("您已经被加入该互动区的黑名单了！"));

    // The owner takes the black list back; zhang may enter again.
    wang.Client.ChageBackList(1, QStringLiteral("|blocked|"), QStringLiteral("D1"));
    // li is neither the owner nor affected, so his copy shows that the change goes to the room's
    // members in general.
    ASSERT_TRUE(WaitUntil([&] { return !li.BackLists.isEmpty(); }));
    EXPECT_EQ(li.BackLists.last().Value, QStringLiteral("|blocked|"));
    EXPECT_TRUE(zhang.Enter(1));
}

// Two ways to change a room's assistants: adding one by appointment and replacing the whole list.
// For each, requests that must be refused are mixed with one that is valid.
TEST_F(ServerTest, AppointedAssistantsMayTeach) {
    // Room 2 has no assistant yet; asst is a CTA-IB agent, li a customer.
    TProbeClient& wang = InRoom(QStringLiteral("wang"), QStringLiteral("w-pw"), 2);
    // asst and li give the room's password, while the owner above enters without one.
    TProbeClient& asst =
        InRoom(QStringLiteral("asst"), QStringLiteral("a-pw"), 2, QStringLiteral("vip"));
    TProbeClient& li =
        InRoom(QStringLiteral("li"), QStringLiteral("l-pw"), 2, QStringLiteral("vip"));
    li.Client.SetAssistant(2, QStringLiteral("asst"), QStringLiteral("D1")); // not his to give
    wang.Client.SetAssistant(2, QStringLiteral("li"), QStringLiteral("D1")); // a customer
    // The only valid one of the three: the owner appoints somebody who is not a customer.
    wang.Client.SetAssistant(2, QStringLiteral("asst"), QStringLiteral("D1"));
    ASSERT_TRUE(WaitUntil([&] { return !asst.NewAssistants.isEmpty(); }));
    EXPECT_EQ(asst.NewAssistants.last().Value, QStringLiteral("asst|"));
    // li's refused request would have produced the very same text, "asst|", so only the count
    // shows that it was not carried out.
    EXPECT_EQ(asst.NewAssistants.size(), 1);
    EXPECT_TRUE(li.NewAssistants.size() == 1 &&
                li.NewAssistants.last().Value == QStringLiteral("asst|"));
    EXPECT_EQ(FServer.Directory().FindRoom(2)->AssistantList, QStringLiteral("|asst|"));
    // asst has not entered again since the appointment, so the right to send instructions must
    // apply at once.
    asst.SendInstruction(2, QStringLiteral("助理的指令"));
    ASSERT_TRUE(WaitUntil([&] { return !wang.Orders.isEmpty(); }));
    EXPECT_EQ(wang.Orders.last().FromUser, QStringLiteral("asst"));

    // The assistant list is replaced whole by those the room window offers
    // it to (the owner, experts, administrators), not by an assistant.
    int changes = 0;
    // Takes the place of li's handler for assistant lists. It counts every change that gets
    // through, and the check inside applies to each of them, so a refused list that slipped
    // through would fail here as well.
    li.Client.OnChageAssistant = [&](TZelAppClient*, int, const QString& list, const QString&) {
        ++changes;
        EXPECT_EQ(list, QString()); // "|" is the empty list
    };
    asst.Client.ChageAssistant(2, QStringLiteral("|asst|li|"), QStringLiteral("D1"));
    li.Client.ChageAssistant(2, QStringLiteral("|li|"), QStringLiteral("D1"));
    // The valid change goes last. Both lists tried before it contain li, so either would be
    // noticed by the check in the handler.
    wang.Client.ChageAssistant(2, QStringLiteral("|"), QStringLiteral("D1"));
    ASSERT_TRUE(WaitUntil([&] { return changes == 1; }));
    EXPECT_EQ(FServer.Directory().FindRoom(2)->AssistantList, QString());
}

// Three kinds of notice with growing reach: room, department and everyone. Each is checked for who
// receives it and for being kept for those who come later.
TEST_F(ServerTest, NoticesGoToTheirAudience) {
    TProbeClient& wang = InRoom(QStringLiteral("wang"), QStringLiteral("w-pw"), 1);
    TProbeClient& zhang = InRoom(QStringLiteral("zhang"), QStringLiteral("z-pw"), 1);
    TProbeClient& boss = LoggedIn(QStringLiteral("boss"), QStringLiteral("boss-pw"));
    TProbeClient& far = LoggedIn(QStringLiteral("far"), QStringLiteral("f-pw"));
    TProbeClient& root = LoggedIn(QStringLiteral("root"), QStringLiteral("r-pw"));

    zhang.Client.SendNotice(1, 2, QStringLiteral("顾客的公告")); // refused
    wang.Client.SendNotice(1, 2, QStringLiteral("房间公告"));
    ASSERT_TRUE(WaitUntil([&] { return !zhang.Notices.isEmpty(); }));
    // A single notice shows that the customer's own, sent before it, was not passed on.
    EXPECT_EQ(zhang.Notices.size(), 1);
    EXPECT_EQ(zhang.Notices.last().Content, QStringLiteral("房间公告"));
    EXPECT_EQ(zhang.Notices.last().RoomID, 1);
    EXPECT_EQ(zhang.Notices.last().Type, 2);
    // The notice is also stored with the room, which is where later entrants get theirs from.
    EXPECT_EQ(FServer.Directory().FindRoom(1)->Notice, QStringLiteral("房间公告"));

    // Room -1 means that no single room is addressed. The type, here 3, then decides how far the
    // notice goes.
    boss.Client.SendNotice(-1, 3, QStringLiteral("部门公告"));
    // wang's two are his own room notice, which comes back to him, and the department's.
    ASSERT_TRUE(WaitUntil([&] { return zhang.Notices.size() == 2 && wang.Notices.size() == 2; }));
    EXPECT_EQ(zhang.Notices.last().Type, 3);
    EXPECT_EQ(zhang.Notices.last().RoomID, -1);
    // Type 99 from the super administrator crosses departments: far, who belongs to another one
    // than boss, must receive it.
    root.Client.SendNotice(-1, 99, QStringLiteral("系统提示"));
    ASSERT_TRUE(WaitUntil([&] { return !far.Notices.isEmpty(); }));
    // far (another department) got only the system hint.
    EXPECT_EQ(far.Notices.size(), 1);
    EXPECT_EQ(far.Notices.last().Content, QStringLiteral("系统提示"));
    // Later logins carry the new notices.
    TProbeClient& li = LoggedIn(QStringLiteral("li"), QStringLiteral("l-pw"));
    // li logged in after both notices were sent, so he can have them only from the login answer.
    EXPECT_EQ(li.Client.deptnotice(), QStringLiteral("部门公告"));
    EXPECT_EQ(li.Client.systemnotice(), QStringLiteral("系统提示"));
}
