#include "ShellFixture.h"

#include <ContactDirectory.h>
#include <CrmDialect.h>
#include <CustomerListModel.h>
#include <HistorySchema.h>
#include <IniFile.h>
#include <LaterFeature.h>
#include <MessagePane.h>
#include <PathInfo.h>
#include <QAction>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPaintEvent>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <SignInValues.h>
#include <UserOption.h>
#include <ViewHistory.h>
#include <frmCustomer.h>

using TMainWindowTest = TShellFixture;

TEST_F(TMainWindowTest, SuccessfulLoginSetsUpTheWindow) {
    LogIn(1, QStringLiteral("0,2,3,88"));
    EXPECT_EQ(FMain->windowTitle(), QStringLiteral("LumoraTrade 朗川 启航版 V1.1.67"));
    EXPECT_EQ(FMain->StatusPanelText(0), QStringLiteral("当前状态：连接"));
    EXPECT_EQ(FMain->StatusPanelText(1), QStringLiteral("上海营业部"));
    EXPECT_EQ(FMain->StatusPanelText(2), QStringLiteral("账号：zhang"));
    EXPECT_EQ(FMain->StatusPanelText(3), QStringLiteral("张三"));
    EXPECT_EQ(FMain->StatusPanelText(4), QStringLiteral("客户"));
    EXPECT_EQ(FMain->StatusPanelText(5), QStringLiteral("短信余额：20条"));
    EXPECT_TRUE(FMain->StatusPanelText(6).contains(QStringLiteral("星期")));
    EXPECT_EQ(SignIn().CurOperID, QStringLiteral("zhang"));
    EXPECT_EQ(SignIn().CurEnumModule, QStringLiteral("0,2,3,88"));
    // The guide page is the first tab and has no close button.
    ASSERT_EQ(FMain->Pages()->count(), 1);
    EXPECT_EQ(FMain->Pages()->tabText(0), QStringLiteral("交易指南"));
    EXPECT_EQ(FMain->TabCloseButton(0), nullptr);
    // The department notice of the login answer is in the pane.
    EXPECT_TRUE(FMain->NoticePane()->toPlainText().contains(QStringLiteral("营业部公告")));
    // Permission filter: customer with 0,2,3,88.
    EXPECT_TRUE(FMain->MenuAction(QStringLiteral("退出系统"))->isVisible());
    EXPECT_TRUE(FMain->ToolAction(QStringLiteral(" 我的专家"))->isVisible());
    EXPECT_FALSE(FMain->ToolAction(QStringLiteral(" 我的研究"))->isVisible());
    EXPECT_FALSE(FMain->TopMenu(QStringLiteral("CRM平台"))->menuAction()->isVisible());
    // User-type items of a customer.
    EXPECT_FALSE(FMain->MenuAction(QStringLiteral("发送系统提示"))->isVisible());
    EXPECT_FALSE(FMain->MenuAction(QStringLiteral("发送系统公告"))->isVisible());
    EXPECT_FALSE(FMain->MenuAction(QStringLiteral("设置我的状态为免打扰"))->isVisible());
}

TEST_F(TMainWindowTest, UserTypeItemsAndTheSuperAdministratorSeesEverything) {
    LogIn(99, QString());
    EXPECT_TRUE(FMain->MenuAction(QStringLiteral("发送系统提示"))->isVisible());
    EXPECT_FALSE(FMain->MenuAction(QStringLiteral("发送系统公告"))->isVisible());
    EXPECT_TRUE(FMain->TopMenu(QStringLiteral("CRM平台"))->menuAction()->isVisible());
    EXPECT_TRUE(FMain->ToolAction(QStringLiteral(" 计算工具"))->isVisible());
    EXPECT_EQ(FMain->StatusPanelText(1), QString());
    EXPECT_EQ(FMain->StatusPanelText(4), QStringLiteral("超级管理员"));
}

