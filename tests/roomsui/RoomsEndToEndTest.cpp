// The room list page and its room windows, several users at once, against a
// real lumora-server process started from a fresh demo database. The tests
// wire each client object the way the main window does (room notices into
// ChatRoomAddInfo, a drop into DoEventOnDisConnect, a new login into Connect).

#include "RoomUserFixture.h"
#include "ServerProcess.h"
#include "TestSupport.h"

#include <DataManage.h>
#include <HintInfoItem.h>
#include <MessagePane.h>
#include <PathInfo.h>
#include <QApplication>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <RoomListModel.h>
#include <ZelAppClient.h>
#include <frmChat.h>
#include <frmChatMain.h>
#include <frmHintNotice.h>
#include <frmInputPwd.h>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Searches the pane's plain text, so markup around the words doesn't matter, and matches anywhere
// in it, including lines from earlier steps. A check therefore needs a text that hasn't been shown
// in that pane before.
bool PaneShows(const TMessagePane* pane, const QString& text, int timeoutMs = 10000) {
    return WaitUntil([&] { return pane->toPlainText().contains(text); }, timeoutMs);
}

class RoomsEndToEndTest : public testing::Test {
protected:
    // The data and program directories must be set before the server and users start. A failed
    // ASSERT here skips the test body, but TearDown still runs, so it has to cope with FServer
    // being null.
    void SetUp() override {
        QLoggingCategory::setFilterRules(QStringLiteral("lumora.protocol.info=false"));
        ASSERT_TRUE(FDir.isValid());
        PathInfo().SetDataDir(FDir.path());
        PathInfo().SetProgramDir(FDir.path());
        TfrmHintNotice::SetIntervals(1, 60000);
        QString error;
        FServer = TServerProcess::StartDemo(FDir.path(), &error);
        ASSERT_TRUE(FServer) << error.toStdString();
    }
    void TearDown() override {
        // Users go first, while the server is still up. Each one destroys its page before its
        // client.
        FUsers.clear();
        // Notice windows are top-level widgets, so they are looked up through the application and
        // closed here.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TfrmHintNotice*>(w))
                w->close();
        // Deferred deletes normally wait for an event loop. Running them now keeps widgets of this
        // test from lingering into the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The log is read through the server object, so it has to be printed before the reset
        // below.
        if (HasFailure() && FServer)
            std::cerr << "server log:\n" << FServer->Log().toStdString();
        FServer.reset();
        TfrmHintNotice::SetIntervals(0, 0);
        PathInfo().SetDataDir(QString());
        PathInfo().SetProgramDir(QString());
    }

    // Signs in first and then opens the page, which makes its own sign-on; OnLogin calls Connect
    // only once a page exists. The checks are EXPECT because ASSERT can't be used in a function
    // that returns a value, so a failed login is reported and the test goes on.
    TRoomUser& User(const QString& userId) {
        FUsers.push_back(std::make_unique<TRoomUser>(userId, FServer->Port()));
        TRoomUser& user = *FUsers.back();
        EXPECT_TRUE(user.Login()) << userId.toStdString();
        EXPECT_TRUE(user.OpenPage()) << userId.toStdString();
        return user;
    }

    // Declared first and so destroyed last, after the server and the users that work in this
    // directory.
    QTemporaryDir FDir;
    std::unique_ptr<TServerProcess> FServer;
    // Holds pointers so that the references handed out by User stay valid when a later user makes
    // the vector grow.
    std::vector<std::unique_ptr<TRoomUser>> FUsers;
};

