#include "../panes/HttpPeer.h"
#include "LoopbackPeer.h"

#include <CodePage.h>
#include <DataManage.h>
#include <FontColorDialog.h>
#include <HistorySchema.h>
#include <HistoryType.h>
#include <JsonObject.h>
#include <JsonWriter.h>
#include <MessageBoxService.h>
#include <MessageHtml.h>
#include <MessagePane.h>
#include <PathInfo.h>
#include <ProtocolData.h>
#include <ProtocolNumbers.h>
#include <QBuffer>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <TestSupport.h>
#include <UserData.h>
#include <UserOption.h>
#include <ViewHistory.h>
#include <ZelAppClient.h>
#include <frmChat.h>
#include <gtest/gtest.h>
#include <signal.h>

namespace {

struct TSentFrame {
    int Protocol = 0;
    QString Data;
};

struct ChatWindowFixture : ::testing::Test {
    QTemporaryDir dir;
    TLoopbackPeer peer;
    std::unique_ptr<TZelAppClient> client;
    QList<TMessageBoxRequest> boxes;

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        PathInfo().SetDataDir(dir.path());
        PathInfo().SetProgramDir(dir.path());
        WriteOptions(QString());
        client = std::make_unique<TZelAppClient>();
        client->MeInfo.UserId = QStringLiteral("me");
        client->MeInfo.NickName = QStringLiteral("本人");
        client->MeInfo.UserType = 2;
        TMessageBoxService::SetPresenter([this](QWidget*, const TMessageBoxRequest& r) {
            boxes.append(r);
            return QMessageBox::Ok;
        });
    }
    void TearDown() override {
        TMessageBoxService::SetPresenter({});
        client.reset();
        PathInfo().SetDataDir(QString());
        PathInfo().SetProgramDir(QString());
    }

    // clientLines: more lines of the section "Client".
    void WriteOptions(const QString& teachProgram, const QString& clientLines = {}) {
        QFile ini(PathInfo().ConfigFile());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        QString text = QStringLiteral("[Server]\r\nHost=127.0.0.1\r\nPort=%1\r\n").arg(peer.Port());
        text += QStringLiteral("[Client]\r\n") + clientLines;
        if (!teachProgram.isEmpty())
            text += QStringLiteral("TeachPluginProgram=") + teachProgram + QStringLiteral("\r\n");
        ini.write(text.toUtf8());
    }

    std::unique_ptr<TfrmChat> MakeWindow(int userType, const QString& assistants = {}) {
        client->MeInfo.UserType = userType;
        auto w = std::make_unique<TfrmChat>(client.get(), nullptr);
        w->SetCreateUser(QStringLiteral("teacher"));
        w->SetNickName(QStringLiteral("李老师"));
        w->SetAssistantList(assistants);
        w->SetRoomdeptid(QStringLiteral("d1"));
        w->SetRoomID(12);
        w->UpdateControl(userType);
        w->resize(1200, 800);
        w->show();
        w->EnableAllControl(true);
        return w;
    }