TEST_F(TMainWindowTest, ADropRunsThreeAttemptsThenOffersManualReconnection) {
    LogIn();
    FMain->Reconnect().SetInterval(30);
    FPeer.CloseClient();
    ASSERT_TRUE(
        WaitUntil([&] { return FMain->StatusPanelText(0) == QStringLiteral("当前状态：断开"); }));
    EXPECT_FALSE(FMain->ReconnectPanel()->isHidden());
    // Each attempt connects again and sends the login; nobody answers.
    ASSERT_TRUE(WaitUntil([&] { return !FMain->ReconnectButton()->isHidden(); }, 8000));
    EXPECT_EQ(FMain->ReconnectLabel()->text(), QStringLiteral("非常遗憾！尝试3次连接服务器失败！"));
    EXPECT_FALSE(FMain->Reconnect().TimerActive());

    // "重新连接": a new login; its success hides the panel.
    FPeer.Clear();
    QTest::mouseClick(FMain->ReconnectButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitForSent(10018));
    AnswerLogin(0);
    ASSERT_TRUE(WaitUntil([&] { return FMain->ReconnectPanel()->isHidden(); }));
    EXPECT_EQ(FMain->StatusPanelText(0), QStringLiteral("当前状态：连接"));
    EXPECT_TRUE(FBoxes.isEmpty());

    // The server goes away again: the panel comes back and the client
    // retries by itself, as after any drop.
    FPeer.Clear();
    FPeer.CloseClient();
    ASSERT_TRUE(WaitUntil([&] { return !FMain->ReconnectPanel()->isHidden(); }));
    EXPECT_TRUE(FMain->ReconnectButton()->isHidden());
    ASSERT_TRUE(WaitForSent(10018));
    AnswerLogin(0);
    ASSERT_TRUE(WaitUntil([&] { return FMain->ReconnectPanel()->isHidden(); }));
}

TEST_F(TMainWindowTest, TheReconnectionPanelFloatsCentredOverThePages) {
    LogIn();
    FMain->resize(1000, 700);
    FMain->show();
    auto* splitter = qobject_cast<QSplitter*>(FMain->centralWidget());
    ASSERT_NE(splitter, nullptr);
    const QList<int> sizes = splitter->sizes();
    FMain->Reconnect().SetInterval(60000);
    FMain->Client().OnHeartbeat(&FMain->Client(), false);
    QFrame* panel = FMain->ReconnectPanel();
    ASSERT_TRUE(panel->isVisible());
    // An overlay: no pane of the splitter, the page keeps its room.
    EXPECT_EQ(splitter->count(), 2);
    EXPECT_EQ(splitter->indexOf(panel), -1);
    EXPECT_EQ(splitter->sizes(), sizes);
    EXPECT_EQ(panel->size(), QSize(420, 90));
    for (const QSize& size : {QSize(1000, 700), QSize(1400, 900), QSize(800, 600)}) {
        FMain->resize(size);
        QCoreApplication::processEvents();
        const QRect onWindow(panel->mapTo(FMain.get(), QPoint()), panel->size());
        const QPoint centre = FMain->centralWidget()->geometry().center();
        EXPECT_LE((onWindow.center() - centre).manhattanLength(), 2) << size.width();
        EXPECT_TRUE(FMain->rect().contains(onWindow)) << size.width();
    }
    // Drawn above the pages.
    QWidget* top = FMain->childAt(FMain->centralWidget()->geometry().center());
    EXPECT_TRUE(top == panel || panel->isAncestorOf(top));
}

TEST_F(TMainWindowTest, ShownMaximisedWithItsFrameOnTheScreen) {
    LogIn();
    FMain->ShowMaximizedOnScreen();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FMain.get()));
    ASSERT_TRUE(WaitUntil([&] { return FMain->isMaximized(); }));
    const QRect work = FMain->screen()->availableGeometry();
    // Restoring brings a window smaller than the work area and inside it.
    EXPECT_TRUE(work.contains(FMain->normalGeometry())) << FMain->normalGeometry().y();
    EXPECT_LT(FMain->normalGeometry().width(), work.width());
    EXPECT_GE(FMain->frameGeometry().top(), work.top());
    EXPECT_GE(FMain->frameGeometry().left(), work.left());
}

