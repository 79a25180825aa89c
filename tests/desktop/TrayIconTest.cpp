// The tray icon and the main window's desktop integration, offscreen (no
// tray host: the icon keeps its state and shows nothing).
#include "NotificationBus.h"

#include <DesktopIntegration.h>
#include <IniFile.h>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QWidget>
#include <TestSupport.h>
#include <TrayIcon.h>
#include <gtest/gtest.h>

namespace {

TEST(TrayIcon, TheTooltipTellsTheLinkAndTheUnreadCount) {
    TTrayIcon tray;
    EXPECT_FALSE(tray.Visible()); // offscreen: no tray
    EXPECT_EQ(tray.ToolTip(), QStringLiteral("朗川 启航版\n状态：未连接\n未读消息：0"));
    tray.SetConnectionState(TConnectionState::Connected);
    tray.SetUnreadCount(3);
    EXPECT_EQ(tray.ToolTip(), QStringLiteral("朗川 启航版\n状态：已连接\n未读消息：3"));
    tray.SetConnectionState(TConnectionState::Reconnecting);
    tray.SetUnreadCount(-2);
    EXPECT_EQ(tray.ToolTip(), QStringLiteral("朗川 启航版\n状态：正在重新连接\n未读消息：0"));
}

// Inside the badge, right of its number.
QColor UpperRight(const QIcon& icon) {
    const QImage image = icon.pixmap(QSize(32, 32)).toImage();
    return image.pixelColor(28, 9);
}

TEST(TrayIcon, UnreadItemsPutARedBadgeOnTheProgramsIcon) {
    TTrayIcon tray;
    tray.SetConnectionState(TConnectionState::Connected);
    const QImage plain = TTrayIcon::ProgramIcon().pixmap(QSize(32, 32)).toImage();
    ASSERT_FALSE(plain.isNull()); // the program's icon is built in
    EXPECT_EQ(tray.Icon().pixmap(QSize(32, 32)).toImage(), plain);

    tray.SetUnreadCount(4);
    const QColor badge = UpperRight(tray.Icon());
    EXPECT_GT(badge.red(), 180);
    EXPECT_LT(badge.green(), 80);
    // The count changes the picture; "99+" past 99.
    tray.SetUnreadCount(7);
    const QImage seven = tray.Icon().pixmap(QSize(32, 32)).toImage();
    tray.SetUnreadCount(4);
    EXPECT_NE(tray.Icon().pixmap(QSize(32, 32)).toImage(), seven);
    EXPECT_EQ(TTrayStatus::BadgeText(100), QStringLiteral("99+"));

    tray.SetUnreadCount(0);
    EXPECT_EQ(tray.Icon().pixmap(QSize(32, 32)).toImage(), plain);
}

// How much of a picture is saturated red, and how much has colour at all.
struct TColours {
    int Red = 0;
    int Coloured = 0;
};
TColours ColoursOf(const QImage& image) {
    TColours c;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            if (p.alpha() < 128)
                continue;
            c.Red += p.red() > 150 && p.green() < 110 && p.blue() < 110 ? 1 : 0;
            c.Coloured += p.saturation() > 60 ? 1 : 0;
        }
    return c;
}

// At the tray's sizes the icon has nothing red across it (a red line read as
// a strike-through), and the link shows on it: in colour while connected,
// in greys while connecting again or not connected.
TEST(TrayIcon, TheIconReadsAtTraySizesAndShowsTheLink) {
    TTrayIcon tray;
    for (const int size : {16, 22, 24}) {
        SCOPED_TRACE(size);
        const QImage program = TTrayIcon::ProgramIcon().pixmap(QSize(size, size)).toImage();
        ASSERT_EQ(program.size(), QSize(size, size));
        EXPECT_EQ(ColoursOf(program).Red, 0);

        for (const TConnectionState state :
             {TConnectionState::Disconnected, TConnectionState::Reconnecting}) {
            tray.SetConnectionState(state);
            EXPECT_EQ(ColoursOf(tray.Icon().pixmap(QSize(size, size)).toImage()).Coloured, 0);
        }
        tray.SetConnectionState(TConnectionState::Connected);
        const QImage connected = tray.Icon().pixmap(QSize(size, size)).toImage();
        EXPECT_EQ(connected, program);
        EXPECT_GT(ColoursOf(connected).Coloured, size * size / 3);
    }
    // The badge is drawn on either.
    tray.SetConnectionState(TConnectionState::Disconnected);
    tray.SetUnreadCount(2);
    EXPECT_GT(UpperRight(tray.Icon()).red(), 180);
}

