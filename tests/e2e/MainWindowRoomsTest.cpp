// The main window as the host of the room list page, offscreen, against a
// real lumora-server process: the menu item opens the page, room notices
// reach their room and a popup named after it, a drop closes the rooms and
// the next login lists them again, and leaving the program leaves the rooms.

#include "MainWindowServerFixture.h"
#include "ProbeClient.h"

#include <LaterFeature.h>
#include <MessageBoxService.h>
#include <MessagePane.h>
#include <PathInfo.h>
#include <ProgramLauncher.h>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QTabWidget>
#include <QTemporaryDir>
#include <RoomListModel.h>
#include <TestSupport.h>
#include <ZelAppClient.h>
#include <frmChat.h>
#include <frmChatMain.h>
#include <frmHintNotice.h>
#include <frmLogin.h>
#include <frmMain.h>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>

namespace {

class MainWindowRoomsTest : public TMainWindowServerFixture {
protected:
    // Opens the page through its menu item and waits for the demo's rooms.
    TfrmChatMain* OpenRoomList() {
        QAction* item = FMain->MenuAction(QStringLiteral("交易互动"));
        if (!item || !item->isEnabled())
            return nullptr;
        item->trigger();
        TfrmChatMain* page = FMain->RoomListPage();
        if (!page || !WaitUntil([&] { return page->RoomList()->rowCount() >= 2; }, LongWait))
            return nullptr;
        return page;
    }

    // Enters a room as the user does and waits until its window is usable.
    TfrmChat* EnterRoom(TfrmChatMain* page, int roomId) {
        if (!page->SelectRoom(roomId))
            return nullptr;
        page->EnterSelectedRoom();
        // Usable once the waiting panel is gone.
        const auto usable = [&]() -> bool {
            TfrmChat* chat = page->FindRoomForm(roomId);
            auto* wait = chat ? chat->findChild<QLabel*>(QStringLiteral("PlWait")) : nullptr;
            return wait && wait->isHidden();
        };
        return WaitUntil(usable, LongWait) ? page->FindRoomForm(roomId) : nullptr;
    }

    void ReleasePeers() override { FExpert.reset(); }

    std::unique_ptr<TProbeClient> FExpert;
};

} // namespace

TEST_F(MainWindowRoomsTest, TheMenuItemOpensTheRoomListOnceAndNoticesReachTheirRoom) {
    LogInWindow(QStringLiteral("customer01"));
    EXPECT_FALSE(FMain->RoomListOpen());
    TfrmChatMain* page = OpenRoomList();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(FMain->RoomListOpen());
    EXPECT_EQ(FMain->Pages()->currentWidget(), page);
    EXPECT_EQ(FMain->Pages()->tabText(FMain->Pages()->currentIndex()), QStringLiteral("交易互动"));
    // The toolbar button and the menu item lead to the same page.
    const int tabs = FMain->Pages()->count();
    FMain->Pages()->setCurrentIndex(0);
    FMain->ToolAction(QStringLiteral(" 交易互动"))->trigger();
    EXPECT_EQ(FMain->Pages()->count(), tabs);
    EXPECT_EQ(FMain->Pages()->currentWidget(), page);

    TfrmChat* chat = EnterRoom(page, 1);
    ASSERT_NE(chat, nullptr);

    // The room's expert sends a room notice: the room's notice pane shows it
    // and a popup names the room.
    FExpert = std::make_unique<TProbeClient>(QStringLiteral("expert01"), DemoPassword);
    ASSERT_EQ(FExpert->Login(), 0);
    ASSERT_TRUE(FExpert->SignOn());
    ASSERT_TRUE(FExpert->Enter(1));
    const QString notice = QStringLiteral("<p>今晚八点直播复盘</p>");
    FExpert->Client.SendNotice(1, 2, notice);
    ASSERT_TRUE(WaitUntil(
        [&] {
            TfrmHintNotice* popup = TfrmHintNotice::Current();
            return popup && popup->Title().startsWith(QStringLiteral("互动区【"));
        },
        LongWait));
    EXPECT_EQ(TfrmHintNotice::Current()->Title(),
              QStringLiteral("互动区【") + page->RoomIDToRoomName(1) + QStringLiteral("】公告"));
    EXPECT_TRUE(chat->NoticePane()->toPlainText().contains(QStringLiteral("今晚八点直播复盘")));
}

TEST_F(MainWindowRoomsTest, ADropClosesTheRoomsAndTheNextLoginListsThemAgain) {
    LogInWindow(QStringLiteral("expert01"));
    TfrmChatMain* page = OpenRoomList();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(EnterRoom(page, 1), nullptr);
    EXPECT_EQ(page->OpenRoomCount(), 1);

    FServer->KillHard();
    ASSERT_TRUE(WaitUntil(
        [&] { return FMain->StatusPanelText(0) == QStringLiteral("当前状态：断开"); }, LongWait));
    EXPECT_EQ(page->OpenRoomCount(), 0);
    EXPECT_EQ(page->RoomList()->rowCount(), 0);

    // Back again: the reconnection logs in, the page signs on and the rooms
    // are listed anew; the room can be entered again.
    FMain->Reconnect().SetInterval(200);
    ASSERT_TRUE(FServer->Restart()) << FServer->Log().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return page->RoomList()->rowCount() >= 2; }, 60000));
    EXPECT_NE(EnterRoom(page, 1), nullptr);
}

TEST_F(MainWindowRoomsTest, LeavingTheProgramLeavesTheOpenRoom) {
    LogInWindow(QStringLiteral("customer01"));
    TfrmChatMain* page = OpenRoomList();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(EnterRoom(page, 1), nullptr);

    FExpert = std::make_unique<TProbeClient>(QStringLiteral("expert01"), DemoPassword);
    ASSERT_EQ(FExpert->Login(), 0);
    ASSERT_TRUE(FExpert->SignOn());
    ASSERT_TRUE(FExpert->Enter(1));

    FMain->CloseWithoutConfirm();
    EXPECT_EQ(FEnded, QList<int>{0});
    EXPECT_FALSE(FMain->RoomListOpen());
    // The expert sees the customer leave the room.
    EXPECT_TRUE(WaitUntil(
        [&] {
            for (const auto& e : FExpert->Exits)
                if (e.RoomID == 1 &&
                    e.UserId.compare(QStringLiteral("customer01"), Qt::CaseInsensitive) == 0)
                    return true;
            return false;
        },
        LongWait));
}

// In the expert's own room during a course, the main window gives the room
// window its instruction composer and its music: both buttons work.
TEST_F(MainWindowRoomsTest, TheExpertsRoomWindowComposesInstructionsAndPlaysMusic) {
    LogInWindow(QStringLiteral("expert01"));
    TfrmChatMain* page = OpenRoomList();
    ASSERT_NE(page, nullptr);
    TfrmChat* chat = EnterRoom(page, 1);
    ASSERT_NE(chat, nullptr);
    for (const char* name : {"BtnMusic", "BtnCreateZhiLin"}) {
        auto* button = chat->findChild<QAbstractButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_FALSE(button->isHidden()) << name;
        EXPECT_TRUE(button->isEnabled()) << name;
        EXPECT_NE(button->toolTip(), NotInEditionText()) << name;
    }
    chat->findChild<QAbstractButton*>(QStringLiteral("BtnMusic"))->click();
    QWidget* music = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->windowTitle() == QStringLiteral("背景音乐设置"))
                    music = w;
            return music != nullptr;
        },
        LongWait));
    music->close();
}