    template <typename T> static T* Find(TfrmChat& w, const char* name) {
        T* child = w.findChild<T*>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    QList<TSentFrame> RoomFrames(int protocol) {
        QList<TSentFrame> out;
        for (const QByteArray& f : peer.Frames()) {
            TSentFrame s;
            int version = 0;
            ResolveProtocolData(TCodePage().Decode(f), s.Protocol, s.Data, version);
            if (s.Protocol == protocol)
                out.append(s);
        }
        return out;
    }

    void ConnectClient() {
        client->Login();
        ASSERT_TRUE(WaitUntil([&] { return peer.HasClient() && !peer.Frames().isEmpty(); }));
    }
};

const QString kMembers = QStringLiteral(
    "{\"userlist\":[{\"userid\":\"me\",\"usertype\":2,\"sex\":0,\"username\":\"本人\"},"
    "{\"userid\":\"cust\",\"usertype\":1,\"sex\":1,\"username\":\"客户甲\"},"
    "{\"userid\":\"asst\",\"usertype\":4,\"sex\":0,\"username\":\"助理乙\"},"
    "{\"userid\":\"ib\",\"usertype\":4,\"sex\":0,\"username\":\"<b>IB</b>\"},"
    "{\"userid\":\"TEACHER\",\"usertype\":2,\"sex\":0,\"username\":\"李老师\"}]}");

// The visibility table applied to a real window, one row per kind of viewer.
TEST_F(ChatWindowFixture, VisibilityByUserType) {
    const struct {
        const char* Name;
        int Type;
        QString Assistants;
        bool Composer, UserList, NoticeComposer, Expert, Disclaimer;
        int RightBottomHeight;
    } cases[] = {
        {"customer", 1, {}, false, false, false, true, true, 185},
        {"expert", 2, {}, true, true, true, false, false, 280},
        {"dept admin", 3, {}, true, true, true, false, false, 280},
        {"assistant", 4, QStringLiteral("|me|"), true, true, true, false, false, 280},
        {"CTA-IB", 4, QStringLiteral("|other|"), false, false, false, true, false, 185},
        {"super admin", 99, {}, true, true, true, false, false, 280},
    };
    for (const auto& c : cases) {
        auto w = MakeWindow(c.Type, c.Assistants);
        const auto shown = [&](const char* name) {
            QWidget* child = Find<QWidget>(*w, name);
            return child && child->isVisibleTo(w.get());
        };
        EXPECT_EQ(shown("PlZhiLin"), c.Composer) << c.Name;
        EXPECT_EQ(shown("GbUserList"), c.UserList) << c.Name;
        EXPECT_EQ(shown("GbInputNotice"), c.NoticeComposer) << c.Name;
        EXPECT_EQ(shown("GbZhuanJiaZl"), c.Expert) << c.Name;
        EXPECT_EQ(shown("FXHint"), c.Disclaimer) << c.Name;
        EXPECT_EQ(Find<QWidget>(*w, "RightBottom")->height(), c.RightBottomHeight) << c.Name;
        // No course: no plug-in strip and no music button for anybody.
        EXPECT_FALSE(shown("PanelSV")) << c.Name;
        EXPECT_FALSE(shown("BtnMusic")) << c.Name;
        EXPECT_FALSE(shown("PlWait")) << c.Name;
        // Features of later editions are there but cannot be used.
        for (const char* later : {"BtnMesFace", "BtnOPenImg", "BtnCutScreen", "BtnCreateZhiLin"})
            EXPECT_FALSE(Find<QWidget>(*w, later)->isEnabled()) << c.Name << " " << later;
    }
}

TEST_F(ChatWindowFixture, ModulesShowRealTradeAndMicroblogBoxes) {
    client->MeInfo.EnumModule = QStringLiteral("10,80");
    auto customer = MakeWindow(1);
    EXPECT_TRUE(Find<QCheckBox>(*customer, "chkSpjy")->isVisibleTo(customer.get()));
    EXPECT_TRUE(customer->IsRealTradeLinked());
    EXPECT_FALSE(Find<QCheckBox>(*customer, "CbMesWeibo")->isVisibleTo(customer.get()));
    client->MeInfo.EnumModule = QStringLiteral("90");
    auto again = MakeWindow(1);
    EXPECT_FALSE(again->IsRealTradeLinked());
    EXPECT_TRUE(Find<QCheckBox>(*again, "CbMesWeibo")->isVisibleTo(again.get()));
}

TEST_F(ChatWindowFixture, WaitingPanelUntilEntryConfirmed) {
    auto w = MakeWindow(1);
    w->EnableAllControl(false);
    EXPECT_TRUE(Find<QLabel>(*w, "PlWait")->isVisible());
    EXPECT_EQ(Find<QLabel>(*w, "PlWait")->text(), QStringLiteral("正在连接......请稍候！"));
    EXPECT_FALSE(Find<QPushButton>(*w, "BtnSendMes")->isEnabled());
    EXPECT_FALSE(Find<QTextEdit>(*w, "MmoMesContent")->isEnabled());
    w->EnableAllControl(true);
    EXPECT_FALSE(Find<QLabel>(*w, "PlWait")->isVisible());
    EXPECT_TRUE(Find<QPushButton>(*w, "BtnSendMes")->isEnabled());
    EXPECT_FALSE(Find<QToolButton>(*w, "BtnMesFace")->isEnabled());
    EXPECT_TRUE(w->PublicPane()->toPlainText().contains(QStringLiteral("【互动区使用指南】")));
}

// The waiting panel stays in the middle of the window when it is resized.
TEST_F(ChatWindowFixture, WaitingPanelStaysCentred) {
    auto w = MakeWindow(1);
    w->EnableAllControl(false);
    auto* wait = Find<QLabel>(*w, "PlWait");
    for (const QSize size : {QSize(1400, 900), QSize(830, 640), QSize(1200, 800)}) {
        w->resize(size);
        QCoreApplication::processEvents();
        EXPECT_LE((wait->geometry().center() - w->rect().center()).manhattanLength(), 2)
            << size.width();
    }
}

TEST_F(ChatWindowFixture, MemberListRecipientsAndExpertState) {
    auto staff = MakeWindow(2);
    EXPECT_EQ(staff->ExpertStateText(), QStringLiteral("【李老师】 专家状态：离线   "));
    staff->SetUserInfoList(kMembers);
    EXPECT_EQ(staff->OnlineUserCount(), 5);
    EXPECT_EQ(Find<QGroupBox>(*staff, "GbUserList")->title(), QStringLiteral("在线用户(5)"));
    EXPECT_EQ(staff->RecipientBox()->itemText(0), QStringLiteral("所有用户"));
    EXPECT_EQ(staff->RecipientBox()->itemText(4), QStringLiteral("[IB]<b>IB</b>"));
    EXPECT_EQ(staff->UserListView()->item(1)->text(), QStringLiteral("客户甲[cust]"));
    EXPECT_EQ(Find<QLabel>(*staff, "PlZhuanJiaState")->textFormat(), Qt::PlainText);
    EXPECT_EQ(staff->ExpertStateText(), QStringLiteral("【李老师】 专家状态：在线   "));
    EXPECT_EQ(staff->FindNickName(QStringLiteral("CUST")), QStringLiteral("客户甲"));

    staff->SelectRecipient(QStringLiteral("cust"));
    staff->DeleteUserItem(QStringLiteral("Cust"));
    EXPECT_EQ(staff->RecipientBox()->currentIndex(), 0);
    EXPECT_EQ(Find<QGroupBox>(*staff, "GbUserList")->title(), QStringLiteral("在线用户(4)"));
    staff->DeleteUserItem(QStringLiteral("teacher"));
    EXPECT_EQ(staff->ExpertStateText(), QStringLiteral("【李老师】 专家状态：离线   "));
    EXPECT_TRUE(staff->IsMusicReady());

    auto customer = MakeWindow(1, QStringLiteral("|asst|"));
    customer->SetUserInfoList(kMembers);
    QStringList entries;
    for (int i = 0; i < customer->RecipientBox()->count(); ++i)
        entries << customer->RecipientBox()->itemText(i);
    EXPECT_EQ(entries,
              (QStringList{QStringLiteral("所有用户"), QStringLiteral("[专家]本人"),
                           QStringLiteral("[助理]助理乙"), QStringLiteral("[专家]李老师")}));

    // A damaged list from a peer leaves an empty list, not a crash.
    customer->SetUserInfoList(QStringLiteral("{\"userlist\":[{\"userid\":"));
    EXPECT_EQ(customer->OnlineUserCount(), 0);
    EXPECT_EQ(customer->RecipientBox()->count(), 1);
}

// Rows read nickname[ID] and show whole in the user list, at the room's
// size on a large and on a 1024×768 screen; a peer's very long nickname
// widens the column only up to a bound.
TEST_F(ChatWindowFixture, TheUserListShowsNamesWhole) {
    const QString members = QStringLiteral(
        "{\"userlist\":[{\"userid\":\"expert01\",\"usertype\":2,\"sex\":0,"
        "\"username\":\"王老师\"},{\"userid\":\"customer01\",\"usertype\":1,\"sex\":0,"
        "\"username\":\"张三\"},{\"userid\":\"customer02\",\"usertype\":1,\"sex\":1,"
        "\"username\":\"李小四\"}]}");
    for (const QSize size : {QSize(1400, 880), QSize(830, 640)}) {
        SCOPED_TRACE(size.width());
        auto w = MakeWindow(2);
        w->resize(size);
        w->SetUserInfoList(members);
        QCoreApplication::processEvents();
        QListWidget* list = w->UserListView();
        list->doItemsLayout();
        ASSERT_EQ(list->count(), 3);
        for (int row = 0; row < list->count(); ++row) {
            SCOPED_TRACE(list->item(row)->text().toStdString());
            EXPECT_LE(list->sizeHintForIndex(list->model()->index(row, 0)).width(),
                      list->viewport()->width());
        }
        EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
    }

    auto w = MakeWindow(2);
    w->resize(830, 640);
    w->SetUserInfoList(QStringLiteral("{\"userlist\":[{\"userid\":\"x\",\"usertype\":1,"
                                      "\"sex\":0,\"username\":\"%1\"}]}")
                           .arg(QString(200, QChar(0x957f))));
    QCoreApplication::processEvents();
    EXPECT_LE(Find<QGroupBox>(*w, "GbUserList")->width(), 240);
    EXPECT_GE(Find<QGroupBox>(*w, "GbInputNotice")->width(), 200);
    EXPECT_EQ(w->UserListView()->item(0)->toolTip(), w->UserListView()->item(0)->text());
}

TEST_F(ChatWindowFixture, UserMenuForSelection) {
    auto w = MakeWindow(2, QStringLiteral("|asst|"));
    w->SetUserInfoList(kMembers);
    const auto visible = [&](const char* name) {
        return w->UserMenu()->findChild<QAction*>(QLatin1String(name))->isVisible();
    };
    w->SelectRecipient(QStringLiteral("ib"));
    ASSERT_TRUE(w->PrepareUserMenu());
    EXPECT_TRUE(visible("mnSetAssistant"));
    EXPECT_TRUE(visible("mnKick"));
    w->SelectRecipient(QStringLiteral("asst"));
    ASSERT_TRUE(w->PrepareUserMenu());
    EXPECT_FALSE(visible("mnSetAssistant"));
    EXPECT_TRUE(visible("mnKick"));
    w->SelectRecipient(QStringLiteral("me"));
    ASSERT_TRUE(w->PrepareUserMenu());
    EXPECT_FALSE(visible("mnSetAssistant"));
    EXPECT_FALSE(visible("mnKick"));
    EXPECT_TRUE(visible("mnViewBackList"));

    auto customer = MakeWindow(1);
    EXPECT_FALSE(customer->PrepareUserMenu());
}

// The message leaves through the real client onto a loopback server.
TEST_F(ChatWindowFixture, SendingPutsTheMessageFrameOnTheWire) {
    ConnectClient();
    auto w = MakeWindow(2);
    w->SetUserInfoList(kMembers);

    // To oneself: refused before anything leaves; the text stays.
    w->SelectRecipient(QStringLiteral("ME"));
    w->MessageEditor()->setPlainText(QStringLiteral("自言自语"));
    Find<QPushButton>(*w, "BtnSendMes")->click();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].Text, QStringLiteral("不能给自己发消息！"));
    EXPECT_EQ(boxes[0].Title, QStringLiteral("提示"));
    EXPECT_EQ(w->MessageEditor()->toPlainText(), QStringLiteral("自言自语"));

    w->SelectRecipient(QStringLiteral("cust"));
    w->MessageEditor()->setPlainText(QStringLiteral("  你好 <b>\n"));
    Find<QPushButton>(*w, "BtnSendMes")->click();
    EXPECT_TRUE(w->MessageEditor()->toPlainText().isEmpty());
    w->SelectRecipient(QString());
    w->MessageEditor()->setPlainText(QStringLiteral("大家好"));
    Find<QPushButton>(*w, "BtnSendMes")->click();

    ASSERT_TRUE(WaitUntil([&] { return RoomFrames(PN_RoomMessage).size() >= 2; }));
    const auto frames = RoomFrames(PN_RoomMessage);
    ASSERT_EQ(frames.size(), 2); // the refused one never left
    TJsonDocument alone(frames[0].Data);
    ASSERT_TRUE(alone.IsObject());
    EXPECT_EQ(alone.Root().S("touser"), QStringLiteral("cust"));
    EXPECT_EQ(alone.Root().I32("tousertype"), 1);
    EXPECT_TRUE(alone.Root().B("isalone"));
    EXPECT_EQ(alone.Root().I32("roomid"), 12);
    EXPECT_EQ(alone.Root().S("deptid"), QStringLiteral("d1"));
    EXPECT_EQ(alone.Root().S("content"), QStringLiteral("你好&nbsp;&lt;b&gt;"));
    EXPECT_EQ(alone.Root().S("imgdata"), QStringLiteral("{\"imagelist\":[]}"));
    TJsonDocument font(alone.Root().S("font"));
    ASSERT_TRUE(font.IsObject());
    EXPECT_EQ(font.Root().I32("color"), 8388736);
    TJsonDocument pub(frames[1].Data);
    EXPECT_FALSE(pub.Root().B("isalone"));
    EXPECT_TRUE(pub.Root().S("touser").isEmpty());
}

