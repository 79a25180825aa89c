#include "frmMain.h"

#include "ContactDirectory.h"
#include "MessageBoxService.h"
#include "ProgramLauncher.h"
#include "ProgramPictures.h"
#include "WebPageModule.h"
#include "frmAbout.h"
#include "frmHintNotice.h"
#include "frmInputNotice.h"
#include "frmLogin.h"

#include <AppSettings.h>
#include <CrmOpener.h>
#include <DataManage.h>
#include <DesktopIntegration.h>
#include <EmptyFolder.h>
#include <ExpertPhotoFtp.h>
#include <ExternalPrograms.h>
#include <FileShareDispatcher.h>
#include <HintInfoItem.h>
#include <InfoType.h>
#include <IniFile.h>
#include <Log.h>
#include <LoginRules.h>
#include <MessageHtml.h>
#include <MusicPlay.h>
#include <NoticePage.h>
#include <NoticeRouting.h>
#include <PathInfo.h>
#include <PermissionFilter.h>
#include <PictureUploads.h>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <RoomCaptureFeatures.h>
#include <RoomDialogs.h>
#include <RoomMicroblog.h>
#include <RoomMusic.h>
#include <RoomPictures.h>
#include <RoomTexts.h>
#include <ScreenFit.h>
#include <SignInValues.h>
#include <SoundPlayer.h>
#include <StatusTexts.h>
#include <TalkReceive.h>
#include <TradeFeatures.h>
#include <UserData.h>
#include <UserOption.h>
#include <Utilities.h>
#include <ViewHistory.h>
#include <Weibo.h>
#include <WeiboCommands.h>
#include <WorkerShareTransfers.h>
#include <ZelAppClient.h>
#include <ZelClient.h>
#include <fTeachTime.h>
#include <frmChat.h>
#include <frmChatMain.h>
#include <frmCustomer.h>
#include <frmCutScreen.h>
#include <frmDept.h>
#include <frmExpert.h>
#include <frmExpertSms.h>
#include <frmFace.h>
#include <frmFileShare.h>
#include <frmHintNotice.h>
#include <frmOperator.h>
#include <frmPwdModify.h>
#include <frmRecPhoneMes.h>
#include <frmSendPhoneMes.h>
#include <frmSendWeibo.h>
#include <frmSerManage.h>
#include <frmTalk.h>
#include <utility>

