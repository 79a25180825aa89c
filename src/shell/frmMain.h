#pragma once

#include <CommandCatalog.h>
#include <FormRegistry.h>
#include <LaterFeature.h>
#include <QFont>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <ReconnectSequence.h>
#include <functional>
#include <memory>
#include <vector>

class QDialog;
class TfrmCustomer;
class TfrmExpert;

class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolBar;
class QToolButton;
class TContactDirectory;
class TTradeFeatures;
class TMusicPlay;
class TRoomMusic;
class TDataManage;
class TfrmChatMain;
class TPictureUploads;
class TRoomCaptureFeatures;
class TScreenCaptures;
class TRoomPictureSource;
class TRoomPictureUploader;
class TfrmTalk;
class TSoundPlayer;
struct TTalkFeatures;
struct TRoomItem;
struct TExternalProgram;

class TZelAppClient;
class QMessageBox;
class TWeibo;
class TWeiboCommands;
class TRoomMicroblog;
class TDesktopIntegration;
#include "NoticeView.h"
#include "frmLogin.h"

#include <CrmContext.h>
#include <MeInfo.h>
#include <MessageItem.h>
#include <NotificationPolicy.h>
#include <PhoneMesItem.h>
#include <UserNotice.h>

// Runs an action once, right after the watched window's first paint.
class TFirstPaintHook : public QObject {
public:
    explicit TFirstPaintHook(std::function<void()> action);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> FAction;
};

// The main window: owns the one protocol client, runs the login, shows the
// connection state and reconnects after a drop, routes notices, keeps the
// registries of talk and file-share windows, the per-user options, the
// menus with their permission filter, the embedded page tabs and the left
// column (department notice pane and contact directory).
class TfrmMain : public QMainWindow, private TUserNotice {
    Q_OBJECT

public:
    // deferWidgets: the windows' widgets are built once the login dialog has
    // painted, so the dialog appears as fast as possible (the program);
    // otherwise at once (tests, tools).
    explicit TfrmMain(QWidget* parent = nullptr, bool deferWidgets = false);
    ~TfrmMain() override;

    TZelAppClient& Client() { return *FClient; }
    // The local history store of the signed-in user.
    TDataManage& DataManage() {
        EnsureWidgets();
        return *FDataManage;
    }

    // --- login --------------------------------------------------------------
    // Opens the login dialog (window-modal, the event loop keeps running).
    // After the first successful login the main window finishes its set-up
    // and emits LoggedIn; giving up ends the program.
    void BeginLogin(const QString& account = QString());
    // Fills the password and presses "登 录" (scripts' --autologin).
    void AutoLogin(const QString& password);
    TfrmLogin* LoginDialog() const { return FLogin.data(); }
    bool IsLoggedIn() const { return FLoggedInOnce; }

    // How the program ends (QCoreApplication::exit by default); tests
    // record the call instead.
    void SetEndProgram(std::function<void(int)> end) { FEndProgram = std::move(end); }
    // Closing without the confirmation (scripts' --quit-after).
    void CloseWithoutConfirm();
    // Shows the window maximised on its screen, the way a window manager
    // expects it: shown with a normal geometry inside the work area (where
    // the window returns when restored), then, once on the screen, asked to
    // be maximised. Without a window manager nobody maximises it, so it then
    // takes the work area itself.
    void ShowMaximizedOnScreen();

    // --- embedded pages -----------------------------------------------------
    using TPageFactory = std::function<QWidget*(const QString& caption, QWidget* parent)>;
    void SetPageFactory(TPageFactory factory) { FPageFactory = std::move(factory); }
    // Activates the tab with exactly that caption or adds one.
    bool ShowEmbeddedPage(const QString& caption);
    QTabWidget* Pages() const { return FPages; }
    void ClosePageTab(int index);
    QToolButton* TabCloseButton(int index) const;

    // --- registries of windows bound to a contact ---------------------------
    using TFormFactory = std::function<QWidget*(const QString& userId)>;
    // Registering a window factory makes the contact menu's command for it
    // available.
    void SetTalkFormFactory(TFormFactory f);
    void SetFileShareFormFactory(TFormFactory f);
    QWidget* ShowTalkForm(const QString& userId);
    QWidget* FindTalkForm(const QString& userId) const { return FTalkFormList.Find(userId); }
    void RemoveTalkForm(QWidget* form) { FTalkFormList.Remove(form); }
    QWidget* ShowFileShareForm(const QString& userId);
    QWidget* FindFileShareForm(const QString& userId) const {
        return FFileShareFormList.Find(userId);
    }
    void RemoveFileShareForm(QWidget* form) { FFileShareFormList.Remove(form); }
    // A window's contact: its "ToUserID" property.
    static QString ToUserIDOf(const QWidget* form);

