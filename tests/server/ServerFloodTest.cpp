// Hostile loads that once stalled or locked out everyone else: a flood of
// wrong logins, huge room messages and a replay larger than a connection may
// have waiting.
#include "ServerFixture.h"

#include <Directory.h>
#include <JsonWriter.h>
#include <ProtocolNumbers.h>
#include <QElapsedTimer>
#include <QTest>
#include <ServerRoom.h>
#include <TestSupport.h>

namespace {

TJsonWriter EnterMessage(int roomId) {
    TJsonWriter enter;
    enter.AddInt("roomid", roomId).AddString("roompwd", QString());
    return enter;
}

TJsonWriter RoomMessage(int roomId, const QString& content) {
    TJsonWriter message;
    message.AddInt("roomid", roomId)
        .AddString("deptid", QStringLiteral("D1"))
        .AddString("content", content)
        .AddString("font", QStringLiteral("{\"name\":\"宋体\"}"))
        .AddBool("isalone", false)
        .AddString("imgdata", QStringLiteral("{\"imagelist\":[]}"));
    return message;
}

// A raw connection logged in and present in the room.
bool EnterRaw(TRawPeer& peer, int roomId) {
    peer.Send(PN_EnterRoom, EnterMessage(roomId));
    const std::optional<QString> answer = peer.Take(PN_EnterRoom);
    return answer && B(*answer, "ok");
}

class ServerFloodTest : public ServerTest {
protected:
    TSessionLimits Limits() const override {
        TSessionLimits limits;
        // Every guess is checked, so the flood costs what it can cost.
        limits.MaxFailedLoginsPerAddress = 0;
        return limits;
    }
};

} // namespace

TEST_F(ServerFloodTest, WrongLoginFloodLeavesRoomChatInMilliseconds) {
    TProbeClient& wang = InRoom(QStringLiteral("wang"), QStringLiteral("w-pw"), 1);
    TRawPeer& zhang = PeerLoggedIn(QStringLiteral("zhang"), QStringLiteral("z-pw"));
    ASSERT_TRUE(EnterRaw(zhang, 1));

    // 30 connections, five guesses each, all at once: unknown accounts cost
    // a whole salted hash each, like a wrong password.
    constexpr int Connections = 30;
    constexpr int Guesses = 5;
    std::vector<TRawPeer*> flood;
    for (int i = 0; i < Connections; ++i)
        flood.push_back(&Peer());
    for (int i = 0; i < Connections; ++i) {
        for (int g = 0; g < Guesses; ++g) {
            TJsonWriter login;
            login.AddString("userid", QStringLiteral("nobody%1").arg(i))
                .AddString("userpwd", QStringLiteral("guess%1").arg(g));
            flood[static_cast<size_t>(i)]->Send(PN_Login, login);
        }
    }
    auto answered = [&] {
        int n = 0;
        for (TRawPeer* p : flood)
            n += p->Count(PN_Login);
        return n;
    };

    qint64 worst = 0;
    int duringFlood = 0;
    for (int i = 0; i < 10; ++i) {
        const QString text = QStringLiteral("行情%1").arg(i);
        QElapsedTimer clock;
        clock.start();
        zhang.Send(PN_RoomMessage, RoomMessage(1, text));
        ASSERT_TRUE(WaitUntil([&] { return !wang.MessagesWith(text).isEmpty(); }, 10000)) << i;
        worst = qMax(worst, clock.elapsed());
        if (answered() < Connections * Guesses)
            ++duringFlood;
        QTest::qWait(50);
    }
    RecordProperty("slowest_relay_ms", static_cast<int>(worst));
    // A generous bound: the stall this guards against lasted seconds.
    EXPECT_LT(worst, 500) << "slowest relay in ms";
    EXPECT_GT(duringFlood, 0) << "the flood was over before the chat began";

    // Every guess is still answered, each as a wrong password.
    ASSERT_TRUE(WaitUntil([&] { return answered() == Connections * Guesses; }, 60000))
        << answered();
    for (TRawPeer* p : flood) {
        while (const std::optional<QString> answer = p->Take(PN_Login, 0))
            EXPECT_EQ(I(*answer, "errorid"), 5);
        EXPECT_TRUE(p->WaitClosed()) << "five wrong passwords close the connection";
    }
}

TEST_F(ServerFloodTest, MessagesBehindALoginWaitForItsAnswer) {
    // Login, sign-on and entry in one write: the two later messages need the
    // login, which is checked off the event loop; they must not overtake it.
    TRawPeer& peer = Peer();
    TJsonWriter login;
    login.AddString("userid", QStringLiteral("zhang")).AddString("userpwd", QStringLiteral("z-pw"));
    TJsonWriter signOn;
    signOn.AddString("userid", QStringLiteral("zhang"));
    peer.Send(PN_Login, login);
    peer.Send(PN_Connect, signOn);
    peer.Send(PN_EnterRoom, EnterMessage(1));
    const std::optional<QString> answer = peer.Take(PN_Login);
    ASSERT_TRUE(answer);
    EXPECT_EQ(I(*answer, "errorid"), 0);
    const std::optional<QString> signedOn = peer.Take(PN_Connect);
    ASSERT_TRUE(signedOn);
    EXPECT_TRUE(B(*signedOn, "ok"));
    const std::optional<QString> entered = peer.Take(PN_EnterRoom);
    ASSERT_TRUE(entered);
    EXPECT_TRUE(B(*entered, "ok"));
    EXPECT_TRUE(FServer.Directory().FindRoom(1)->HasMember(FServer.Directory().FindUser("zhang")));
}