namespace {
const QString kGuideCaption = QStringLiteral("交易指南");
const QString kRoomListCaption = QStringLiteral("交易互动");

// Captions of commands whose windows come with later parts of the client.
bool ComesLater(const QString& caption) {
    static const QStringList later = {
        // The command has no window of its own in this edition.
        QStringLiteral("IB管理"),
    };
    return later.contains(caption);
}

QFont ToQFont(const TFontSetting& s) {
    QFont f(s.Name);
    f.setPointSize(s.Size > 0 ? s.Size : 12);
    f.setBold(s.Bold);
    f.setItalic(s.Italic);
    f.setUnderline(s.Underline);
    return f;
}
// COLORREF 0x00BBGGRR.
QColor FromColorRef(int c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}
int ToColorRef(const QColor& c) {
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

} // namespace

TfrmMain::TfrmMain(QWidget* parent, bool deferWidgets)
    : QMainWindow(parent), FTalkFormList(&TfrmMain::ToUserIDOf),
      FFileShareFormList(&TfrmMain::ToUserIDOf) {
    SignIn().AppVersion = QString::fromUtf8(kAppVersionText);
    setWindowTitle(QString::fromUtf8(kAppTitle));
    // Every window the program opens fits the screen it opens on.
    TScreenFit::Install(qApp);
    FEndProgram = [](int code) { QCoreApplication::exit(code); };
    FPlayImSound = [this](const QString& file) {
        if (!FSounds)
            FSounds = std::make_unique<TSoundPlayer>();
        FSounds->Play(file);
    };
    FPageFactory = &WebPageModule::CreatePage;
    FTrade = std::make_unique<TTradeFeatures>();

    FClient = std::make_unique<TZelAppClient>();
    FWeibo = std::make_unique<TWeibo>();
    FWeiboCommands = std::make_unique<TWeiboCommands>(*FWeibo, *FClient, this);
    FRoomMicroblog = std::make_unique<TRoomMicroblog>(*FWeiboCommands);
    WireClient();
    FReconnect.SendLogin = [this] { FClient->Login(); };
    FReconnect.DisConnect = [this] { FClient->DisConnect(); };
    connect(&FReconnect, &TReconnectSequence::Changed, this, &TfrmMain::SyncReconnectPanel);
    FClient->SetUserNotice(this);
    FClockTimer.setInterval(1000);
    connect(&FClockTimer, &QTimer::timeout, this, &TfrmMain::RefreshClock);
    FMaximizeCheck.setInterval(50);
    connect(&FMaximizeCheck, &QTimer::timeout, this, [this] {
        // Maximised once the window is on the screen: a window manager
        // (openbox) honours the request then, while a state set before the
        // window is mapped was seen to be ignored.
        const bool exposed = windowHandle() && windowHandle()->isExposed();
        if (!exposed && ++FMaximizeTries < 40)
            return;
        FMaximizeCheck.stop();
        if (!isVisible())
            return;
        // An undecorated window has no window manager to maximise it (a bare
        // X server): it takes the work area itself. Under a window manager
        // the frame is the manager's, and moving the window would push the
        // title bar off the screen.
        const QScreen* s = screen();
        if (s && windowHandle()->frameMargins().isNull())
            setGeometry(s->availableGeometry());
        showMaximized();
    });
    if (!deferWidgets)
        EnsureWidgets();
}

void TfrmMain::EnsureWidgets() {
    if (FWidgetsBuilt)
        return;
    FWidgetsBuilt = true;
    // The history store loads the database driver: after the first paint.
    if (!FDataManage)
        FDataManage = std::make_unique<TDataManage>();
    // So do the tray icon (its pictures) and the session bus.
    FDesktop = new TDesktopIntegration(this);
    connect(FDesktop, &TDesktopIntegration::QuitRequested, this, &TfrmMain::close);
    connect(FDesktop, &TDesktopIntegration::ConversationRequested, this,
            &TfrmMain::OpenNotifiedConversation);
    BuildMenus();
    BuildToolbar();
    BuildCentre();
    BuildStatusBar();
    BuildReconnectPanel();
    SyncReconnectPanel();
    FClockTimer.start();
    RefreshClock();
    resize(1024, 700);
}

TfrmMain::~TfrmMain() {
    // The client's handlers refer to this window: detach them before the
    // widgets go, then the registries and the client.
    FClockTimer.stop();
    if (FLogin)
        delete FLogin.data();
    // The room windows save their settings through the client as they go;
    // closing them stops their music while the player still exists.
    delete FChatMain.data();
    FRoomMusic.reset();
    FMusicPlay.reset();
    // The file-share answers stop going to windows before the client goes.
    delete FShares.data();
    delete FCustomerWindow.data();
    delete FExpertWindow.data();
    FClient->SetUserNotice(nullptr);
    FClient->OnLogin = nullptr;
    FClient->OnDisConnect = nullptr;
    FClient->OnHeartbeat = nullptr;
    FClient->OnUserState = nullptr;
    FClient->OnImFriendList = nullptr;
    FClient->OnAddUserToImUserList = nullptr;
    FClient->OnRecNotice = nullptr;
    FClient->OnDisConnectUser = nullptr;
    FClient->OnDecreaseCmsCount = nullptr;
    FClient->OnCreateRoom = nullptr;
    FClient->OnRecImSendMes = nullptr;
    FClient->OnRecPhoneMes = nullptr;
    FClient->OnPhoneSendMes = nullptr;
    FClient->OnIMImageUploadEnd = nullptr;
    FClient->DisConnect();
    FDataManage.reset();
}

// --- construction ----------------------------------------------------------

void TfrmMain::BuildMenus() {
    FTopMenus = TopMenus();
    FMenuItems = MenuCommands();
    for (const TTopMenu& m : FTopMenus) {
        QMenu* menu = menuBar()->addMenu(m.Caption);
        FMenus.insert(m.Caption, menu);
    }
    for (const TCommandItem& item : FMenuItems)
        FMenuActions.push_back(AddCommand(FMenus.value(item.Menu), item));
}

QAction* TfrmMain::AddCommand(QMenu* menu, const TCommandItem& item) {
    if (item.IsSeparator())
        return menu->addSeparator();
    QAction* a = menu->addAction(item.Caption);
    a->setData(item.Code);
    a->setCheckable(item.Checkable);
    a->setChecked(item.Checked);
    a->setVisible(!item.DesignHidden);
    a->setEnabled(!item.DesignDisabled);
    if (!item.Shortcut.isEmpty())
        a->setShortcut(QKeySequence(item.Shortcut));
    if (ComesLater(item.Caption)) {
        a->setEnabled(false);
        a->setToolTip(NotInEditionText());
        a->setStatusTip(NotInEditionText());
    } else if (auto handler = HandlerFor(item.Caption)) {
        connect(a, &QAction::triggered, this, handler);
    }
    menu->setToolTipsVisible(true);
    return a;
}

std::function<void()> TfrmMain::HandlerFor(const QString& caption) {
    const QHash<QString, std::function<void()>> handlers = {
        {QStringLiteral("重新登录"),
         [this] {
             FClient->DisConnect();
             FClient->Login();
         }},
        {QStringLiteral("退出系统"), [this] { close(); }},
        {QStringLiteral("交易互动"), [this] { ShowRoomListPage(); }},
        {QStringLiteral("发送微博"), [this] { ShowSendWeibo(); }},
        {QStringLiteral("桌面通知"),
         [this] {
             FDesktop->SetNotificationsEnabled(MenuAction(QStringLiteral("桌面通知"))->isChecked());
         }},
        {QStringLiteral("授权微博"), [this] { FWeiboCommands->AuthorizeFromMenu(); }},
        {QStringLiteral("实盘交易"), [this] { FTrade->ShowTradeWindow(); }},
        {QStringLiteral("客户管理"), [this] { ShowCustomerWindow(); }},
        {QStringLiteral("专家管理"), [this] { ShowExpertWindow(); }},
        {QStringLiteral("用户管理"),
         [this] {
             OpenCrmDialog([this](const TCrmContext& ctx) -> QWidget* {
                 return new TfrmOperator(ctx, FCrmOpener->Settings().ResetPassword, this);
             });
         }},
        {QStringLiteral("部门管理"),
         [this] {
             OpenCrmDialog(
                 [this](const TCrmContext& ctx) -> QWidget* { return new TfrmDept(ctx, this); });
         }},
        {QStringLiteral("修改密码"),
         [this] {
             OpenCrmDialog([this](const TCrmContext& ctx) -> QWidget* {
                 return new TfrmPwdModify(ctx, this);
             });
         }},
        {QStringLiteral("排课管理"),
         [this] {
             OpenCrmDialog(
                 [this](const TCrmContext& ctx) -> QWidget* { return new TfTeachTime(ctx, this); });
         }},
        {QStringLiteral("我的订阅"),
         [this] {
             OpenCrmDialog([this](const TCrmContext& ctx) -> QWidget* {
                 return new TfrmExpertSms(ctx, this);
             });
         }},
        {QStringLiteral("服务管理"),
         [this] {
             OpenCrmDialog([this](const TCrmContext& ctx) -> QWidget* {
                 auto* dialog = new TfrmSerManage(ctx, this);
                 const TSignInValues& me = SignIn();
                 dialog->ShowAddressesInUse(TDeptServices{me.QuotationUrl, me.ResearchUrl,
                                                          me.KnowledgeUrl, me.ActivitiesUrl});
                 connect(dialog, &TfrmSerManage::AddressesSaved, this,
                         &TfrmMain::ApplyServiceAddresses);
                 return dialog;
             });
         }},
        {QStringLiteral("交易快讯"), [this] { OpenServicePage(QStringLiteral("交易快讯")); }},
        {QStringLiteral("快讯管理"), [this] { OpenServicePage(QStringLiteral("快讯管理")); }},
        {QStringLiteral("计算工具"), [this] { OpenServicePage(QStringLiteral("计算工具")); }},
        {QStringLiteral("管理我的共享文件"),
         [this] {
             if (!ShowFileShareForm(FClient->MeInfo.UserId))
                 TMessageBoxService::Info(this, NotInEditionText());
         }},
        {QStringLiteral("我的专家"), [this] { OpenServicePage(QStringLiteral("我的专家")); }},
        {QStringLiteral("我的资讯"), [this] { OpenServicePage(QStringLiteral("我的资讯")); }},
        {QStringLiteral("我的研究"), [this] { OpenServicePage(QStringLiteral("我的研究")); }},
        {QStringLiteral("我的百科"),
         [this] {
             if (SignIn().KnowledgeUrl.isEmpty())
                 TMessageBoxService::Error(this, QStringLiteral("请设置我的百科地址！"),
                                           QStringLiteral("错误"));
             else
                 OpenServicePage(QStringLiteral("我的百科"));
         }},
        {QStringLiteral("我的活动"),
         [this] {
             if (SignIn().ActivitiesUrl.isEmpty())
                 TMessageBoxService::Error(this, QStringLiteral("请设置我的活动地址！"),
                                           QStringLiteral("错误"));
             else
                 OpenServicePage(QStringLiteral("我的活动"));
         }},
        {QStringLiteral("导航管理"), [this] { OpenServicePage(QStringLiteral("导航管理")); }},
        {QStringLiteral("计算器"),
         [this] {
             StartProgram(
                 ChooseCalculator(TAppSettings().CalculatorProgram(), &TProgramLauncher::Exists));
         }},
        {QStringLiteral("耳麦测试"),
         [this] { StartProgram(MicroPhoneTest(TAppSettings().MicroPhoneProgram())); }},
        {QStringLiteral("在线升级"),
         [this] { StartProgram(Updater(TAppSettings().UpdaterProgram())); }},
        {QStringLiteral("隐藏功能区域"),
         [this] {
             FLeftColumn->setVisible(!MenuAction(QStringLiteral("隐藏功能区域"))->isChecked());
         }},
        {QStringLiteral("发送系统提示"), [this] { ShowInputNotice(); }},
        {QStringLiteral("发送系统公告"), [this] { ShowInputNotice(); }},
        {QStringLiteral("设置我的状态为免打扰"),
         [this] {
             FClient->SetNoDisturb(MenuAction(QStringLiteral("设置我的状态为免打扰"))->isChecked());
         }},
        {QStringLiteral("关于"),
         [this] {
             TfrmAbout about(this);
             about.exec();
         }},
    };
    return handlers.value(caption);
}

void TfrmMain::BuildToolbar() {
    FToolItems = ToolbarCommands();
    FToolBar = addToolBar(QStringLiteral("功能"));
    FToolBar->setMovable(false);
    FToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    FToolBar->setStyleSheet(QStringLiteral(
        "QToolBar { spacing: 4px; padding: 3px; border: 0; background-color: #e4edf8; }"
        "QToolButton { font-size: 11pt; padding: 8px 10px; color: #12306e; }"
        "QToolButton:disabled { color: #8a94a6; }"));
    for (const TCommandItem& item : FToolItems) {
        if (item.IsSeparator()) {
            FToolActions.push_back(FToolBar->addSeparator());
            continue;
        }
        QAction* a = FToolBar->addAction(item.Caption);
        a->setData(item.Code);
        const QString menuCaption = item.Caption.trimmed();
        if (ComesLater(menuCaption)) {
            a->setEnabled(false);
            a->setToolTip(item.Hint.isEmpty() ? NotInEditionText()
                                              : item.Hint + QLatin1Char('\n') + NotInEditionText());
        } else {
            a->setToolTip(item.Hint);
            if (QAction* m = MenuAction(menuCaption))
                connect(a, &QAction::triggered, m, &QAction::trigger);
        }
        FToolActions.push_back(a);
    }
}

void TfrmMain::BuildCentre() {
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);

