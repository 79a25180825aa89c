#pragma once

// The window of one interaction room. The room list page creates it in a tab,
// fills it from a copy of the room record, routes the room's items to it and
// closes it when the room is left.
//
// The window keeps copies of everything it is given (the room record, each
// member's record): the room list and member list it came from may be freed
// by a drop, a new sign-on or a delete while the window still lives.

#include "ChatFeatures.h"
#include "InfoType.h"
#include "MeInfo.h"
#include "RoomItem.h"
#include "RoomMusicSink.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPlainTextEdit;
class QProcess;
class QPushButton;
class QSplitter;
class QTextEdit;
class QToolButton;
class QWidget;
class TDataManage;
class TMessagePane;
class TZelAppClient;
class TRoomMemberList;
struct TRoomViewer;

class TfrmChat : public QWidget, public IRoomMusicWindow {
    Q_OBJECT

public:
    TfrmChat(TZelAppClient* client, TDataManage* history /*may be null*/,
             QWidget* parent = nullptr);
    ~TfrmChat() override;

    int RoomID() const { return FRoomID; }
    // Also loads this room's fonts and send key from the user's settings.
    void SetRoomID(int id);
    QString Roomdeptid() const { return FRoomdeptid; }
    void SetRoomdeptid(const QString& id) { FRoomdeptid = id; }
    QString CreateUser() const { return FCreateUser; }
    void SetCreateUser(const QString& userId) { FCreateUser = userId; }
    QString NickName() const { return FNickName; }
    void SetNickName(const QString& nick);
    QString BackList() const { return FBackList; }
    void SetBackList(const QString& list) { FBackList = list; }
    QString AssistantList() const { return FAssistantList; }
    void SetAssistantList(const QString& list) { FAssistantList = list; }
    bool IsCreateUserOnline() const { return FIsCreateUserOnline; }
    // Updates the expert-state line.
    void SetIsCreateUserOnline(bool online);

    // A copy of the room record; setting it starts the teaching plug-in when
    // the room's course is running now.
    const TRoomItem& RoomItem() const { return FRoomItem; }
    void SetRoomItem(const TRoomItem& item);

    // The last member-list text received; setting it rebuilds the list. Text
    // that is not a member list leaves an empty list.
    QString UserInfoList() const { return FUserInfoList; }
    void SetUserInfoList(const QString& json);
    int OnlineUserCount() const;

    bool IsPlayMusic() const override { return FIsPlayMusic; }
    void SetIsPlayMusic(bool playing) override { FIsPlayMusic = playing; }
    bool IsMusicReady() const override { return FIsMusicReady; }
    void SetIsMusicReady(bool ready) override { FIsMusicReady = ready; }
    // "关联实盘交易" is checked.
    bool IsRealTradeLinked() const;

    // false: the waiting panel and every control disabled; true: usable, with
    // the guide written and the expert page opened.
    void EnableAllControl(bool enabled);
    void UpdateControl(int userType);
    void AddUserItem(const TMeInfo& user);
    void DeleteUserItem(const QString& userId);
    QString FindNickName(const QString& userId) const;
    void WriteStrToWeb(TInfoType type, const QString& html);
    void LoadCustomImage(const QString& md5FileName);
    void SaveRoomConfig();
    void LoadRoomConfig();

    // The room name (RoomName); also the window title.
    QString Caption() const { return FRoomName; }
    void SetCaption(const QString& roomName);
    QString RoomName() const { return FRoomName; }
    // Names of other rooms, for the history viewer's search hits (the room
    // list's names).
    void SetRoomNames(std::function<QString(int roomId)> names) { FRoomNames = std::move(names); }
    void SetRoomName(const QString& roomName) { SetCaption(roomName); }

    void IntWeb();
    void ShowZhuanJiaWeb();

    // Sends what the editors hold; the buttons and send keys call these.
    void SendMessage();
    void SendInstruction();
    void SendRoomNotice();

    // Ends this window's own teaching plug-in process, if any.
    void StopTeachPlugin();

    // Later features plug in here; not owned. Until one is set its control
    // stays disabled.
    void SetFeatures(const TRoomChatFeatures& features);
    // Adds a picture to the message (its tag at the caret).
    void InsertImage(const TPendingPicture& picture);

    // Everything tests and the host need to reach.
    TMessagePane* PublicPane() const { return WebPublic; }
    TMessagePane* AlonePane() const { return WebAlone; }
    TMessagePane* InstructionPane() const { return WebZhilin; }
    TMessagePane* NoticePane() const { return WebNotice; }
    TMessagePane* ExpertPane() const { return WebZhuanJia; }
    QTextEdit* MessageEditor() const { return MmoMesContent; }
    QTextEdit* InstructionEditor() const { return MmoZhiLin; }
    QTextEdit* NoticeEditor() const { return MmRoomNotice; }
    QComboBox* RecipientBox() const { return CbbUserList; }
    QListWidget* UserListView() const { return ListViewUser; }
    QMenu* UserMenu() const { return PpUser; }
    QProcess* TeachPluginProcess() const { return FTeachPlugin; }
    QString ExpertStateText() const;
    bool SendKeyIsEnter() const;
    void SetSendKeyIsEnter(bool enter);
    QFont MessageFont() const;
    QFont InstructionFont() const;
    QFont NoticeFont() const;
    QColor MessageColor() const;
    void SetMessageFont(const QFont& font, const QColor& color);
    // Prepares the user pop-up menu for the current selection; false when
    // the viewer gets no menu at all.
    bool PrepareUserMenu();
    // Selects a member as the recipient (empty: "所有用户").
    void SelectRecipient(const QString& userId);

signals:
    // The history viewer on one of the room's families (HistoryType).
    void HistoryRequested(int roomId, int historyType);
    // "查看黑名单" / "查看助理列表" until the list dialog is wired in here.
    void BackListRequested(int roomId, const QString& deptId, const QString& backList);
    void AssistantListRequested(int roomId, const QString& deptId, const QString& assistantList);
    // The teaching plug-in could not be started.
    void TeachPluginFailed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildUi();
    void BuildMenus();
    void NameControls();
    void SetDateCaptions();
    void ApplyModules();
    void RebuildRecipientBox();
    void OnRecipientChanged(int index);
    void OnUserListClicked();
    void ShowUserMenu(const QPoint& pos);
    // A font, then a colour (the font dialog has none); the message font
    // button shows the chosen colour.
    void ChooseFont(QTextEdit* editor);
    void StartTeachPlugin();
    void ClearPane(TMessagePane* pane);
    void ApplyLayout();
    void ApplyLaterFeatures();
    void UpdateUserCountCaption();
    void CentreWaitPanel();
    // The user list's column after a row of rowWidth pixels was listed
    // (-1: the list was emptied).
    void FitUserColumn(int rowWidth);
    TRoomViewer Viewer() const;
    void SetEditorFont(QTextEdit* editor, const QFont& font, const QColor& color);
    void ShowHistory(int historyType);