// The clock changes every second while the rest of the status bar stays:
// a tick repaints the clock alone and lays nothing out again (an idle
// program would otherwise redo the whole bar every second).
TEST_F(TMainWindowTest, TheClocksTickRepaintsOnlyTheClock) {
    LogIn();
    FMain->ShowMaximizedOnScreen();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FMain.get()));
    QStatusBar* bar = FMain->statusBar();
    QLabel* clock = nullptr;
    for (QLabel* label : bar->findChildren<QLabel*>())
        if (!label->text().isEmpty() && label->text() == FMain->StatusPanelText(6))
            clock = label;
    ASSERT_NE(clock, nullptr);
    // One tick first: the window has settled after it.
    const auto nextTick = [&] {
        const QString shown = clock->text();
        return WaitUntil([&] { return clock->text() != shown; }, 3000);
    };
    ASSERT_TRUE(nextTick());
    QTest::qWait(50);

    struct TWatch : QObject {
        int Layouts = 0;
        QRegion BarPainted;
        bool ClockPainted = false;
        QWidget* Bar = nullptr;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (watched == Bar && event->type() == QEvent::LayoutRequest)
                ++Layouts;
            if (event->type() == QEvent::Paint) {
                if (watched == Bar)
                    BarPainted += static_cast<QPaintEvent*>(event)->region();
                else
                    ClockPainted = true;
            }
            return false;
        }
    } watch;
    watch.Bar = bar;
    bar->installEventFilter(&watch);
    clock->installEventFilter(&watch);
    ASSERT_TRUE(nextTick());
    ASSERT_TRUE(WaitUntil([&] { return watch.ClockPainted; }));
    QTest::qWait(50);
    bar->removeEventFilter(&watch);
    clock->removeEventFilter(&watch);
    EXPECT_EQ(watch.Layouts, 0);
    // The bar paints at most the background behind the clock.
    EXPECT_TRUE(clock->geometry().contains(watch.BarPainted.boundingRect()))
        << "bar painted " << watch.BarPainted.boundingRect().width() << " px wide, clock is "
        << clock->width();
}

TEST_F(TMainWindowTest, ASuccessfulReconnectionEndsTheSequence) {
    LogIn();
    FMain->Reconnect().SetInterval(30);
    FPeer.CloseClient();
    ASSERT_TRUE(WaitUntil([&] {
        return FMain->ReconnectLabel()->text().startsWith(QStringLiteral("正常尝试第1次"));
    }));
    ASSERT_TRUE(WaitForSent(10018));
    FMain->Reconnect().SetInterval(60000);
    AnswerLogin(0);
    ASSERT_TRUE(WaitUntil([&] { return FMain->ReconnectPanel()->isHidden(); }));
    EXPECT_EQ(FMain->Reconnect().TryConnectTimes(), 0);
    EXPECT_FALSE(FMain->Reconnect().TimerActive());
}

TEST_F(TMainWindowTest, HeartbeatFalseBehavesAsADrop) {
    LogIn();
    FMain->Client().OnHeartbeat(&FMain->Client(), false);
    EXPECT_EQ(FMain->StatusPanelText(0), QStringLiteral("当前状态：断开"));
    EXPECT_FALSE(FMain->ReconnectPanel()->isHidden());
    EXPECT_TRUE(FMain->Reconnect().TimerActive());
    EXPECT_EQ(FMain->ReconnectLabel()->text(),
              QStringLiteral("掉线了！正在准备重新连接到服务器！请稍后......"));
}

TEST_F(TMainWindowTest, PagesAreReusedAndOnlyLaterTabsClose) {
    LogIn(1, QStringLiteral("0,2,3,4"));
    FMain->MenuAction(QStringLiteral("我的专家"))->trigger();
    FMain->MenuAction(QStringLiteral("我的专家"))->trigger();
    FMain->ToolAction(QStringLiteral(" 我的资讯"))->trigger();
    ASSERT_EQ(FMain->Pages()->count(), 3);
    EXPECT_EQ(FMain->Pages()->tabText(1), QStringLiteral("我的专家"));
    EXPECT_EQ(FMain->Pages()->tabText(2), QStringLiteral("我的资讯"));
    EXPECT_EQ(FMain->Pages()->currentIndex(), 2);
    FMain->MenuAction(QStringLiteral("我的专家"))->trigger();
    EXPECT_EQ(FMain->Pages()->currentIndex(), 1);
    // The close button is on the active tab only, never on the first.
    EXPECT_NE(FMain->TabCloseButton(1), nullptr);
    EXPECT_EQ(FMain->TabCloseButton(2), nullptr);
    EXPECT_EQ(FMain->TabCloseButton(0), nullptr);
    QTest::mouseClick(FMain->TabCloseButton(1), Qt::LeftButton);
    ASSERT_EQ(FMain->Pages()->count(), 2);
    EXPECT_EQ(FMain->Pages()->currentIndex(), 0);
    FMain->ClosePageTab(0);
    EXPECT_EQ(FMain->Pages()->count(), 2);
}