    FLeftColumn = new QWidget(splitter);
    FLeftColumn->setMinimumWidth(190);
    auto* left = new QVBoxLayout(FLeftColumn);
    left->setContentsMargins(2, 2, 2, 2);
    left->setSpacing(4);

    FFunctionArea = new QGroupBox(QStringLiteral("功能区"), FLeftColumn);
    FFunctionArea->setFixedHeight(185);
    auto* fa = new QVBoxLayout(FFunctionArea);
    fa->setContentsMargins(4, 4, 4, 4);
    fa->setSpacing(0);
    // The toggle sits in the box's title row, outside the layout, so it
    // stays reachable when the box is folded down to that row.
    FCollapseButton = new QToolButton(FFunctionArea);
    FCollapseButton->setIcon(QIcon(ProgramPictures::Collapse()));
    FCollapseButton->setAutoRaise(true);
    FCollapseButton->setFixedSize(18, 16);
    FCollapseButton->setToolTip(QStringLiteral("收起"));
    connect(FCollapseButton, &QToolButton::clicked, this, &TfrmMain::ToggleFunctionArea);
    FFunctionArea->installEventFilter(this);
    FFunctionBody = new QGroupBox(QStringLiteral("重要公告"), FFunctionArea);
    auto* fb = new QVBoxLayout(FFunctionBody);
    fb->setContentsMargins(2, 2, 2, 2);
    FNoticePane = new TNoticeView(FFunctionBody);
    FNoticePane->setContextMenuPolicy(Qt::NoContextMenu);
    FNoticePane->setFrameShape(QFrame::NoFrame);
    fb->addWidget(FNoticePane);
    fa->addWidget(FFunctionBody);
    left->addWidget(FFunctionArea);

    auto* im = new QGroupBox(QStringLiteral("一对一交流"), FLeftColumn);
    auto* iml = new QVBoxLayout(im);
    iml->setContentsMargins(2, 4, 2, 2);
    FContacts = new TContactDirectory(*FClient, im);
    iml->addWidget(FContacts);
    left->addWidget(im, 1);
    connect(FContacts, &TContactDirectory::TalkRequested, this,
            [this](const QString& id) { ShowTalkForm(id); });
    connect(FContacts, &TContactDirectory::FileShareRequested, this,
            [this](const QString& id) { ShowFileShareForm(id); });
    // Direct connection: the composer copies the records inside the call,
    // before the next contact list can free them.
    connect(FContacts, &TContactDirectory::SmsRequested, this,
            [this](const QList<TMeInfo*>& contacts) {
                TfrmSendPhoneMes::ShowSendPhoneMes(this, FClient.get(), contacts);
            });
    connect(FContacts, &TContactDirectory::SmsRequested, this, &TfrmMain::SmsRequested);
    connect(FContacts, &TContactDirectory::HistoryRequested, this, &TfrmMain::HistoryRequested);
    connect(this, &TfrmMain::HistoryRequested, this, &TfrmMain::ShowImHistory);
    FContacts->SetCommandReady(QStringLiteral("发送即时消息"), bool(FTalkFactory));
    FContacts->SetCommandReady(QStringLiteral("查看共享文件"), bool(FFileShareFactory));
    connect(FContacts, &TContactDirectory::ForceOfflineRequested, this,
            &TfrmMain::ForceOfflineRequested);
    FContacts->SetCommandReady(QStringLiteral("强制对方下线"), true);
    FContacts->SetCommandReady(QStringLiteral("发送手机短信"), true);
    connect(this, &TfrmMain::ForceOfflineRequested, this,
            [this](const QString& userId, const QString& nodeText) {
                ForceUserOffline(this, FClient.get(), userId, nodeText);
            });

    FPages = new QTabWidget(splitter);
    FPages->setTabPosition(QTabWidget::South);
    FPages->setDocumentMode(true);
    connect(FPages, &QTabWidget::currentChanged, this, [this](int current) {
        for (int i = 0; i < FPages->count(); ++i) {
            QWidget* old = FPages->tabBar()->tabButton(i, QTabBar::RightSide);
            if (i == current && i > 0) {
                if (!old) {
                    auto* b = new QToolButton(FPages->tabBar());
                    b->setText(QStringLiteral("×"));
                    b->setAutoRaise(true);
                    b->setToolTip(QStringLiteral("关闭"));
                    connect(b, &QToolButton::clicked, this, [this, b] {
                        for (int j = 0; j < FPages->count(); ++j)
                            if (FPages->tabBar()->tabButton(j, QTabBar::RightSide) == b)
                                ClosePageTab(j);
                    });
                    FPages->tabBar()->setTabButton(i, QTabBar::RightSide, b);
                }
            } else if (old) {
                FPages->tabBar()->setTabButton(i, QTabBar::RightSide, nullptr);
                old->deleteLater();
            }
        }
    });

    splitter->addWidget(FLeftColumn);
    splitter->addWidget(FPages);
    splitter->setStretchFactor(1, 1);
    // Wide enough for a typical caption with a phone number whole; longer
    // ones show in full as a tooltip.
    const int leftWidth =
        qMax(210, FContacts->WidthFor(QStringLiteral("钱顾问[ib01]电话:13900000000")) + 12);
    splitter->setSizes({leftWidth, 1000});
    setCentralWidget(splitter);
}

void TfrmMain::BuildStatusBar() {
    for (int i = 0; i < 7; ++i) {
        FStatus[i] = new QLabel(statusBar());
        FStatus[i]->setMinimumWidth(StatusPanelWidths[i]);
        FStatus[i]->setFrameShape(QFrame::StyledPanel);
        statusBar()->addWidget(FStatus[i]);
    }
    // The clock changes every second. At a fixed size its new text repaints
    // the clock alone; otherwise each tick lays out and repaints the whole
    // bar. Wide enough for the widest time.
    QLabel* clock = FStatus[6];
    clock->setText(StatusClockText(QDateTime(QDate(2000, 8, 28), QTime(20, 58, 58))));
    const QSize fits = clock->sizeHint();
    const int room = clock->fontMetrics().averageCharWidth();
    clock->setFixedSize(qMax(StatusPanelWidths[6], fits.width() + room), fits.height());
    clock->clear();
    FStatus[0]->setText(TReconnectSequence::ConnectedStatus());
}

void TfrmMain::BuildReconnectPanel() {
    // A child of the window itself, floating over the centre: a child of the
    // splitter would become one of its panes.
    FReconnectPanel = new QFrame(this);
    FReconnectPanel->setFrameShape(QFrame::Box);
    FReconnectPanel->setObjectName(QStringLiteral("ReconnectPanel"));
    FReconnectPanel->setAutoFillBackground(true);
    FReconnectPanel->setStyleSheet(QStringLiteral(
        "#ReconnectPanel { background: #fff8f0; border: 1px solid #c0392b; border-radius: 4px; }"));
    auto* l = new QVBoxLayout(FReconnectPanel);
    FReconnectLabel = new QLabel(FReconnectPanel);
    FReconnectLabel->setStyleSheet(QStringLiteral("color: red; font-size: 11pt;"));
    FReconnectLabel->setAlignment(Qt::AlignCenter);
    l->addWidget(FReconnectLabel);
    FReconnectButton = new QPushButton(QStringLiteral("重新连接"), FReconnectPanel);
    FReconnectButton->hide();
    l->addWidget(FReconnectButton, 0, Qt::AlignHCenter);
    FReconnectPanel->setFixedSize(420, 90);
    FReconnectPanel->hide();
    connect(FReconnectButton, &QPushButton::clicked, this,
            [this] { FReconnect.ManualReconnect(); });
}