TEST_F(ChatWindowFixture, InstructionAndNoticeFrames) {
    ConnectClient();
    auto w = MakeWindow(2);
    Find<QPushButton>(*w, "BtnSendNotice")->click();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].Text, QStringLiteral("请输入公告内容！"));
    w->InstructionEditor()->setPlainText(QStringLiteral("买入 IF1612"));
    Find<QPushButton>(*w, "BtnSendCmd")->click();
    w->NoticeEditor()->setPlainText(QStringLiteral("明日休市"));
    Find<QPushButton>(*w, "BtnSendNotice")->click();
    ASSERT_TRUE(WaitUntil([&] {
        return RoomFrames(PN_Instruction).size() == 1 && RoomFrames(PN_Notice).size() == 1;
    }));
    TJsonDocument cmd(RoomFrames(PN_Instruction)[0].Data);
    EXPECT_EQ(cmd.Root().S("content"), QStringLiteral("买入&nbsp;IF1612"));
    EXPECT_TRUE(cmd.Root().S("hidestr").isEmpty());
    TJsonDocument notice(RoomFrames(PN_Notice)[0].Data);
    TFontDescriptor noticeFont; // the notice editor's default font
    noticeFont.Color = 8388736;
    EXPECT_EQ(notice.Root().S("content"),
              MakeRoomNoticeHtml(QStringLiteral("明日休市"), noticeFont));
    EXPECT_EQ(notice.Root().I32("noticetype"), 2);
    EXPECT_EQ(notice.Root().I32("roomid"), 12);
    EXPECT_TRUE(w->InstructionEditor()->toPlainText().isEmpty());
    EXPECT_TRUE(w->NoticeEditor()->toPlainText().isEmpty());
}

