#include "../panes/HttpPeer.h"
#include "ChatMainFixture.h"

#include <MessageHtml.h>
#include <MessagePane.h>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QBuffer>
#include <QImage>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <ViewHistory.h>
#include <QTest>
#include <QToolButton>
#include <RoomListModel.h>
#include <RoomTexts.h>
#include <frmAdminCreateRoom.h>
#include <frmCreateRoom.h>
#include <frmInputPwd.h>

namespace {

using ChatMainTest = ChatMainFixture;

TEST_F(ChatMainTest, SignsOnAndListsTheAnnouncedRooms) {
    TfrmChatMain& page = Page();
    EXPECT_EQ(page.windowTitle(), "交易互动平台");
    ASSERT_EQ(Sent(10001).size(), 1u);
    EXPECT_EQ(Sent(10001)[0].S("userid"), "cust01");

    QTabWidget* tabs = page.PageControlChat();
    EXPECT_EQ(tabs->widget(0), page.TsSystem());
    EXPECT_EQ(tabs->tabText(0), "互动区列表");
    QTableView* list = page.ListViewChatList();
    ASSERT_EQ(list->model()->rowCount(), 3);
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(list->model()->headerData(c, Qt::Horizontal).toString(),
                  RoomListColumns()[c].Caption);
        // the creation time: at least its width, and the whole text; the
        // description: at least its width, and what the others leave
        if (c == 6 || c == 7)
            EXPECT_GE(list->columnWidth(c), RoomListColumns()[c].Width);
        else
            EXPECT_EQ(list->columnWidth(c), RoomListColumns()[c].Width);
    }
    // "创建时间" is 130 wide unless the whole time needs more in this font.
    const int cellMargin =
        list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    const int wholeTime =
        list->fontMetrics().horizontalAdvance(QStringLiteral("2024-03-01 09:00:00")) +
        2 * cellMargin + 1;
    EXPECT_EQ(list->columnWidth(6), qMax(130, wholeTime));
    EXPECT_FALSE(list->horizontalHeader()->sectionsClickable());
    EXPECT_EQ(list->model()->index(1, 2).data().toString(), "VIP&会员");
    EXPECT_EQ(list->model()->index(1, 1).data().toString(), "是");
    EXPECT_FALSE(list->model()->index(0, 0).data(Qt::DecorationRole).value<QIcon>().isNull());

    // a second positive sign-on answer empties the list before the rooms come again
    Receive(10001, QJsonObject{{"ok", true}});
    EXPECT_EQ(list->model()->rowCount(), 0);
    Receive(10009, QJsonObject{{"roomlist", QJsonArray{RoomJson(9, "R9", "e", false)}}});
    EXPECT_EQ(list->model()->rowCount(), 1);
    // a refused one changes nothing
    Receive(10001, QJsonObject{{"ok", false}});
    EXPECT_EQ(list->model()->rowCount(), 1);
}

// Tab captions start at the tab's left edge (the tabs are 150 wide).
TEST_F(ChatMainTest, TabCaptionsAreLeftAligned) {
    TfrmChatMain& page = Page();
    ASSERT_NE(EnterAndJoin(1), nullptr);
    QTabBar* bar = page.PageControlChat()->tabBar();
    QCoreApplication::processEvents();
    const QImage image = bar->grab().toImage();
    for (int tab = 0; tab < bar->count(); ++tab) {
        SCOPED_TRACE(bar->tabText(tab).toStdString());
        const QRect r = bar->tabRect(tab);
        // The first dark column of the caption, left of the tab's middle.
        int first = -1;
        for (int x = r.left() + 2; x < r.right() - 2 && first < 0; ++x)
            for (int y = r.top() + 4; y < r.bottom() - 3; ++y)
                if (qGray(image.pixel(x, y)) < 110) {
                    first = x;
                    break;
                }
        ASSERT_GE(first, 0);
        EXPECT_LT(first - r.left(), 16) << "caption starts " << first - r.left() << " in";
    }
}

// The description column fills what the other columns leave, so a long
// description is not cut beside an empty half of the list; in a narrow
// page it keeps its own width and the list scrolls.
TEST_F(ChatMainTest, TheDescriptionTakesTheFreeWidth) {
    TfrmChatMain& page = Page();
    QTableView* list = page.ListViewChatList();
    const int last = 7;
    for (const int pageWidth : {1600, 1200, 700}) {
        SCOPED_TRACE(pageWidth);
        page.resize(pageWidth, 600);
        QCoreApplication::processEvents();
        const int right = list->columnViewportPosition(last) + list->columnWidth(last);
        EXPECT_GE(list->columnWidth(last), RoomListColumns()[last].Width);
        if (list->columnWidth(last) > RoomListColumns()[last].Width)
            EXPECT_EQ(right, list->viewport()->width());
        else
            EXPECT_GE(right, list->viewport()->width());
    }
    page.resize(1600, 600);
    QCoreApplication::processEvents();
    EXPECT_GT(list->columnWidth(last), RoomListColumns()[last].Width);
    // A column the user widens takes its room from the description.
    const int before = list->columnWidth(last);
    list->setColumnWidth(2, list->columnWidth(2) + 50);
    EXPECT_EQ(list->columnWidth(last), before - 50);
}