void TfrmMain::WireClient() {
    TZelAppClient& c = *FClient;
    c.OnLogin = [this](TZelAppClient*, int errorId) { DoLogin(errorId); };
    c.OnUserState = [this](TZelAppClient*, const QString& id, bool online) {
        EnsureWidgets();
        FContacts->UserStateChanged(id, online);
        if (TfrmTalk* talk = FindTalkWindow(id))
            talk->UpdateUserHead();
    };
    c.OnRecNotice = [this](TZelAppClient*, int roomId, int type, const QString& content) {
        DoRecNotice(roomId, type, content);
    };
    c.OnCreateRoom = [this](TZelAppClient*, std::unique_ptr<TRoomItem> room, const QString& error) {
        DoCreateRoom(room.get(), error);
    };
    c.OnDisConnect = [this](TZelAppClient*) { LinkLost(); };
    c.OnHeartbeat = [this](TZelAppClient*, bool isConnect) {
        if (isConnect)
            FReconnect.Heartbeat(true);
        else
            LinkLost();
    };
    c.OnRecImSendMes = [this](TZelAppClient*, const TMessageItem& m) {
        DoRecImSendMes(m);
        emit ImMessageReceived(m);
    };
    c.OnRecPhoneMes = [this](TZelAppClient*, const TPhoneMesItem& m) {
        const TSmsOutbox::TResult r = TfrmSendPhoneMes::OnSendResult(m);
        if (r.RefreshBalance) {
            EnsureWidgets();
            RefreshUserStatus();
        }
        TfrmHintNotice::ShowHint(r.HintTitle, MakeHintHtml(r.HintText));
        emit PhoneResultReceived(m);
    };
    c.OnIMImageUploadEnd = [this](TZelAppClient*, const QString& from, const QString& to,
                                  const QString& md5) {
        DoIMImageUploadEnd(from, to, md5);
        emit ImImageUploaded(from, to, md5);
    };
    c.OnPhoneSendMes = [this](TZelAppClient*, const TPhoneMesItem& m) {
        EnsureWidgets();
        if (IsOpenImSound() && FPlayImSound)
            FPlayImSound(PathInfo().IMMessageSoundFile());
        TfrmRecPhoneMes::ShowReply(this, FClient.get(), m);
        FDesktop->Notify({TNotifyKind::SmsReply, {}, {}, {}, {}, m.PhoneNum, m.Content});
        FDesktop->RequestAttention();
        emit PhoneReplyReceived(m);
    };
    c.OnDisConnectUser = [this](TZelAppClient*, const QString& reason) {
        DoDisConnectUser(reason);
    };
    c.OnDecreaseCmsCount = [this](TZelAppClient*) {
        EnsureWidgets();
        RefreshUserStatus();
        TfrmSendPhoneMes::RefreshBalance();
    };
    c.OnImFriendList = [this](TZelAppClient*, const QString&) {
        EnsureWidgets();
        FContacts->Rebuild();
        RefreshTalkContacts();
    };
    c.OnAddUserToImUserList = [this](TZelAppClient*, TMeInfo* info) {
        EnsureWidgets();
        FContacts->AddContact(info);
        RefreshTalkContacts();
    };
}

// --- login -----------------------------------------------------------------

void TfrmMain::BeginLogin(const QString& account) {
    if (!FWidgetsBuilt) {
        // The rest of the window is built right after the dialog's first
        // paint, while the user types.
        auto* builder = new TFirstPaintHook([this] { EnsureWidgets(); });
        FFirstPaintHook.reset(builder);
    }
    auto* login = new TfrmLogin(*FClient);
    login->setAttribute(Qt::WA_DeleteOnClose);
    if (!account.isEmpty())
        login->AccountEdit()->setText(account);
    if (!login->AccountEdit()->text().isEmpty())
        login->PasswordEdit()->setFocus();
    FLogin = login;
    if (FFirstPaintHook)
        login->installEventFilter(FFirstPaintHook.get());
    connect(login, &TfrmLogin::Abandoned, this, [this] { EndProgram(0); });
    login->setModal(true);
    login->show();
}

void TfrmMain::AutoLogin(const QString& password) {
    if (!FLogin)
        return;
    FLogin->PasswordEdit()->setText(password);
    FLogin->DoLogin();
}

void TfrmMain::DoLogin(int errorId) {
    if (errorId == 0) {
        EnsureWidgets();
        if (FLogin) {
            FLogin->SaveConfig();
            FLogin->SetIsLogin(true);
            FLogin->close();
            FLogin = nullptr;
        }
        FReconnect.LoginSucceeded();
        ApplyLoginInfo();
        SetUserTypeItems();
        // The user's history database: the template copied on the first
        // login on this machine.
        PrepareUserData(FClient->MeInfo.UserId);
        FDataManage->SetUserID(FClient->MeInfo.UserId);
        TMessagePane::SetImageWebRoot(FClient->ImageWebRoot());
        ShowDeptNotice(FClient->deptnotice());
        if (!FLoggedInOnce)
            FinishFirstLogin();
        // A login over a new connection (a reconnection, "重新登录") finds
        // the user in no room any more: the open room list signs on again,
        // which lists the rooms anew and closes the stale room windows. Once
        // per connection: a slow link may answer two of the reconnection
        // sequence's logins, and a second sign-on would close a room being
        // entered meanwhile.
        else if (FChatMain && FRoomsLink != FClient->Transport()->LinkNumber())
            SignOnRooms();
        return;
    }
    if (!FLogin)
        return; // a failed reconnection stays silent
    FLogin->EnableControl(true);
    FClient->DisConnect();
    QString text = LoginErrorMessage(errorId, TAppSettings().HomePage());
    const TExternalProgram updater = Updater(TAppSettings().UpdaterProgram());
    bool startUpdater = LoginErrorStartsUpdater(errorId);
    if (startUpdater && !TProgramLauncher::Exists(updater.Program)) {
        // One box that says both: the client is too old, and where the
        // updater is to be configured.
        text += QStringLiteral("\n\n") + ProgramNotFoundText(updater);
        startUpdater = false;
    }
    // The box is raised while the answer frame is handled: it must not hold
    // the frames back. The attempt counts once the user has read it.
    auto afterBox = [login = FLogin, startUpdater, updater](QMessageBox::StandardButton) {
        if (startUpdater)
            TProgramLauncher::Start(updater.Program, {QStringLiteral("Forceupdate")});
        if (login)
            login->SetTryTimes(login->TryTimes() + 1);
    };
    if (text.isEmpty())
        afterBox(QMessageBox::NoButton);
    else
        TMessageBoxService::OpenError(FLogin, text, QStringLiteral("提示"), afterBox);
}

void TfrmMain::FinishFirstLogin() {
    FLoggedInOnce = true;
    LoadUserOptions();
    ShowEmbeddedPage(kGuideCaption);
    ApplyPermissionFilter();
    setWindowTitle(SignIn().AppName + QString::fromUtf8(kAppTitle) + QStringLiteral(" V") +
                   SignIn().AppVersion);
    emit LoggedIn();
}

void TfrmMain::RefreshUserStatus() {
    const QStringList texts = StatusUserTexts(FClient->MeInfo);
    for (int i = 0; i < texts.size(); ++i)
        FStatus[i + 1]->setText(texts.at(i));
}