// Which key sends, by the chosen mode.
TEST_F(ChatWindowFixture, SendKeys) {
    QStringList sent;
    client->SetFrameSink([&](const QString& frame) { sent << frame; });
    auto w = MakeWindow(2);
    const struct {
        bool EnterMode;
        Qt::KeyboardModifiers Modifiers;
        bool Sends;
    } cases[] = {{true, Qt::NoModifier, true},
                 {true, Qt::ControlModifier, false},
                 {false, Qt::NoModifier, false},
                 {false, Qt::ControlModifier, true}};
    for (const auto& c : cases) {
        sent.clear();
        w->SetSendKeyIsEnter(c.EnterMode);
        w->MessageEditor()->setPlainText(QStringLiteral("x"));
        w->MessageEditor()->setFocus();
        QTest::keyClick(w->MessageEditor(), Qt::Key_Return, c.Modifiers);
        EXPECT_EQ(!sent.isEmpty(), c.Sends) << c.EnterMode << " " << int(c.Modifiers);
        EXPECT_EQ(w->MessageEditor()->toPlainText().isEmpty(), c.Sends);
    }
}

TEST_F(ChatWindowFixture, RoomSettingsRoundTripThroughUserDb) {
    QFont font(QStringLiteral("黑体"));
    font.setPointSize(15);
    font.setItalic(true);
    {
        auto w = MakeWindow(2);
        w->SetMessageFont(font, QColor(0x12, 0x34, 0x56));
        w->SetSendKeyIsEnter(true);
    } // saved when the window goes
    const TUserOption option(QStringLiteral("me"));
    EXPECT_TRUE(option.SendKeyIsEnter(12));
    const TFontSetting stored = option.RoomFont(12, TRoomFontKind::Mes);
    EXPECT_EQ(stored.Name, QStringLiteral("黑体"));
    EXPECT_EQ(stored.Size, 15);
    EXPECT_EQ(stored.Color, 0x563412);
    EXPECT_TRUE(stored.Italic);

    auto again = MakeWindow(2);
    EXPECT_TRUE(again->SendKeyIsEnter());
    EXPECT_EQ(again->MessageFont().family(), QStringLiteral("黑体"));
    EXPECT_EQ(again->MessageFont().pointSize(), 15);
    EXPECT_TRUE(again->MessageFont().italic());
    EXPECT_EQ(again->MessageColor(), QColor(0x12, 0x34, 0x56));
    EXPECT_TRUE(again->InstructionFont().bold());

    // An instruction font stored without bold stays plain; stored styles
    // come back as they were left.
    {
        TUserOption stored(QStringLiteral("me"));
        TFontSetting cmd = stored.RoomFont(12, TRoomFontKind::Cmd);
        ASSERT_TRUE(cmd.Bold); // the instruction editor's default
        cmd.Bold = false;
        stored.SetRoomFont(12, TRoomFontKind::Cmd, cmd);
    }
    EXPECT_FALSE(MakeWindow(2)->InstructionFont().bold());

    // Another room keeps its defaults.
    auto other = std::make_unique<TfrmChat>(client.get(), nullptr);
    other->SetRoomID(13);
    EXPECT_FALSE(other->SendKeyIsEnter());
    EXPECT_EQ(other->MessageColor(), QColor(0x80, 0x00, 0x80));
}