// A picture of the tray icon at 16, 22 and 24 pixels (connected, not
// connected, with a badge), on a light and a dark panel, four times
// enlarged. Not part of the suite's run:
//   LUMORA_SHOTS_DIR=/tmp/shots desktop_tests --gtest_also_run_disabled_tests
//     --gtest_filter='*DISABLED_Shots*'
TEST(TrayIcon, DISABLED_Shots) {
    TTrayIcon tray;
    QImage sheet(3 * 270, 2 * 4 * 32, QImage::Format_ARGB32);
    QPainter painter(&sheet);
    painter.fillRect(0, 0, sheet.width(), sheet.height() / 2, QColor(0xe8, 0xe8, 0xe8));
    painter.fillRect(0, sheet.height() / 2, sheet.width(), sheet.height() / 2,
                     QColor(0x30, 0x30, 0x30));
    const struct {
        TConnectionState State;
        int Unread;
    } looks[] = {{TConnectionState::Connected, 0},
                 {TConnectionState::Disconnected, 0},
                 {TConnectionState::Connected, 3}};
    for (int row = 0; row < 2; ++row)
        for (int look = 0; look < 3; ++look) {
            tray.SetConnectionState(looks[look].State);
            tray.SetUnreadCount(looks[look].Unread);
            int x = look * 270 + 8;
            for (const int size : {16, 22, 24}) {
                const QPixmap icon = tray.Icon().pixmap(QSize(size, size));
                painter.drawPixmap(QRect(x, row * 4 * 32 + 16, 4 * size, 4 * size), icon);
                x += 4 * size + 4;
            }
        }
    painter.end();
    const QString folder = qEnvironmentVariable("LUMORA_SHOTS_DIR", QStringLiteral("/tmp/shots"));
    QDir().mkpath(folder);
    EXPECT_TRUE(sheet.save(QDir(folder).filePath(QStringLiteral("tray.png"))));
}

// A burst of counts is drawn once, when the event loop turns: the icon in
// the tray then shows the last count, as does anybody asking before.
TEST(TrayIcon, ABurstOfCountsEndsWithTheLastOneInTheTray) {
    TTrayIcon tray;
    for (int n = 1; n <= 50; ++n)
        tray.SetUnreadCount(n);
    tray.SetConnectionState(TConnectionState::Connected);
    QCoreApplication::processEvents();
    EXPECT_EQ(tray.Tray()->toolTip(), QStringLiteral("朗川 启航版\n状态：已连接\n未读消息：50"));
    EXPECT_EQ(tray.Tray()->icon().pixmap(QSize(32, 32)).toImage(),
              TTrayIcon::BadgedIcon(TTrayIcon::ProgramIcon(), 50).pixmap(QSize(32, 32)).toImage());
}

TEST(TrayIcon, AClickOrTheMenuAsksForTheWindowOrTheEnd) {
    TTrayIcon tray;
    QSignalSpy raise(&tray, &TTrayIcon::RaiseRequested);
    QSignalSpy quit(&tray, &TTrayIcon::QuitRequested);
    emit tray.Tray()->activated(QSystemTrayIcon::Context); // opens the menu only
    EXPECT_TRUE(raise.isEmpty());
    emit tray.Tray()->activated(QSystemTrayIcon::Trigger);
    EXPECT_EQ(raise.size(), 1);
    emit tray.Tray()->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_EQ(raise.size(), 2);

    const QList<QAction*> actions = tray.Menu()->actions();
    QStringList captions;
    for (QAction* a : actions) {
        if (!a->isSeparator())
            captions << a->text();
    }
    ASSERT_EQ(captions, (QStringList{QStringLiteral("显示主窗口"), QStringLiteral("退出系统")}));
    actions.front()->trigger();
    EXPECT_EQ(raise.size(), 3);
    EXPECT_TRUE(quit.isEmpty());
    actions.back()->trigger();
    EXPECT_EQ(quit.size(), 1);
}

// The main window with its desktop integration; whether the user is in the
// program is the test's to say.
struct Desktop : ::testing::Test {
    QTemporaryDir dir;
    QString optionFile;
    std::unique_ptr<QWidget> window;
    TDesktopIntegration* desktop = nullptr;
    bool active = false;

    void Make(const QDBusConnection& bus) {
        ASSERT_TRUE(dir.isValid());
        optionFile = dir.filePath(QStringLiteral("LMOption.ini"));
        TIniFile(optionFile)
            .WriteString(QStringLiteral("Notify"), QStringLiteral("PrivateRooms"),
                         QStringLiteral("8"));
        window = std::make_unique<QWidget>();
        desktop = new TDesktopIntegration(window.get(), bus, optionFile);
        desktop->SetWindowActiveQuery([this] { return active; });
    }
    static TNotifyEvent Message(const QString& html = QStringLiteral("你好")) {
        return {TNotifyKind::OneToOneMessage,
                QStringLiteral("wang01"),
                QStringLiteral("王老师"),
                {},
                {},
                {},
                html};
    }
};