void TfrmMain::ApplyServiceAddresses(const QString& quotation, const QString& research,
                                     const QString& knowledge, const QString& activities) {
    SignIn().QuotationUrl = quotation;
    SignIn().ResearchUrl = research;
    SignIn().KnowledgeUrl = knowledge;
    SignIn().ActivitiesUrl = activities;
    // The user's record carries them too, so applying the login values
    // again (a reconnection) keeps what was saved.
    FClient->MeInfo.ServiceList = {quotation, research, knowledge, activities};
}

void TfrmMain::ApplyLoginInfo() {
    SignIn().Apply(FClient->MeInfo);
    RefreshUserStatus();
    const TMeInfo& me = FClient->MeInfo;
    if (me.UserType == 2)
        if (QAction* a = MenuAction(QStringLiteral("我的订阅"))) {
            a->setVisible(true);
        }
    // The accounts follow the login answer; the service's addresses may
    // have been edited since the last sign-in.
    FWeibo->SetSettings(TWeiboSettings::Load(TIniFile(PathInfo().LMOptionFile())));
    FWeiboCommands->ApplyLogin();
}

void TfrmMain::SetUserTypeItems() {
    const TUserTypeItems t = UserTypeItems(FClient->MeInfo.UserType);
    if (!t.Known)
        return;
    MenuAction(QStringLiteral("发送系统提示"))->setVisible(t.SendSystemHint);
    MenuAction(QStringLiteral("发送系统公告"))->setVisible(t.SendSystemNotice);
    MenuAction(QStringLiteral("设置我的状态为免打扰"))->setVisible(t.NoDisturb);
}

void TfrmMain::ApplyPermissionFilter() {
    for (size_t i = 0; i < FMenuItems.size(); ++i)
        FMenuItems[i].Visible = FMenuActions[i]->isVisible();
    for (TTopMenu& m : FTopMenus)
        m.Visible = FMenus.value(m.Caption)->menuAction()->isVisible();
    std::vector<TCommandItem> all = FMenuItems;
    all.insert(all.end(), FToolItems.begin(), FToolItems.end());
    ::ApplyPermissionFilter(SignIn().CurUserType, SignIn().CurEnumModule, FTopMenus, all);
    for (size_t i = 0; i < FMenuItems.size(); ++i) {
        FMenuItems[i] = all[i];
        FMenuActions[i]->setVisible(all[i].Visible);
    }
    for (size_t i = 0; i < FToolItems.size(); ++i) {
        FToolItems[i] = all[FMenuItems.size() + i];
        FToolActions[i]->setVisible(FToolItems[i].Visible);
    }
    for (const TTopMenu& m : FTopMenus)
        FMenus.value(m.Caption)->menuAction()->setVisible(m.Visible);
}

void TfrmMain::ShowDeptNotice(const QString& html) {
    const QString page = WriteNoticePage(nkDepartment, html, FClient->MeInfo.UserId);
    if (page.isEmpty() || !ShowHtmlFileIn(FNoticePane, page))
        ShowHtml(FNoticePane, html);
}

// --- status, reconnection --------------------------------------------------

QString TfrmMain::StatusPanelText(int panel) const {
    return panel >= 0 && panel < 7 && FStatus[panel] ? FStatus[panel]->text() : QString();
}

void TfrmMain::RefreshClock() {
    if (FStatus[6])
        FStatus[6]->setText(StatusClockText(QDateTime::currentDateTime()));
}

void TfrmMain::SyncReconnectPanel() {
    if (!FWidgetsBuilt)
        return;
    FDesktop->SetConnectionState(FReconnect.LinkUp()        ? TConnectionState::Connected
                                 : FReconnect.TimerActive() ? TConnectionState::Reconnecting
                                                            : TConnectionState::Disconnected);
    FStatus[0]->setText(FReconnect.StatusText());
    FReconnectLabel->setText(FReconnect.PanelText());
    FReconnectButton->setVisible(FReconnect.ButtonVisible());
    FReconnectPanel->setVisible(FReconnect.PanelVisible());
    if (FReconnect.PanelVisible()) {
        CenterReconnectPanel();
        FReconnectPanel->raise();
    }
}

void TfrmMain::CenterReconnectPanel() {
    if (!FReconnectPanel)
        return;
    const QRect host = centralWidget() ? centralWidget()->geometry() : rect();
    FReconnectPanel->move(host.center() - FReconnectPanel->rect().center());
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    CenterReconnectPanel();
}

void TfrmMain::LinkLost() {
    FReconnect.Dropped(!FLogin.isNull());
    // Presence is unknown until the list that follows the next login.
    if (FContacts && FLoggedInOnce)
        FContacts->MarkAllOffline();
    // The rooms are gone with the link; the next sign-on lists them anew
    // (also when the next login goes over a socket that still looked open).
    FRoomsLink = 0;
    if (FChatMain)
        FChatMain->DoEventOnDisConnect();
    TfrmSendPhoneMes::ConnectionLost();
}

void TfrmMain::ShowMaximizedOnScreen() {
    EnsureWidgets();
    if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        const QRect work = s->availableGeometry();
        const QSize normal(qMin(1024, work.width() * 9 / 10), qMin(700, work.height() * 9 / 10));
        setGeometry(
            QRect(QPoint(), normal).translated(work.center() - QRect(QPoint(), normal).center()));
    }
    show();
    FMaximizeTries = 0;
    FMaximizeCheck.start();
}

// --- notices ----------------------------------------------------------------

void TfrmMain::DoRecNotice(int roomId, int noticeType, const QString& content) {
    EnsureWidgets();
    const TNoticeRoute route = RouteNotice(
        noticeType, RoomListOpen(), FChatMain ? FChatMain->RoomIDToRoomName(roomId) : QString());
    if (route.ToRoomList && FChatMain) {
        THintInfoItem item;
        item.RoomID = roomId;
        item.Content = content;
        FChatMain->ChatRoomAddInfo(IT_Notice, item);
    }
    if (route.ToDeptPane)
        ShowDeptNotice(content);
    if (route.Popup)
        TfrmHintNotice::ShowHint(route.Title, content);
}

void TfrmMain::DoDisConnectUser(const QString& reason) {
    FClient->DisConnect();
    hide();
    // The reason is text from the server: shown as text.
    TfrmHintNotice* popup =
        TfrmHintNotice::ShowHint(QStringLiteral("您被强制下线了"),
                                 MakeHintHtml(EscapeHtml(QStringLiteral("原因是：") + reason)));
    connect(popup, &TfrmHintNotice::Closed, this, [this] { EndProgram(0); });
}

void TfrmMain::DoCreateRoom(TRoomItem* room, const QString& errorInfo) {
    // Raised while the answer frame is handled: nothing here waits. The
    // answer settles the user's own pending create dialog and says so; the
    // new room joins the list of an open room list page.
    DoCreateRoomAnswer(FClient.get(), room, errorInfo, this);
    if (room && FChatMain)
        FChatMain->DoAddRoomItem(*room);
}

void TfrmMain::SignOnRooms() {
    FClient->Connect();
    FRoomsLink = FClient->Transport()->LinkNumber();
}

TfrmChatMain* TfrmMain::RoomListPage() const {
    return FChatMain.data();
}