TEST_F(ServerTest, AnAddressWithTooManyFailedLoginsIsRefusedUnchecked) {
    // Four connections from one address, five wrong passwords each, reach
    // the address's limit; the address's next login is refused even with
    // the right password, while another address logs in as usual.
    const QHostAddress guesser(QStringLiteral("127.0.0.2"));
    std::vector<std::unique_ptr<TRawPeer>> peers;
    for (int i = 0; i < 4; ++i) {
        peers.push_back(std::make_unique<TRawPeer>(FServer.Port(), guesser));
        ASSERT_TRUE(peers.back()->WaitConnected()) << "no connection from 127.0.0.2";
        for (int g = 0; g < 5; ++g)
            EXPECT_EQ(peers.back()->Login(QStringLiteral("zhang"), QStringLiteral("wrong")), 5);
    }
    TRawPeer late(FServer.Port(), guesser);
    ASSERT_TRUE(late.WaitConnected());
    EXPECT_EQ(late.Login(QStringLiteral("zhang"), QStringLiteral("z-pw")), 2);
    EXPECT_EQ(PeerLoggedIn(QStringLiteral("li"), QStringLiteral("l-pw")).Count(PN_Login), 1);
}

TEST_F(ServerTest, RoomMessagesLargerThanAClientCanWriteAreRefusedToTheSender) {
    TProbeClient& wang = InRoom(QStringLiteral("wang"), QStringLiteral("w-pw"), 1);
    TRawPeer& zhang = PeerLoggedIn(QStringLiteral("zhang"), QStringLiteral("z-pw"));
    ASSERT_TRUE(EnterRaw(zhang, 1));
    const QString huge(600 * 1024, QLatin1Char('x')); // under the frame limit
    struct Case {
        const char* what;
        TJsonWriter message;
    };
    TJsonWriter hugeFont = RoomMessage(1, QStringLiteral("字体"));
    hugeFont.AddString("font", huge);
    const Case cases[] = {
        {"content", RoomMessage(1, huge)},
        {"font", hugeFont},
    };
    for (const Case& c : cases) {
        zhang.Send(PN_RoomMessage, c.message);
        const std::optional<QString> refusal = zhang.Take(PN_Notice);
        ASSERT_TRUE(refusal) << c.what;
        EXPECT_EQ(I(*refusal, "noticetype"), 99) << c.what;
        EXPECT_TRUE(S(*refusal, "content").contains(QStringLiteral("太长"))) << c.what;
    }
    // What a client writes still goes through, and the refused ones never
    // reached anybody or the replay.
    zhang.Send(PN_RoomMessage, RoomMessage(1, QStringLiteral("正常的消息")));
    ASSERT_TRUE(
        WaitUntil([&] { return !wang.MessagesWith(QStringLiteral("正常的消息")).isEmpty(); }));
    EXPECT_EQ(wang.Messages.size(), 1);
    EXPECT_EQ(zhang.Count(PN_RoomMessage), 1);
    EXPECT_EQ(FServer.Directory().FindRoom(1)->History().size(), 1u);

    // The same for an instruction.
    TOrderItem order;
    order.RoomID = 1;
    order.Content = huge;
    wang.Client.SendCmd(order);
    wang.SendInstruction(1, QStringLiteral("买入"));
    ASSERT_TRUE(WaitUntil([&] { return !wang.Orders.isEmpty(); }));
    ASSERT_TRUE(WaitUntil([&] { return !wang.Notices.isEmpty(); }));
    EXPECT_EQ(wang.Notices.last().Type, 99);
    EXPECT_EQ(wang.Orders.size(), 1);
    EXPECT_EQ(wang.Orders.last().Content, QStringLiteral("买入"));
}

TEST_F(ServerTest, EntryReplayStaysWithinItsBudgetNewestFirst) {
    // A history from before the size cap: twenty messages of 500,000
    // characters (10 MB, more than a connection may have waiting), the
    // newest one even bigger than the whole budget.
    TServerRoom* room = FServer.Directory().FindRoom(1);
    ASSERT_TRUE(room);
    auto remember = [room](const QString& head, qsizetype size, QChar fill) {
        TJsonWriter m;
        m.AddInt("roomid", 1)
            .AddString("fromuser", QStringLiteral("wang"))
            .AddString("content", head + QString(size, fill));
        room->Remember(PN_RoomMessage, m.Text());
    };
    for (int i = 0; i < 20; ++i)
        remember(QStringLiteral("old%1:").arg(i), 500'000, u'y');
    for (int i = 0; i < 3; ++i)
        remember(QStringLiteral("new%1:").arg(i), 100'000, u'z');
    remember(QStringLiteral("huge:"), 300'000, u'w');

    TProbeClient& zhang = InRoom(QStringLiteral("zhang"), QStringLiteral("z-pw"), 1);
    ASSERT_TRUE(WaitUntil([&] { return zhang.Messages.size() >= 2; }));
    QTest::qWait(300);
    // The newest that fit, oldest first, all marked as history: two of the
    // 100,000-character messages fit in the budget, the third does not.
    QStringList heads;
    for (const TMessageItem& m : zhang.Messages) {
        EXPECT_TRUE(m.IsHistory);
        heads << m.Content.left(5);
    }
    EXPECT_EQ(heads, (QStringList{QStringLiteral("new1:"), QStringLiteral("new2:")}));
    // The newcomer is still connected and talks.
    TProbeClient& wang = InRoom(QStringLiteral("wang"), QStringLiteral("w-pw"), 1);
    zhang.SendRoomMessage(1, QStringLiteral("我进来了"));
    ASSERT_TRUE(
        WaitUntil([&] { return !wang.MessagesWith(QStringLiteral("我进来了")).isEmpty(); }));
}