TEST_F(Desktop, UnreadItemsCountWhileAwayAndResetWhenTheWindowIsActivated) {
    Make(NoBus());
    desktop->Notify(Message());
    desktop->Notify({TNotifyKind::SmsReply, {}, {}, {}, {}, QStringLiteral("138"), {}});
    EXPECT_EQ(desktop->Tray().UnreadCount(), 2);
    EXPECT_TRUE(desktop->Tray().ToolTip().endsWith(QStringLiteral("未读消息：2")));

    active = true; // seen in the program: not unread
    EXPECT_FALSE(desktop->Notify(Message()));
    EXPECT_EQ(desktop->Tray().UnreadCount(), 2);

    // Activation of the window itself (not a call) resets the count.
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(window.get(), &activate);
    EXPECT_EQ(desktop->Tray().UnreadCount(), 0);
    EXPECT_TRUE(desktop->Tray().ToolTip().endsWith(QStringLiteral("未读消息：0")));

    active = false;
    desktop->Notify(Message());
    EXPECT_EQ(desktop->Tray().UnreadCount(), 1);
    desktop->WindowActivated();
    EXPECT_EQ(desktop->Tray().UnreadCount(), 0);
}

TEST_F(Desktop, TurnedOffNothingIsShownButUnreadStillCounts) {
    Make(NoBus());
    QSignalSpy fallback(&desktop->Notifier(), &TDesktopNotifier::Fallback);
    EXPECT_TRUE(desktop->Notify(Message()));
    EXPECT_EQ(fallback.size(), 1); // no bus: the tray's message

    ASSERT_TRUE(desktop->SetNotificationsEnabled(false));
    EXPECT_FALSE(TNotificationSettings::Load(optionFile).Enabled);
    EXPECT_FALSE(desktop->Notify(Message()));
    EXPECT_EQ(fallback.size(), 1);
    EXPECT_EQ(desktop->Tray().UnreadCount(), 2);

    desktop->SetNotificationsEnabled(true);
    EXPECT_TRUE(TNotificationSettings::Load(optionFile).Enabled);
    EXPECT_TRUE(desktop->Notify(Message()));
}

TEST_F(Desktop, TheConnectionStateReachesTheTray) {
    Make(NoBus());
    desktop->SetConnectionState(TConnectionState::Connected);
    EXPECT_TRUE(desktop->Tray().ToolTip().contains(QStringLiteral("状态：已连接")));
    desktop->SetConnectionState(TConnectionState::Disconnected);
    EXPECT_TRUE(desktop->Tray().ToolTip().contains(QStringLiteral("状态：未连接")));
}

TEST_F(Desktop, AClickedNotificationBringsTheWindowAndNamesTheConversation) {
    TNotificationBus bus;
    if (!bus.Started())
        GTEST_SKIP() << "no dbus-daemon";
    TNotificationService* service = bus.StartService();
    ASSERT_TRUE(service);
    Make(bus.Client());
    QSignalSpy requested(desktop, &TDesktopIntegration::ConversationRequested);

    ASSERT_TRUE(desktop->Notify({TNotifyKind::Instruction,
                                 QStringLiteral("expert7"),
                                 QStringLiteral("李分析师"),
                                 QStringLiteral("8"),
                                 {},
                                 {},
                                 QStringLiteral("买入 白银")}));
    ASSERT_TRUE(WaitUntil([&] { return !service->Calls.empty(); }));
    // Room 8 is private in the option file.
    EXPECT_EQ(service->Calls.front().Body, QStringLiteral("（私密互动区，内容不显示）"));
    EXPECT_FALSE(window->isVisible());

    service->EmitActionInvoked(service->Calls.front().Id, QStringLiteral("default"));
    ASSERT_TRUE(WaitUntil([&] { return !requested.isEmpty(); }));
    EXPECT_EQ(requested.front().at(0).value<TNotifyKind>(), TNotifyKind::Instruction);
    EXPECT_EQ(requested.front().at(1).toString(), QStringLiteral("8"));
    EXPECT_TRUE(window->isVisible());
}

TEST_F(Desktop, ATrayClickBringsAMinimisedWindowBack) {
    Make(NoBus());
    window->showMinimized();
    ASSERT_TRUE(window->isMinimized());
    emit desktop->Tray().Tray()->activated(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(window->isVisible());
}

TEST(RequestAttention, OnlyAWindowTheUserIsNotInIsPointedAt) {
    EXPECT_FALSE(RequestAttention(nullptr));
    QWidget window;
    window.show();
    window.activateWindow();
    if (WaitUntil([&] { return window.isActiveWindow(); }, 2000)) {
        EXPECT_FALSE(RequestAttention(&window));
    }
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(WaitUntil([&] { return other.isActiveWindow(); }, 2000));
    EXPECT_TRUE(RequestAttention(&window));
}

} // namespace
