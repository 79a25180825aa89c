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
#include <QContextMenuEvent>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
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
#include <frmTrade.h>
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

    // A second client of the demo, logged in, signed on and in the room.
    static std::unique_ptr<TProbeClient> InRoom(const QString& userId, int roomId) {
        auto probe = std::make_unique<TProbeClient>(userId, DemoPassword);
        if (probe->Login() != 0 || !probe->SignOn() || !probe->Enter(roomId))
            return nullptr;
        return probe;
    }

    // The real-trade assistant windows open now.
    static QList<TfrmTrade*> TradeWindows() {
        QList<TfrmTrade*> open;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* trade = qobject_cast<TfrmTrade*>(w); trade && trade->isVisible())
                open << trade;
        return open;
    }

    void ReleasePeers() override {
        for (TfrmTrade* w : TradeWindows())
            delete w;
        FExpert.reset();
        FAssistant.reset();
    }

    // The room list's "专家是否在线" for a room.
    static QString ExpertColumn(TfrmChatMain* page, int roomId) {
        const int row = page->RoomList()->FindRow(roomId);
        return row < 0 ? QString() : page->RoomList()->Text(row, 4);
    }

    std::unique_ptr<TProbeClient> FExpert;
    std::unique_ptr<TProbeClient> FAssistant;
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

// "重新登录" logs in over a new connection, and the server has taken the user
// out of every room with the old one. The room list signs on again: the
// stale room window goes, the list comes back, and in the room entered anew
// what the user types reaches the others.
TEST_F(MainWindowRoomsTest, ReloggingInSignsOnToTheRoomsAgain) {
    LogInWindow(QStringLiteral("customer01"));
    TfrmChatMain* page = OpenRoomList();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(EnterRoom(page, 1), nullptr);
    FExpert = InRoom(QStringLiteral("expert01"), 1);
    ASSERT_NE(FExpert, nullptr);

    FMain->MenuAction(QStringLiteral("重新登录"))->trigger();
    ASSERT_TRUE(WaitUntil(
        [&] { return page->FindRoomForm(1) == nullptr && page->RoomList()->rowCount() >= 2; },
        LongWait))
        << "open rooms: " << page->OpenRoomCount();

    TfrmChat* chat = EnterRoom(page, 1);
    ASSERT_NE(chat, nullptr);
    const QString text = QStringLiteral("重新登录以后还在互动区");
    chat->MessageEditor()->setPlainText(text);
    chat->SendMessage();
    EXPECT_TRUE(WaitUntil([&] { return !FExpert->MessagesWith(text).isEmpty(); }, LongWait));
    EXPECT_FALSE(FServer->Log().contains(QStringLiteral("not in that room")))
        << FServer->Log().toStdString();
}

// The customer's room list was filled while the expert was away. The expert
// enters room 1 before the customer does, then leaves and comes back: the
// row's "专家是否在线" says what the room window's expert line says.
TEST_F(MainWindowRoomsTest, TheRoomListsExpertColumnFollowsTheExpertInTheRoom) {
    LogInWindow(QStringLiteral("customer01"));
    TfrmChatMain* page = OpenRoomList();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(ExpertColumn(page, 1), QStringLiteral("否"));
    FExpert = InRoom(QStringLiteral("expert01"), 1);
    ASSERT_NE(FExpert, nullptr);

    TfrmChat* chat = EnterRoom(page, 1);
    ASSERT_NE(chat, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return chat->IsCreateUserOnline(); }, LongWait));
    EXPECT_EQ(ExpertColumn(page, 1), QStringLiteral("是"));

    FExpert->Client.ExitRoom(1, QStringLiteral("expert01"), QStringLiteral("0001"));
    ASSERT_TRUE(WaitUntil([&] { return !chat->IsCreateUserOnline(); }, LongWait));
    EXPECT_EQ(ExpertColumn(page, 1), QStringLiteral("否"));

    ASSERT_TRUE(FExpert->Enter(1));
    ASSERT_TRUE(WaitUntil([&] { return chat->IsCreateUserOnline(); }, LongWait));
    EXPECT_EQ(ExpertColumn(page, 1), QStringLiteral("是"));
}