// "实盘交易" (F9) opens the real-trade assistant; "计算工具" opens its page tab.
TEST_F(TMainWindowTest, TradeAssistantAndCalculatorOpenFromTheMenu) {
    LogIn(1, QStringLiteral("0,2,3,4,6,7,80,81"));
    QAction* trade = FMain->MenuAction(QStringLiteral("实盘交易"));
    ASSERT_TRUE(trade->isEnabled());
    EXPECT_NE(trade->toolTip(), NotInEditionText());
    EXPECT_EQ(trade->shortcut(), QKeySequence(Qt::Key_F9));
    trade->trigger();
    QWidget* assistant = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle().startsWith(QStringLiteral("实盘交易")))
            assistant = w;
    ASSERT_NE(assistant, nullptr);
    delete assistant;

    QAction* calc = FMain->MenuAction(QStringLiteral("计算工具"));
    ASSERT_TRUE(calc->isEnabled());
    calc->trigger();
    EXPECT_EQ(FMain->Pages()->tabText(FMain->Pages()->currentIndex()), QStringLiteral("计算工具"));
}

TEST_F(TMainWindowTest, ServicePagesWithoutAddressAreRefused) {
    LogIn(1, QStringLiteral("0,5,6"));
    FMain->MenuAction(QStringLiteral("我的百科"))->trigger(); // the answer had no Knowledge address
    ASSERT_EQ(FBoxes.size(), 1);
    EXPECT_EQ(FBoxes[0].Text, QStringLiteral("请设置我的百科地址！"));
    EXPECT_EQ(FBoxes[0].Title, QStringLiteral("错误"));
    EXPECT_EQ(FBoxes[0].Icon, QMessageBox::Critical);
    EXPECT_EQ(FMain->Pages()->count(), 1);
    FMain->MenuAction(QStringLiteral("我的活动"))->trigger();
    EXPECT_EQ(FMain->Pages()->count(), 2);
}

TEST_F(TMainWindowTest, ExternalProgramsComeFromSettings) {
    WriteIni(QStringLiteral("[Client]\r\nCalculatorProgram=mycalc\r\nMicroPhoneProgram=mic\r\n"
                            "UpdaterProgram=upd\r\n"));
    LogIn(99);
    FMain->MenuAction(QStringLiteral("计算器"))->trigger();
    FMain->MenuAction(QStringLiteral("耳麦测试"))->trigger();
    FMain->MenuAction(QStringLiteral("在线升级"))->trigger();
    EXPECT_EQ(FStarted, (QStringList{QStringLiteral("mycalc "), QStringLiteral("mic "),
                                     QStringLiteral("upd ")}));
    EXPECT_TRUE(FBoxes.isEmpty());
}

