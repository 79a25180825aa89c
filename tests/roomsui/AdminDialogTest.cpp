// The room administration dialogs, offscreen, filled like a user would and
// checked by the frames a real client object puts on a loopback connection.

#include "LoopbackPeer.h"

#include <CodePage.h>
#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <RoomAdminRules.h>
#include <RoomDialogs.h>
#include <RoomItem.h>
#include <TestSupport.h>
#include <ZelAppClient.h>
#include <frmAdminCreateRoom.h>
#include <frmCreateRoom.h>
#include <frmDisConnectUser.h>
#include <frmUserList.h>
#include <gtest/gtest.h>

namespace {

struct TSentFrame {
    int protocol = 0;
    QJsonObject data;
};

class AdminDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        client.SetServerAddress(QStringLiteral("127.0.0.1"), peer.Port());
        SetMe(QStringLiteral("manager01"), QStringLiteral("赵经理"), 3, QStringLiteral("0001"));
        client.Login();
        ASSERT_TRUE(WaitUntil([&] { return peer.Frames().size() == 1; }));
        FSeen = 1;
    }
    void TearDown() override {
        // Boxes and dialogs left open by a failing check.
        QList<QPointer<QDialog>> open;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w))
                open.append(d);
        for (const QPointer<QDialog>& d : open)
            delete d.data();
    }

    void SetMe(const QString& id, const QString& nick, int type, const QString& dept) {
        client.MeInfo.UserId = id;
        client.MeInfo.UserPwd = QStringLiteral("pw");
        client.MeInfo.NickName = nick;
        client.MeInfo.UserType = type;
        client.MeInfo.Deptid = dept;
    }

    // The next frame the peer received, decoded with the wire's code page
    // and an independent JSON parser.
    TSentFrame Next() {
        EXPECT_TRUE(WaitUntil([&] { return peer.Frames().size() > FSeen; })) << "no frame arrived";
        if (peer.Frames().size() <= FSeen)
            return {};
        TCodePage gbk(QStringLiteral("GBK"));
        const QJsonObject envelope =
            QJsonDocument::fromJson(gbk.Decode(peer.Frames()[FSeen++]).toUtf8()).object();
        TSentFrame f;
        f.protocol = envelope.value("protocol").toInt();
        f.data = QJsonDocument::fromJson(envelope.value("data").toString().toUtf8()).object();
        return f;
    }
    // Proves that nothing went out before it: a marker command follows and
    // must be the very next frame.
    void ExpectNothingSent() {
        client.DisConnectUser(QStringLiteral("marker"), QStringLiteral("marker"));
        const TSentFrame f = Next();
        EXPECT_EQ(f.protocol, 10025);
        EXPECT_EQ(f.data.value("userid").toString(), QStringLiteral("marker"));
    }

    static QMessageBox* OpenBox(QWidget* under) {
        QApplication::processEvents();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w);
                box && box->isVisible() && (!under || box->parentWidget() == under))
                return box;
        return nullptr;
    }
    static void CloseBoxes() {
        while (QMessageBox* box = OpenBox(nullptr)) {
            box->close();
            QApplication::processEvents();
        }
    }
    static void FlushDeletes() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    TLoopbackPeer peer;
    TZelAppClient client;
    QWidget host;
    qsizetype FSeen = 0;
};

TEST_F(AdminDialogTest, DialogChosenByUserTypeWithPresets) {
    const struct {
        int type;
        const char* className; // nullptr: no dialog
        QString caption;
        QString dept;
        bool deptReadOnly;
    } cases[] = {
        {1, nullptr, {}, {}, false},
        {4, nullptr, {}, {}, false},
        {2, "TfrmCreateRoom", QStringLiteral("创建新的互动区"), {}, false},
        {3, "TfrmAdminCreateRoom", QStringLiteral("创建互动区"), QStringLiteral("0001"), true},
        {99, "TfrmAdminCreateRoom", QStringLiteral("创建互动区"), QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // A super administrator's own department is empty after signing on.
        SetMe(QStringLiteral("u"), QStringLiteral("王老师"), c.type,
              c.type == 99 ? QString() : QStringLiteral("0001"));
        QPointer<TfrmCreateRoom> d = CreateNewRoom(&host, &client, c.type);
        if (!c.className) {
            EXPECT_TRUE(d.isNull());
            continue;
        }
        ASSERT_FALSE(d.isNull());
        EXPECT_STREQ(d->metaObject()->className(), c.className);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->windowTitle(), c.caption);
        EXPECT_EQ(d->EdtName->text(), QStringLiteral("王老师的互动区"));
        EXPECT_EQ(d->MmoMark->toPlainText(), QStringLiteral("王老师的互动区欢迎你！"));
        EXPECT_EQ(d->EdtName->maxLength(), 30);
        EXPECT_EQ(d->EdtPwd->maxLength(), 16);
        if (auto* admin = qobject_cast<TfrmAdminCreateRoom*>(d.data())) {
            EXPECT_EQ(admin->EdtDeptId->text(), c.dept);
            EXPECT_EQ(admin->EdtDeptId->isReadOnly(), c.deptReadOnly);
            EXPECT_FALSE(admin->EdtCreateUserName->isReadOnly());
            EXPECT_EQ(admin->EdtCreateUserName->maxLength(), 16);
        }
        d->BtnCancel->click();
        FlushDeletes();
        EXPECT_TRUE(d.isNull()) << "a cancelled dialog is freed";
    }
    ExpectNothingSent();
}