struct TMenuCase {
    int UserType;
    bool ManageVisible;
    QString DeptAfter;
};

TEST_F(ChatMainTest, MenuByUserTypeAndSelection) {
    const TMenuCase cases[] = {{1, false, "0001"},
                               {2, false, "0001"},
                               {4, false, "0001"},
                               {3, true, "0001"},
                               {99, true, ""}};
    for (const TMenuCase& c : cases) {
        SignIn(QStringLiteral("user"), c.UserType);
        TfrmChatMain& page = Page();
        EXPECT_EQ(page.EditRoomAction()->isVisible(), c.ManageVisible) << c.UserType;
        EXPECT_EQ(page.DeleteRoomAction()->isVisible(), c.ManageVisible) << c.UserType;
        EXPECT_EQ(page.CreateRoomAction()->isVisible(), c.ManageVisible) << c.UserType;
        EXPECT_EQ(FClient->MeInfo.Deptid, c.DeptAfter) << c.UserType;
        page.ListViewChatList()->clearSelection();
        page.PrepareRoomMenu();
        EXPECT_FALSE(page.EnterRoomAction()->isEnabled());
        EXPECT_FALSE(page.DeleteRoomAction()->isEnabled());
        page.SelectRoom(2);
        page.PrepareRoomMenu();
        EXPECT_TRUE(page.EnterRoomAction()->isEnabled());
        // hidden items cannot be chosen at all
        EXPECT_EQ(page.EditRoomAction()->isEnabled(), c.ManageVisible);
        FPage.reset();
    }
}

struct TEnterCase {
    const char* Name;
    int UserType;
    int RoomId;
    bool Prompt;
    bool Blacklisted;
};

class ChatMainEnterTest : public ChatMainFixture, public testing::WithParamInterface<TEnterCase> {};