// A search path of its own for the test's process, restored afterwards.
class TSearchPath {
public:
    TSearchPath() : FOld(qgetenv("PATH")) { qputenv("PATH", FDir.path().toLocal8Bit()); }
    ~TSearchPath() { qputenv("PATH", FOld); }
    void Add(const QString& name) const {
        QFile f(FDir.path() + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }

private:
    QTemporaryDir FDir;
    QByteArray FOld;
};

TEST_F(TMainWindowTest, MissingProgramsAreNamedWithTheirSetting) {
    struct Case {
        const char* menu;
        const char* setting;   // the option file's line, "" for none
        QStringList onPath;    // programs the search path holds
        const char* started;   // "" when nothing may start
        QStringList textParts; // what the box must say
    } cases[] = {
        {"计算器", "", {}, "", {"没有找到计算器程序", "CalculatorProgram", "xcalc", "[Client]"}},
        {"计算器", "", {"xcalc"}, "xcalc", {}},
        {"计算器", "", {"xcalc", "kcalc"}, "kcalc", {}}, // the list's order counts
        {"计算器", "CalculatorProgram=speedcrunch", {"xcalc"}, "speedcrunch", {}},
        {"耳麦测试", "", {}, "", {"没有找到耳麦测试程序“MicroPhone”", "MicroPhoneProgram"}},
        {"在线升级", "", {}, "", {"没有找到升级程序“Update”", "UpdaterProgram"}},
    };
    for (const Case& c : cases) {
        FMain = std::make_unique<TfrmMain>();
        FMain->SetEndProgram([this](int code) { FEnded.append(code); });
        const QString setting = QString::fromUtf8(c.setting);
        WriteIni(setting.isEmpty() ? QString() : QStringLiteral("[Client]\r\n") + setting);
        const TSearchPath path;
        for (const QString& name : c.onPath)
            path.Add(name);
        LogIn(99);
        FBoxes.clear();
        FStarted.clear();
        FMain->MenuAction(QString::fromUtf8(c.menu))->trigger();
        const QString label = QString::fromUtf8(c.menu) + QLatin1Char(' ') + setting;
        if (*c.started) {
            EXPECT_EQ(FStarted, QStringList{QString::fromUtf8(c.started) + QLatin1Char(' ')})
                << qPrintable(label);
            EXPECT_TRUE(FBoxes.isEmpty()) << qPrintable(label);
            continue;
        }
        EXPECT_TRUE(FStarted.isEmpty()) << qPrintable(label);
        ASSERT_EQ(FBoxes.size(), 1) << qPrintable(label);
        EXPECT_EQ(FBoxes[0].Title, QStringLiteral("错误"));
        EXPECT_EQ(FBoxes[0].Icon, QMessageBox::Critical);
        for (const QString& part : c.textParts)
            EXPECT_TRUE(FBoxes[0].Text.contains(part))
                << qPrintable(label) << ": " << qPrintable(FBoxes[0].Text);
    }
}

TEST_F(TMainWindowTest, ProgramsReallyStartAndAStartThatFailsIsNamed) {
    WriteIni(QStringLiteral("[Client]\r\nMicroPhoneProgram=mic\r\nUpdaterProgram=broken\r\n"));
    // "mic" leaves a mark when it runs; "broken" is no program at all.
    const QString mark = PathInfo().BinPath() + QStringLiteral("ran");
    {
        QFile mic(PathInfo().BinPath() + QStringLiteral("mic"));
        ASSERT_TRUE(mic.open(QIODevice::WriteOnly));
        mic.write("#!/bin/sh\ntouch \"$(dirname \"$0\")/ran\"\n");
        QFile broken(PathInfo().BinPath() + QStringLiteral("broken"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write(QByteArray("\x7f"
                                "ELF\x02\x01\x01",
                                7) +
                     QByteArray(64, '\0'));
    }
    LogIn(99);
    TProgramLauncher::SetStarter({});
    FMain->MenuAction(QStringLiteral("耳麦测试"))->trigger();
    EXPECT_TRUE(WaitUntil([&] { return QFile::exists(mark); }));
    EXPECT_TRUE(FBoxes.isEmpty());
    FMain->MenuAction(QStringLiteral("在线升级"))->trigger();
    ASSERT_EQ(FBoxes.size(), 1);
    EXPECT_EQ(FBoxes[0].Title, QStringLiteral("错误"));
    EXPECT_TRUE(FBoxes[0].Text.contains(QStringLiteral("无法启动"))) << qPrintable(FBoxes[0].Text);
    EXPECT_TRUE(FBoxes[0].Text.contains(QStringLiteral("UpdaterProgram")));
}

TEST_F(TMainWindowTest, ATooOldClientWithoutUpdaterGetsOneBoxNamingTheSetting) {
    WriteIni(
        QStringLiteral("[Client]\r\nHomePage=http://home.example\r\nUpdaterProgram=MyUpdate\r\n"));
    RemoveProgram(QStringLiteral("MyUpdate"));
    PressLogin();
    AnswerLogin(4);
    ASSERT_TRUE(WaitUntil([&] { return FMain->LoginDialog()->TryTimes() == 1; }));
    EXPECT_TRUE(FStarted.isEmpty());
    ASSERT_EQ(FBoxes.size(), 1);
    EXPECT_TRUE(FBoxes[0].Text.startsWith(QStringLiteral("客户端版本太低")));
    EXPECT_TRUE(FBoxes[0].Text.contains(QStringLiteral(" http://home.example ")));
    EXPECT_TRUE(FBoxes[0].Text.contains(QStringLiteral("UpdaterProgram")));
    EXPECT_TRUE(FBoxes[0].Text.contains(QStringLiteral("“MyUpdate”")));
}

TEST_F(TMainWindowTest, ARefusedSubscriptionIsToldWithoutHoldingFramesBack) {
    LogIn();
    // The real box: the frames that follow are handled while it is open.
    TMessageBoxService::SetPresenter({});
    FMain->show();
    TJsonWriter refused;
    refused.AddBool("ok", false).AddString("expertid", QStringLiteral("chen"));
    Send(10032, refused);
    TJsonWriter notice;
    notice.AddInt("roomid", -1)
        .AddInt("noticetype", 3)
        .AddString("content", QStringLiteral("<p>之后的公告</p>"));
    Send(10008, notice);
    ASSERT_TRUE(WaitUntil(
        [&] { return FMain->NoticePane()->toPlainText().contains(QStringLiteral("之后的公告")); }));
    QMessageBox* box = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible())
            box = b;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("订阅短信失败咯，请联系管理员！"));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("提示"));
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    QPointer<QMessageBox> gone(box);
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return gone.isNull();
    }));
    CloseAllPopups();
}