    TZelAppClient* FClient;
    TDataManage* FHistory;

    int FRoomID = 0;
    QString FRoomName;
    std::function<QString(int)> FRoomNames;
    QString FRoomdeptid;
    QString FCreateUser;
    QString FNickName;
    QString FBackList;
    QString FAssistantList;
    QString FUserInfoList;
    bool FIsCreateUserOnline = false;
    bool FIsPlayMusic = false;
    bool FIsMusicReady = false;
    bool FControlsEnabled = true;
    int FUserType = 0;
    QString HeyueStr;
    TRoomItem FRoomItem;
    TRoomChatFeatures FFeatures;
    TPictureList FImageList; // a picture inserted twice is kept once
    std::unique_ptr<TRoomMemberList> FMembers;
    QPointer<QProcess> FTeachPlugin;

    // Panes and groups.
    QSplitter* FMainSplit = nullptr;
    QGroupBox* GbPublic = nullptr;
    QGroupBox* GbAlone = nullptr;
    QGroupBox* gbInputMes = nullptr;
    QGroupBox* GbZhilin = nullptr;
    QGroupBox* GbUserList = nullptr;
    QGroupBox* GbZhuanJiaZl = nullptr;
    QGroupBox* GbKehuNotice = nullptr;
    QGroupBox* GbInputNotice = nullptr;
    QWidget* FRightBottom = nullptr;
    // The user list above the expert profile: 132 pixels, wider for names.
    static constexpr int kUserColumnWidth = 132;
    static constexpr int kUserColumnMaxWidth = 240;
    QWidget* FLeftBottom = nullptr;
    int FWidestUserRow = 0;
    QWidget* PanelSV = nullptr;
    // The plug-in draws into this native child of the strip; only it gets a
    // window of its own, the strip and its ancestors stay non-native.
    QWidget* PanelSVHost = nullptr;
    QWidget* PlZhiLin = nullptr;
    QLabel* FXHint = nullptr;
    QLabel* PlWait = nullptr;
    QLabel* PlZhuanJiaState = nullptr;
    QCheckBox* chkSpjy = nullptr;
    QCheckBox* CbMesWeibo = nullptr;
    QCheckBox* CbCmdWeibo = nullptr;
    TMessagePane* WebPublic = nullptr;
    TMessagePane* WebAlone = nullptr;
    TMessagePane* WebZhilin = nullptr;
    TMessagePane* WebNotice = nullptr;
    TMessagePane* WebZhuanJia = nullptr;
    QTextEdit* MmoMesContent = nullptr;
    QTextEdit* MmoZhiLin = nullptr;
    QTextEdit* MmRoomNotice = nullptr;
    QListWidget* ListViewUser = nullptr;
    QComboBox* CbbUserList = nullptr;

    QToolButton* BtnMesFont = nullptr;
    QToolButton* BtnMesFace = nullptr;
    QToolButton* BtnOPenImg = nullptr;
    QToolButton* BtnCutScreen = nullptr;
    QToolButton* BtnCutScreenMenu = nullptr;
    QToolButton* BtnMusic = nullptr;
    QToolButton* BtnClearScreen = nullptr;
    QPushButton* BtnSendMes = nullptr;
    QToolButton* BtnSendkeyPopup = nullptr;
    QPushButton* BtnZhiLinFont = nullptr;
    QPushButton* BtnCreateZhiLin = nullptr;
    QPushButton* rzbtbtnClear = nullptr;
    QPushButton* BtnSendCmd = nullptr;
    QPushButton* BtnNoticeFont = nullptr;
    QPushButton* BtnSendNotice = nullptr;

    QMenu* PpMenuSend = nullptr;
    QAction* mnEnter = nullptr;
    QAction* mnCtrlEnter = nullptr;
    QMenu* PpUser = nullptr;
    QAction* mnSetAssistant = nullptr;
    QAction* mnKick = nullptr;
    QAction* mnViewBackList = nullptr;
    QAction* mnViewAssistant = nullptr;
    QMenu* PpMenuCutScreen = nullptr;
    QAction* mnNotHideMian = nullptr;
    QAction* mnHideMian = nullptr;
    QMenu* PpMenuHistory = nullptr;

    QColor FMesColor;
    QColor FCmdColor;
    QColor FNoticeColor;
};
