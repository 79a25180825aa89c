// Several client objects against a real lumora-server process running from
// a fresh demo database: what users of the demo see across their windows.

#include "DemoServerTest.h"
#include "RawPeer.h"

#include <FileItem.h>
#include <JsonObject.h>
#include <ListMembership.h>
#include <PathInfo.h>
#include <PhoneMesItem.h>
#include <ProtocolNumbers.h>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>
#include <TestSupport.h>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

class EndToEndTest : public TDemoServerTest {
protected:
    void SetUp() override {
        TDemoServerTest::SetUp();
        if (!HasFatalFailure())
            StartServer(Extra());
    }
    void ReleaseClients() override { FPeers.clear(); }

    virtual QStringList Extra() const { return {}; }

    TProbeClient& InRoom(const QString& userId, int roomId, const QString& roomPassword = {}) {
        TProbeClient& client = LoggedIn(userId);
        EXPECT_TRUE(client.SignOn()) << userId.toStdString();
        EXPECT_TRUE(client.Enter(roomId, roomPassword)) << userId.toStdString() << " in " << roomId;
        return client;
    }
    TRawPeer& Peer(const QString& userId) {
        FPeers.push_back(std::make_unique<TRawPeer>(FServer->Port()));
        EXPECT_TRUE(FPeers.back()->WaitConnected());
        EXPECT_EQ(FPeers.back()->Login(userId, DemoPassword), 0) << userId.toStdString();
        return *FPeers.back();
    }

    std::vector<std::unique_ptr<TRawPeer>> FPeers;
};

} // namespace

TEST_F(EndToEndTest, LoginOutcomes) {
    struct Case {
        const char* user;
        const char* password;
        int errorid;
    } const cases[] = {
        {"admin", "demo123", 0},      {"expert01", "demo123", 0},
        {"manager01", "demo123", 0},  {"ib01", "demo123", 0},
        {"customer01", "demo123", 0}, {"Customer03", "demo123", 0}, // IDs ignore letter case
        {"expert01", "demo124", 5},   {"expert01", "", 5},
        {"nobody", "demo123", 5},     {"customer05", "demo123", 6}, // barred
    };
    for (const Case& c : cases) {
        TProbeClient& client = Client(QString::fromUtf8(c.user), QString::fromUtf8(c.password));
        EXPECT_EQ(client.Login(), c.errorid) << c.user << " / " << c.password;
        // A successful login leaves the client with the account's stored
        // spelling (the demo's IDs are lower case).
        if (c.errorid == 0) {
            EXPECT_EQ(client.Client.MeInfo.UserId, QString::fromUtf8(c.user).toLower());
        }
    }
    // The login answer points at the FTP and web roots of the configuration.
    TProbeClient& expert = LoggedIn(QStringLiteral("expert02"));
    EXPECT_EQ(expert.Client.FtpPort(), 2121);
    EXPECT_EQ(expert.Client.friendlistwebroot(), QStringLiteral("http://127.0.0.1:8000/Heads/"));
}

class RefusingEndToEndTest : public EndToEndTest {
protected:
    QStringList Extra() const override { return {QStringLiteral("--refuse-second-login")}; }
};

TEST_F(RefusingEndToEndTest, ASecondLoginOfAnOnlineAccountIsRefused) {
    TProbeClient& first = LoggedIn(QStringLiteral("expert02"));
    TProbeClient& second = Client(QStringLiteral("expert02"));
    EXPECT_EQ(second.Login(), 1);
    // The first connection is untouched and the account free again once it leaves.
    EXPECT_TRUE(first.SignOn());
    first.Client.DisConnect();
    ASSERT_TRUE(WaitUntil([&] { return Client(QStringLiteral("expert02")).Login() == 0; }, 5000));
}