TEST_F(AdminDialogTest, ExpertCreatesForHimselfAndWaitsForHisAnswer) {
    SetMe(QStringLiteral("expert01"), QStringLiteral("王老师"), 2, QStringLiteral("0001"));
    QPointer<TfrmCreateRoom> d = CreateNewRoom(&host, &client, 2);
    ASSERT_FALSE(d.isNull());
    d->EdtName->setText(QStringLiteral("  黄金屋 "));
    d->EdtPwd->setText(QStringLiteral(" vip888 "));
    d->MmoMark->setPlainText(QStringLiteral(" 说明\"/ "));
    d->BtnOk->click();

    const TSentFrame f = Next();
    EXPECT_EQ(f.protocol, 10002);
    EXPECT_EQ(f.data, QJsonObject({{"roomname", "黄金屋"},
                                   {"roompwd", "vip888"},
                                   {"userid", "expert01"},
                                   {"deptid", "0001"},
                                   {"roommark", "说明\"/"},
                                   {"roomnotice", RoomWelcomeNotice()},
                                   {"workuser", "expert01"}}));
    ASSERT_FALSE(d.isNull());
    EXPECT_FALSE(d->isVisible());
    EXPECT_TRUE(d->WaitingForAnswer());

    // Another operator's room, broadcast to this client: not his answer.
    TRoomItem other;
    other.RoomName = QStringLiteral("别人的");
    other.WorkUser = QStringLiteral("admin");
    other.NeedPwd = true;
    DoCreateRoomAnswer(&client, &other, QString(), &host);
    FlushDeletes();
    EXPECT_FALSE(d.isNull());
    EXPECT_EQ(OpenBox(nullptr), nullptr);
    EXPECT_TRUE(other.RoomPwd.isEmpty());

    // His own answer, which carries no password.
    TRoomItem mine;
    mine.RoomID = 12;
    mine.RoomName = QStringLiteral("黄金屋");
    mine.WorkUser = QStringLiteral("EXPERT01");
    mine.NeedPwd = true;
    DoCreateRoomAnswer(&client, &mine, QString(), &host);
    FlushDeletes();
    EXPECT_TRUE(d.isNull());
    QMessageBox* box = OpenBox(&host);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("提示"));
    EXPECT_EQ(box->text(), QStringLiteral("创建互动区[黄金屋]成功！"));
    EXPECT_EQ(box->icon(), QMessageBox::Information);
    EXPECT_EQ(mine.RoomPwd, QStringLiteral("vip888")) << "the record keeps the password sent";
    CloseBoxes();
}

