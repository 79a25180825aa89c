#pragma once

#include <ChatFeatures.h>
#include <InfoType.h>
#include <LiveInstructions.h>
#include <MeInfo.h>
#include <MessageBoxService.h>
#include <MessageItem.h>
#include <MusicItem.h>
#include <OrderItem.h>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <RoomItem.h>
#include <RoomMenuRules.h>
#include <SoundPlayer.h>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QMessageBox;
class QTabWidget;
class QTableView;
class QToolButton;
class TDataManage;
class TRoomListModel;
class TRoomMusicSink;
class TZelAppClient;
class TfrmChat;
struct TBaseInfoItem;

// The page "交易互动平台": the list of rooms the server announces and one tab
// per entered room. It is also the router of the room side of the protocol:
// it takes the client object's room events and turns each into a change of
// the list, of a room window, of the local history or of the music.
//
// What it needs from the main window comes in through setters, and what it
// asks of the main window goes out as signals, so the main window stays a
// host that wires pages together.
//
// Boxes raised while a received frame is handled never wait (open(), not
// exec()): a waiting box would hold up the frames behind it until the
// heartbeat gives the link up.
class TfrmChatMain : public QWidget {
    Q_OBJECT

public:
    // Assigns the client's room events and signs on to the room service.
    // history may be null (nothing is stored then).
    TfrmChatMain(TZelAppClient* client, TDataManage* history, QWidget* parent = nullptr);
    ~TfrmChatMain() override;

    // The main window's "开启互动区声音提示" (checked when not set).
    void SetRoomSoundEnabled(std::function<bool()> enabled) { FRoomSound = std::move(enabled); }
    // Where music commands go; not owned. Without one they are logged.
    void SetMusicSink(TRoomMusicSink* sink) { FMusic = sink; }
    // The later features (pictures, emoticons, capture, composer, music,
    // microblog) every room window gets, open ones included; not owned.
    void SetChatFeatures(const TRoomChatFeatures& features);

    // --- operations the main window and the room windows use ----------------
    // Opens the room's tab and window in its waiting state, or activates the
    // tab of an open one (then returns nothing).
    QWidget* ShowNewChatRoom(const TRoomItem& room);
    TfrmChat* FindRoomForm(int roomId) const;
    // Brings the room's tab to the front when its window is open.
    void ShowRoomTab(int roomId);
    // Closes the room's window (and the dialogs open about the room first)
    // and its tab. Sends nothing.
    void ExitChatForm(int roomId);
    QString RoomIDToRoomName(int roomId) const;
    void RefreashRoomUserCount(int roomId, int userCount);
    void DoAddRoomItem(const TRoomItem& room);
    // Shows a room item in its room's window: the pane by kind, the sound,
    // the tab highlight and the taskbar alert. Room notices from the main
    // window come in here too.
    void ChatRoomAddInfo(TInfoType type, const TBaseInfoItem& item);
    // Leaving: every open room is left (its settings saved) and the list
    // emptied; the windows stay. Runs once however often it is called.
    void DoEventOnFree();
    // The connection dropped: every room window closes, the list empties.
    void DoEventOnDisConnect();

    // --- user actions -------------------------------------------------------
    void EnterSelectedRoom();  // "进入互动区"
    void EditSelectedRoom();   // "编辑互动区"
    void DeleteSelectedRoom(); // "删除互动区"
    void CreateRoom();         // "新建互动区"