// What the demo shows depends on its data: a room whose course runs now, a
// password room, an assistant, a teaching CTA-IB agent who is nobody's
// assistant, and the modules that make SMS, trading and microblog controls
// appear for the staff and one customer.
TEST_F(EndToEndTest, DemoDataShowsEveryRoomCase) {
    TProbeClient& customer = LoggedIn(QStringLiteral("customer01"));
    ASSERT_TRUE(customer.SignOn());
    ASSERT_TRUE(WaitUntil([&] { return customer.Rooms.size() >= 2; }));
    QTest::qWait(200);
    const auto room = [&](int id) -> const TRoomItem* {
        for (const TRoomItem& r : customer.Rooms) {
            if (r.RoomID == id)
                return &r;
        }
        return nullptr;
    };
    ASSERT_TRUE(room(1) && room(2));
    EXPECT_EQ(customer.Rooms.size(), 2) << "the rooms of customer01's department";
    EXPECT_TRUE(room(1)->IsHaveCourse());
    EXPECT_FALSE(room(2)->IsHaveCourse());
    EXPECT_TRUE(room(2)->NeedPwd);
    EXPECT_TRUE(room(2)->RoomPwd.isEmpty()) << "a customer is not told the password";
    EXPECT_TRUE(IsInBarList(room(1)->AssistantList, QStringLiteral("ib01")));
    EXPECT_FALSE(IsInBarList(room(1)->AssistantList, QStringLiteral("ib02")));

    struct Account {
        const char* user;
        int type;
        bool ibTeach;
        bool smsTradeBlog; // modules 80, 81 (or not for ib02), 88 and 90
    };
    const Account accounts[] = {
        {"customer01", 1, false, true}, {"customer02", 1, false, false},
        {"expert01", 2, false, true},   {"manager01", 3, false, true},
        {"ib01", 4, true, true},        {"ib02", 4, true, true},
        {"admin", 99, false, true},
    };
    for (const Account& a : accounts) {
        TProbeClient& c = QLatin1String(a.user) == QLatin1String("customer01")
                              ? customer
                              : LoggedIn(QString::fromUtf8(a.user));
        const TMeInfo& me = c.Client.MeInfo;
        EXPECT_EQ(me.UserType, a.type) << a.user;
        EXPECT_EQ(me.IBTeach, a.ibTeach) << a.user;
        for (const char* code : {"80", "88", "90"})
            EXPECT_EQ(HasModule(QLatin1String(code), me.EnumModule), a.smsTradeBlog)
                << a.user << " module " << code;
    }
    // The room's managers get the password for the edit dialog.
    TProbeClient& manager = *FClients.back(); // admin
    ASSERT_TRUE(manager.SignOn());
    ASSERT_TRUE(WaitUntil([&] {
        return std::any_of(manager.Rooms.begin(), manager.Rooms.end(),
                           [](const TRoomItem& r) { return r.RoomID == 2; });
    }));
    for (const TRoomItem& r : manager.Rooms) {
        if (r.RoomID == 2) {
            EXPECT_EQ(r.RoomPwd, QStringLiteral("vip888"));
        }
    }
}

TEST_F(EndToEndTest, ContactListsFollowRelationsAndPresenceReachesContacts) {
    TProbeClient& customer = LoggedIn(QStringLiteral("customer01"));
    ASSERT_TRUE(WaitUntil([&] { return !customer.FriendLists.isEmpty(); }));
    const QStringList contacts = UserIdsOf(customer.FriendLists.last());
    EXPECT_TRUE(contacts.contains(QStringLiteral("expert01")));
    EXPECT_TRUE(contacts.contains(QStringLiteral("ib01")));
    EXPECT_FALSE(contacts.contains(QStringLiteral("customer02"))); // customers do not see customers
    EXPECT_FALSE(contacts.contains(QStringLiteral("expert03")));   // another department

    TProbeClient& expert = LoggedIn(QStringLiteral("expert01"));
    ASSERT_TRUE(
        WaitUntil([&] { return !customer.StatesOf(QStringLiteral("expert01")).isEmpty(); }));
    EXPECT_TRUE(customer.StatesOf(QStringLiteral("expert01")).last().second);
    ASSERT_TRUE(WaitUntil([&] { return !expert.FriendLists.isEmpty(); }));
    EXPECT_TRUE(UserIdsOf(expert.FriendLists.last()).contains(QStringLiteral("customer01")));

    expert.Client.DisConnect();
    ASSERT_TRUE(WaitUntil([&] {
        const auto states = customer.StatesOf(QStringLiteral("expert01"));
        return !states.isEmpty() && !states.last().second;
    }));
}