TEST_F(AdminDialogTest, RefusedCreateOffersTheDialogAgain) {
    QPointer<TfrmCreateRoom> d = CreateNewRoom(&host, &client, 3);
    auto* admin = qobject_cast<TfrmAdminCreateRoom*>(d.data());
    ASSERT_NE(admin, nullptr);
    admin->EdtCreateUserName->setText(QStringLiteral("customer01"));
    admin->BtnOk->click();
    const TSentFrame f = Next();
    EXPECT_EQ(f.protocol, 10002);
    EXPECT_EQ(f.data.value("userid").toString(), QStringLiteral("customer01"));
    EXPECT_EQ(f.data.value("deptid").toString(), QStringLiteral("0001"));
    EXPECT_EQ(f.data.value("workuser").toString(), QStringLiteral("manager01"));
    EXPECT_FALSE(admin->isVisible());

    DoCreateRoomAnswer(&client, nullptr, QStringLiteral("该用户不是专家，不能拥有互动区！"), &host);
    ASSERT_FALSE(d.isNull());
    EXPECT_TRUE(d->isVisible());
    EXPECT_FALSE(d->WaitingForAnswer());
    EXPECT_EQ(admin->EdtCreateUserName->text(), QStringLiteral("customer01"));
    QMessageBox* box = OpenBox(d);
    ASSERT_NE(box, nullptr) << "the error shows over the dialog";
    EXPECT_EQ(box->windowTitle(), QStringLiteral("错误"));
    EXPECT_EQ(box->text(), QStringLiteral("该用户不是专家，不能拥有互动区！"));
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    CloseBoxes();

    // Corrected and sent again; the second answer succeeds and frees it.
    admin->EdtCreateUserName->setText(QStringLiteral("expert02"));
    admin->BtnOk->click();
    EXPECT_EQ(Next().data.value("userid").toString(), QStringLiteral("expert02"));
    TRoomItem room;
    room.RoomName = QStringLiteral("赵经理的互动区");
    room.WorkUser = QStringLiteral("manager01");
    DoCreateRoomAnswer(&client, &room, QString(), &host);
    FlushDeletes();
    EXPECT_TRUE(d.isNull());
    CloseBoxes();
}

// Each check of "确定" in its order, through the real dialog: the message,
// the focused field, the dialog still open and nothing sent.
TEST_F(AdminDialogTest, InputChecksKeepTheDialogOpen) {
    const struct {
        const char* what;
        int type;
        QString name, expert, dept, mark;
        QString message;
        const char* focus; // the focused field's member name
    } cases[] = {
        {"blank name", 99, " ", "e", "d", "m", QStringLiteral("互动区名称不能为空！"), "EdtName"},
        {"blank expert", 99, "r", "  ", "d", "m", QStringLiteral("互动区专家用户名不能为空！"),
         "EdtCreateUserName"},
        {"blank department", 99, "r", "e", " ", "m", QStringLiteral("互动区部门ID不能为空！"),
         "EdtDeptId"},
        {"blank description", 99, "r", "e", "d", "\n ", QStringLiteral("互动区描述不能为空！"),
         "MmoMark"},
        {"expert: blank description", 2, "r", "", "", "", QStringLiteral("互动区描述不能为空！"),
         "MmoMark"},
    };
    host.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QPointer<TfrmCreateRoom> d = CreateNewRoom(&host, &client, c.type);
        ASSERT_FALSE(d.isNull());
        d->EdtName->setText(c.name);
        d->MmoMark->setPlainText(c.mark);
        QWidget* focus = nullptr;
        if (auto* admin = qobject_cast<TfrmAdminCreateRoom*>(d.data())) {
            admin->EdtCreateUserName->setText(c.expert);
            admin->EdtDeptId->setText(c.dept);
            focus = QString(c.focus) == "EdtCreateUserName" ? admin->EdtCreateUserName
                    : QString(c.focus) == "EdtDeptId"       ? admin->EdtDeptId
                                                            : nullptr;
        }
        if (!focus)
            focus = QString(c.focus) == "EdtName" ? static_cast<QWidget*>(d->EdtName) : d->MmoMark;
        d->EdtPwd->setFocus();
        d->BtnOk->click();
        QMessageBox* box = OpenBox(d);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("提示"));
        EXPECT_EQ(box->text(), c.message);
        EXPECT_EQ(box->icon(), QMessageBox::Information);
        CloseBoxes();
        EXPECT_EQ(d->focusWidget(), focus);
        EXPECT_TRUE(d->isVisible());
        EXPECT_FALSE(d->WaitingForAnswer());
        d->BtnCancel->click();
        FlushDeletes();
    }
    ExpectNothingSent();
}