    // --- one-to-one talk ----------------------------------------------------
    // Talk windows for the contact menu and for received messages; the
    // features are the pieces other subsystems lend the window (uploads,
    // emoticons, screen capture).
    void UseTalkWindows(const TTalkFeatures& features);
    // The program's own pieces for the talk windows: picture uploads,
    // the emoticon picker and screen capture.
    TTalkFeatures ProgramTalkFeatures();
    // The screen captures of the talk windows and the room windows: one at
    // a time, and a desktop without a screen picture is explained.
    std::shared_ptr<TScreenCaptures> ScreenCaptures();
    // The file-share windows of the program (contact menu and "管理我的共享文件").
    void UseFileShareWindows();
    // Starts a picture upload; when the picture is in place the server is
    // told (rooms other than 0, or the contact of a one-to-one picture).
    void CreateSendImgThread(int uploadType, int roomId, const QString& userId,
                             const QString& saveName, const QString& fileName);
    TfrmTalk* FindTalkWindow(const QString& userId) const;
    // How the one-to-one sound is played (a sound player by default).
    void SetImSoundPlayer(std::function<void(const QString& file)> play) {
        FPlayImSound = std::move(play);
    }

    // --- per-user options ---------------------------------------------------
    QFont IMMessageFont;
    QColor IMMessageColor;
    bool IsOpenRoomSound() const;
    bool IsOpenImSound() const;

    // --- parts for tests and later windows ----------------------------------
    TReconnectSequence& Reconnect() { return FReconnect; }
    // A live instruction's hidden string opened in the real-trade assistant.
    void ShowCmdStr(const QString& cmdStr, const QString& cmdFrom);
    TContactDirectory* Contacts() const { return FContacts; }
    TNoticeView* NoticePane() const { return FNoticePane; }
    QFrame* ReconnectPanel() const { return FReconnectPanel; }
    QLabel* ReconnectLabel() const { return FReconnectLabel; }
    QPushButton* ReconnectButton() const { return FReconnectButton; }
    QString StatusPanelText(int panel) const;
    QAction* MenuAction(const QString& caption) const;
    QAction* ToolAction(const QString& caption) const;
    QMenu* TopMenu(const QString& caption) const;
    QWidget* LeftColumn() const { return FLeftColumn; }
    QGroupBox* FunctionArea() const { return FFunctionArea; }
    QToolButton* FunctionAreaButton() const { return FCollapseButton; }
    void ToggleFunctionArea();
    // The history viewer opened last from the contact menu (nothing once
    // it is closed).
    QWidget* HistoryViewer() const { return FHistoryViewer.data(); }
    bool RoomListOpen() const { return !FChatMain.isNull(); }
    // The page "交易互动" with the room list, opened (or activated) as the
    // menu item and the toolbar button do.
    TfrmChatMain* ShowRoomListPage();
    // "客户管理": the customer window over the CRM connection, made once.
    void ShowCustomerWindow();
    // "专家管理": the expert window, made once, like the customer window.
    void ShowExpertWindow();
    // The department's service addresses saved in "服务管理": in use at once
    // and kept until the next login answer.
    void ApplyServiceAddresses(const QString& quotation, const QString& research,
                               const QString& knowledge, const QString& activities);
    TfrmCustomer* CustomerWindow() const;
    TfrmChatMain* RoomListPage() const;

    void ApplyPermissionFilter();
    void ApplyLoginInfo();
    void RefreshClock();

    static QString NotInEditionText() { return ::NotInEditionText(); }

signals:
    // The first login succeeded and the window is set up (not yet shown).
    void LoggedIn();
    // Received events whose windows come later.
    void ImMessageReceived(const TMessageItem& item);
    void PhoneResultReceived(const TPhoneMesItem& item);
    void PhoneReplyReceived(const TPhoneMesItem& item);
    void ImImageUploaded(const QString& fromUserId, const QString& toUserId,
                         const QString& md5Name);
    void SmsRequested(const QList<TMeInfo*>& contacts);
    void HistoryRequested(const QString& userId);
    void ForceOfflineRequested(const QString& userId, const QString& nodeText);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Builds the widgets once; every path that needs them calls it.
    void EnsureWidgets();
    void BuildMenus();
    void BuildToolbar();
    void BuildCentre();
    void BuildStatusBar();
    void BuildReconnectPanel();
    void WireClient();
    QAction* AddCommand(QMenu* menu, const TCommandItem& item);
    std::function<void()> HandlerFor(const QString& caption);
    void CenterReconnectPanel();
    void SyncReconnectPanel();
    void PlaceCollapseButton();
    void LinkLost();
    // The room list's sign-on to the room service over this connection.
    void SignOnRooms();
    void ShowImHistory(const QString& contactId);
    // TUserNotice: boxes the client object raises while handling a frame.
    void ShowMessageBox(const QString& caption, const QString& text, TIcon icon) override;