    // --- parts for tests and the host ---------------------------------------
    QTabWidget* PageControlChat() const { return FPages; }
    QWidget* TsSystem() const { return FTsSystem; }
    QTableView* ListViewChatList() const { return FList; }
    TRoomListModel* RoomList() const { return FModel; }
    QMenu* PpMenuRoomList() const { return FMenu; }
    QAction* EnterRoomAction() const { return mnEnterRoom; }
    QAction* EditRoomAction() const { return mnEditRoom; }
    QAction* DeleteRoomAction() const { return mnDelRoom; }
    QAction* CreateRoomAction() const { return mnCreateRoom; }
    // The tab of a room, or -1.
    int RoomTabIndex(int roomId) const;
    bool IsTabHighlighted(int roomId) const;
    QToolButton* TabCloseButton() const { return FCloseButton; }
    // Selects the room's row (as a click would); false when not listed.
    bool SelectRoom(int roomId);
    // Prepares the menu as a right click would and returns it.
    QMenu* PrepareRoomMenu();
    // The menu a right click on a room's instruction pane shows: the room's
    // live instructions for the real-trade assistant, newest first; each
    // asks for the assistant again (ShowCmdStrRequested). Nothing when the
    // room has none. The menu deletes itself when closed.
    QMenu* PrepareInstructionMenu(int roomId);
    // Closes a room tab as its close button does.
    void CloseRoomTab(int index);
    int OpenRoomCount() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // A trading instruction for the real-trade assistant, with the room name.
    void ShowCmdStrRequested(const QString& hiddenString, const QString& roomName);
    // The history viewer on one of a room's families, from a room window.
    void HistoryRequested(int roomId, int historyType);
    // A live instruction from somebody else in a room the user is in.
    void InstructionReceived(const TOrderItem& item, const QString& roomName);
    // The user was put out of a room.
    void RoomLeft(int roomId, const QString& roomName);

private:
    void BuildUi();
    void AssignClientEvents();
    void ReleaseClientEvents();

    void DoConnect(bool ok);
    void DoEditRoom(const TRoomItem* room, const QString& errorInfo);
    void DoDeleteRoom(const QString& userId, bool ok, int roomId);
    void DoEnterRoom(std::unique_ptr<TMeInfo> member, const TRoomItem& room, bool ok,
                     const QString& info);
    void DoExitRoom(int roomId, int userType, int userCount, const QString& userId,
                    const QString& nickName);
    void DoAddRoomUserItem(int roomId, bool ok, const QString& userInfoList);
    void DoRecMes(const TMessageItem& item);
    void DoRecCmd(const TOrderItem& item);
    void DoKickUser(int roomId, const QString& userIdWithBar, const QString& deptId);
    void DoSetAssistant(int roomId, const QString& userIdWithBar, const QString& deptId);
    void DoChageBackList(int roomId, const QString& backList, const QString& deptId);
    void DoChageAssistant(int roomId, const QString& assistantList, const QString& deptId);
    void DoImageUploadEnd(int roomId, const QString& md5FileName);
    void DoMusicPlay(const TMusicItem& item);
    void DoMusicPositon(const TMusicItem& item);

    void EnterRoom(int roomId, const QString& password);
    void SetExpertOnline(int roomId, bool online);
    // The row takes the room window's expert state.
    void FollowExpertState(int roomId);
    void ApplyMenuRules();
    void CloseAllRoomForms();
    void OnCurrentTabChanged(int index);
    // "描述" is as wide as the list leaves it, never narrower than its own
    // width.
    void FitDescriptionColumn();
    void HighlightTab(int roomId);
    void AlertTaskbar();
    void PlayRoomSound(int sound);
    int SelectedRoomId() const;
    // A box that does not wait; remembered under roomId (0: the page's own)
    // so leaving the room or a drop closes it.
    void ShowBox(const QString& title, const QString& text, int icon, int roomId = 0,
                 QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                 TMessageBoxService::TDone done = {});
    void TrackDialog(int roomId, QWidget* dialog);
    void CloseDialogs(int roomId);
    void CloseAllDialogs();
    const TMeInfo& Me() const;

    TZelAppClient* FClient;
    TDataManage* FHistory;
    std::function<bool()> FRoomSound;
    TRoomMusicSink* FMusic = nullptr;
    TRoomChatFeatures FFeatures;
    TSoundPlayer FSounds;
    bool FFreed = false;

    // The open room windows, at most one per room; not owned (their tabs
    // own them). Guarded: a window is never used after it was deleted.
    QList<QPointer<TfrmChat>> FChatRoomList;
    QHash<int, QList<QPointer<QWidget>>> FDialogs;
    QHash<int, bool> FHighlighted;
    TLiveInstructions FLiveInstructions;

    QTabWidget* FPages = nullptr;
    QWidget* FTsSystem = nullptr;
    QTableView* FList = nullptr;
    TRoomListModel* FModel = nullptr;
    QMenu* FMenu = nullptr;
    QAction* mnEnterRoom = nullptr;
    QAction* mnEditRoom = nullptr;
    QAction* mnDelRoom = nullptr;
    QAction* mnCreateRoom = nullptr;
    QToolButton* FCloseButton = nullptr;
    QToolButton* FTabListButton = nullptr;
    QMenu* FTabListMenu = nullptr;
};