TfrmChatMain* TfrmMain::ShowRoomListPage() {
    EnsureWidgets();
    if (FChatMain) {
        FPages->setCurrentWidget(FChatMain);
        return FChatMain;
    }
    auto* page = new TfrmChatMain(FClient.get(), FDataManage.get());
    page->SetRoomSoundEnabled([this] { return IsOpenRoomSound(); });
    // Pictures, emoticons and capture of every room window.
    if (!FRoomCapture) {
        FRoomPictureUploader = std::make_unique<TRoomPictureUploader>(PictureUploads());
        FRoomPictureSource = std::make_unique<TRoomPictureSource>();
        FRoomCapture = std::make_unique<TRoomCaptureFeatures>(this, ScreenCaptures());
    }
    TRoomChatFeatures features;
    features.PictureUploader = FRoomPictureUploader.get();
    features.PictureSource = FRoomPictureSource.get();
    features.InstructionComposer = FTrade->Composer();
    if (!FRoomMusic) {
        FMusicPlay = std::make_unique<TMusicPlay>();
        FRoomMusic = std::make_unique<TRoomMusic>(FClient.get(), FMusicPlay.get());
    }
    page->SetMusicSink(FRoomMusic.get());
    FRoomMusic->SetRoomWindows([p = QPointer<TfrmChatMain>(page)](int roomId) -> IRoomMusicWindow* {
        return p ? p->FindRoomForm(roomId) : nullptr;
    });
    features.MusicControl = FRoomMusic.get();
    features.MicroblogPoster = FRoomMicroblog.get();
    features.WebSiteRoot = FWeibo->Settings().WebSiteRoot;
    FRoomCapture->Install(features);
    page->SetChatFeatures(features);
    // A live instruction of a room whose "关联实盘交易" is ticked.
    connect(page, &TfrmChatMain::ShowCmdStrRequested, this, &TfrmMain::ShowCmdStr);
    connect(page, &TfrmChatMain::InstructionReceived, this,
            [this](const TOrderItem& item, const QString& roomName) {
                FDesktop->Notify({TNotifyKind::Instruction,
                                  item.FromUser,
                                  item.FromNickName,
                                  QString::number(item.RoomID),
                                  roomName,
                                  {},
                                  item.Content});
            });
    connect(page, &TfrmChatMain::RoomLeft, this, [this](int roomId, const QString& roomName) {
        FDesktop->Notify({TNotifyKind::LeftRoom,
                          {},
                          {},
                          QString::number(roomId),
                          roomName,
                          {},
                          KickedText(roomName)});
        FDesktop->RequestAttention();
    });
    FChatMain = page;
    // The page has signed on over the present connection.
    FRoomsLink = FClient->Transport()->LinkNumber();
    const int index = FPages->addTab(page, kRoomListCaption);
    FPages->setCurrentIndex(index);
    page->show();
    return page;
}

void TfrmMain::ShowMessageBox(const QString& caption, const QString& text, TIcon icon) {
    // While the login dialog waits, what the client reports (an encrypted
    // link refused) ends that login attempt: the box belongs to the dialog,
    // which takes input again instead of timing out behind it.
    QWidget* parent = this;
    if (FLogin) {
        FLogin->EnableControl(true);
        parent = FLogin;
    }
    // The same notice again (each automatic reconnection refused for the
    // same reason) brings the open box forward instead of stacking another.
    FNoticeBoxes.removeAll(nullptr);
    for (const QPointer<QMessageBox>& open : std::as_const(FNoticeBoxes))
        if (open->isVisible() && open->windowTitle() == caption && open->text() == text) {
            open->raise();
            return;
        }
    if (QMessageBox* box = TMessageBoxService::Open(
            parent, TMessageBoxRequest{caption, text,
                                       icon == TIcon::Error ? QMessageBox::Critical
                                                            : QMessageBox::Information}))
        FNoticeBoxes.append(box);
}

void TfrmMain::ShowImHistory(const QString& contactId) {
    auto* viewer = new TfrmViewHistory(*FDataManage, this);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->SetFromUser(FClient->MeInfo.UserId);
    viewer->SetToUser(contactId);
    viewer->SetHistoryType(HT_ImMes);
    // Search hits in rooms are named after the room list's rooms.
    viewer->SetRoomNames([rooms = FChatMain](int roomId) {
        return rooms ? rooms->RoomIDToRoomName(roomId) : QString();
    });
    if (!viewer->ShowDataInfo()) {
        delete viewer; // the viewer has reported the database error
        return;
    }
    FHistoryViewer = viewer;
    // Modal over the main window, without a nested event loop: frames keep
    // flowing while it is up.
    viewer->open();
}

void TfrmMain::OpenNotifiedConversation(TNotifyKind kind, const QString& id) {
    switch (kind) {
    case TNotifyKind::OneToOneMessage:
        if (!id.isEmpty())
            ShowTalkForm(id);
        break;
    case TNotifyKind::Instruction:
    case TNotifyKind::LeftRoom:
        if (FChatMain) {
            bool ok = false;
            const int roomId = id.toInt(&ok);
            ShowRoomListPage();
            if (ok)
                FChatMain->ShowRoomTab(roomId);
        }
        break;
    case TNotifyKind::SmsReply:
        break; // its own window is already open
    }
}

void TfrmMain::ShowSendWeibo() {
    auto* dialog =
        new TfrmSendWeibo(*FWeiboCommands, *FClient, FWeibo->Settings().WebSiteRoot, this);
    dialog->open();
}

void TfrmMain::ShowInputNotice() {
    TfrmInputNotice dialog(*FClient, SignIn().CurUserType, this);
    dialog.exec();
}

// --- embedded pages ---------------------------------------------------------

void TfrmMain::ShowCmdStr(const QString& cmdStr, const QString& cmdFrom) {
    FTrade->ShowCmdStr(cmdStr, cmdFrom);
}

void TfrmMain::OpenServicePage(const QString& caption) {
    ShowEmbeddedPage(caption);
}

bool TfrmMain::ShowEmbeddedPage(const QString& caption) {
    int found = -1;
    try {
        for (int i = 0; i < FPages->count(); ++i)
            if (FPages->tabText(i) == caption) {
                found = i;
                break;
            }
    } catch (...) {
        TMessageBoxService::Show(this, QString(), QStringLiteral("findpages"), QMessageBox::NoIcon);
        return false;
    }
    if (found >= 0) {
        FPages->setCurrentIndex(found);
        return true;
    }
    try {
        QWidget* page = FPageFactory ? FPageFactory(caption, nullptr) : nullptr;
        if (!page) {
            // No page class for the caption in this build: a plain pane.
            auto* pane = new TNoticeView;
            ShowHtml(pane,
                     QStringLiteral("<p>") + caption.toHtmlEscaped() + QStringLiteral("</p>"));
            page = pane;
        }
        if (auto* frame = qobject_cast<QFrame*>(page))
            frame->setFrameShape(QFrame::NoFrame);
        const int index = FPages->addTab(page, caption);
        FPages->setCurrentIndex(index);
        page->show();
    } catch (...) {
        TMessageBoxService::Show(this, QString(), QStringLiteral("operchildform"),
                                 QMessageBox::NoIcon);
        return false;
    }
    return true;
}

void TfrmMain::ClosePageTab(int index) {
    if (index <= 0 || index >= FPages->count())
        return;
    QWidget* page = FPages->widget(index);
    if (page == FChatMain) {
        // Leaving the page leaves its rooms; the room windows end their
        // teaching plug-ins as they go.
        FChatMain->DoEventOnFree();
        FChatMain = nullptr;
    }
    FPages->removeTab(index);
    page->deleteLater();
    FPages->setCurrentIndex(0);
}

QToolButton* TfrmMain::TabCloseButton(int index) const {
    return qobject_cast<QToolButton*>(FPages->tabBar()->tabButton(index, QTabBar::RightSide));
}

// --- registries -------------------------------------------------------------

QString TfrmMain::ToUserIDOf(const QWidget* form) {
    return form ? form->property("ToUserID").toString() : QString();
}

void TfrmMain::SetTalkFormFactory(TFormFactory f) {
    FTalkFactory = std::move(f);
    if (FContacts)
        FContacts->SetCommandReady(QStringLiteral("发送即时消息"), bool(FTalkFactory));
}

void TfrmMain::SetFileShareFormFactory(TFormFactory f) {
    FFileShareFactory = std::move(f);
    if (FContacts)
        FContacts->SetCommandReady(QStringLiteral("查看共享文件"), bool(FFileShareFactory));
}