TEST_F(ChatWindowFixture, NoticeShowsOnlyTheLatest) {
    auto w = MakeWindow(1);
    w->WriteStrToWeb(IT_Notice, QStringLiteral("<p>第一条</p>"));
    w->WriteStrToWeb(IT_Notice, QStringLiteral("<p>第二条</p>"));
    EXPECT_FALSE(w->NoticePane()->toPlainText().contains(QStringLiteral("第一条")));
    EXPECT_TRUE(w->NoticePane()->toPlainText().contains(QStringLiteral("第二条")));
    w->WriteStrToWeb(IT_ZhiLin, QStringLiteral("<p>指令</p>"));
    w->WriteStrToWeb(IT_UserLogin, QStringLiteral("<p>进来了</p>"));
    EXPECT_TRUE(w->InstructionPane()->toPlainText().contains(QStringLiteral("指令")));
    EXPECT_TRUE(w->PublicPane()->toPlainText().contains(QStringLiteral("进来了")));
}

// The plug-in is a tiny script: it records its arguments and its process ID,
// then waits to be ended.
struct TeachPluginFixture : ChatWindowFixture {
    QString MakeScript(const QString& name) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n"
                "out=\"$0.args\"\n"
                "echo $$ > \"$0.pid\"\n"
                ": > \"$out\"\n"
                "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out\"; done\n"
                "exec sleep 60\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    static QStringList ReadLines(const QString& file) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    static bool Alive(qint64 pid) { return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0; }
    static TRoomItem RoomWithCourse(bool running) {
        TRoomItem room;
        room.RoomID = 12;
        const qint64 now = TRoomItem::WallClockSeconds(QDateTime::currentDateTime());
        room.SVBeginTime = static_cast<quint32>(running ? now - 60 : now + 3600);
        room.SVEndTime = static_cast<quint32>(now + 7200);
        return room;
    }
};

// The plug-in gets one argument, its fields joined by "|"; the strip's
// handle is that of its own native child, the window's that of the room's
// top-level window.
TEST_F(TeachPluginFixture, StartsWithOneArgumentAndEndsOnClose) {
    const QString script = MakeScript(QStringLiteral("plugin one.sh"));
    WriteOptions(script);
    client->MeInfo.NickName = QStringLiteral("李 老师");
    auto w = MakeWindow(2);
    w->SetRoomItem(RoomWithCourse(true));
    EXPECT_TRUE(Find<QWidget>(*w, "PanelSV")->isVisible());
    EXPECT_TRUE(Find<QWidget>(*w, "BtnMusic")->isVisibleTo(w.get()));
    ASSERT_TRUE(WaitUntil([&] { return !ReadLines(script + QStringLiteral(".args")).isEmpty(); }));
    const QStringList args = ReadLines(script + QStringLiteral(".args"));
    ASSERT_EQ(args.size(), 1) << args.join(u'\n').toStdString();
    const QStringList fields = args[0].split(QLatin1Char('|'));
    ASSERT_EQ(fields.size(), 7) << args[0].toStdString();
    EXPECT_EQ(fields.mid(0, 5), (QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("6789"),
                                             QStringLiteral("me"), QStringLiteral("李 老师"),
                                             QStringLiteral("-1")}));
    QWidget* host = Find<QWidget>(*w, "PanelSVHost");
    ASSERT_NE(host->internalWinId(), 0u);
    EXPECT_EQ(host->parentWidget(), Find<QWidget>(*w, "PanelSV"));
    EXPECT_EQ(fields[5], QString::number(static_cast<quint64>(host->internalWinId())));
    EXPECT_EQ(fields[6], QString::number(static_cast<quint64>(w->window()->internalWinId())));
    EXPECT_NE(fields[5], fields[6]);
    // Only that child is a native window: a native strip or pane beside the
    // web pages' OpenGL drawing would stop the main window from repainting.
    for (QWidget* child : w->findChildren<QWidget*>()) {
        if (child != host && !child->isWindow())
            EXPECT_FALSE(child->testAttribute(Qt::WA_NativeWindow))
                << child->objectName().toStdString() << " " << child->metaObject()->className();
    }
    const qint64 pid = ReadLines(script + QStringLiteral(".pid")).value(0).toLongLong();
    ASSERT_TRUE(Alive(pid));

    // A second room's plug-in is not touched when the first window closes.
    const QString script2 = MakeScript(QStringLiteral("plugin-two.sh"));
    WriteOptions(script2);
    auto w2 = MakeWindow(1);
    w2->SetRoomItem(RoomWithCourse(true));
    ASSERT_TRUE(WaitUntil([&] {
        return !ReadLines(script2 + QStringLiteral(".pid")).isEmpty() &&
               ReadLines(script2 + QStringLiteral(".args")).size() == 1;
    }));
    const qint64 pid2 = ReadLines(script2 + QStringLiteral(".pid")).value(0).toLongLong();
    EXPECT_EQ(ReadLines(script2 + QStringLiteral(".args")).value(0).split(QLatin1Char('|')).value(4),
              QStringLiteral("0"));

    w->close();
    w.reset();
    EXPECT_TRUE(WaitUntil([&] { return !Alive(pid); }));
    EXPECT_TRUE(Alive(pid2));
    w2.reset();
    EXPECT_TRUE(WaitUntil([&] { return !Alive(pid2); }));
}

