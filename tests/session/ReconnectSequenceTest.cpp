#include <ReconnectSequence.h>
#include <TestSupport.h>
#include <gtest/gtest.h>

namespace {
struct TReconnectFixture : ::testing::Test {
    TReconnectSequence seq;
    int logins = 0;
    int disconnects = 0;
    void SetUp() override {
        seq.SendLogin = [this] { ++logins; };
        seq.DisConnect = [this] { ++disconnects; };
        seq.SetInterval(20);
        seq.LoginSucceeded(); // signed in: the sequence is at rest
    }
};
} // namespace

TEST_F(TReconnectFixture, ThreeAttemptsThenTheFailureTextAndTheButton) {
    EXPECT_EQ(seq.Interval(), 20);
    seq.Dropped(false);
    EXPECT_EQ(seq.StatusText(), QStringLiteral("当前状态：断开"));
    EXPECT_TRUE(seq.PanelVisible());
    EXPECT_EQ(seq.PanelText(), QStringLiteral("掉线了！正在准备重新连接到服务器！请稍后......"));
    EXPECT_TRUE(seq.TimerActive());

    QStringList texts;
    QObject::connect(&seq, &TReconnectSequence::Changed, [&] { texts << seq.PanelText(); });
    ASSERT_TRUE(WaitUntil([&] { return seq.ButtonVisible(); }));
    EXPECT_EQ(texts, (QStringList{QStringLiteral("正常尝试第1次连接,请稍后！"),
                                  QStringLiteral("正常尝试第2次连接,请稍后！"),
                                  QStringLiteral("正常尝试第3次连接,请稍后！"),
                                  QStringLiteral("非常遗憾！尝试3次连接服务器失败！")}));
    EXPECT_EQ(logins, 3);
    EXPECT_FALSE(seq.TimerActive());
    EXPECT_EQ(seq.TryConnectTimes(), 0);
}

TEST_F(TReconnectFixture, SuccessAtAnAttemptHidesThePanelAndResets) {
    seq.Dropped(false);
    ASSERT_TRUE(WaitUntil([&] { return logins == 2; }));
    seq.LoginSucceeded();
    EXPECT_FALSE(seq.PanelVisible());
    EXPECT_FALSE(seq.TimerActive());
    EXPECT_EQ(seq.TryConnectTimes(), 0);
    EXPECT_EQ(seq.StatusText(), QStringLiteral("当前状态：连接"));
    // A later drop starts a fresh sequence from the first attempt.
    seq.Dropped(false);
    EXPECT_EQ(seq.PanelText(), TReconnectSequence::DroppedText());
    seq.Tick();
    EXPECT_EQ(seq.PanelText(), TReconnectSequence::AttemptText(1));
}

TEST_F(TReconnectFixture, HeartbeatFalseIsADrop) {
    seq.Heartbeat(true);
    EXPECT_EQ(seq.StatusText(), TReconnectSequence::ConnectedStatus());
    EXPECT_FALSE(seq.TimerActive());
    seq.Heartbeat(false);
    EXPECT_EQ(seq.StatusText(), TReconnectSequence::DisconnectedStatus());
    EXPECT_TRUE(seq.PanelVisible());
    EXPECT_TRUE(seq.TimerActive());
}

TEST_F(TReconnectFixture, NoSequenceWhileTheLoginDialogIsOpenOrTheTimerRuns) {
    seq.Dropped(true);
    EXPECT_EQ(seq.StatusText(), TReconnectSequence::DisconnectedStatus());
    EXPECT_FALSE(seq.PanelVisible());
    EXPECT_FALSE(seq.TimerActive());

    seq.SetInterval(60000);
    seq.Dropped(false);
    seq.Tick();
    seq.Dropped(false); // a second drop while counting does not restart
    EXPECT_EQ(seq.TryConnectTimes(), 1);
    EXPECT_EQ(seq.PanelText(), TReconnectSequence::AttemptText(1));
}

TEST_F(TReconnectFixture, ADropAfterAManualReconnectionRunsTheSequenceAgain) {
    seq.SetInterval(60000);
    seq.Dropped(false);
    for (int i = 0; i < 4; ++i)
        seq.Tick();
    ASSERT_TRUE(seq.ButtonVisible());
    seq.ManualReconnect();
    EXPECT_EQ(disconnects, 1);
    EXPECT_EQ(logins, 4);
    seq.LoginSucceeded();
    EXPECT_FALSE(seq.PanelVisible());
    EXPECT_FALSE(seq.ButtonVisible());
    // The server goes away again: the user is told and the client retries.
    seq.Dropped(false);
    EXPECT_EQ(seq.StatusText(), TReconnectSequence::DisconnectedStatus());
    EXPECT_TRUE(seq.PanelVisible());
    EXPECT_EQ(seq.PanelText(), TReconnectSequence::DroppedText());
    EXPECT_FALSE(seq.ButtonVisible());
    EXPECT_TRUE(seq.TimerActive());
    seq.Tick();
    EXPECT_EQ(seq.PanelText(), TReconnectSequence::AttemptText(1));
    EXPECT_EQ(logins, 5);
}

TEST_F(TReconnectFixture, NoConnectionReportsWhileGivenUpDoNotRestartTheSequence) {
    // The heartbeat keeps saying "no connection" every few seconds while the
    // link is down; only the manual button or a login brings the link back.
    seq.SetInterval(60000);
    seq.Dropped(false);
    for (int i = 0; i < 4; ++i)
        seq.Tick();
    ASSERT_TRUE(seq.ButtonVisible());
    for (int i = 0; i < 3; ++i) {
        seq.Heartbeat(false);
        seq.Dropped(false);
    }
    EXPECT_FALSE(seq.TimerActive());
    EXPECT_TRUE(seq.ButtonVisible());
    EXPECT_EQ(seq.PanelText(), TReconnectSequence::GiveUpText());
    EXPECT_EQ(logins, 3);
}

TEST(ReconnectSequence, ATickBeforeTheFirstLoginGivesUpAtOnce) {
    TReconnectSequence seq;
    int logins = 0;
    seq.SendLogin = [&] { ++logins; };
    seq.Tick();
    EXPECT_EQ(logins, 0);
    EXPECT_EQ(seq.PanelText(), TReconnectSequence::GiveUpText());
    EXPECT_EQ(seq.Interval(), 15000);
}