TEST_F(TMainWindowTest, ClosingAsksAndCancelKeepsEverything) {
    LogIn();
    FMain->show();
    FAnswer = QMessageBox::Cancel;
    FMain->close();
    ASSERT_EQ(FBoxes.size(), 1);
    EXPECT_EQ(FBoxes[0].Text, QStringLiteral("您确定要退出系统吗？"));
    EXPECT_EQ(FBoxes[0].Title, QStringLiteral("询问"));
    EXPECT_EQ(FBoxes[0].Icon, QMessageBox::Question);
    EXPECT_EQ(FBoxes[0].Buttons, QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_TRUE(FMain->isVisible());
    EXPECT_TRUE(FEnded.isEmpty());

    // OK: options saved, capture folder emptied, program ended.
    FMain->MenuAction(QStringLiteral("开启互动区声音提示"))->setChecked(false);
    QFile capture(PathInfo().CutScreenPath() + QStringLiteral("shot.bmp"));
    ASSERT_TRUE(capture.open(QIODevice::WriteOnly));
    capture.close();
    FAnswer = QMessageBox::Ok;
    FMain->close();
    EXPECT_FALSE(FMain->isVisible());
    EXPECT_EQ(FEnded, QList<int>{0});
    EXPECT_FALSE(TUserOption(QStringLiteral("zhang")).IsOpenRoomSound());
    EXPECT_TRUE(TUserOption(QStringLiteral("zhang")).IsOpenImSound());
    EXPECT_FALSE(QFile::exists(capture.fileName()));
}

TEST_F(TMainWindowTest, PerUserOptionsAreLoadedAfterLogin) {
    {
        TUserOption o(QStringLiteral("zhang"));
        o.SetIsOpenImSound(false);
        TFontSetting f;
        f.Name = QStringLiteral("黑体");
        f.Size = 15;
        f.Bold = true;
        f.Color = 0x0000FF; // red
        o.SetIMFont(f);
    }
    LogIn();
    EXPECT_FALSE(FMain->IsOpenImSound());
    EXPECT_TRUE(FMain->IsOpenRoomSound());
    EXPECT_EQ(FMain->IMMessageFont.family(), QStringLiteral("黑体"));
    EXPECT_EQ(FMain->IMMessageFont.pointSize(), 15);
    EXPECT_TRUE(FMain->IMMessageFont.bold());
    EXPECT_EQ(FMain->IMMessageColor, QColor(255, 0, 0));
}

TEST_F(TMainWindowTest, TalkWindowsAreFoundIgnoringCaseAndReopenedAfterClosing) {
    LogIn();
    int created = 0;
    FMain->SetTalkFormFactory([&](const QString&) {
        ++created;
        auto* w = new QWidget;
        w->setAttribute(Qt::WA_DeleteOnClose);
        return w;
    });
    QWidget* first = FMain->ShowTalkForm(QStringLiteral("Wang"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(FMain->ShowTalkForm(QStringLiteral("WANG")), first);
    EXPECT_EQ(FMain->FindTalkForm(QStringLiteral("wang")), first);
    EXPECT_EQ(created, 1);
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FMain->FindTalkForm(QStringLiteral("wang")), nullptr);
    QWidget* second = FMain->ShowTalkForm(QStringLiteral("wang"));
    EXPECT_EQ(created, 2);
    delete second;
}

// A burst of one-to-one messages from one contact shows every message in
// its window but brings the window forward once, not once a message.
TEST_F(TMainWindowTest, ABurstOfMessagesRaisesItsTalkWindowOnce) {
    LogIn();
    struct TRaises : QObject {
        int Count = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            Count += event->type() == QEvent::ZOrderChange;
            return false;
        }
    } raises;
    QWidget* talk = nullptr;
    FMain->SetTalkFormFactory([&](const QString&) {
        talk = new QWidget;
        talk->installEventFilter(&raises);
        return talk;
    });
    constexpr int Burst = 30;
    for (int i = 0; i < Burst; ++i) {
        TJsonWriter m;
        m.AddString("fromuser", QStringLiteral("wang"))
            .AddString("touser", QStringLiteral("zhang"))
            .AddInt("fromusertype", 2)
            .AddString("fromnickname", QStringLiteral("王老师"))
            .AddString("createdate", QStringLiteral("2026-05-06 10:11:12"))
            .AddString("content", QStringLiteral("第%1条").arg(i))
            .AddString("font", QString())
            .AddString("imgdata", QStringLiteral("{\"imagelist\":[]}"));
        FMain->Client().DoReceiveData(nullptr, MakeProtocolData(10019, m.Text()));
    }
    ASSERT_NE(talk, nullptr);
    EXPECT_EQ(raises.Count, 0) << "raised while the burst was still being read";
    QCoreApplication::processEvents();
    EXPECT_EQ(raises.Count, 1);
    EXPECT_TRUE(talk->isVisible());
    delete talk;
}

TEST_F(TMainWindowTest, CollapsingTheFunctionAreaAndHidingTheLeftColumn) {
    LogIn();
    FMain->show();
    EXPECT_EQ(FMain->FunctionArea()->height(), 185);
    QToolButton* toggle = FMain->FunctionAreaButton();
    for (int round = 0; round < 2; ++round) {
        // Folded: the box keeps its title row with the button inside.
        QTest::mouseClick(toggle, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_LE(FMain->FunctionArea()->maximumHeight(), 24);
        EXPECT_GE(FMain->FunctionArea()->height(), 20);
        EXPECT_TRUE(toggle->isVisible());
        EXPECT_TRUE(FMain->FunctionArea()->rect().contains(toggle->geometry()))
            << toggle->geometry().y() << " in " << FMain->FunctionArea()->height();
        EXPECT_TRUE(FMain->NoticePane()->isHidden() || !FMain->NoticePane()->isVisible());
        // And back: the notice pane returns.
        QTest::mouseClick(toggle, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_EQ(FMain->FunctionArea()->maximumHeight(), 185);
        EXPECT_TRUE(FMain->NoticePane()->isVisible());
        EXPECT_TRUE(FMain->FunctionArea()->rect().contains(toggle->geometry()));
    }
    FMain->MenuAction(QStringLiteral("隐藏功能区域"))->trigger();
    EXPECT_TRUE(FMain->LeftColumn()->isHidden());
    FMain->MenuAction(QStringLiteral("隐藏功能区域"))->trigger();
    EXPECT_FALSE(FMain->LeftColumn()->isHidden());
    FAnswer = QMessageBox::Ok;
}

TEST_F(TMainWindowTest, NoDisturbIsSentWithTheNewState) {
    LogIn(2);
    QAction* item = FMain->MenuAction(QStringLiteral("设置我的状态为免打扰"));
    ASSERT_TRUE(item->isVisible());
    FPeer.Clear();
    item->trigger();
    ASSERT_TRUE(WaitForSent(10026));
    EXPECT_TRUE(item->isChecked());
    for (const TSent& s : Sent()) {
        if (s.Protocol == 10026) {
            EXPECT_TRUE(TJsonDocument(s.Data).Root().B("allowdisturb"));
        }
    }
}

// The CRM database of the option file, with customers of two owners in the
// signed-in user's department and one in another department.
namespace {

// A CRM database (SQLite) named in the option file, with customers of two
// owners in department 0001 and one in 0002.
void MakeCrmDatabase(const QString& dbFile) {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "crm-setup");
        db.setDatabaseName(dbFile);
        ASSERT_TRUE(db.open());
        QFile schema(qEnvironmentVariable("LUMORA_SOURCE_DIR") +
                     QStringLiteral("/data/sql/crm-schema.sql"));
        ASSERT_TRUE(schema.open(QIODevice::ReadOnly));
        QString error;
        ASSERT_TRUE(TCrmDialect(TCrmEngine::SQLite)
                        .RunSchema(db, QString::fromUtf8(schema.readAll()), &error))
            << error.toStdString();
        QSqlQuery q(db);
        for (const char* sql :
             {"INSERT INTO t_operator (OperID, OperName, Type, DeptID) VALUES ('zhang', '张三', "
              "3, '0001'), ('li', '李四', 2, '0001'), ('wang', '王五', 2, '0002')",
              "INSERT INTO t_customer (CustName, BOperID, RegDate) VALUES ('甲', 'zhang', "
              "'2026-01-01'), ('乙', 'li', '2026-01-02'), ('丙', 'wang', '2026-01-03')"})
            ASSERT_TRUE(q.exec(QString::fromLatin1(sql))) << q.lastError().text().toStdString();
    }
    QSqlDatabase::removeDatabase("crm-setup");
    TIniFile ini(PathInfo().LMOptionFile());
    ASSERT_TRUE(
        ini.WriteStrings(QStringLiteral("CRM"), {{"Driver", "QSQLITE"}, {"Database", dbFile}}));
}

} // namespace

TEST_F(TMainWindowTest, CustomerManagementOpensTheDepartmentsCustomersOnce) {
    MakeCrmDatabase(FDir.filePath(QStringLiteral("crm.db")));
    if (HasFatalFailure())
        return;
    LogIn(3, QStringLiteral("0,20,21"));
    QAction* customers = FMain->MenuAction(QStringLiteral("客户管理"));
    ASSERT_TRUE(customers->isEnabled());
    EXPECT_NE(customers->toolTip(), NotInEditionText());
    customers->trigger();
    ASSERT_TRUE(WaitUntil([&] { return FMain->CustomerWindow() != nullptr; }));
    TfrmCustomer* window = FMain->CustomerWindow();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isWindow());
    EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral("客户管理")));
    ASSERT_TRUE(WaitUntil([&] { return window->Model()->rowCount() == 2; }));
    // A second command shows the same window.
    customers->trigger();
    QTest::qWait(50);
    EXPECT_EQ(FMain->CustomerWindow(), window);
    window->close();
    ASSERT_TRUE(WaitUntil([&] { return FMain->CustomerWindow() == nullptr; }));
}