TEST_P(ChatMainEnterTest, EntersAsksOrRefusesByTypeAndRoom) {
    const TEnterCase& c = GetParam();
    SignIn(QStringLiteral("cust01"), c.UserType);
    TfrmChatMain& page = Page();
    ASSERT_TRUE(page.SelectRoom(c.RoomId));
    page.EnterSelectedRoom();
    QList<TfrmInputPwd*> prompts = page.findChildren<TfrmInputPwd*>();
    if (c.Blacklisted) {
        EXPECT_EQ(BoxTexts(), QStringList{"提示|您已经被加入该互动区的黑名单了！"});
        EXPECT_EQ(Boxes().value(0)->icon(), QMessageBox::Critical);
        EXPECT_TRUE(prompts.isEmpty());
        EXPECT_TRUE(Sent(10005).empty());
        EXPECT_EQ(page.PageControlChat()->count(), 1);
        return;
    }
    if (c.Prompt) {
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_TRUE(Sent(10005).empty()); // nothing before the password
        QTest::keyClicks(prompts[0]->PasswordEdit(), QStringLiteral("vip888"));
        QTest::mouseClick(prompts[0]->OkButton(), Qt::LeftButton);
    } else {
        EXPECT_TRUE(prompts.isEmpty());
    }
    // the window exists, waiting, before the server answers
    ASSERT_EQ(Sent(10005).size(), 1u);
    EXPECT_EQ(Sent(10005)[0].I("roomid"), c.RoomId);
    EXPECT_EQ(Sent(10005)[0].S("roompwd"), c.Prompt ? "vip888" : "");
    EXPECT_EQ(Sent(10005)[0].S("deptid"), "0001");
    EXPECT_EQ(Sent(10005)[0].S("createuser"), c.RoomId == 2 ? "expert02" : "expert01");
    ASSERT_NE(page.FindRoomForm(c.RoomId), nullptr);
    EXPECT_EQ(page.PageControlChat()->currentIndex(), page.RoomTabIndex(c.RoomId));

    // entering again only brings the tab to the front
    page.PageControlChat()->setCurrentIndex(0);
    page.SelectRoom(c.RoomId);
    page.EnterSelectedRoom();
    EXPECT_EQ(Sent(10005).size(), 1u);
    EXPECT_EQ(page.PageControlChat()->count(), 2);
    EXPECT_EQ(page.PageControlChat()->currentIndex(), page.RoomTabIndex(c.RoomId));
    EXPECT_TRUE(page.findChildren<TfrmInputPwd*>().isEmpty() ||
                !page.findChildren<TfrmInputPwd*>()[0]->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChatMainEnterTest,
    testing::Values(TEnterCase{"CustomerOpenRoom", 1, 1, false, false},
                    TEnterCase{"CustomerPasswordRoom", 1, 2, true, false},
                    TEnterCase{"CtaIbPasswordRoom", 4, 2, true, false},
                    TEnterCase{"ExpertPasswordRoomNoPrompt", 2, 2, false, false},
                    TEnterCase{"AdminPasswordRoomNoPrompt", 99, 2, false, false},
                    TEnterCase{"CustomerBlacklisted", 1, 3, false, true},
                    TEnterCase{"ExpertBlacklisted", 2, 3, false, true}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(ChatMainTest, CancelledPasswordEntersNothing) {
    TfrmChatMain& page = Page();
    page.SelectRoom(2);
    page.EnterSelectedRoom();
    auto prompts = page.findChildren<TfrmInputPwd*>();
    ASSERT_EQ(prompts.size(), 1);
    QTest::mouseClick(prompts[0]->CancelButton(), Qt::LeftButton);
    EXPECT_TRUE(Sent(10005).empty());
    EXPECT_EQ(page.PageControlChat()->count(), 1);
}

TEST_F(ChatMainTest, PasswordAnsweredAfterTheListWasRefilledEntersOnlyAListedRoom) {
    TfrmChatMain& page = Page();
    page.SelectRoom(2);
    page.EnterSelectedRoom();
    auto prompts = page.findChildren<TfrmInputPwd*>();
    ASSERT_EQ(prompts.size(), 1);
    QPointer<TfrmInputPwd> prompt = prompts[0];
    QTest::keyClicks(prompt->PasswordEdit(), QStringLiteral("pw"));
    // the room vanishes from the list while the prompt is open
    Receive(10001, QJsonObject{{"ok", true}});
    if (prompt)
        QTest::mouseClick(prompt->OkButton(), Qt::LeftButton);
    EXPECT_TRUE(Sent(10005).empty());
    EXPECT_EQ(page.PageControlChat()->count(), 1);
}

TEST_F(ChatMainTest, RefusedEntryClosesItsTabAndSaysWhy) {
    TfrmChatMain& page = Page();
    page.SelectRoom(1);
    page.EnterSelectedRoom();
    ASSERT_EQ(page.PageControlChat()->count(), 2);
    Receive(10005, QJsonObject{{"ok", false}, {"roomid", 1}, {"info", "<b>密码错误</b>"}});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(page.PageControlChat()->count(), 1);
    EXPECT_EQ(page.FindRoomForm(1), nullptr);
    EXPECT_EQ(BoxTexts(), QStringList{"系统提示|<b>密码错误</b>"});
    EXPECT_EQ(Boxes()[0]->textFormat(), Qt::PlainText);
}

TEST_F(ChatMainTest, EntryAnswerFillsTheWindowAndAnnouncesMembers) {
    TfrmChatMain& page = Page();
    TfrmChat* chat = EnterAndJoin(1);
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(page.RoomList()->Room(0).UserCount, 4);
    EXPECT_TRUE(chat->NoticePane()->toPlainText().contains("欢迎光临"));
    EXPECT_TRUE(
        chat->PublicPane()->toPlainText().contains("我自己进来了！大家热烈欢迎他的到来吧！"));

    // a visiting expert does not make the room's own expert online
    Entered(1, "expert02", "李老师", 2, "expert01", 5);
    EXPECT_EQ(page.RoomList()->Text(0, 4), "否");
    EXPECT_EQ(chat->FindNickName("expert02"), "李老师");
    // the room's expert does
    Entered(1, "Expert01", "王老师", 2, "expert01", 6);
    EXPECT_EQ(page.RoomList()->Text(0, 4), "是");
    EXPECT_TRUE(chat->IsCreateUserOnline());
    EXPECT_EQ(page.RoomList()->Text(0, 5), "6");

    // leaving: the visitor changes nothing, the owner goes offline
    Receive(10012, QJsonObject{{"roomid", 1},
                               {"usertype", 2},
                               {"usercount", 5},
                               {"userid", "expert02"},
                               {"nickname", "李老师"}});
    EXPECT_EQ(page.RoomList()->Text(0, 4), "是");
    EXPECT_EQ(chat->FindNickName("expert02"), "expert02"); // no longer listed
    Receive(10012, QJsonObject{{"roomid", 1},
                               {"usertype", 2},
                               {"usercount", 4},
                               {"userid", "expert01"},
                               {"nickname", "王老师"}});
    EXPECT_EQ(page.RoomList()->Text(0, 4), "否");
    EXPECT_FALSE(chat->IsCreateUserOnline());
    EXPECT_EQ(page.RoomList()->Text(0, 5), "4");
}

TEST_F(ChatMainTest, ExpertTellsNewcomersTheMusicState) {
    SignIn(QStringLiteral("expert01"), 2);
    Page();
    EnterAndJoin(1);
    EXPECT_TRUE(Sent(10037).empty()); // not for himself
    Entered(1, "cust09", "客户九", 1);
    ASSERT_EQ(Sent(10037).size(), 1u);
    EXPECT_EQ(Sent(10037)[0].S("touser"), "cust09");
}

TEST_F(ChatMainTest, MessagesGoToTheirPaneAndTheLocalHistory) {
    TfrmChatMain& page = Page();
    TfrmChat* chat = EnterAndJoin(1);
    ASSERT_NE(chat, nullptr);
    Entered(1, "cust02", "李四", 1);
    page.PageControlChat()->setCurrentIndex(0);

    Message(1, "cust02", 1, "李四", "大家好");
    EXPECT_TRUE(chat->PublicPane()->toPlainText().contains("大家好"));
    EXPECT_TRUE(page.IsTabHighlighted(1));
    EXPECT_EQ(RowCount("T_RoomMessages"), 1);

    // shown again: the highlight ends
    page.PageControlChat()->setCurrentIndex(page.RoomTabIndex(1));
    EXPECT_FALSE(page.IsTabHighlighted(1));
    page.PageControlChat()->setCurrentIndex(0);

    // the user's own message neither highlights nor sounds
    Message(1, "CUST01", 1, "我自己", "我的话");
    EXPECT_FALSE(page.IsTabHighlighted(1));
    EXPECT_EQ(RowCount("T_RoomMessages"), 2);

    // one-to-one, headed for the sender himself with the receiver's listed name
    Entered(1, "expert02", "李老师", 2);
    Message(1, "cust01", 1, "我自己", "悄悄话", true, "expert02");
    EXPECT_TRUE(chat->AlonePane()->toPlainText().contains("我对李老师说"));
    EXPECT_TRUE(chat->AlonePane()->toPlainText().contains("悄悄话"));

    // a replayed item is shown but not stored again, and highlights the tab
    Message(1, "cust02", 1, "李四", "旧消息", false, QString(), true);
    EXPECT_TRUE(chat->PublicPane()->toPlainText().contains("旧消息"));
    EXPECT_EQ(RowCount("T_RoomMessages"), 3);
    EXPECT_TRUE(page.IsTabHighlighted(1));

    // a broken font keeps the message
    Message(1, "cust02", 1, "李四", "坏字体", false, QString(), false, "{not json");
    EXPECT_TRUE(chat->PublicPane()->toPlainText().contains("坏字体"));
    EXPECT_EQ(RowCount("T_RoomMessages"), 4);

    // a room without a window: nothing shown, but kept in the history
    Message(2, "cust02", 1, "李四", "别处");
    EXPECT_EQ(RowCount("T_RoomMessages"), 5);
    EXPECT_FALSE(chat->PublicPane()->toPlainText().contains("别处"));
}

TEST_F(ChatMainTest, PicturesWaitWhenLiveAndShowTheWebAddressWhenReplayed) {
    FClient->OnLogin = [](TZelAppClient*, int) {};
    Receive(10018, QJsonObject{{"errorid", 0}, {"imagewebroot", "http://127.0.0.1:9/Images/"}});
    ASSERT_EQ(FClient->ImageWebRoot(), "http://127.0.0.1:9/Images/");
    SignIn(QStringLiteral("cust01"), 1); // the answer carried no user fields
    Page();
    TfrmChat* chat = EnterAndJoin(1);
    ASSERT_NE(chat, nullptr);
    const QString img = R"({"imagelist":[{"filename":"ab12.jpg"}]})";
    Message(1, "cust02", 1, "李四", "[img:ab12]", false, QString(), false, DefaultFont(), img);
    EXPECT_EQ(chat->PublicPane()->ImageSourceOf("ab12"), PathInfo().WaitImgFile());
    EXPECT_TRUE(LastContent("T_RoomMessages").contains(FClient->ImageWebRoot() + "ab12.jpg"));
    EXPECT_FALSE(LastContent("T_RoomMessages").contains("WaitImg"));

    Message(1, "cust02", 1, "李四", "[img:cd34]", false, QString(), true, DefaultFont(),
            R"({"imagelist":[{"filename":"cd34.png"}]})");
    EXPECT_EQ(chat->PublicPane()->ImageSourceOf("cd34"), FClient->ImageWebRoot() + "cd34.png");

    // the upload of the live one ends
    Receive(10017, QJsonObject{{"roomid", 1}, {"md5filename", "ab12.jpg"}});
    EXPECT_EQ(chat->PublicPane()->ImageSourceOf("ab12"), FClient->ImageWebRoot() + "ab12.jpg");
}

// A picture that arrives after its message takes its size later; a pane
// that showed its end keeps showing it, one the user scrolled up in stays.
TEST_F(ChatMainTest, APaneAtItsEndFollowsAPictureThatArrives) {
    THttpPeer web;
    QImage tall(200, 600, QImage::Format_RGB32);
    tall.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    tall.save(&buffer, "PNG");
    for (const char* name : {"/Images/ab12.png", "/Images/cd34.png"})
        web.Set(name, THttpPeer::Response(200, "image/png", png));
    FClient->OnLogin = [](TZelAppClient*, int) {};
    Receive(10018, QJsonObject{{"errorid", 0}, {"imagewebroot", web.Root() + "Images/"}});
    TMessagePane::SetImageWebRoot(FClient->ImageWebRoot()); // what the main window does
    const auto forget = qScopeGuard([] { TMessagePane::SetImageWebRoot({}); });
    SignIn(QStringLiteral("cust01"), 1);
    Page();
    TfrmChat* chat = EnterAndJoin(1);
    ASSERT_NE(chat, nullptr);
    TMessagePane* pane = chat->PublicPane();
    QScrollBar* bar = pane->verticalScrollBar();
    for (int i = 0; i < 30; ++i)
        Message(1, "cust02", 1, "李四", QStringLiteral("第%1条").arg(i));
    const auto picture = [&](const char* md5) {
        Message(1, "cust02", 1, "李四", QStringLiteral("[img:%1]").arg(md5), false, QString(),
                false, DefaultFont(),
                QStringLiteral(R"({"imagelist":[{"filename":"%1.png"}]})").arg(md5));
    };
    QSignalSpy resolved(pane, &TMessagePane::ImageResolved);

    picture("ab12");
    ASSERT_TRUE(WaitUntil([&] { return bar->maximum() > 0 && bar->value() == bar->maximum(); }));
    const int before = bar->maximum();
    Receive(10017, QJsonObject{{"roomid", 1}, {"md5filename", "ab12.png"}});
    ASSERT_TRUE(WaitUntil([&] { return resolved.count() == 1; }));
    ASSERT_TRUE(WaitUntil([&] { return bar->maximum() >= before + 500; }));
    EXPECT_TRUE(WaitUntil([&] { return bar->value() == bar->maximum(); }))
        << bar->value() << " of " << bar->maximum();

    // The user reads further up when the next picture arrives.
    picture("cd34");
    ASSERT_TRUE(WaitUntil([&] { return bar->value() == bar->maximum(); }));
    const int grown = bar->maximum();
    bar->setValue(grown / 3);
    Receive(10017, QJsonObject{{"roomid", 1}, {"md5filename", "cd34.png"}});
    ASSERT_TRUE(WaitUntil([&] { return resolved.count() == 2; }));
    ASSERT_TRUE(WaitUntil([&] { return bar->maximum() >= grown + 500; }));
    QTest::qWait(50);
    EXPECT_EQ(bar->value(), grown / 3);
}

TEST_F(ChatMainTest, InstructionsAreStoredAndGoToTheTradeAssistantOnlyWhenLinked) {
    FClient->MeInfo.EnumModule = QStringLiteral("0,80"); // the real-trade module
    TfrmChatMain& page = Page();
    TfrmChat* chat = EnterAndJoin(1);
    ASSERT_NE(chat, nullptr);
    QList<std::pair<QString, QString>> asked;
    QObject::connect(&page, &TfrmChatMain::ShowCmdStrRequested, &page,
                     [&](const QString& h, const QString& r) {
                         asked.append({h, r});
                     });
    auto instruction = [&](const QString& hide, bool history) {
        QJsonObject d{{"roomid", 1},
                      {"deptid", "0001"},
                      {"fromuser", "expert01"},
                      {"createdate", "2024-03-01 10:00:00"},
                      {"content", "买入"},
                      {"font", DefaultFont()},
                      {"hidestr", hide}};
        if (history)
            d.insert("Ishistory", true);
        Receive(10007, d);
    };
    QCheckBox* link = nullptr;
    for (QCheckBox* box : chat->findChildren<QCheckBox*>())
        if (box->text() == "关联实盘交易")
            link = box;
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(link->isVisible());
    link->setChecked(false);
    instruction("IF|1|3800", false);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(chat->InstructionPane()->toPlainText().contains("买入"));
    EXPECT_EQ(RowCount("T_OrderHistory"), 1);

    link->setChecked(true);
    instruction("IF|1|3800", false);
    instruction("   ", false);
    instruction("IF|2|3900", true); // replayed: neither stored nor handed on
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].first, "IF|1|3800");
    EXPECT_EQ(asked[0].second, "王老师的互动区");
    EXPECT_EQ(RowCount("T_OrderHistory"), 3);
}

TEST_F(ChatMainTest, KickedUserSeesTheWarningLeavesAndIsBlacklisted) {
    TfrmChatMain& page = Page();
    TfrmChat* chat = EnterAndJoin(1);
    ASSERT_NE(chat, nullptr);
    // someone else first: only the lists change
    Receive(10014, QJsonObject{{"roomid", 1}, {"userid", "cust02|"}, {"deptid", "0001"}});
    EXPECT_EQ(chat->BackList(), "cust02|");
    EXPECT_EQ(TfrmHintNotice::Current(), nullptr);

    Receive(10014, QJsonObject{{"roomid", 1}, {"userid", "CUST01|"}, {"deptid", "0001"}});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(TfrmHintNotice::Current(), nullptr);
    EXPECT_EQ(TfrmHintNotice::Current()->Title(), "警告");
    EXPECT_TRUE(TfrmHintNotice::Current()->Content()->toPlainText().contains(
        "您被请出了互动区【王老师的互动区】！"));
    EXPECT_EQ(page.FindRoomForm(1), nullptr);
    EXPECT_EQ(page.RoomTabIndex(1), -1);
    ASSERT_EQ(Sent(10012).size(), 1u);
    EXPECT_EQ(Sent(10012)[0].S("createuser"), "expert01");
    EXPECT_EQ(Sent(10012)[0].S("deptid"), "0001");
    EXPECT_EQ(page.RoomList()->Room(0).BackList, "cust02|CUST01|");

    page.SelectRoom(1);
    page.EnterSelectedRoom();
    EXPECT_EQ(BoxTexts(), QStringList{"提示|您已经被加入该互动区的黑名单了！"});
    EXPECT_EQ(Sent(10005).size(), 1u);
}

TEST_F(ChatMainTest, MadeAssistantTellsTheUserAndKeepsTheOpenWindowsList) {
    TfrmChatMain& page = Page();
    TfrmChat* chat = EnterAndJoin(1);
    ASSERT_NE(chat, nullptr);
    Receive(10010, QJsonObject{{"roomid", 1}, {"userid", "cust02|"}, {"deptid", "0001"}});
    EXPECT_EQ(chat->AssistantList(), "|ib01|cust02|");
    Receive(10010, QJsonObject{{"roomid", 1}, {"userid", "cust01|"}, {"deptid", "0001"}});
    EXPECT_EQ(chat->AssistantList(), "|ib01|cust02|");
    EXPECT_EQ(page.RoomList()->Room(0).AssistantList, "|ib01|cust02|cust01|");
    ASSERT_NE(TfrmHintNotice::Current(), nullptr);
    EXPECT_EQ(TfrmHintNotice::Current()->Title(), "温馨提醒");
    EXPECT_TRUE(TfrmHintNotice::Current()->Content()->toPlainText().contains(
        "重新进入该互动区即可使用助理权限！"));
    TfrmHintNotice::Current()->close();
    Receive(10010, QJsonObject{{"roomid", 2}, {"userid", "cust01|"}, {"deptid", "0001"}});
    ASSERT_NE(TfrmHintNotice::Current(), nullptr);
    EXPECT_TRUE(TfrmHintNotice::Current()->Content()->toPlainText().contains(
        "您已经成为互动区【VIP&会员】的助理了！"));

    // whole lists replaced
    Receive(10015, QJsonObject{{"roomid", 1}, {"backlist", "|a|"}, {"deptid", "0001"}});
    Receive(10016, QJsonObject{{"roomid", 1}, {"assistant", "|b|"}, {"deptid", "0001"}});
    EXPECT_EQ(chat->BackList(), "|a|");
    EXPECT_EQ(chat->AssistantList(), "|b|");
    EXPECT_EQ(page.RoomList()->Room(0).BackList, "|a|");
}

TEST_F(ChatMainTest, DeletedRoomClosesAndOnlyTheDeleterHearsOfIt) {
    for (const QString& deleter : {QStringLiteral("manager01"), QStringLiteral("CUST01")}) {
        TfrmChatMain& page = Page();
        EnterAndJoin(1);
        FSent.clear();
        Receive(10003, QJsonObject{{"ok", true}, {"roomid", 1}, {"userid", deleter}});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(page.FindRoomForm(1), nullptr);
        EXPECT_EQ(page.RoomList()->FindRow(1), -1);
        EXPECT_EQ(page.PageControlChat()->count(), 1);
        ASSERT_EQ(Sent(10012).size(), 1u);
        EXPECT_EQ(Sent(10012)[0].S("createuser"), "expert01");
        if (deleter == "CUST01")
            EXPECT_EQ(BoxTexts(), QStringList{"提示|删除房间成功！"});
        else
            EXPECT_TRUE(BoxTexts().isEmpty());
        FPage.reset();
    }
    TfrmChatMain& page = Page();
    Receive(10003, QJsonObject{{"ok", false}, {"roomid", 1}, {"userid", "cust01"}});
    EXPECT_EQ(BoxTexts(), QStringList{"提示|删除房间失败了！"});
    EXPECT_EQ(page.RoomList()->Count(), 3);
}

TEST_F(ChatMainTest, DeleteQuestionClosesWithTheRoomAndAsksForTheRoomItNamed) {
    SignIn(QStringLiteral("manager01"), 3);
    TfrmChatMain& page = Page();
    page.SelectRoom(2);
    page.DeleteSelectedRoom();
    ASSERT_EQ(BoxTexts(), QStringList{"提示|确定要删除互动区[VIP&会员]吗？"});
    QPointer<QMessageBox> box = Boxes()[0];
    box->button(QMessageBox::Ok)->click();
    ASSERT_EQ(Sent(10003).size(), 1u);
    EXPECT_EQ(Sent(10003)[0].I("roomid"), 2);
    EXPECT_EQ(Sent(10003)[0].S("createuser"), "expert02");

    // the question still open when the room goes away: it closes, nothing is sent
    page.SelectRoom(1);
    page.DeleteSelectedRoom();
    box = Boxes().value(0);
    ASSERT_TRUE(box);
    Receive(10003, QJsonObject{{"ok", true}, {"roomid", 1}, {"userid", "other"}});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box.isNull());
    EXPECT_EQ(Sent(10003).size(), 1u);
}