TEST_F(AdminDialogTest, EditSendsTheRoomsOwnerDepartmentAndKeptPassword) {
    TRoomItem room;
    room.RoomID = 2;
    room.RoomName = QStringLiteral("贵宾室");
    room.RoomPwd = QStringLiteral("vip888");
    room.NeedPwd = true;
    room.Mark = QStringLiteral("旧描述");
    room.Deptid = QStringLiteral("0002");
    room.CreateUser = QStringLiteral("expert02");

    // Administrators: the owner and department are shown and fixed.
    QPointer<TfrmCreateRoom> d = EditRoom(&host, &client, 99, room);
    auto* admin = qobject_cast<TfrmAdminCreateRoom*>(d.data());
    ASSERT_NE(admin, nullptr);
    EXPECT_EQ(admin->windowTitle(), QStringLiteral("编辑互动区"));
    EXPECT_EQ(admin->EdtPwd->text(), QStringLiteral("vip888"));
    EXPECT_EQ(admin->EdtCreateUserName->text(), QStringLiteral("expert02"));
    EXPECT_TRUE(admin->EdtCreateUserName->isReadOnly());
    EXPECT_EQ(admin->EdtDeptId->text(), QStringLiteral("0002"));
    EXPECT_TRUE(admin->EdtDeptId->isReadOnly());
    admin->EdtName->setText(QStringLiteral(" 新贵宾室 "));
    admin->BtnOk->click();
    EXPECT_EQ(Next().data, QJsonObject({{"roomid", 2},
                                        {"roomname", "新贵宾室"},
                                        {"roompwd", "vip888"},
                                        {"roommark", "旧描述"},
                                        {"deptid", "0002"},
                                        {"createuser", "expert02"}}));
    FlushDeletes();
    EXPECT_TRUE(d.isNull());

    // The expert's dialog edits in his own department.
    SetMe(QStringLiteral("expert02"), QStringLiteral("李老师"), 2, QStringLiteral("0001"));
    d = EditRoom(&host, &client, 2, room);
    ASSERT_FALSE(d.isNull());
    EXPECT_EQ(qobject_cast<TfrmAdminCreateRoom*>(d.data()), nullptr);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("编辑互动区"));
    EXPECT_EQ(d->RoomID(), 2);
    EXPECT_EQ(d->CreateUser(), QStringLiteral("expert02"));
    // Cleared on purpose: the room loses its password.
    d->EdtPwd->selectAll();
    QTest::keyClick(d->EdtPwd, Qt::Key_Backspace);
    d->BtnOk->click();
    const TSentFrame f = Next();
    EXPECT_EQ(f.protocol, 10013);
    EXPECT_EQ(f.data.value("roompwd").toString(), QString());
    EXPECT_EQ(f.data.value("deptid").toString(), QStringLiteral("0001"));
    EXPECT_EQ(f.data.value("createuser").toString(), QStringLiteral("expert02"));

    // Customers and CTA-IB users get no edit dialog.
    EXPECT_EQ(EditRoom(&host, &client, 1, room), nullptr);
    EXPECT_EQ(EditRoom(&host, &client, 4, room), nullptr);
}

TEST_F(AdminDialogTest, EditOfARoomWithAnUnknownPasswordNeverWipesIt) {
    TRoomItem room; // as a create answer without a password leaves it
    room.RoomID = 9;
    room.RoomName = QStringLiteral("新房");
    room.NeedPwd = true;
    room.Mark = QStringLiteral("描述");
    room.Deptid = QStringLiteral("0001");
    room.CreateUser = QStringLiteral("expert01");
    QPointer<TfrmCreateRoom> d = EditRoom(&host, &client, 3, room);
    ASSERT_FALSE(d.isNull());
    d->BtnOk->click();
    QMessageBox* box = OpenBox(d);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), TEditedRoomPassword::RetypeMessage());
    CloseBoxes();
    ASSERT_FALSE(d.isNull());
    EXPECT_TRUE(d->isVisible());
    ExpectNothingSent();

    QTest::keyClicks(d->EdtPwd, QStringLiteral("abc123"));
    d->BtnOk->click();
    const TSentFrame f = Next();
    EXPECT_EQ(f.protocol, 10013);
    EXPECT_EQ(f.data.value("roompwd").toString(), QStringLiteral("abc123"));
}

