// Hostile and broken input: the server drops what it cannot use, logs it,
// and the connection goes on working.

#include "ServerFixture.h"

#include <ProtocolData.h>
#include <ProtocolNumbers.h>
#include <TestSupport.h>
#include <gtest/gtest.h>

namespace {

QString Nested(int depth) {
    return QString(depth, QLatin1Char('[')) + QString(depth, QLatin1Char(']'));
}

} // namespace

TEST_F(ServerTest, HostileFramesFromARealClientLeaveItsSessionWorking) {
    TProbeClient& wang = InRoom(QStringLiteral("wang"), QStringLiteral("w-pw"), 1);
    TProbeClient& zhang = InRoom(QStringLiteral("zhang"), QStringLiteral("z-pw"), 1);
    const QString frames[] = {
        QStringLiteral("not json at all"),
        QStringLiteral("{\"protocol\":10006,\"data\":"), // cut short
        QString(),
        QStringLiteral("[1,2,3]"),
        QStringLiteral("null"),
        Nested(100000), // far deeper than any parser should follow
        MakeProtocolData(PN_RoomMessage, Nested(100000)),
        MakeProtocolData(PN_RoomMessage, QStringLiteral("[\"not an object\"]")),
        MakeProtocolData(PN_RoomMessage,
                         QStringLiteral("{\"roomid\":\"abc\",\"content\":{\"x\":[1]}}")),
        MakeProtocolData(PN_RoomMessage, QStringLiteral("{\"roomid\":99999999999999999999}")),
        MakeProtocolData(PN_EnterRoom, QStringLiteral("{\"roomid\":-1}")),
        MakeProtocolData(PN_Instruction, QStringLiteral("{}")),
        MakeProtocolData(PN_KickUser, QStringLiteral("{\"roomid\":1,\"userid\":\"|||\"}")),
        MakeProtocolData(PN_CreateRoom, QStringLiteral("{\"roomname\":null}")),
        MakeProtocolData(10004, QStringLiteral("{}")),
        MakeProtocolData(65535, QStringLiteral("{}")),
        MakeProtocolData(-1, QStringLiteral("{}")),
        QStringLiteral("{\"protocol\":\"abc\",\"data\":{}}"),
        QString(2 * 1024 * 1024, QLatin1Char('x')), // longer than the frame limit
        QStringLiteral("{\"protocol\":10006,\"data\":\"") +
            QString(3 * 1024 * 1024, QLatin1Char('a')) + QStringLiteral("\"}"),
    };
    for (const QString& frame : frames)
        zhang.Client.SendData(frame);
    zhang.SendRoomMessage(1, QStringLiteral("我还在"));
    // The frames leave one per 100 ms; allow for all of them.
    ASSERT_TRUE(
        WaitUntil([&] { return !wang.MessagesWith(QStringLiteral("我还在")).isEmpty(); }, 15000));
    EXPECT_EQ(wang.Messages.size(), 1);
    EXPECT_EQ(wang.MessagesWith(QStringLiteral("我还在")).first().FromUser,
              QStringLiteral("zhang"));
    EXPECT_EQ(FServer.OnlineCount(), 2);
    EXPECT_TRUE(FServer.Directory().FindRoom(1)->HasMember(
        FServer.Directory().FindUser(QStringLiteral("zhang"))));
}

TEST_F(ServerTest, HostileBytesOnARawConnection) {
    TRawPeer& peer = Peer();
    TRawPeer& wang = PeerLoggedIn(QStringLiteral("wang"), QStringLiteral("w-pw"));
    peer.SendBytes(QByteArray("\xff\xfe\x81\x30\x00", 5)); // not valid in the code page
    peer.SendBytes(QByteArray(1000, '\0'));                // a run of empty frames
    peer.SendBytes(QByteArray(3 * 1024 * 1024, '{'));      // an unterminated flood...
    peer.SendBytes(QByteArray(1, '\0'));                   // ...ended at last
    ASSERT_EQ(peer.Login(QStringLiteral("zhang"), QStringLiteral("z-pw")), 0);
    // A frame split across writes is put together again.
    const QByteArray heartbeat = MakeProtocolData(PN_Heartbeat, QStringLiteral("{}")).toLatin1();
    peer.SendBytes(heartbeat.left(5));
    WaitUntil([] { return false; }, 50);
    peer.SendBytes(heartbeat.mid(5) + QByteArray(1, '\0'));
    EXPECT_TRUE(peer.Take(PN_Heartbeat));
    EXPECT_FALSE(peer.IsClosed());
    // Presence of the login reached wang, so the session counts as real.
    const std::optional<QString> state = wang.Take(PN_UserState);
    ASSERT_TRUE(state);
    EXPECT_EQ(S(*state, "userid"), QStringLiteral("zhang"));
}