struct TEditCase {
    int UserType;
    bool Opens;
    bool Administrators;
};

TEST_F(ChatMainTest, EditOpensTheDialogOfTheUsersTypeAndItClosesWithTheRoom) {
    const TEditCase cases[] = {
        {1, false, false}, {4, false, false}, {2, true, false}, {3, true, true}, {99, true, true}};
    for (const TEditCase& c : cases) {
        SignIn(QStringLiteral("someone"), c.UserType);
        TfrmChatMain& page = Page();
        page.SelectRoom(1);
        page.EditSelectedRoom();
        QList<TfrmCreateRoom*> dialogs;
        for (TfrmCreateRoom* d : page.findChildren<TfrmCreateRoom*>())
            if (d->isVisible())
                dialogs << d;
        ASSERT_EQ(dialogs.size(), c.Opens ? 1 : 0) << c.UserType;
        if (c.Opens) {
            EXPECT_EQ(qobject_cast<TfrmAdminCreateRoom*>(dialogs[0]) != nullptr, c.Administrators)
                << c.UserType;
            QPointer<TfrmCreateRoom> dialog = dialogs[0];
            // the room is deleted meanwhile: its edit dialog goes with it
            Receive(10003, QJsonObject{{"ok", true}, {"roomid", 1}, {"userid", "other"}});
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(dialog.isNull() || !dialog->isVisible()) << c.UserType;
        }
        FPage.reset();
    }
}