QWidget* TfrmMain::ShowTalkForm(const QString& userId) {
    QWidget* form = FTalkFormList.Find(userId);
    if (!form) {
        // Without the talk window (a later part) the commands that lead here
        // are disabled.
        if (!FTalkFactory)
            return nullptr;
        form = FTalkFactory(userId);
        if (!form)
            return nullptr;
        form->setProperty("ToUserID", userId);
        PlaceNewWindow(form, static_cast<int>(FTalkFormList.Items().size()));
        FTalkFormList.Add(form);
        connect(form, &QObject::destroyed, this, [this, form] { FTalkFormList.Remove(form); });
    }
    form->show();
    RaiseSoon(form);
    return form;
}

void TfrmMain::RaiseSoon(QWidget* window) {
    FToRaise.removeAll(window);
    FToRaise.append(window);
    if (FRaisePending)
        return;
    FRaisePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            FRaisePending = false;
            const QList<QPointer<QWidget>> windows = std::exchange(FToRaise, {});
            for (const QPointer<QWidget>& w : windows) {
                if (!w || !w->isVisible())
                    continue;
                w->raise();
                w->activateWindow();
            }
        },
        Qt::QueuedConnection);
}

QWidget* TfrmMain::ShowFileShareForm(const QString& userId) {
    QWidget* form = FFileShareFormList.Find(userId);
    if (!form) {
        if (!FFileShareFactory)
            return nullptr;
        form = FFileShareFactory(userId);
        if (!form)
            return nullptr;
        form->setProperty("ToUserID", userId);
        PlaceNewWindow(form, static_cast<int>(FFileShareFormList.Items().size()));
        FFileShareFormList.Add(form);
        connect(form, &QObject::destroyed, this, [this, form] { FFileShareFormList.Remove(form); });
    }
    form->show();
    form->raise();
    form->activateWindow();
    return form;
}

void TfrmMain::PlaceNewWindow(QWidget* window, int alreadyOpen) const {
    // Over the centre of the main window's screen, each further window a
    // little lower and to the right, so none hides another.
    const QScreen* scr = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!scr)
        return;
    const QRect work = scr->availableGeometry();
    const QSize size = window->size().expandedTo(window->sizeHint());
    const int step = 24 * (alreadyOpen % 8);
    window->move(work.center() - QPoint(size.width() / 2, size.height() / 2) + QPoint(step, step));
}

// --- one-to-one talk --------------------------------------------------------

void TfrmMain::UseTalkWindows(const TTalkFeatures& features) {
    SetTalkFormFactory([this, features](const QString& userId) -> QWidget* {
        auto* talk = new TfrmTalk(*FClient, userId, features);
        talk->SetImFont(IMMessageFont, IMMessageColor);
        // A font chosen in one window is the font of every window opened
        // later, and is saved with the user's options.
        connect(talk, &TfrmTalk::ImFontChosen, this, [this](const QFont& f, const QColor& c) {
            IMMessageFont = f;
            IMMessageColor = c;
        });
        return talk;
    });
}

void TfrmMain::UseFileShareWindows() {
    // One dispatcher takes the client's file-share answers and routes each
    // to the window that asked; uploads belong to it, so a window closed
    // meanwhile still has its file finished.
    auto* shares =
        new TFileShareDispatcher(FClient.get(), std::make_shared<TWorkerShareTransfers>(), this);
    FShares = shares;
    SetFileShareFormFactory(
        [shares](const QString&) -> QWidget* { return new TfrmFileShare(shares); });
}

TTalkFeatures TfrmMain::ProgramTalkFeatures() {
    TTalkFeatures features;
    features.Upload = [this](const QString& toUserId, const TTalkUpload& upload) {
        CreateSendImgThread(UT_ImImg, 0, toUserId, upload.SaveName, upload.LocalFile);
    };
    features.PickEmoticon = [](QWidget* button, QTextEdit* input) {
        TfrmFace::Open(button, input);
    };
    features.Capture = [captures = ScreenCaptures()](QWidget* parent, bool hide,
                                                     TTalkFeatures::TCaptured done) {
        captures->Start(parent, hide,
                        [done](QObject*, const std::optional<TImageItem>& item, bool hidden) {
                            done(item, hidden);
                        });
    };
    return features;
}

std::shared_ptr<TScreenCaptures> TfrmMain::ScreenCaptures() {
    if (!FScreenCaptures)
        FScreenCaptures = TRoomCaptureFeatures::MakeCaptures();
    return FScreenCaptures;
}

TPictureUploads* TfrmMain::PictureUploads() {
    if (!FPictureUploads)
        FPictureUploads = std::make_unique<TPictureUploads>(FClient.get());
    return FPictureUploads.get();
}

void TfrmMain::CreateSendImgThread(int uploadType, int roomId, const QString& userId,
                                   const QString& saveName, const QString& fileName) {
    PictureUploads()->CreateSendImgThread(static_cast<TUploadType>(uploadType), roomId, userId,
                                          saveName, fileName);
}

TfrmTalk* TfrmMain::FindTalkWindow(const QString& userId) const {
    return qobject_cast<TfrmTalk*>(FTalkFormList.Find(userId));
}

void TfrmMain::RefreshTalkContacts() {
    // The windows keep contact IDs, not records: a new list only changes
    // what they show.
    for (QWidget* w : FTalkFormList.Items())
        if (auto* talk = qobject_cast<TfrmTalk*>(w))
            talk->RefreshContact();
}

void TfrmMain::DoRecImSendMes(const TMessageItem& item) {
    EnsureWidgets();
    const QString me = FClient->MeInfo.UserId;
    const TTalkReceived received = PrepareTalkMessage(
        item, PathInfo().WaitImgFile(), FClient->ImageWebRoot(), PathInfo().FacePath());
    if (PlaysTalkSound(item, me, IsOpenImSound()) && FPlayImSound)
        FPlayImSound(PathInfo().IMMessageSoundFile());
    TMessageItem shown = item;
    shown.FontString = received.FontString;
    shown.Content = received.Content.Display;
    const QString party = TalkPartyOf(item, me);
    if (!party.isEmpty()) {
        if (auto* talk = qobject_cast<TfrmTalk*>(ShowTalkForm(party)))
            talk->AddMessage(shown);
    }
    if (!IsOwnTalkMessage(item, me)) {
        FDesktop->Notify({TNotifyKind::OneToOneMessage,
                          item.FromUser,
                          item.FromNickName,
                          {},
                          {},
                          {},
                          received.Content.Display});
        FDesktop->RequestAttention();
    }
    shown.Content = received.Content.History;
    FDataManage->SaveIMMessage(shown);
}

void TfrmMain::DoIMImageUploadEnd(const QString& fromUserId, const QString& toUserId,
                                  const QString& md5FileName) {
    if (TfrmTalk* talk = FindTalkWindow(toUserId))
        talk->LoadCustomImage(md5FileName);
    if (fromUserId.compare(toUserId, Qt::CaseInsensitive) != 0)
        if (TfrmTalk* talk = FindTalkWindow(fromUserId))
            talk->LoadCustomImage(md5FileName);
}

// --- options, menus ---------------------------------------------------------

bool TfrmMain::IsOpenRoomSound() const {
    return MenuAction(QStringLiteral("开启互动区声音提示"))->isChecked();
}
bool TfrmMain::IsOpenImSound() const {
    return MenuAction(QStringLiteral("开启一对一交流声音提示"))->isChecked();
}

void TfrmMain::LoadUserOptions() {
    FOptionsUserId = FClient->MeInfo.UserId;
    const TUserOption options(FOptionsUserId);
    MenuAction(QStringLiteral("开启互动区声音提示"))->setChecked(options.IsOpenRoomSound());
    MenuAction(QStringLiteral("开启一对一交流声音提示"))->setChecked(options.IsOpenImSound());
    const TFontSetting font = options.IMFont();
    IMMessageFont = ToQFont(font);
    IMMessageColor = FromColorRef(font.Color);
}