TEST_F(RoomsEndToEndTest, CustomerAndExpertTalkInstructAndPostANotice) {
    TRoomUser& expert = User("expert01");
    TRoomUser& customer = User("customer01");
    // The expert enters first, so that his open window sees the customer arrive.
    TfrmChat* expertRoom = expert.Enter(1);
    ASSERT_NE(expertRoom, nullptr);
    TfrmChat* customerRoom = customer.Enter(1);
    ASSERT_NE(customerRoom, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return !expertRoom->FindNickName("customer01").isEmpty(); }));
    EXPECT_TRUE(PaneShows(expertRoom->PublicPane(), "张三进来了！"));
    EXPECT_EQ(customer.Page->RoomList()->Text(customer.Page->RoomList()->FindRow(1), 4), "是");

    customerRoom->MessageEditor()->setPlainText("老师好，今天怎么看？");
    customerRoom->SendMessage();
    EXPECT_TRUE(PaneShows(expertRoom->PublicPane(), "老师好，今天怎么看？"));
    EXPECT_TRUE(PaneShows(customerRoom->PublicPane(), "老师好，今天怎么看？"));

    // The brackets and the ampersand must arrive as literal text. Taken as markup, <看> would
    // vanish from the plain text and the check would fail.
    expertRoom->MessageEditor()->setPlainText("偏多 <看> & 等回调");
    expertRoom->SendMessage();
    EXPECT_TRUE(PaneShows(customerRoom->PublicPane(), "偏多 <看> & 等回调"));
    EXPECT_TRUE(customerRoom->PublicPane()->toPlainText().contains("【王老师】专家"));

    // one-to-one inside the room
    customerRoom->SelectRecipient("expert01");
    customerRoom->MessageEditor()->setPlainText("私下请教");
    customerRoom->SendMessage();
    EXPECT_TRUE(PaneShows(expertRoom->AlonePane(), "私下请教"));
    EXPECT_TRUE(PaneShows(customerRoom->AlonePane(), "我对王老师说"));
    // Proves something only after the private line has reached the expert; checked earlier, it
    // would pass merely because nothing had arrived yet.
    EXPECT_FALSE(expertRoom->PublicPane()->toPlainText().contains("私下请教"));

    // an instruction and a room notice from the expert
    expertRoom->InstructionEditor()->setPlainText("IF1403 多单 2150");
    expertRoom->SendInstruction();
    EXPECT_TRUE(PaneShows(customerRoom->InstructionPane(), "IF1403 多单 2150"));
    expertRoom->NoticeEditor()->setPlainText("今晚八点复盘");
    expertRoom->SendRoomNotice();
    EXPECT_TRUE(PaneShows(customerRoom->NoticePane(), "今晚八点复盘"));

    // both histories hold what they saw live
    QSqlQuery q(customer.History->GetAdoCon());
    ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM T_RoomMessages"));
    ASSERT_TRUE(q.next());
    // The customer saw three chat messages: his question, the reply and the private line. The
    // bound is a minimum, so further stored rows do no harm.
    EXPECT_GE(q.value(0).toInt(), 3);
}

TEST_F(RoomsEndToEndTest, KickedCustomerIsBlacklistedAndRefusedAgain) {
    TRoomUser& expert = User("expert01");
    TRoomUser& customer = User("customer02");
    ASSERT_NE(expert.Enter(1), nullptr);
    ASSERT_NE(customer.Enter(1), nullptr);
    expert.Client.KickUser(1, "customer02", "0001");
    // The room window going away shows that the kick has reached the customer, so the notice can
    // be read right after without another wait.
    ASSERT_TRUE(WaitUntil([&] { return customer.Room(1) == nullptr; }));
    ASSERT_NE(TfrmHintNotice::Current(), nullptr);
    EXPECT_EQ(TfrmHintNotice::Current()->Title(), "警告");
    EXPECT_TRUE(TfrmHintNotice::Current()->Content()->toPlainText().contains(
        "您被请出了互动区【王老师的互动区】！"));
    EXPECT_EQ(customer.Page->PageControlChat()->count(), 1);

    // the page refuses at once
    customer.Page->SelectRoom(1);
    customer.Page->EnterSelectedRoom();
    // Read without waiting, since the page answers from what it already knows. Each entry is the
    // box's title and text joined by a bar.
    EXPECT_EQ(customer.Boxes(), QStringList{"提示|您已经被加入该互动区的黑名单了！"});
    customer.CloseBoxes();
    // and so does the server, asked directly
    bool refused = false;
    // Only a reply with ok false sets the flag. If the server let him in, the flag would stay
    // false and the wait would time out.
    customer.Client.OnEnterRoom = [&](TZelAppClient*, std::unique_ptr<TMeInfo>, const TRoomItem&,
                                      bool ok, const QString&) { refused = !ok; };
    customer.Client.EnterRoom("0001", 1, "expert01", QString());
    EXPECT_TRUE(WaitUntil([&] { return refused; }));
}