TEST_F(TeachPluginFixture, NoCourseNoPluginAndAFailedStartIsReported) {
    const QString script = MakeScript(QStringLiteral("plugin.sh"));
    WriteOptions(script);
    auto w = MakeWindow(2);
    w->SetRoomItem(RoomWithCourse(false));
    EXPECT_EQ(w->TeachPluginProcess(), nullptr);
    EXPECT_FALSE(Find<QWidget>(*w, "PanelSV")->isVisible());
    EXPECT_FALSE(Find<QWidget>(*w, "BtnMusic")->isVisibleTo(w.get()));

    WriteOptions(dir.filePath(QStringLiteral("no-such-plugin")));
    auto broken = MakeWindow(1);
    QSignalSpy failed(broken.get(), &TfrmChat::TeachPluginFailed);
    broken->SetRoomItem(RoomWithCourse(true));
    ASSERT_TRUE(WaitUntil([&] { return failed.count() == 1; }));
    EXPECT_FALSE(Find<QWidget>(*broken, "PanelSV")->isVisible());
    ASSERT_FALSE(boxes.isEmpty());
    // The fixed text and nothing else; where the plug-in is configured goes
    // to the log.
    EXPECT_EQ(boxes.back().Text, QStringLiteral("调用语音屏幕教学插件失败！"));
    EXPECT_EQ(boxes.back().Title, QStringLiteral("提示"));
    EXPECT_EQ(boxes.back().Icon, QMessageBox::Critical);
}

} // namespace

namespace {

// The history menu opens the viewer on the room's families in the user's
// own history file; without a store the host is asked instead.
TEST_F(ChatWindowFixture, HistoryMenuOpensTheViewerOnTheRoomsFamilies) {
    ASSERT_TRUE(THistorySchema::CreateDatabase(PathInfo().RecordDataFile()));
    ASSERT_TRUE(PrepareUserData(QStringLiteral("me")));
    TDataManage store;
    store.SetUserID(QStringLiteral("me"));
    const auto item = [](const QString& from, const QString& to, const QString& content, int room) {
        TMessageItem m;
        m.FromUser = from;
        m.ToUser = to;
        m.IsAlone = !to.isEmpty();
        m.Content = content;
        m.RoomID = room;
        m.Deptid = QStringLiteral("d1");
        m.CreateDate = QStringLiteral("2026-12-15 10:00:00");
        m.FontString = QStringLiteral("{\"name\":\"宋体\",\"size\":9}");
        return m;
    };
    store.SaveRoomMessage(item(QStringLiteral("cust"), {}, QStringLiteral("public-12"), 12));
    store.SaveRoomMessage(item(QStringLiteral("cust"), {}, QStringLiteral("public-13"), 13));
    store.SaveRoomMessage(
        item(QStringLiteral("me"), QStringLiteral("cust"), QStringLiteral("alone-12"), 12));
    TOrderItem order;
    order.FromUser = QStringLiteral("teacher");
    order.RoomID = 12;
    order.Deptid = QStringLiteral("d1");
    order.Content = QStringLiteral("order-12");
    order.CreateDate = QStringLiteral("2026-12-15 10:00:00");
    order.FontString = QStringLiteral("{}");
    store.SaveRoomOrder(order);

    client->MeInfo.UserType = 2;
    TfrmChat w(client.get(), &store);
    w.SetCreateUser(QStringLiteral("teacher"));
    w.SetRoomdeptid(QStringLiteral("d1"));
    w.SetRoomID(12);
    w.UpdateControl(2);
    w.show();
    const struct {
        const char* Action;
        const char* Shows;
        const char* NotShows;
    } cases[] = {{"mnPubHistory", "public-12", "public-13"},
                 {"mnAloneHistory", "alone-12", "public-12"},
                 {"mnZhilinHistory", "order-12", "public-12"}};
    for (const auto& c : cases) {
        w.findChild<QAction*>(QLatin1String(c.Action))->trigger();
        auto* viewer = w.findChild<TfrmViewHistory*>();
        ASSERT_NE(viewer, nullptr) << c.Action;
        EXPECT_TRUE(viewer->isVisible()) << c.Action;
        const QString shown = viewer->WebInfo->toPlainText();
        EXPECT_TRUE(shown.contains(QLatin1String(c.Shows))) << c.Action;
        EXPECT_FALSE(shown.contains(QLatin1String(c.NotShows))) << c.Action;
        delete viewer;
    }

    TfrmChat hostAsked(client.get(), nullptr);
    hostAsked.SetRoomID(12);
    QSignalSpy asked(&hostAsked, &TfrmChat::HistoryRequested);
    hostAsked.findChild<QAction*>(QStringLiteral("mnZhilinHistory"))->trigger();
    ASSERT_EQ(asked.count(), 1);
    EXPECT_EQ(asked[0][0].toInt(), 12);
    EXPECT_EQ(asked[0][1].toInt(), int(HT_ZhiLin));

    w.WriteStrToWeb(IT_PubMes, QStringLiteral("<p>to be cleared</p>"));
    w.findChild<QAction*>(QStringLiteral("mnPubClear"))->trigger();
    EXPECT_FALSE(w.PublicPane()->toPlainText().contains(QStringLiteral("to be cleared")));
}

} // namespace