TEST_F(EndToEndTest, ARoomCreatedEnteredTalkedInAndLeftIsSeenByEveryMember) {
    TProbeClient& expert = LoggedIn(QStringLiteral("expert01"));
    ASSERT_TRUE(expert.SignOn());
    TProbeClient& c1 = LoggedIn(QStringLiteral("customer01"));
    ASSERT_TRUE(c1.SignOn());
    TProbeClient& c2 = LoggedIn(QStringLiteral("customer02"));
    ASSERT_TRUE(c2.SignOn());

    expert.Client.CreateRoom(QStringLiteral("新开的互动区"), QString(), QStringLiteral("说明"),
                             QStringLiteral("公告"), QStringLiteral("expert01"),
                             QStringLiteral("0001"));
    ASSERT_TRUE(WaitUntil([&] {
        return !c1.Creates.isEmpty() && !c2.Creates.isEmpty() && !expert.Creates.isEmpty();
    }));
    ASSERT_TRUE(expert.Creates.last().Ok) << expert.Creates.last().Error.toStdString();
    const int roomId = expert.Creates.last().Room.RoomID;
    EXPECT_EQ(c1.Creates.last().Room.RoomName, QStringLiteral("新开的互动区"));

    ASSERT_TRUE(expert.Enter(roomId));
    ASSERT_TRUE(c1.Enter(roomId));
    ASSERT_TRUE(c2.Enter(roomId));
    ASSERT_TRUE(WaitUntil([&] { return expert.Enters.size() >= 3; }));

    c1.SendRoomMessage(roomId, QStringLiteral("大家好"));
    for (TProbeClient* c : {&expert, &c1, &c2}) {
        ASSERT_TRUE(WaitUntil([&] { return !c->MessagesWith(QStringLiteral("大家好")).isEmpty(); }))
            << c->Client.MeInfo.UserId.toStdString();
        const TMessageItem m = c->MessagesWith(QStringLiteral("大家好")).last();
        EXPECT_EQ(m.FromUser, QStringLiteral("customer01"));
        EXPECT_FALSE(m.IsHistory);
    }

    c2.Client.ExitRoom(roomId, QStringLiteral("expert01"), QStringLiteral("0001"));
    for (TProbeClient* c : {&expert, &c1}) {
        ASSERT_TRUE(WaitUntil([&] {
            for (const auto& e : c->Exits)
                if (e.RoomID == roomId && e.UserId == QStringLiteral("customer02"))
                    return e.UserCount == 2;
            return false;
        }));
    }
    // Whoever enters later gets the talk so far, marked as history.
    TProbeClient& ib = InRoom(QStringLiteral("ib01"), roomId);
    ASSERT_TRUE(WaitUntil([&] { return !ib.MessagesWith(QStringLiteral("大家好")).isEmpty(); }));
    EXPECT_TRUE(ib.MessagesWith(QStringLiteral("大家好")).last().IsHistory);
}

TEST_F(EndToEndTest, AKickedUserIsBlackListedAndCannotComeBack) {
    TProbeClient& expert = InRoom(QStringLiteral("expert01"), 1);
    TProbeClient& customer = InRoom(QStringLiteral("customer02"), 1);
    expert.Client.KickUser(1, QStringLiteral("customer02"), QStringLiteral("0001"));
    ASSERT_TRUE(WaitUntil([&] { return !customer.Kicks.isEmpty(); }));
    EXPECT_TRUE(customer.Kicks.last().Value.contains(QStringLiteral("customer02")));
    EXPECT_FALSE(customer.Enter(1));
    EXPECT_EQ(customer.LastOwnEnter(1).Info, QStringLiteral("您已经被加入该互动区的黑名单了！"));
    // Other rooms stay open to him; the password room wants its password.
    EXPECT_FALSE(customer.Enter(2, QStringLiteral("wrong")));
    EXPECT_TRUE(customer.Enter(2, QStringLiteral("vip888")));
}