TEST_F(ChatMainTest, DoubleClickOnARowEnters) {
    TfrmChatMain& page = Page();
    QTableView* list = page.ListViewChatList();
    const QRect cell = list->visualRect(list->model()->index(0, 2));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(Sent(10005).size(), 1u);
    EXPECT_EQ(Sent(10005)[0].I("roomid"), 1);
}

TEST_F(ChatMainTest, EditAnswerRenamesRowAndTabAndKeepsTheExpertState) {
    TfrmChatMain& page = Page();
    TfrmChat* chat = EnterAndJoin(2 - 1);
    ASSERT_NE(chat, nullptr);
    Entered(1, "expert01", "王老师", 2);
    ASSERT_EQ(page.RoomList()->Text(0, 4), "是");
    Receive(10013, QJsonObject{{"ok", true},
                               {"roomid", 1},
                               {"roomname", "A&B 房间"},
                               {"needpwd", true},
                               {"roompwd", "x"},
                               {"roommark", "新"}});
    EXPECT_EQ(page.RoomList()->Text(0, 2), "A&B 房间");
    EXPECT_EQ(page.RoomList()->Text(0, 1), "是");
    EXPECT_EQ(page.RoomList()->Text(0, 7), "新");
    EXPECT_EQ(page.RoomList()->Text(0, 4), "是");
    EXPECT_EQ(page.PageControlChat()->tabText(page.RoomTabIndex(1)), "A&&B 房间");
    EXPECT_EQ(chat->Caption(), "A&B 房间");

    Receive(10013, QJsonObject{{"ok", false}, {"errorinfo", "没有权限"}});
    EXPECT_EQ(BoxTexts(), QStringList{"错误|没有权限"});
}