TEST_F(RoomsEndToEndTest, DeletedRoomClosesOnEveryClient) {
    TRoomUser& admin = User("admin");
    TRoomUser& expert = User("expert03");
    TRoomUser& customer = User("customer03");
    ASSERT_NE(expert.Enter(3), nullptr);
    ASSERT_NE(customer.Enter(3), nullptr);
    admin.Page->SelectRoom(3);
    admin.Page->DeleteSelectedRoom();
    QMessageBox* question = nullptr;
    // findChildren also returns hidden boxes, so the visible one is picked. DeleteSelectedRoom has
    // to return with its question still open for this to work.
    for (QMessageBox* box : admin.Page->findChildren<QMessageBox*>())
        if (box->isVisible())
            question = box;
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text(), "确定要删除互动区[陈老师的互动区]吗？");
    question->button(QMessageBox::Ok)->click();

    for (TRoomUser* user : {&admin, &expert, &customer}) {
        EXPECT_TRUE(WaitUntil([&] { return user->Page->RoomList()->FindRow(3) < 0; }))
            << user->Client.MeInfo.UserId.toStdString();
        // No wait here: once the row is gone, the room window must be gone too. The admin never
        // entered, so for him this holds from the start.
        EXPECT_EQ(user->Room(3), nullptr);
    }
    EXPECT_TRUE(WaitUntil([&] { return admin.Boxes().contains("提示|删除房间成功！"); }));
    // Checked after the loop, when the deletion has already reached the customer, so a box raised
    // by it would be seen.
    EXPECT_TRUE(customer.Boxes().isEmpty());
}

TEST_F(RoomsEndToEndTest, PasswordRoomWrongThenRight) {
    TRoomUser& customer = User("customer02");
    // Answers the prompt with real key and mouse events. The last prompt found is the newest one,
    // and the final flush removes a finished prompt before the next call searches again. A failed
    // ASSERT leaves just the lambda, not the test.
    auto typePassword = [&](const QString& password) {
        customer.Page->SelectRoom(2);
        customer.Page->EnterSelectedRoom();
        auto prompts = customer.Page->findChildren<TfrmInputPwd*>();
        ASSERT_FALSE(prompts.isEmpty());
        QTest::keyClicks(prompts.last()->PasswordEdit(), password);
        QTest::mouseClick(prompts.last()->OkButton(), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    typePassword("wrong");
    EXPECT_TRUE(WaitUntil([&] { return !customer.Boxes().isEmpty(); }));
    EXPECT_EQ(customer.Boxes(), QStringList{"系统提示|互动区密码错误！"});
    // Waited for separately, because the window may close later than the error box appears.
    EXPECT_TRUE(WaitUntil([&] { return customer.Room(2) == nullptr; }));
    EXPECT_EQ(customer.Page->PageControlChat()->count(), 1);
    customer.CloseBoxes();

    typePassword("vip888");
    // The window exists before the server has accepted the password; the enabled editor is what
    // shows that entry succeeded.
    TfrmChat* room = customer.Room(2);
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return room->MessageEditor()->isEnabled(); }));
    EXPECT_TRUE(PaneShows(room->NoticePane(), "VIP专区"));
}

TEST_F(RoomsEndToEndTest, ServerRestartClosesRoomsAndTheyCanBeEnteredAgain) {
    TRoomUser& customer = User("customer01");
    ASSERT_NE(customer.Enter(1), nullptr);
    FServer->KillHard();
    // The drop reaches the page through OnDisConnect, which closes the rooms and empties the list.
    ASSERT_TRUE(WaitUntil([&] { return customer.Page->OpenRoomCount() == 0; }, 15000));
    EXPECT_EQ(customer.Page->RoomList()->Count(), 0);
    ASSERT_TRUE(FServer->Restart());
    // The client keeps the address it was built with, so the restarted server must listen on the
    // same port. As the page exists now, OnLogin also calls Connect, which brings the room list
    // back.
    ASSERT_TRUE(customer.Login());
    // Enter returns null if the room can't be selected, so its row has to be back first.
    ASSERT_TRUE(WaitUntil([&] { return customer.Page->RoomList()->FindRow(1) >= 0; }));
    TfrmChat* again = customer.Enter(1);
    ASSERT_NE(again, nullptr);
    again->MessageEditor()->setPlainText("回来了");
    again->SendMessage();
    EXPECT_TRUE(PaneShows(again->PublicPane(), "回来了"));
}

} // namespace