TEST_F(EndToEndTest, OneToOneMessagesReachTheAddresseeAndEchoToTheSender) {
    TProbeClient& customer = LoggedIn(QStringLiteral("customer01"));
    TProbeClient& expert = LoggedIn(QStringLiteral("expert01"));
    QList<TMessageItem> toExpert, echoes;
    expert.Client.OnRecImSendMes = [&](TZelAppClient*, const TMessageItem& m) {
        toExpert.append(m);
    };
    customer.Client.OnRecImSendMes = [&](TZelAppClient*, const TMessageItem& m) {
        echoes.append(m);
    };
    TMessageItem m;
    m.ToUser = QStringLiteral("expert01");
    m.Content = QStringLiteral("老师，螺纹钢怎么看？");
    m.FontString = QStringLiteral("{}");
    customer.Client.SendIMMessage(m);
    ASSERT_TRUE(WaitUntil([&] { return !toExpert.isEmpty() && !echoes.isEmpty(); }));
    for (const TMessageItem& got : {toExpert.last(), echoes.last()}) {
        EXPECT_EQ(got.FromUser, QStringLiteral("customer01"));
        EXPECT_EQ(got.ToUser, QStringLiteral("expert01"));
        EXPECT_EQ(got.Content, m.Content);
    }
}

TEST_F(EndToEndTest, SmsIsChargedAgainstTheBalanceAndWrittenToTheGateway) {
    TProbeClient& customer = LoggedIn(QStringLiteral("customer02")); // balance 5
    EXPECT_EQ(customer.Client.MeInfo.PhoneMesCount, 5);
    QList<TPhoneMesItem> answers;
    customer.Client.OnRecPhoneMes = [&](TZelAppClient*, const TPhoneMesItem& p) {
        answers.append(p);
    };
    struct Case {
        const char* to;
        bool ok;
        int balance;
    } const cases[] = {
        {"13800000001,13800000002", true, 3},
        {"13800000001,13800000002,13800000003,13800000004", false, 3}, // more than the balance
        {"13800000001,x", false, 3},
        {"13800000003,13800000004,13800000005", true, 0},
        {"13800000001", false, 0},
    };
    for (const Case& c : cases) {
        TPhoneMesItem sms;
        sms.ToUserList = QString::fromUtf8(c.to);
        sms.Content = QStringLiteral("收盘提醒");
        const qsizetype before = answers.size();
        customer.Client.SendPhoneMessage(sms);
        ASSERT_TRUE(WaitUntil([&] { return answers.size() > before; })) << c.to;
        EXPECT_EQ(answers.last().IsSendOk, c.ok) << c.to;
        EXPECT_EQ(answers.last().SMSCount, c.balance) << c.to;
    }
    QFile log(FServer->SmsLog());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList lines =
        QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    // The client signs the text with the sender's name.
    EXPECT_TRUE(lines[0].contains(QStringLiteral("\tcustomer02\t13800000001,13800000002\t")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("收盘提醒"))) << lines[0].toStdString();
    // The balance is kept by the server across logins.
    customer.Client.DisConnect();
    EXPECT_EQ(Client(QStringLiteral("customer02")).Login(), 0);
    EXPECT_EQ(FClients.back()->Client.MeInfo.PhoneMesCount, 0);
}