TEST_F(ChatMainTest, TabsCloseButtonSitsOnTheActiveRoomTabOnly) {
    SignIn(QStringLiteral("expert09"), 2); // enters without prompts
    TfrmChatMain& page = Page();
    EnterAndJoin(1);
    EnterAndJoin(2);
    QTabWidget* tabs = page.PageControlChat();
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(2), "VIP&&会员");
    EXPECT_EQ(tabs->tabToolTip(2), PlainTextToolTip("expert02"));
    EXPECT_EQ(tabs->tabBar()->tabButton(2, QTabBar::RightSide), page.TabCloseButton());
    EXPECT_EQ(tabs->tabBar()->tabButton(1, QTabBar::RightSide), nullptr);
    tabs->setCurrentIndex(0);
    for (int i = 0; i < tabs->count(); ++i)
        EXPECT_EQ(tabs->tabBar()->tabButton(i, QTabBar::RightSide), nullptr) << i;
    page.CloseRoomTab(0); // the list tab cannot close
    EXPECT_EQ(tabs->count(), 3);

    tabs->setCurrentIndex(1);
    FSent.clear();
    page.TabCloseButton()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(tabs->count(), 2);
    EXPECT_EQ(page.FindRoomForm(1), nullptr);
    ASSERT_EQ(Sent(10012).size(), 1u);
    EXPECT_EQ(Sent(10012)[0].I("roomid"), 1);
    EXPECT_EQ(Sent(10012)[0].S("createuser"), "expert01");
    EXPECT_EQ(Sent(10012)[0].S("deptid"), "0001");
    EXPECT_EQ(tabs->currentIndex(), 0);
}