// The expert's own instruction comes back from the server like everyone's;
// his assistant opens for the room assistant's instruction only, whatever
// letter case he typed his ID in.
TEST_F(MainWindowRoomsTest, OnesOwnInstructionOpensNoAssistant) {
    LogInWindow(QStringLiteral("Expert01"));
    TfrmChatMain* page = OpenRoomList();
    ASSERT_NE(page, nullptr);
    TfrmChat* chat = EnterRoom(page, 1);
    ASSERT_NE(chat, nullptr);
    ASSERT_TRUE(chat->IsRealTradeLinked());
    FAssistant = InRoom(QStringLiteral("ib01"), 1);
    ASSERT_NE(FAssistant, nullptr);

    TOrderItem own;
    own.RoomID = 1;
    own.Deptid = QStringLiteral("0001");
    own.Content = QStringLiteral("螺纹钢,合约:2410,进场点:3600,止损点:3500,多");
    own.HideString =
        QStringLiteral("交易品种代码=rb,交易品种=螺纹钢,合约=2410,进场点=3600,止损点=3500");
    FMain->Client().SendCmd(own);
    ASSERT_TRUE(WaitUntil(
        [&] { return chat->InstructionPane()->toPlainText().contains(QStringLiteral("3600")); },
        LongWait));
    FAssistant->SendInstruction(
        1, QStringLiteral("白糖,进场点:6500,止损点:6400,多"),
        QStringLiteral("交易品种代码=SR,交易品种=白糖,进场点=6500,止损点=6400"));
    // The assistant opens before the pane shows the instruction.
    ASSERT_TRUE(WaitUntil(
        [&] { return chat->InstructionPane()->toPlainText().contains(QStringLiteral("6500")); },
        LongWait));
    const QList<TfrmTrade*> open = TradeWindows();
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open[0]->edGo->text(), QStringLiteral("6500"));
    // Only the other's instruction is at hand in the room.
    QMenu* menu = page->PrepareInstructionMenu(1);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().size(), 3); // the head, a separator, one instruction
    delete menu;
}

// Eight assistant windows are open when the ninth instruction arrives: a
// hint names it, and once a window is closed the room's instruction pane
// opens it.
TEST_F(MainWindowRoomsTest, AnInstructionHeldBackByTheCapIsNamedAndStaysInItsRoom) {
    LogInWindow(QStringLiteral("customer01"));
    TfrmChatMain* page = OpenRoomList();
    ASSERT_NE(page, nullptr);
    TfrmChat* chat = EnterRoom(page, 1);
    ASSERT_NE(chat, nullptr);
    ASSERT_TRUE(chat->IsRealTradeLinked());
    FExpert = InRoom(QStringLiteral("expert01"), 1);
    ASSERT_NE(FExpert, nullptr);

    const auto send = [&](int entry) {
        FExpert->SendInstruction(
            1, QStringLiteral("铜,进场点:%1,止损点:67000,多").arg(entry),
            QStringLiteral("交易品种代码=cu,交易品种=铜,进场点=%1,止损点=67000").arg(entry));
    };
    for (int i = 1; i <= 8; ++i)
        send(68000 + i);
    ASSERT_TRUE(WaitUntil([&] { return TradeWindows().size() == 8; }, LongWait));
    send(68900);
    ASSERT_TRUE(WaitUntil(
        [&] {
            TfrmHintNotice* hint = TfrmHintNotice::Current();
            return hint && hint->Content()->toPlainText().contains(QStringLiteral("进场点：68900"));
        },
        LongWait));
    EXPECT_EQ(TfrmHintNotice::Current()->Title(), QStringLiteral("实盘交易"));
    EXPECT_TRUE(TfrmHintNotice::Current()->Content()->toPlainText().contains(
        QStringLiteral("【") + page->RoomIDToRoomName(1) + QStringLiteral("】")));
    EXPECT_EQ(TradeWindows().size(), 8);

    // A window closes; the pane's menu lists the room's instructions, newest
    // first, and opens the held-back one.
    delete TradeWindows().first();
    QMenu* menu = page->PrepareInstructionMenu(1);
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 2 + 9);
    EXPECT_FALSE(actions[0]->isEnabled());
    EXPECT_TRUE(actions[2]->text().contains(QStringLiteral("68900")))
        << actions[2]->text().toStdString();
    actions[2]->trigger();
    delete menu;
    ASSERT_EQ(TradeWindows().size(), 8);
    bool found = false;
    for (TfrmTrade* w : TradeWindows())
        found = found || w->edGo->text() == QStringLiteral("68900");
    EXPECT_TRUE(found);
    // A right click on the pane shows the same menu.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
    QApplication::sendEvent(chat->InstructionPane()->viewport(), &click);
    QMenu* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible())
            shown = m;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->actions().size(), 2 + 9);
    shown->close();
}