TEST_F(TMainWindowTest, SavedServiceAddressesOutliveBalanceFrames) {
    LogIn(3, QStringLiteral("0,5,6,24"));
    FMain->ApplyServiceAddresses(
        QStringLiteral("http://127.0.0.1:81/q2"), QStringLiteral("http://127.0.0.1:81/r2"),
        QStringLiteral("http://127.0.0.1:81/k2"), QStringLiteral("http://127.0.0.1:81/a2"));
    // An SMS sent elsewhere lowers the balance: the status bar follows,
    // the saved addresses stay.
    Send(10033, TJsonWriter());
    ASSERT_TRUE(
        WaitUntil([&] { return FMain->StatusPanelText(5) == QStringLiteral("短信余额：19条"); }));
    EXPECT_EQ(SignIn().KnowledgeUrl, QStringLiteral("http://127.0.0.1:81/k2"));
    EXPECT_EQ(SignIn().ActivitiesUrl, QStringLiteral("http://127.0.0.1:81/a2"));
    EXPECT_EQ(SignIn().QuotationUrl, QStringLiteral("http://127.0.0.1:81/q2"));
    // "我的百科" had no address in the login answer; now it opens.
    FMain->MenuAction(QStringLiteral("我的百科"))->trigger();
    EXPECT_EQ(FMain->Pages()->tabText(FMain->Pages()->currentIndex()), QStringLiteral("我的百科"));
}