TEST_F(EndToEndTest, SharedFilesAreRegisteredListedToContactsAndDeleted) {
    TProbeClient& expert = LoggedIn(QStringLiteral("expert01"));
    TProbeClient& customer = LoggedIn(QStringLiteral("customer01"));
    QList<QPair<bool, int>> added, deleted;
    QList<int> ended;
    QStringList expertLists, customerLists;
    expert.Client.OnAddFileShare = [&](TZelAppClient*, bool ok, int id) { added.append({ok, id}); };
    expert.Client.OnFileUpEnd = [&](TZelAppClient*, int id) { ended.append(id); };
    expert.Client.OnDelFileShare = [&](TZelAppClient*, bool ok, int id) {
        deleted.append({ok, id});
    };
    expert.Client.OnGetFileList = [&](TZelAppClient*, bool, const QString& l) {
        expertLists.append(l);
    };
    customer.Client.OnGetFileList = [&](TZelAppClient*, bool, const QString& l) {
        customerLists.append(l);
    };

    TFileItem file;
    file.FileName = QStringLiteral("/home/wang/研报/周报.pdf");
    file.FileSize = 2048;
    file.SaveName = QStringLiteral("0123456789abcdef0123456789abcdef.pdf");
    file.Mark = QStringLiteral("本周观点");
    expert.Client.AddFileShare(file);
    ASSERT_TRUE(WaitUntil([&] { return !added.isEmpty(); }));
    ASSERT_TRUE(added.last().first);
    const int id = added.last().second;

    // Until the upload ends, only the owner sees it.
    customer.Client.GetShareFileList(QStringLiteral("expert01"));
    ASSERT_TRUE(WaitUntil([&] { return !customerLists.isEmpty(); }, 5000));
    EXPECT_FALSE(customerLists.last().contains(QStringLiteral("周报.pdf")));
    expert.Client.FileUpEnd(id);
    ASSERT_TRUE(WaitUntil([&] { return !ended.isEmpty(); }));
    customer.Client.GetShareFileList(QStringLiteral("expert01"));
    ASSERT_TRUE(WaitUntil([&] { return customerLists.size() >= 2; }, 5000));
    EXPECT_TRUE(customerLists.last().contains(QStringLiteral("周报.pdf")));
    EXPECT_FALSE(customerLists.last().contains(QStringLiteral("/home/wang"))); // bare names only

    // Only the owner deletes.
    customer.Client.DelFileShare(id, file.SaveName);
    expert.Client.DelFileShare(id, file.SaveName);
    ASSERT_TRUE(WaitUntil([&] { return !deleted.isEmpty(); }));
    EXPECT_TRUE(deleted.last().first);
    expert.Client.GetShareFileList(QStringLiteral("expert01"));
    ASSERT_TRUE(WaitUntil([&] { return !expertLists.isEmpty(); }, 5000));
    EXPECT_FALSE(expertLists.last().contains(QStringLiteral("周报.pdf")));
}

TEST_F(EndToEndTest, AServerKilledHardComesBackWithItsRoomsAndClientsLogInAgain) {
    TProbeClient& expert = InRoom(QStringLiteral("expert01"), 1);
    TProbeClient& customer = InRoom(QStringLiteral("customer01"), 1);
    expert.SendRoomMessage(1, QStringLiteral("宕机前的消息"));
    ASSERT_TRUE(WaitUntil(
        [&] { return !customer.MessagesWith(QStringLiteral("宕机前的消息")).isEmpty(); }));

    FServer->KillHard();
    ASSERT_TRUE(
        WaitUntil([&] { return expert.Disconnects > 0 && customer.Disconnects > 0; }, 10000));

    ASSERT_TRUE(FServer->Restart()) << FServer->Log().toStdString();
    // The clients log in again as the reconnection does: the login frame anew.
    for (TProbeClient* c : {&expert, &customer}) {
        ASSERT_TRUE(WaitUntil([&] { return c->Login() == 0; }, 10000))
            << c->Client.MeInfo.UserId.toStdString();
        ASSERT_TRUE(c->SignOn());
    }
    const qsizetype before = customer.Messages.size();
    ASSERT_TRUE(customer.Enter(1));
    ASSERT_TRUE(WaitUntil([&] {
        for (qsizetype i = before; i < customer.Messages.size(); ++i)
            if (customer.Messages[i].Content == QStringLiteral("宕机前的消息"))
                return customer.Messages[i].IsHistory;
        return false;
    }));
    ASSERT_TRUE(expert.Enter(1));
    expert.SendRoomMessage(1, QStringLiteral("恢复后的消息"));
    ASSERT_TRUE(WaitUntil(
        [&] { return !customer.MessagesWith(QStringLiteral("恢复后的消息")).isEmpty(); }));
}