    void DoLogin(int errorId);
    void FinishFirstLogin();
    void ShowDeptNotice(const QString& html);
    void DoRecNotice(int roomId, int noticeType, const QString& content);
    void DoDisConnectUser(const QString& reason);
    void DoCreateRoom(TRoomItem* room, const QString& errorInfo);
    void LoadUserOptions();
    void SaveUserOptions();
    void SetUserTypeItems();
    void ShowInputNotice();
    void ShowSendWeibo();
    void OpenNotifiedConversation(TNotifyKind kind, const QString& id);
    void StartProgram(const TExternalProgram& program);
    void EndProgram(int code);
    void OpenServicePage(const QString& caption);
    TCrmContext CrmContextOf(TCrmConnectionHandle connection) const;
    // A CRM dialog made once the connection is open, window-modal.
    void OpenCrmDialog(std::function<QWidget*(const TCrmContext&)> make);
    // The status bar's user panels (type, department, SMS balance) from the
    // user's record, without applying the login values again.
    void RefreshUserStatus();
    // A one-to-one message: shown in the window of the other party, sounded
    // when someone else wrote it, stored in the history.
    void DoRecImSendMes(const TMessageItem& item);
    void DoIMImageUploadEnd(const QString& fromUserId, const QString& toUserId,
                            const QString& md5FileName);
    void RefreshTalkContacts();

    std::unique_ptr<TDataManage> FDataManage;
    std::unique_ptr<TZelAppClient> FClient;
    std::unique_ptr<TWeibo> FWeibo;
    std::unique_ptr<TWeiboCommands> FWeiboCommands;
    std::unique_ptr<TRoomMicroblog> FRoomMicroblog;
    TDesktopIntegration* FDesktop = nullptr;   // tray, notifications, attention
    QList<QPointer<QMessageBox>> FNoticeBoxes; // the client's notices still open
    // Room music, made with the room list (loading the media back end costs
    // start-up time otherwise); the follower goes before the player.
    std::unique_ptr<TMusicPlay> FMusicPlay;
    std::unique_ptr<TRoomMusic> FRoomMusic;
    TReconnectSequence FReconnect;
    TFormRegistry<QWidget> FTalkFormList;
    TFormRegistry<QWidget> FFileShareFormList;
    TFormFactory FTalkFactory;
    TFormFactory FFileShareFactory;
    std::unique_ptr<TSoundPlayer> FSounds;
    std::function<void(const QString&)> FPlayImSound;
    TPageFactory FPageFactory;
    std::function<void(int)> FEndProgram;
    QPointer<TfrmLogin> FLogin;
    QPointer<TfrmChatMain> FChatMain;
    QPointer<QObject> FShares;
    TPictureUploads* PictureUploads();
    void PlaceNewWindow(QWidget* window, int alreadyOpen) const;
    // Brings the window to the front when the event loop turns next: a burst
    // of messages for one conversation raises its window once.
    void RaiseSoon(QWidget* window);
    std::unique_ptr<TPictureUploads> FPictureUploads;
    std::unique_ptr<TRoomPictureUploader> FRoomPictureUploader;
    std::unique_ptr<TRoomPictureSource> FRoomPictureSource;
    std::unique_ptr<TRoomCaptureFeatures> FRoomCapture;
    std::shared_ptr<TScreenCaptures> FScreenCaptures;
    std::unique_ptr<TTradeFeatures> FTrade; // composer, assistants, terminal driver
    QPointer<QWidget> FHistoryViewer;
    // The CRM: the connection opener of its commands and the customer window
    // (top-level, one at a time).
    class TCrmOpener* FCrmOpener = nullptr;
    QPointer<TfrmCustomer> FCustomerWindow;
    QPointer<TfrmExpert> FExpertWindow;
    std::unique_ptr<TFirstPaintHook> FFirstPaintHook;
    QList<QPointer<QWidget>> FToRaise; // in the order asked, the last on top
    bool FRaisePending = false;
    bool FLoggedInOnce = false;
    // The connection the room list last signed on over (0: none since the
    // last drop); see TZelClient::LinkNumber.
    quint64 FRoomsLink = 0;
    bool FCloseConfirmed = false;
    bool FEnded = false;
    bool FWidgetsBuilt = false;
    QString FOptionsUserId;

    std::vector<TTopMenu> FTopMenus;
    std::vector<TCommandItem> FMenuItems;
    std::vector<TCommandItem> FToolItems;
    QHash<QString, QMenu*> FMenus;
    std::vector<QAction*> FMenuActions; // parallel to FMenuItems
    std::vector<QAction*> FToolActions; // parallel to FToolItems
    QToolBar* FToolBar = nullptr;

    QWidget* FLeftColumn = nullptr;
    QGroupBox* FFunctionArea = nullptr;
    QWidget* FFunctionBody = nullptr;
    QToolButton* FCollapseButton = nullptr;
    TNoticeView* FNoticePane = nullptr;
    TContactDirectory* FContacts = nullptr;
    QTabWidget* FPages = nullptr;
    QFrame* FReconnectPanel = nullptr;
    QLabel* FReconnectLabel = nullptr;
    QPushButton* FReconnectButton = nullptr;
    QLabel* FStatus[7] = {};
    QTimer FClockTimer;
    QTimer FMaximizeCheck;
    int FMaximizeTries = 0;
};
