// Desktop notifications from the real main window: a one-to-one message
// from another real client reaches the desktop's notification service (a
// service the test plays on a private session bus) while the window is not
// in use, "桌面通知" turns them off, and a click on one opens the talk window.

#include "MainWindowServerFixture.h"
#include "NotificationBus.h"
#include "ProbeClient.h"

#include <QAction>
#include <QTest>
#include <frmTalk.h>

namespace {

class MainWindowDesktopTest : public TMainWindowServerFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(FBus.Started()) << "no dbus-daemon";
        FService = FBus.StartService();
        ASSERT_NE(FService, nullptr);
        // The program talks to "the" session bus: this test's own.
        qputenv("DBUS_SESSION_BUS_ADDRESS", FBus.Address().toLatin1());
        TMainWindowServerFixture::SetUp();
        if (HasFatalFailure())
            return;
        FMain->SetImSoundPlayer([](const QString&) {});
        FMain->UseTalkWindows(TTalkFeatures{});
    }
    void ReleasePeers() override { FPeer.reset(); }

    void PeerSays(const QString& text) {
        TMessageItem m;
        m.FromUser = FPeer->Client.MeInfo.UserId;
        m.FromUserType = FPeer->Client.MeInfo.UserType;
        m.ToUser = QStringLiteral("customer01");
        m.Content = text;
        m.FontString = QStringLiteral("{\"name\":\"宋体\",\"size\":12,\"color\":0}");
        m.ImgData = QStringLiteral("{\"imagelist\":[]}");
        FPeer->Client.SendIMMessage(m);
    }
    // The talk window shows the text: the message has been handled.
    bool Shown(const QString& text) const {
        TfrmTalk* talk = FMain->FindTalkWindow(QStringLiteral("expert01"));
        return talk && talk->Pane()->toPlainText().contains(text);
    }

    TNotificationBus FBus;
    TNotificationService* FService = nullptr;
    std::unique_ptr<TProbeClient> FPeer;
};

TEST_F(MainWindowDesktopTest, MessageWhileAwayIsNotifiedTheSettingStopsItAClickOpensTheTalk) {
    LogInWindow(QStringLiteral("customer01"));
    FPeer = std::make_unique<TProbeClient>(QStringLiteral("expert01"), DemoPassword);
    ASSERT_EQ(FPeer->Login(), 0);

    // Offscreen the window is never the active one: the user is away.
    PeerSays(QStringLiteral("螺纹钢 <b>止盈</b> 出场"));
    ASSERT_TRUE(WaitUntil([&] { return !FService->Calls.empty(); }, LongWait));
    const TNotifyCall call = FService->Calls.front();
    EXPECT_TRUE(call.Summary.contains(QStringLiteral("王老师"))) << call.Summary.toStdString();
    EXPECT_TRUE(call.Body.contains(QStringLiteral("止盈"))) << call.Body.toStdString();
    EXPECT_FALSE(call.Body.contains(QStringLiteral("<b>"))) << call.Body.toStdString();

    // A click brings the conversation back.
    TfrmTalk* first = FMain->FindTalkWindow(QStringLiteral("expert01"));
    ASSERT_NE(first, nullptr);
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    FService->EmitActionInvoked(call.Id, QStringLiteral("default"));
    ASSERT_TRUE(WaitUntil(
        [&] {
            TfrmTalk* talk = FMain->FindTalkWindow(QStringLiteral("expert01"));
            return talk && talk->isVisible();
        },
        LongWait));

    // "桌面通知" off: the next message is shown in its window, not on the desktop.
    QAction* setting = FMain->MenuAction(QStringLiteral("桌面通知"));
    ASSERT_NE(setting, nullptr);
    ASSERT_TRUE(setting->isChecked());
    setting->trigger();
    ASSERT_FALSE(setting->isChecked());
    const size_t before = FService->Calls.size();
    PeerSays(QStringLiteral("收盘前平仓"));
    ASSERT_TRUE(WaitUntil([&] { return Shown(QStringLiteral("收盘前平仓")); }, LongWait));
    QCoreApplication::processEvents();
    EXPECT_EQ(FService->Calls.size(), before);
}

// A burst from one contact: the first message brings the talk window to
// the front and the user is in the program from then on, yet the
// notification still on the desktop must not go on showing the first text.
TEST_F(MainWindowDesktopTest, ABurstOfMessagesLeavesTheNewestInTheConversationsNotification) {
    LogInWindow(QStringLiteral("customer01"));
    FPeer = std::make_unique<TProbeClient>(QStringLiteral("expert01"), DemoPassword);
    ASSERT_EQ(FPeer->Login(), 0);

    PeerSays(QStringLiteral("第一条：开盘"));
    ASSERT_TRUE(WaitUntil([&] { return FService->Calls.size() == 1; }, LongWait));
    const TNotifyCall first = FService->Calls.front();
    EXPECT_TRUE(first.Body.contains(QStringLiteral("第一条"))) << first.Body.toStdString();
    TfrmTalk* talk = FMain->FindTalkWindow(QStringLiteral("expert01"));
    ASSERT_NE(talk, nullptr);
    // The window that popped up has the keyboard (as a window manager gives
    // it to a new window).
    talk->activateWindow();
    ASSERT_TRUE(WaitUntil([] { return QApplication::activeWindow() != nullptr; }, LongWait));

    for (const QString& text : {QStringLiteral("第二条：加仓"), QStringLiteral("第三条：止损")}) {
        QTest::qWait(1000);
        PeerSays(text);
        ASSERT_TRUE(WaitUntil([&] { return Shown(text); }, LongWait));
    }
    ASSERT_TRUE(WaitUntil(
        [&] {
            return !FService->Calls.empty() &&
                   FService->Calls.back().Body.contains(QStringLiteral("第三条"));
        },
        LongWait))
        << FService->Calls.back().Body.toStdString();
    // Always the one notification of this conversation, replaced.
    for (size_t i = 1; i < FService->Calls.size(); ++i) {
        EXPECT_EQ(FService->Calls[i].ReplacesId, first.Id) << i;
        EXPECT_EQ(FService->Calls[i].Id, first.Id) << i;
    }

    // Once the user has closed it, a message while he is in the program
    // makes no new one.
    FService->EmitClosed(first.Id, 2);
    QTest::qWait(200);
    const size_t before = FService->Calls.size();
    PeerSays(QStringLiteral("第四条：收盘"));
    ASSERT_TRUE(WaitUntil([&] { return Shown(QStringLiteral("第四条")); }, LongWait));
    QTest::qWait(300);
    EXPECT_EQ(FService->Calls.size(), before);
}

} // namespace