TEST_F(ChatMainTest, LeavingRunsOnceAndKeepsTheWindows) {
    SignIn(QStringLiteral("expert09"), 2);
    TfrmChatMain& page = Page();
    EnterAndJoin(1);
    EnterAndJoin(2);
    FSent.clear();
    page.DoEventOnFree();
    page.DoEventOnFree();
    ASSERT_EQ(Sent(10012).size(), 2u);
    EXPECT_EQ(Sent(10012)[0].I("roomid"), 2); // from the end
    EXPECT_EQ(Sent(10012)[1].I("roomid"), 1);
    EXPECT_EQ(page.RoomList()->Count(), 0);
    EXPECT_EQ(page.OpenRoomCount(), 2);
}

TEST_F(ChatMainTest, DropAndNewSignOnCloseEveryRoomWindow) {
    SignIn(QStringLiteral("manager09"), 3);
    for (int way = 0; way < 2; ++way) {
        TfrmChatMain& page = Page();
        EnterAndJoin(1);
        EnterAndJoin(2);
        page.SelectRoom(2);
        page.DeleteSelectedRoom(); // a question left open
        FSent.clear();
        if (way == 0)
            page.DoEventOnDisConnect();
        else
            Receive(10001, QJsonObject{{"ok", true}});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(page.OpenRoomCount(), 0) << way;
        EXPECT_EQ(page.PageControlChat()->count(), 1) << way;
        EXPECT_EQ(page.RoomList()->Count(), 0) << way;
        EXPECT_TRUE(Sent(10012).empty()) << way;
        EXPECT_TRUE(Boxes().isEmpty()) << way;
        // items for the closed rooms go nowhere
        Message(1, "cust02", 1, "李四", "迟到的消息");
        FPage.reset();
    }
}

TEST_F(ChatMainTest, PageGoneStopsListening) {
    Page();
    FPage.reset();
    EXPECT_FALSE(FClient->OnRecMes.Assigned());
    EXPECT_FALSE(FClient->OnEnterRoom.Assigned());
    Message(1, "cust02", 1, "李四", "无人接收");
}

// The history viewer of a room window names rooms as the room list does:
// its own room and the others the list holds; rooms it does not hold by
// number.
TEST_F(ChatMainTest, TheRoomsHistoryViewerNamesRoomsAfterTheList) {
    Page();
    TfrmChat* chat = EnterAndJoin(1);
    ASSERT_NE(chat, nullptr);
    chat->findChild<QAction*>(QStringLiteral("mnPubHistory"))->trigger();
    auto* viewer = chat->findChild<TfrmViewHistory*>();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->RoomName(1), "王老师的互动区");
    EXPECT_EQ(viewer->RoomName(2), "VIP&会员");
    EXPECT_EQ(viewer->RoomName(99), "");
    EXPECT_EQ(viewer->windowTitle(), "浏览历史记录 - 公共交流区 王老师的互动区");
    viewer->close();
}

} // namespace