TEST_F(ServerTest, GbkTextSurvivesTheRoundTrip) {
    TRawPeer& zhang = PeerLoggedIn(QStringLiteral("zhang"), QStringLiteral("z-pw"));
    TRawPeer& wang = PeerLoggedIn(QStringLiteral("wang"), QStringLiteral("w-pw"));
    // Characters GBK lacks become "?" on the way, as on the client's side.
    TJsonWriter m;
    m.AddString("touser", QStringLiteral("wang")).AddString("content", QStringLiteral("期货😀"));
    zhang.Send(PN_IMMessage, m);
    const std::optional<QString> got = wang.Take(PN_IMMessage);
    ASSERT_TRUE(got);
    EXPECT_TRUE(S(*got, "content").startsWith(QStringLiteral("期货?")));
    EXPECT_FALSE(S(*got, "content").contains(QStringLiteral("😀")));
}

class ServerTimeoutTest : public ServerTest {
protected:
    TSessionLimits Limits() const override {
        TSessionLimits limits;
        limits.LoginTimeoutMs = 300;
        limits.IdleTimeoutMs = 600;
        return limits;
    }
};

TEST_F(ServerTimeoutTest, ConnectionsWithoutLoginOrSignOfLifeAreClosed) {
    TRawPeer& silent = Peer();
    EXPECT_TRUE(silent.WaitClosed());
    // A logged-in connection that stops talking goes too, and its contacts
    // see it go offline.
    TRawPeer& wang = PeerLoggedIn(QStringLiteral("wang"), QStringLiteral("w-pw"));
    TRawPeer& zhang = PeerLoggedIn(QStringLiteral("zhang"), QStringLiteral("z-pw"));
    ASSERT_TRUE(wang.Take(PN_UserState));
    // wang keeps talking; zhang says nothing more.
    bool wangClosed = false;
    const bool zhangClosed = WaitUntil([&] {
        wang.Send(PN_Heartbeat, TJsonWriter());
        wangClosed = wangClosed || wang.IsClosed();
        return zhang.IsClosed();
    });
    EXPECT_TRUE(zhangClosed);
    EXPECT_FALSE(wangClosed);
    const std::optional<QString> offline = wang.Take(PN_UserState);
    ASSERT_TRUE(offline);
    EXPECT_EQ(S(*offline, "userid"), QStringLiteral("zhang"));
    EXPECT_FALSE(B(*offline, "isonline"));
}

class ServerCapacityTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        FServer.SetMaxConnections(2);
    }
};

TEST_F(ServerCapacityTest, ConnectionsBeyondTheLimitAreRefused) {
    TRawPeer& a = PeerLoggedIn(QStringLiteral("wang"), QStringLiteral("w-pw"));
    TRawPeer& b = PeerLoggedIn(QStringLiteral("zhang"), QStringLiteral("z-pw"));
    TRawPeer c(FServer.Port());
    EXPECT_TRUE(c.WaitClosed());
    EXPECT_FALSE(a.IsClosed());
    EXPECT_FALSE(b.IsClosed());
    // A place that frees up can be taken again.
    FPeers.pop_back(); // b
    ASSERT_TRUE(WaitUntil([&] { return FServer.ConnectionCount() == 1; }));
    EXPECT_EQ(PeerLoggedIn(QStringLiteral("zhang"), QStringLiteral("z-pw")).IsClosed(), false);
}