void TfrmMain::SaveUserOptions() {
    if (FOptionsUserId.isEmpty())
        return;
    TUserOption options(FOptionsUserId);
    options.SetIsOpenRoomSound(IsOpenRoomSound());
    options.SetIsOpenImSound(IsOpenImSound());
    TFontSetting font;
    font.Name = IMMessageFont.family();
    font.Size = IMMessageFont.pointSize();
    font.Bold = IMMessageFont.bold();
    font.Italic = IMMessageFont.italic();
    font.Underline = IMMessageFont.underline();
    font.Color = ToColorRef(IMMessageColor);
    options.SetIMFont(font);
}

QAction* TfrmMain::MenuAction(const QString& caption) const {
    for (size_t i = 0; i < FMenuItems.size() && i < FMenuActions.size(); ++i)
        if (FMenuItems[i].Caption == caption)
            return FMenuActions[i];
    return nullptr;
}

QAction* TfrmMain::ToolAction(const QString& caption) const {
    for (size_t i = 0; i < FToolItems.size() && i < FToolActions.size(); ++i)
        if (FToolItems[i].Caption == caption)
            return FToolActions[i];
    return nullptr;
}

QMenu* TfrmMain::TopMenu(const QString& caption) const {
    return FMenus.value(caption);
}

void TfrmMain::ToggleFunctionArea() {
    const bool open = !FFunctionBody->isHidden();
    FFunctionBody->setVisible(!open);
    // Folded, the box keeps its title row (20 pixels, more with a large
    // font) and with it the button that opens it again.
    const int folded = qMax(20, FFunctionArea->fontMetrics().height() + 4);
    FFunctionArea->setFixedHeight(open ? folded : 185);
    FCollapseButton->setIcon(QIcon(open ? ProgramPictures::Expand() : ProgramPictures::Collapse()));
    FCollapseButton->setToolTip(open ? QStringLiteral("展开") : QStringLiteral("收起"));
    PlaceCollapseButton();
}

void TfrmMain::PlaceCollapseButton() {
    FCollapseButton->move(FFunctionArea->width() - FCollapseButton->width() - 4, 1);
    FCollapseButton->raise();
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FFunctionArea && event->type() == QEvent::Resize)
        PlaceCollapseButton();
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::StartProgram(const TExternalProgram& program) {
    // A missing setting: title "错误", and the text names the setting.
    switch (program.Program.isEmpty() ? TProgramLauncher::TResult::NotFound
                                      : TProgramLauncher::Start(program.Program)) {
    case TProgramLauncher::TResult::Started:
        return;
    case TProgramLauncher::TResult::NotFound:
        TMessageBoxService::Error(this, ProgramNotFoundText(program), QStringLiteral("错误"));
        return;
    case TProgramLauncher::TResult::Failed:
        TMessageBoxService::Error(this, ProgramFailedText(program), QStringLiteral("错误"));
        return;
    }
}

// --- closing ----------------------------------------------------------------

TFirstPaintHook::TFirstPaintHook(std::function<void()> action) : FAction(std::move(action)) {}

bool TFirstPaintHook::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::Paint && FAction) {
        // After the paint has reached the screen.
        QTimer::singleShot(0, this, [this] {
            if (auto action = std::exchange(FAction, nullptr))
                action();
        });
    }
    return false;
}

void TfrmMain::CloseWithoutConfirm() {
    FCloseConfirmed = true;
    close();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    if (!FCloseConfirmed) {
        const auto answer = TMessageBoxService::Show(
            this, QStringLiteral("询问"), QStringLiteral("您确定要退出系统吗？"),
            QMessageBox::Question, QMessageBox::Ok | QMessageBox::Cancel);
        if (answer != QMessageBox::Ok) {
            event->ignore();
            return;
        }
        FCloseConfirmed = true;
    }
    event->accept();
    hide();
    // The rooms are left (their settings saved); each room window ends its
    // own teaching plug-in when it goes.
    if (FChatMain) {
        FChatMain->DoEventOnFree();
        delete FChatMain.data();
    }
    SaveUserOptions();
    EmptyFolder(PathInfo().CutScreenPath());
    for (QWidget* w : FTalkFormList.Items())
        w->close();
    for (QWidget* w : FFileShareFormList.Items())
        w->close();
    if (FCustomerWindow)
        FCustomerWindow->close();
    if (FExpertWindow)
        FExpertWindow->close();
    FWeiboCommands->CancelAll();
    FClient->DisConnect();
    EndProgram(0);
}

void TfrmMain::EndProgram(int code) {
    if (FEnded)
        return;
    FEnded = true;
    if (FEndProgram)
        FEndProgram(code);
}

TCrmContext TfrmMain::CrmContextOf(TCrmConnectionHandle connection) const {
    const TSignInValues& me = SignIn();
    TCrmContext ctx;
    ctx.Connection = std::move(connection);
    ctx.SignIn = TCrmSignIn{me.CurOperID, me.CurUserType, me.CurDeptID};
    ctx.OperName = me.CurOperName;
    ctx.DeptName = me.CurDeptName;
    ctx.AppName = me.AppName;
    ctx.IsSuperAdmin = me.CurIsSuperAdmin;
    return ctx;
}

void TfrmMain::OpenCrmDialog(std::function<QWidget*(const TCrmContext&)> make) {
    if (!FCrmOpener)
        FCrmOpener = new TCrmOpener(this);
    FCrmOpener->Open([this, make = std::move(make)](TCrmConnectionHandle connection) {
        QWidget* window = make(CrmContextOf(std::move(connection)));
        // The window's share of the connection goes with it.
        window->setAttribute(Qt::WA_DeleteOnClose);
        if (auto* dialog = qobject_cast<QDialog*>(window)) {
            dialog->open();
        } else {
            window->setWindowModality(Qt::WindowModal);
            window->show();
        }
    });
}

void TfrmMain::ShowExpertWindow() {
    if (!FCrmOpener)
        FCrmOpener = new TCrmOpener(this);
    FCrmOpener->Open([this](TCrmConnectionHandle connection) {
        if (FExpertWindow && FExpertWindow->property("lumoraOperID") != SignIn().CurOperID)
            FExpertWindow->close();
        if (!FExpertWindow) {
            FExpertWindow =
                new TfrmExpert(CrmContextOf(std::move(connection)),
                               TExpertPhotoPlace::For(SignIn().ServerHost, FCrmOpener->Settings()));
            FExpertWindow->setProperty("lumoraOperID", SignIn().CurOperID);
        }
        FExpertWindow->showNormal();
        FExpertWindow->raise();
        FExpertWindow->activateWindow();
    });
}

void TfrmMain::ShowCustomerWindow() {
    if (!FCrmOpener)
        FCrmOpener = new TCrmOpener(this);
    FCrmOpener->Open([this](TCrmConnectionHandle connection) {
        // A window made for another sign-in would show that user's customers.
        if (FCustomerWindow && FCustomerWindow->property("lumoraOperID") != SignIn().CurOperID)
            FCustomerWindow->close();
        if (!FCustomerWindow) {
            FCustomerWindow = new TfrmCustomer(CrmContextOf(std::move(connection)));
            FCustomerWindow->setProperty("lumoraOperID", SignIn().CurOperID);
            FCustomerWindow->showMaximized();
        } else {
            FCustomerWindow->showNormal();
            FCustomerWindow->showMaximized();
        }
        FCustomerWindow->raise();
        FCustomerWindow->activateWindow();
    });
}

TfrmCustomer* TfrmMain::CustomerWindow() const {
    return FCustomerWindow.data();
}