namespace {

// Stands in for the upload worker, which a later edition brings: records
// what the window asks it to upload.
class TRecordingUploader : public IRoomPictureUploader {
public:
    void StartUpload(int roomId, const TPictureUpload& upload) override {
        Rooms << roomId;
        Uploads << upload.SaveName;
    }
    QList<int> Rooms;
    QStringList Uploads;
};

class TNoPictureSource : public IRoomPictureSource {
public:
    void PickPicture(QWidget*, TPicked) override {}
};

TEST_F(ChatWindowFixture, PicturesTravelOnlyWhileTheirTagIsInTheText) {
    QStringList frames;
    client->SetFrameSink([&](const QString& frame) { frames << frame; });
    auto w = MakeWindow(1);
    EXPECT_FALSE(Find<QToolButton>(*w, "BtnOPenImg")->isEnabled());
    TRecordingUploader uploader;
    TNoPictureSource source;
    TRoomChatFeatures features;
    features.PictureUploader = &uploader;
    features.PictureSource = &source;
    w->SetFeatures(features);
    EXPECT_TRUE(Find<QToolButton>(*w, "BtnOPenImg")->isEnabled());
    EXPECT_EQ(Find<QToolButton>(*w, "BtnOPenImg")->toolTip(), QStringLiteral("选择图片"));
    EXPECT_FALSE(Find<QToolButton>(*w, "BtnMesFace")->isEnabled());

    const auto file = [&](const char* name) {
        QFile f(dir.filePath(QLatin1String(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("picture");
        return f.fileName();
    };
    const QString md5a = QStringLiteral("0123456789abcdef0123456789abcdef");
    const QString md5b = QStringLiteral("fedcba9876543210fedcba9876543210");
    w->MessageEditor()->setPlainText(QStringLiteral("看图"));
    w->MessageEditor()->moveCursor(QTextCursor::End);
    w->InsertImage({file("a.png"), md5a.toUpper()});
    w->InsertImage({file("b.jpg"), md5b});
    EXPECT_EQ(w->MessageEditor()->toPlainText(),
              QStringLiteral("看图") + ImgTag(md5a) + ImgTag(md5b));
    // The user deletes the second picture's tag before sending.
    w->MessageEditor()->setPlainText(QStringLiteral("看图") + ImgTag(md5a));
    w->SendMessage();
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(uploader.Uploads, QStringList{md5a + QStringLiteral(".png")});
    EXPECT_EQ(uploader.Rooms, QList<int>{12});
    int protocol = 0, version = 0;
    QString data;
    ResolveProtocolData(frames[0], protocol, data, version);
    TJsonDocument doc(data);
    EXPECT_EQ(doc.Root().S("imgdata"), QStringLiteral("{\"imagelist\":[{\"filename\":\"") + md5a +
                                           QStringLiteral(".png\"}]}"));

    // The pending pictures went with that message.
    w->MessageEditor()->setPlainText(QStringLiteral("再看") + ImgTag(md5a));
    w->SendMessage();
    ASSERT_EQ(frames.size(), 2);
    ResolveProtocolData(frames[1], protocol, data, version);
    TJsonDocument second(data);
    EXPECT_EQ(second.Root().S("imgdata"), QStringLiteral("{\"imagelist\":[]}"));
    EXPECT_EQ(uploader.Uploads.size(), 1);
}

// The same picture put in twice (chosen again, or captured and chosen) is
// one entry of the message's list and one upload: two uploads would write
// one remote name at once.
TEST_F(ChatWindowFixture, APictureInsertedTwiceTravelsOnce) {
    QStringList frames;
    client->SetFrameSink([&](const QString& frame) { frames << frame; });
    auto w = MakeWindow(1);
    TRecordingUploader uploader;
    TNoPictureSource source;
    TRoomChatFeatures features;
    features.PictureUploader = &uploader;
    features.PictureSource = &source;
    w->SetFeatures(features);
    QFile f(dir.filePath(QStringLiteral("same.png")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("picture");
    f.close();
    const QString md5 = QStringLiteral("0123456789abcdef0123456789abcdef");
    w->MessageEditor()->setPlainText(QStringLiteral("两次"));
    w->MessageEditor()->moveCursor(QTextCursor::End);
    w->InsertImage({f.fileName(), md5});
    w->InsertImage({f.fileName(), md5.toUpper()});
    EXPECT_EQ(w->MessageEditor()->toPlainText(), QStringLiteral("两次") + ImgTag(md5) + ImgTag(md5));
    w->SendMessage();
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(uploader.Uploads, QStringList{md5 + QStringLiteral(".png")});
    int protocol = 0, version = 0;
    QString data;
    ResolveProtocolData(frames[0], protocol, data, version);
    EXPECT_EQ(TJsonDocument(data).Root().S("imgdata"),
              QStringLiteral("{\"imagelist\":[{\"filename\":\"") + md5 + QStringLiteral(".png\"}]}"));
}

} // namespace

namespace {

// The expert page comes from the picture host of the login answer; the
// creator's ID stays one path segment.
TEST_F(ChatWindowFixture, ExpertPageFromThePictureHost) {
    THttpPeer web;
    TCodePage gbk(QStringLiteral("GBK"));
    web.Set("/expert/teacher.html",
            THttpPeer::Response(200, "text/html",
                                gbk.Encode(QStringLiteral("<html><body><p>李老师的专家简介</p>"
                                                          "</body></html>"))));
    client->OnLogin = [](TZelAppClient*, int) {};
    TJsonWriter answer;
    answer.AddString("ftphost", QStringLiteral("127.0.0.1:%1").arg(web.Port()))
        .AddInt("usertype", 1)
        .AddInt("errorid", 0);
    client->DoReceiveData(client->Transport(), MakeProtocolData(PN_Login, answer.Text()));
    ASSERT_EQ(client->FtpHost(), QStringLiteral("127.0.0.1:%1").arg(web.Port()));

    auto w = MakeWindow(1);
    ASSERT_TRUE(WaitUntil([&] {
        return w->ExpertPane()->toPlainText().contains(QStringLiteral("李老师的专家简介"));
    }));

    // A page that names its character set is read in it.
    web.Set("/expert/utf.html",
            THttpPeer::Response(200, "text/html",
                                QStringLiteral("<html><head><meta charset=\"utf-8\"></head>"
                                               "<body>王老师简介</body></html>")
                                    .toUtf8()));
    auto utf = std::make_unique<TfrmChat>(client.get(), nullptr);
    utf->SetCreateUser(QStringLiteral("utf"));
    utf->EnableAllControl(true);
    ASSERT_TRUE(WaitUntil(
        [&] { return utf->ExpertPane()->toPlainText().contains(QStringLiteral("王老师简介")); }));

    auto hostile = std::make_unique<TfrmChat>(client.get(), nullptr);
    hostile->SetCreateUser(QStringLiteral("../../admin"));
    hostile->EnableAllControl(true);
    ASSERT_TRUE(WaitUntil([&] { return web.Requests().size() == 3; }));
    EXPECT_EQ(web.Requests().last(), QByteArray("/expert/..%2F..%2Fadmin.html"));
}

// The expert page as our CRM writes it keeps the photo and its link in the
// head and names the photo relative to the page; the pane shows both, the
// photo fetched from the page's own server. The page server is a setting.
TEST_F(ChatWindowFixture, ExpertProfileShowsThePhotoAndLinkOfThePage) {
    THttpPeer web;
    TCodePage gbk(QStringLiteral("GBK"));
    web.Set("/expert/teacher.html",
            THttpPeer::Response(
                200, "text/html",
                gbk.Encode(QStringLiteral(
                    "<html><head><a target=_blank href=http://www.example.cn/hudong.asp?pid=teacher>"
                    "<img alt=点击访问专家服务专区 border=0 src=12.png width=128 height=128/></a>"
                    "</head></html>"))));
    QImage photo(128, 128, QImage::Format_RGB32);
    photo.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "PNG");
    web.Set("/expert/12.png", THttpPeer::Response(200, "image/png", png));
    WriteOptions(QString(), QStringLiteral("ExpertPageServer=%1\r\n").arg(web.Root()));

    auto w = MakeWindow(1);
    QSignalSpy resolved(w->ExpertPane(), &TMessagePane::ImageResolved);
    ASSERT_TRUE(WaitUntil([&] { return resolved.count() == 1; }));
    EXPECT_EQ(resolved[0][0].toString(), web.Root() + QStringLiteral("expert/12.png"));
    EXPECT_TRUE(resolved[0][1].toBool());
    EXPECT_EQ(web.Requests(), (QList<QByteArray>{"/expert/teacher.html", "/expert/12.png"}));
    QTextCursor cursor(w->ExpertPane()->document());
    cursor.movePosition(QTextCursor::NextCharacter);
    const QTextCharFormat shown = cursor.charFormat();
    ASSERT_TRUE(shown.isImageFormat());
    EXPECT_EQ(shown.anchorHref(), QStringLiteral("http://www.example.cn/hudong.asp?pid=teacher"));
    const QImage drawn = w->ExpertPane()
                             ->document()
                             ->resource(QTextDocument::ImageResource,
                                        QUrl(shown.toImageFormat().name()))
                             .value<QImage>();
    EXPECT_EQ(drawn.pixelColor(10, 10), QColor(Qt::blue));
}

} // namespace

namespace {

// The font and colour dialogs are opened, not run in a loop of their own:
// a room closed meanwhile (kick, delete, drop) takes them along.
// Each font button opens the font-and-colour dialog of the talk window,
// preset with its editor's font and colour; the choice goes to that editor.
TEST_F(ChatWindowFixture, FontDialogsSetTheEditorAndCloseWithTheRoom) {
    auto w = MakeWindow(2);
    Find<QToolButton>(*w, "BtnMesFont")->click();
    auto* dialog = w->findChild<TFontColorDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(w->findChildren<QColorDialog*>().size(), 0);
    EXPECT_EQ(dialog->SelectedColor(), w->MessageColor());
    QFont chosen = w->MessageFont();
    chosen.setPointSize(20);
    dialog->SetSelectedFont(chosen);
    dialog->SetSelectedColor(QColor(0, 128, 0));
    dialog->accept();
    EXPECT_EQ(w->MessageFont().pointSize(), 20);
    EXPECT_EQ(w->MessageColor(), QColor(0, 128, 0));
    EXPECT_EQ(Find<QToolButton>(*w, "BtnMesFont")->palette().color(QPalette::ButtonText),
              QColor(0, 128, 0));

    // The instruction composer's button: one dialog, for the instruction
    // editor only.
    const QFont message = w->MessageFont();
    Find<QPushButton>(*w, "BtnZhiLinFont")->click();
    QList<TFontColorDialog*> open = w->findChildren<TFontColorDialog*>();
    ASSERT_FALSE(open.isEmpty());
    TFontColorDialog* cmd = open.back();
    EXPECT_EQ(cmd->SelectedFont().bold(), w->InstructionFont().bold());
    cmd->SetSelectedColor(QColor(0, 0, 255));
    cmd->accept();
    EXPECT_EQ(Find<QTextEdit>(*w, "MmoZhiLin")->palette().color(QPalette::Text),
              QColor(0, 0, 255));
    EXPECT_EQ(w->MessageFont(), message);

    // A dialog still open when the room goes.
    Find<QPushButton>(*w, "BtnNoticeFont")->click();
    QPointer<TFontColorDialog> still = w->findChildren<TFontColorDialog*>().value(0);
    ASSERT_TRUE(still);
    w->close();
    EXPECT_FALSE(still && still->isVisible());
    w.reset();
    EXPECT_TRUE(still.isNull());
}

} // namespace
