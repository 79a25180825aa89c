// Login, the contact list, presence and the account-level commands, with
// real client objects (and raw connections where the client cannot do it).

#include "ServerFixture.h"

#include <JsonObject.h>
#include <ProtocolNumbers.h>
#include <TestSupport.h>
#include <gtest/gtest.h>

namespace {

// The entries of a contact list text by user ID.
struct TContact {
    int UserType = 0;
    bool IsOnline = false;
    bool GetCms = false;
    QString NickName;
};

QMap<QString, TContact> Contacts(const QString& listText) {
    QMap<QString, TContact> contacts;
    TJsonDocument doc(listText);
    bool present = false;
    for (const TJsonObject& o : doc.Root().Objects("userlist", &present))
        contacts.insert(o.S("userid"),
                        {o.I32("usertype"), o.B("isonline"), o.B("getcms"), o.S("nickname")});
    EXPECT_TRUE(present) << listText.toStdString();
    return contacts;
}

} // namespace

TEST_F(ServerTest, LoginAnswersCarryTheAccountAndTheServiceSettings) {
    TProbeClient& zhang = Client(QStringLiteral("ZHANG"), QStringLiteral("z-pw"));
    ASSERT_EQ(zhang.Login(), 0);
    const TMeInfo& me = zhang.Client.MeInfo;
    EXPECT_EQ(me.NickName, QStringLiteral("张三"));
    EXPECT_EQ(me.UserType, 1);
    EXPECT_EQ(me.Sex, 1);
    EXPECT_EQ(me.Deptid, QStringLiteral("D1"));
    EXPECT_EQ(me.DeptName, QStringLiteral("一部"));
    EXPECT_EQ(me.EnumModule, QStringLiteral("8"));
    EXPECT_EQ(me.PhoneNum, QStringLiteral("13900000001"));
    EXPECT_EQ(me.PhoneMesCount, 20);
    EXPECT_EQ(me.ServiceList,
              (QStringList{QStringLiteral("http://q/"), QStringLiteral("http://r/"),
                           QStringLiteral("http://k/"), QStringLiteral("http://a/")}));
    EXPECT_EQ(zhang.Client.FtpHost(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(zhang.Client.FtpPort(), 2121);
    EXPECT_EQ(zhang.Client.FtpUser(), QStringLiteral("ftp-user"));
    EXPECT_EQ(zhang.Client.FtpPwd(), QStringLiteral("ftp-secret"));
    EXPECT_EQ(zhang.Client.FtpRootDir(), QStringLiteral("/up"));
    EXPECT_EQ(zhang.Client.ImageWebRoot(), QStringLiteral("http://img/"));
    EXPECT_EQ(zhang.Client.FileWebRoot(), QStringLiteral("http://files/"));
    EXPECT_EQ(zhang.Client.friendlistwebroot(), QStringLiteral("http://heads/"));
    EXPECT_EQ(zhang.Client.systemnotice(), QStringLiteral("系统公告"));
    EXPECT_EQ(zhang.Client.deptnotice(), QStringLiteral("一部公告"));
    EXPECT_TRUE(Contacts(me.UserList).contains(QStringLiteral("wang")));
}

TEST_F(ServerTest, RefusedLogins) {
    struct Case {
        const char* user;
        const char* password;
        int errorid;
    };
    const Case cases[] = {
        {"zhang", "wrong", 5}, {"zhang", "Z-PW", 5}, // passwords keep their case
        {"nobody", "z-pw", 5}, {"", "", 5},          {"barred", "x-pw", 6},
    };
    for (const Case& c : cases) {
        TProbeClient& client = Client(QString::fromUtf8(c.user), QString::fromUtf8(c.password));
        EXPECT_EQ(client.Login(), c.errorid) << c.user << "/" << c.password;
        // Nothing of the account is given away.
        EXPECT_TRUE(client.Client.MeInfo.NickName.isEmpty());
        EXPECT_TRUE(client.Client.FtpPwd().isEmpty());
    }
    EXPECT_EQ(FServer.OnlineCount(), 0);
}

TEST_F(ServerTest, ContactListHoldsTheRightPeopleWithLiveOnlineFlags) {
    LoggedIn(QStringLiteral("wang"), QStringLiteral("w-pw"));
    TProbeClient& zhang = LoggedIn(QStringLiteral("zhang"), QStringLiteral("z-pw"));
    // The client asks for the list after the login answer; both hold it.
    ASSERT_TRUE(WaitUntil([&] { return !zhang.FriendLists.isEmpty(); }));
    for (const QString& text : {zhang.Client.MeInfo.UserList, zhang.FriendLists.last()}) {
        const QMap<QString, TContact> contacts = Contacts(text);
        EXPECT_EQ(contacts.keys(), (QStringList{QStringLiteral("asst"), QStringLiteral("boss"),
                                                QStringLiteral("wang")}));
        EXPECT_TRUE(contacts[QStringLiteral("wang")].IsOnline);
        EXPECT_EQ(contacts[QStringLiteral("wang")].UserType, 2);
        EXPECT_EQ(contacts[QStringLiteral("wang")].NickName, QStringLiteral("王老师"));
        EXPECT_FALSE(contacts[QStringLiteral("boss")].IsOnline);
    }
    TProbeClient& wang = *FClients.front();
    ASSERT_TRUE(WaitUntil([&] { return !wang.FriendLists.isEmpty(); }));
    const QMap<QString, TContact> wangs = Contacts(wang.FriendLists.last());
    EXPECT_TRUE(wangs.contains(QStringLiteral("li")));
    EXPECT_TRUE(wangs.contains(QStringLiteral("root")));
    EXPECT_FALSE(wangs.contains(QStringLiteral("chen")));
    EXPECT_FALSE(wangs.contains(QStringLiteral("wang")));
}

TEST_F(ServerTest, PresenceReachesContactsOnLoginAndLogout) {
    TProbeClient& wang = LoggedIn(QStringLiteral("wang"), QStringLiteral("w-pw"));
    TProbeClient& far = LoggedIn(QStringLiteral("far"), QStringLiteral("f-pw"));
    TProbeClient& zhang = LoggedIn(QStringLiteral("Zhang"), QStringLiteral("z-pw"));
    ASSERT_TRUE(WaitUntil([&] { return !wang.StatesOf(QStringLiteral("zhang")).isEmpty(); }));
    EXPECT_EQ(wang.StatesOf(QStringLiteral("zhang")).last(),
              qMakePair(QStringLiteral("zhang"), true));

    zhang.Client.DisConnect();
    ASSERT_TRUE(WaitUntil([&] { return wang.StatesOf(QStringLiteral("zhang")).size() == 2; }));
    EXPECT_FALSE(wang.StatesOf(QStringLiteral("zhang")).last().second);
    // Someone of another department hears nothing of it.
    EXPECT_TRUE(far.StatesOf(QStringLiteral("zhang")).isEmpty());
    EXPECT_TRUE(WaitUntil([&] { return FServer.OnlineCount() == 2; }));
}

TEST_F(ServerTest, SecondLoginTakesOverTheAccount) {
    TProbeClient& wang = InRoom(QStringLiteral("wang"), QStringLiteral("w-pw"), 1);
    TProbeClient& first = InRoom(QStringLiteral("zhang"), QStringLiteral("z-pw"), 1);
    TProbeClient& second = LoggedIn(QStringLiteral("zhang"), QStringLiteral("z-pw"));
    ASSERT_TRUE(WaitUntil([&] { return !first.ForcedOff.isEmpty() && first.Disconnects > 0; }));
    EXPECT_FALSE(first.ForcedOff.last().isEmpty());
    // The old connection's room seat is given up...
    ASSERT_TRUE(WaitUntil([&] { return !wang.Exits.isEmpty(); }));
    EXPECT_EQ(wang.Exits.last().UserId, QStringLiteral("zhang"));
    // ...but the account never went offline for its contacts.
    ASSERT_TRUE(second.SignOn());
    ASSERT_TRUE(second.Enter(1));
    ASSERT_TRUE(WaitUntil([&] { return wang.Enters.size() >= 3; }));
    for (const auto& state : wang.StatesOf(QStringLiteral("zhang")))
        EXPECT_TRUE(state.second);
    EXPECT_EQ(FServer.OnlineCount(), 2);
}

TEST_F(ServerTest, HeartbeatIsAnsweredEvenBeforeLogin) {
    TRawPeer& peer = Peer();
    TJsonWriter beat;
    beat.AddString("userid", QStringLiteral("zhang"))
        .AddString("datetime", QStringLiteral("2024-01-01 00:00:00"));
    peer.Send(PN_Heartbeat, beat);
    const std::optional<QString> answer = peer.Take(PN_Heartbeat);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(QDateTime::fromString(S(*answer, "datetime"), QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                    .isValid());
}

TEST_F(ServerTest, NothingButLoginAndHeartbeatBeforeLogin) {
    TRawPeer& peer = Peer();
    TJsonWriter any;
    any.AddString("userid", QStringLiteral("wang")).AddInt("roomid", 1);
    for (int protocol : {PN_FriendList, PN_Connect, PN_EnterRoom, PN_RoomMessage, PN_DisConnectUser,
                         PN_PhoneMessage, PN_ShareFileList})
        peer.Send(protocol, any);
    // The heartbeat answer comes after whatever the earlier frames caused.
    peer.Send(PN_Heartbeat, TJsonWriter());
    ASSERT_TRUE(peer.Take(PN_Heartbeat));
    EXPECT_EQ(peer.Messages().size(), 1);
    // After logging in the same connection works.
    ASSERT_EQ(peer.Login(QStringLiteral("wang"), QStringLiteral("w-pw")), 0);
    peer.Send(PN_FriendList, any);
    EXPECT_TRUE(peer.Take(PN_FriendList));
}

TEST_F(ServerTest, RepeatedWrongPasswordsCloseTheConnection) {
    TRawPeer& peer = Peer();
    const int allowed = TSessionLimits{}.MaxFailedLogins;
    for (int i = 0; i < allowed; ++i)
        EXPECT_EQ(peer.Login(QStringLiteral("zhang"), QStringLiteral("guess%1").arg(i)), 5);
    EXPECT_TRUE(peer.WaitClosed());
}

TEST_F(ServerTest, AdministratorForcesAUserOff) {
    TProbeClient& boss = LoggedIn(QStringLiteral("boss"), QStringLiteral("boss-pw"));
    TProbeClient& zhang = LoggedIn(QStringLiteral("zhang"), QStringLiteral("z-pw"));
    TProbeClient& far = LoggedIn(QStringLiteral("far"), QStringLiteral("f-pw"));
    // A customer cannot, and an administrator cannot reach another department.
    zhang.Client.DisConnectUser(QStringLiteral("boss"), QStringLiteral("走开"));
    boss.Client.DisConnectUser(QStringLiteral("far"), QStringLiteral("走开"));
    boss.Client.DisConnectUser(QStringLiteral("zhang"), QStringLiteral("违反规定"));
    ASSERT_TRUE(WaitUntil([&] { return !zhang.ForcedOff.isEmpty(); }));
    EXPECT_EQ(zhang.ForcedOff, QStringList{QStringLiteral("违反规定")});
    EXPECT_TRUE(WaitUntil([&] { return zhang.Disconnects > 0; }));
    ASSERT_TRUE(WaitUntil([&] { return !boss.StatesOf(QStringLiteral("zhang")).isEmpty(); }));
    EXPECT_FALSE(boss.StatesOf(QStringLiteral("zhang")).last().second);
    EXPECT_TRUE(boss.ForcedOff.isEmpty());
    EXPECT_TRUE(far.ForcedOff.isEmpty());
    EXPECT_EQ(far.Disconnects, 0);
}

TEST_F(ServerTest, DoNotDisturbReachesContactsAndKeepsCustomersQuiet) {
    TRawPeer& wang = PeerLoggedIn(QStringLiteral("wang"), QStringLiteral("w-pw"));
    TRawPeer& zhang = PeerLoggedIn(QStringLiteral("zhang"), QStringLiteral("z-pw"));
    TRawPeer& boss = PeerLoggedIn(QStringLiteral("boss"), QStringLiteral("boss-pw"));
    TJsonWriter on;
    on.AddString("userid", QStringLiteral("zhang")) // ignored: it is wang's connection
        .AddBool("allowdisturb", true);
    wang.Send(PN_NoDisturb, on);
    const std::optional<QString> state = zhang.Take(PN_NoDisturb);
    ASSERT_TRUE(state);
    EXPECT_EQ(S(*state, "userid"), QStringLiteral("wang"));
    EXPECT_TRUE(B(*state, "allowdisturb"));
    ASSERT_TRUE(boss.Take(PN_NoDisturb));

    auto im = [](const QString& to, const QString& content) {
        TJsonWriter m;
        m.AddString("touser", to).AddString("content", content);
        return m;
    };
    zhang.Send(PN_IMMessage, im(QStringLiteral("wang"), QStringLiteral("打扰一下")));
    // Its echo shows the server has dealt with the message before it.
    zhang.Send(PN_IMMessage, im(QStringLiteral("boss"), QStringLiteral("经理好")));
    const std::optional<QString> echo = zhang.Take(PN_IMMessage);
    ASSERT_TRUE(echo);
    EXPECT_EQ(S(*echo, "content"), QStringLiteral("经理好"));
    boss.Send(PN_IMMessage, im(QStringLiteral("wang"), QStringLiteral("开会")));
    const std::optional<QString> got = wang.Take(PN_IMMessage);
    ASSERT_TRUE(got);
    EXPECT_EQ(S(*got, "content"), QStringLiteral("开会")); // staff still get through
    EXPECT_EQ(wang.Count(PN_IMMessage), 1);

    TJsonWriter off;
    off.AddBool("allowdisturb", false);
    wang.Send(PN_NoDisturb, off);
    ASSERT_TRUE(zhang.Take(PN_NoDisturb));
    zhang.Send(PN_IMMessage, im(QStringLiteral("wang"), QStringLiteral("现在可以吗")));
    const std::optional<QString> later = wang.Take(PN_IMMessage);
    ASSERT_TRUE(later);
    EXPECT_EQ(S(*later, "content"), QStringLiteral("现在可以吗"));
}

TEST_F(ServerTest, SubscriptionsShowInTheContactListAndCostSmsPerInstruction) {
    TRawPeer& zhang = PeerLoggedIn(QStringLiteral("zhang"), QStringLiteral("z-pw"));
    struct Case {
        const char* expert;
        bool subscribe;
        bool ok;
    };
    const Case cases[] = {
        {"li", true, false},   // not an expert
        {"chen", true, false}, // an expert zhang does not know
        {"nobody", true, false},
        {"WANG", true, true},
    };
    for (const Case& c : cases) {
        TJsonWriter request;
        request.AddString("expertid", QString::fromUtf8(c.expert)).AddBool("isgetcms", c.subscribe);
        zhang.Send(PN_CmdCms, request);
        const std::optional<QString> answer = zhang.Take(PN_CmdCms);
        ASSERT_TRUE(answer) << c.expert;
        EXPECT_EQ(B(*answer, "ok"), c.ok) << c.expert;
        EXPECT_EQ(B(*answer, "isgetcms"), c.subscribe);
    }
    zhang.Send(PN_FriendList, TJsonWriter());
    const std::optional<QString> list = zhang.Take(PN_FriendList);
    ASSERT_TRUE(list);
    EXPECT_TRUE(Contacts(S(*list, "friendlist"))[QStringLiteral("wang")].GetCms);

    // Each instruction of wang's rooms costs the subscriber one SMS.
    TProbeClient& wang = InRoom(QStringLiteral("wang"), QStringLiteral("w-pw"), 1);
    wang.SendInstruction(1, QStringLiteral("买入"));
    ASSERT_TRUE(zhang.Take(PN_DecreaseCmsCount));
    EXPECT_EQ(FServer.Directory().FindUser(QStringLiteral("zhang"))->PhoneMesCount, 19);
}