// Every CRM command of a super administrator opens its window over the
// connection of the option file.
TEST_F(TMainWindowTest, EveryCrmCommandOpensItsWindow) {
    MakeCrmDatabase(FDir.filePath(QStringLiteral("crm.db")));
    if (HasFatalFailure())
        return;
    LogIn(99, QString());
    const struct {
        const char* command;
        const char* titleEnd;
    } cases[] = {
        {"用户管理", "用户管理"}, {"部门管理", "部门管理"}, {"修改密码", "修改密码"},
        {"排课管理", "排课程序"}, {"服务管理", "服务管理"}, {"专家管理", "专家管理"},
    };
    for (const auto& c : cases) {
        QAction* action = FMain->MenuAction(QString::fromUtf8(c.command));
        ASSERT_NE(action, nullptr) << c.command;
        ASSERT_TRUE(action->isEnabled()) << c.command;
        action->trigger();
        QWidget* opened = nullptr;
        EXPECT_TRUE(WaitUntil([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->windowTitle().endsWith(QString::fromUtf8(c.titleEnd)))
                    opened = w;
            return opened != nullptr;
        })) << c.command;
        if (opened)
            opened->close();
        QTest::qWait(20);
    }
    EXPECT_FALSE(FMain->MenuAction(QStringLiteral("IB管理"))->isEnabled());
}