TEST_F(AdminDialogTest, ListDialogsSendTheTickedEntries) {
    const struct {
        const char* what;
        bool backList;
        QString list;
        QStringList shown;
        QList<int> untick;
        int protocol; // 0: nothing sent
        const char* key;
        QString sent;
    } cases[] = {
        {"blacklist unchanged", true, "u1|u2|", {"u1", "u2"}, {}, 10015, "backlist", "|u1|u2|"},
        {"blacklist, middle entry unticked",
         true,
         "|a|b|c|",
         {"a", "b", "c"},
         {1},
         10015,
         "backlist",
         "|a|c|"},
        {"assistants all unticked",
         false,
         "|ib01|ib02|",
         {"ib01", "ib02"},
         {0, 1},
         10016,
         "assistant",
         "|"},
        {"empty blacklist sends nothing", true, "", {}, {}, 0, "", ""},
        {"blank assistant list sends nothing", false, "| |", {}, {}, 0, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget roomWindow;
        QPointer<TfrmUserList> d =
            c.backList ? ShowBackList(&roomWindow, &client, 7, QStringLiteral("0002"), c.list)
                       : ShowAssistantList(&roomWindow, &client, 7, QStringLiteral("0002"), c.list);
        ASSERT_FALSE(d.isNull());
        EXPECT_EQ(d->windowTitle(),
                  c.backList ? QStringLiteral("黑名单列表") : QStringLiteral("助理列表"));
        QStringList shown;
        for (int i = 0; i < d->CheckList->count(); ++i) {
            shown << d->CheckList->item(i)->text();
            EXPECT_EQ(d->CheckList->item(i)->checkState(), Qt::Checked);
        }
        EXPECT_EQ(shown, c.shown);
        for (int i : c.untick)
            d->CheckList->item(i)->setCheckState(Qt::Unchecked);
        d->BtnOk->click();
        FlushDeletes();
        EXPECT_TRUE(d.isNull()) << "closed either way";
        if (c.protocol == 0) {
            ExpectNothingSent();
            continue;
        }
        const TSentFrame f = Next();
        EXPECT_EQ(f.protocol, c.protocol);
        EXPECT_EQ(f.data, QJsonObject({{"deptid", "0002"}, {c.key, c.sent}, {"roomid", 7}}));
    }
}

TEST_F(AdminDialogTest, ListDialogGoesAwayWithItsRoomWindow) {
    auto* roomWindow = new QWidget;
    QPointer<TfrmUserList> d =
        ShowBackList(roomWindow, &client, 7, QStringLiteral("0002"), QStringLiteral("|u1|"));
    ASSERT_FALSE(d.isNull());
    QPointer<TfrmDisConnectUser> off =
        ForceUserOffline(roomWindow, &client, QStringLiteral("u1"), QStringLiteral("客户一"));
    off->BtnOk->click(); // its refusal box is open too
    ASSERT_NE(OpenBox(off), nullptr);
    delete roomWindow; // kicked, deleted room or dropped link
    EXPECT_TRUE(d.isNull());
    EXPECT_TRUE(off.isNull());
    EXPECT_EQ(OpenBox(nullptr), nullptr);
    ExpectNothingSent();
}

TEST_F(AdminDialogTest, ForceOffNeedsAReason) {
    const QString name = QStringLiteral("<b>钱顾问</b>&amp;");
    QPointer<TfrmDisConnectUser> d = ForceUserOffline(&host, &client, QStringLiteral("ib01"), name);
    ASSERT_FALSE(d.isNull());
    EXPECT_EQ(d->windowTitle(), QStringLiteral("强制用户下线"));
    EXPECT_EQ(d->LbHint->textFormat(), Qt::PlainText);
    EXPECT_EQ(d->LbHint->text(),
              QStringLiteral("您将强制用户") + name + QStringLiteral("退出系统！请输入理由！"));
    d->MmoReason->setPlainText(QStringLiteral("  \n  "));
    d->BtnOk->click();
    QMessageBox* box = OpenBox(d);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("提示"));
    EXPECT_EQ(box->text(), QStringLiteral("请输入您强制对方下线的理由！"));
    CloseBoxes();
    ASSERT_FALSE(d.isNull());
    EXPECT_TRUE(d->isVisible());
    ExpectNothingSent();

    d->MmoReason->setPlainText(QString(120, QLatin1Char('x')));
    EXPECT_EQ(d->MmoReason->toPlainText().size(), 100);
    d->MmoReason->setPlainText(QStringLiteral(" 扰乱互动区秩序 "));
    d->BtnOk->click();
    const TSentFrame f = Next();
    EXPECT_EQ(f.protocol, 10025);
    EXPECT_EQ(f.data, QJsonObject({{"userid", "ib01"}, {"reason", "扰乱互动区秩序"}}));
    FlushDeletes();
    EXPECT_TRUE(d.isNull());

    // Cancelled: nothing goes out.
    d = ForceUserOffline(&host, &client, QStringLiteral("ib01"), name);
    d->MmoReason->setPlainText(QStringLiteral("理由"));
    d->BtnCancel->click();
    FlushDeletes();
    EXPECT_TRUE(d.isNull());
    ExpectNothingSent();
}

} // namespace
