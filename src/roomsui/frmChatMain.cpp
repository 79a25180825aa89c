#include "frmChatMain.h"

#include "LeftTabStyle.h"
#include "RoomDialogs.h"
#include "RoomListIcons.h"
#include "frmChat.h"
#include "frmCreateRoom.h"

#include <DataManage.h>
#include <HintInfoItem.h>
#include <Log.h>
#include <MessagePane.h>
#include <PathInfo.h>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QMenu>
#include <QMessageBox>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <RoomEntryRules.h>
#include <RoomListModel.h>
#include <RoomMessageContent.h>
#include <RoomMusicSink.h>
#include <RoomRouting.h>
#include <RoomTexts.h>
#include <UserTypeName.h>
#include <ZelAppClient.h>
#include <frmHintNotice.h>
#include <frmInputPwd.h>

namespace {

// The room list's icons come from the model's icon index.
class TRoomIconProxy : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::DecorationRole && index.column() == 0)
            return RoomListIcons::Icon(
                QIdentityProxyModel::data(index, TRoomListModel::IconIndexRole).toInt());
        return QIdentityProxyModel::data(index, role);
    }
};

const char* const RoomIdProperty = "RoomID";

int TabRoomId(const QWidget* page) {
    return page ? page->property(RoomIdProperty).toInt() : 0;
}

} // namespace

TfrmChatMain::TfrmChatMain(TZelAppClient* client, TDataManage* history, QWidget* parent)
    : QWidget(parent), FClient(client), FHistory(history) {
    setWindowTitle(QStringLiteral("交易互动平台"));
    BuildUi();
    AssignClientEvents();
    FClient->Connect();
}

TfrmChatMain::~TfrmChatMain() {
    ReleaseClientEvents();
    CloseAllDialogs();
}

// --- building ---------------------------------------------------------------

void TfrmChatMain::BuildUi() {
    FPages = new QTabWidget(this);
    FPages->setObjectName(QStringLiteral("PageControlChat"));
    FPages->setDocumentMode(false);
    FPages->setUsesScrollButtons(true);
    FPages->tabBar()->setElideMode(Qt::ElideRight);
    FPages->setStyleSheet(QStringLiteral("QTabBar::tab { height: 22px; width: 150px; }"));
    // Captions start at the tab's left edge.
    auto* tabStyle = new TLeftTabStyle();
    tabStyle->setParent(FPages);
    FPages->tabBar()->setStyle(tabStyle);

    // The drop-down button that lists the tabs.
    FTabListButton = new QToolButton(FPages);
    FTabListButton->setArrowType(Qt::DownArrow);
    FTabListButton->setAutoRaise(true);
    FTabListButton->setPopupMode(QToolButton::InstantPopup);
    FTabListButton->setToolTip(QStringLiteral("所有标签"));
    FTabListMenu = new QMenu(FTabListButton);
    FTabListButton->setMenu(FTabListMenu);
    connect(FTabListMenu, &QMenu::aboutToShow, this, [this] {
        FTabListMenu->clear();
        for (int i = 0; i < FPages->count(); ++i) {
            QAction* action = FTabListMenu->addAction(FPages->tabText(i));
            action->setCheckable(true);
            action->setChecked(i == FPages->currentIndex());
            connect(action, &QAction::triggered, this, [this, i] { FPages->setCurrentIndex(i); });
        }
    });
    FPages->setCornerWidget(FTabListButton, Qt::TopRightCorner);

    FTsSystem = new QWidget;
    FTsSystem->setObjectName(QStringLiteral("TsSystem"));
    FModel = new TRoomListModel(this);
    auto* proxy = new TRoomIconProxy(this);
    proxy->setSourceModel(FModel);
    FList = new QTableView(FTsSystem);
    FList->setObjectName(QStringLiteral("ListViewChatList"));
    FList->setModel(proxy);
    FList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FList->setSelectionBehavior(QAbstractItemView::SelectRows);
    FList->setSelectionMode(QAbstractItemView::SingleSelection);
    FList->setShowGrid(true);
    FList->setWordWrap(false);
    FList->setIconSize(QSize(16, 16));
    FList->verticalHeader()->hide();
    FList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    FList->verticalHeader()->setDefaultSectionSize(20);
    FList->horizontalHeader()->setSectionsClickable(false);
    FList->horizontalHeader()->setHighlightSections(false);
    FList->horizontalHeader()->setStretchLastSection(false);
    const auto& columns = RoomListColumns();
    for (int i = 0; i < static_cast<int>(columns.size()); ++i)
        FList->setColumnWidth(i, columns[i].Width);
    // The creation time is shown whole: the listed width, unless a full date
    // and time with the cell's margins needs more in this font.
    const int timeColumn = 6; // "创建时间"
    const int cellMargin =
        FList->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, FList) + 1;
    const int timeWidth =
        FList->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) +
        2 * cellMargin + 1; // and the grid line
    FList->setColumnWidth(timeColumn, qMax(columns[timeColumn].Width, timeWidth));
    // The description takes what the other columns leave of the width.
    FList->viewport()->installEventFilter(this);
    connect(FList->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
        if (column != FModel->columnCount() - 1)
            FitDescriptionColumn();
    });
    // The selection stays visible while the list has no focus.
    QPalette palette = FList->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    FList->setPalette(palette);
    auto* listLayout = new QVBoxLayout(FTsSystem);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(FList);
    FPages->addTab(FTsSystem, QStringLiteral("互动区列表"));

    FMenu = new QMenu(this);
    FMenu->setObjectName(QStringLiteral("PpMenuRoomList"));
    mnEnterRoom =
        FMenu->addAction(QStringLiteral("进入互动区"), this, &TfrmChatMain::EnterSelectedRoom);
    mnEditRoom =
        FMenu->addAction(QStringLiteral("编辑互动区"), this, &TfrmChatMain::EditSelectedRoom);
    mnDelRoom =
        FMenu->addAction(QStringLiteral("删除互动区"), this, &TfrmChatMain::DeleteSelectedRoom);
    mnCreateRoom = FMenu->addAction(QStringLiteral("新建互动区"), this, &TfrmChatMain::CreateRoom);
    mnCreateRoom->setVisible(false);

    FList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FList, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex at = FList->indexAt(pos);
        if (at.isValid())
            FList->selectRow(at.row());
        PrepareRoomMenu()->popup(FList->viewport()->mapToGlobal(pos));
    });
    connect(FList, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            EnterSelectedRoom();
    });

    // The close button sits on the active room tab only.
    FCloseButton = new QToolButton(this); // owned here while on no tab
    FCloseButton->setAutoRaise(true);
    FCloseButton->setText(QStringLiteral("×"));
    FCloseButton->setToolTip(QStringLiteral("关闭"));
    FCloseButton->setFixedSize(16, 16);
    FCloseButton->hide();
    connect(FCloseButton, &QToolButton::clicked, this,
            [this] { CloseRoomTab(FPages->currentIndex()); });
    connect(FPages, &QTabWidget::currentChanged, this, &TfrmChatMain::OnCurrentTabChanged);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FPages);
}

void TfrmChatMain::AssignClientEvents() {
    TZelAppClient& c = *FClient;
    c.OnConnect = [this](TZelAppClient*, bool ok) { DoConnect(ok); };
    c.OnAddRoomItem = [this](TZelAppClient*, std::unique_ptr<TRoomItem> room) {
        if (room)
            DoAddRoomItem(*room);
    };
    c.OnEditRoom = [this](TZelAppClient*, const TRoomItem* room, const QString& error) {
        DoEditRoom(room, error);
    };
    c.OnDeleteRoom = [this](TZelAppClient*, const QString& userId, bool ok, int roomId) {
        DoDeleteRoom(userId, ok, roomId);
    };
    c.OnEnterRoom = [this](TZelAppClient*, std::unique_ptr<TMeInfo> member, const TRoomItem& room,
                           bool ok,
                           const QString& info) { DoEnterRoom(std::move(member), room, ok, info); };
    c.OnExitRoom = [this](TZelAppClient*, int roomId, int userType, int userCount,
                          const QString& userId, const QString& nick) {
        DoExitRoom(roomId, userType, userCount, userId, nick);
    };
    c.OnAddRoomUserItem = [this](TZelAppClient*, int roomId, bool ok, const QString& list) {
        DoAddRoomUserItem(roomId, ok, list);
    };
    c.OnRecMes = [this](TZelAppClient*, const TMessageItem& item) { DoRecMes(item); };
    c.OnRecCmd = [this](TZelAppClient*, const TOrderItem& item) { DoRecCmd(item); };
    c.OnKickUser = [this](TZelAppClient*, int roomId, const QString& userId,
                          const QString& deptId) { DoKickUser(roomId, userId, deptId); };
    c.OnSetAssistant = [this](TZelAppClient*, int roomId, const QString& userId,
                              const QString& deptId) { DoSetAssistant(roomId, userId, deptId); };
    c.OnChageBackList = [this](TZelAppClient*, int roomId, const QString& list,
                               const QString& deptId) { DoChageBackList(roomId, list, deptId); };
    c.OnChageAssistant = [this](TZelAppClient*, int roomId, const QString& list,
                                const QString& deptId) { DoChageAssistant(roomId, list, deptId); };
    c.OnImageUploadEnd = [this](TZelAppClient*, int roomId, const QString& md5) {
        DoImageUploadEnd(roomId, md5);
    };
    c.OnMusicPlay = [this](TZelAppClient*, const TMusicItem& item) { DoMusicPlay(item); };
    c.OnMusicPositon = [this](TZelAppClient*, const TMusicItem& item) { DoMusicPositon(item); };
}

void TfrmChatMain::ReleaseClientEvents() {
    TZelAppClient& c = *FClient;
    c.OnConnect = nullptr;
    c.OnAddRoomItem = nullptr;
    c.OnEditRoom = nullptr;
    c.OnDeleteRoom = nullptr;
    c.OnEnterRoom = nullptr;
    c.OnExitRoom = nullptr;
    c.OnAddRoomUserItem = nullptr;
    c.OnRecMes = nullptr;
    c.OnRecCmd = nullptr;
    c.OnKickUser = nullptr;
    c.OnSetAssistant = nullptr;
    c.OnChageBackList = nullptr;
    c.OnChageAssistant = nullptr;
    c.OnImageUploadEnd = nullptr;
    c.OnMusicPlay = nullptr;
    c.OnMusicPositon = nullptr;
}

const TMeInfo& TfrmChatMain::Me() const {
    return FClient->MeInfo;
}

// --- rooms and tabs -----------------------------------------------------------

QWidget* TfrmChatMain::ShowNewChatRoom(const TRoomItem& room) {
    if (TfrmChat* open = FindRoomForm(room.RoomID)) {
        FPages->setCurrentIndex(RoomTabIndex(room.RoomID));
        Q_UNUSED(open);
        return nullptr;
    }
    auto* tab = new QWidget;
    tab->setProperty(RoomIdProperty, room.RoomID);
    const int index = FPages->addTab(tab, RoomTabCaption(room.RoomName));
    FPages->setTabToolTip(index, PlainTextToolTip(room.CreateUser));
    FPages->setCurrentIndex(index);

    auto* chat = new TfrmChat(FClient, FHistory, tab);
    chat->SetFeatures(FFeatures);
    chat->SetCaption(room.RoomName);
    chat->SetRoomNames([this](int id) { return RoomIDToRoomName(id); });
    chat->SetRoomID(room.RoomID);
    chat->SetRoomdeptid(room.Deptid);
    chat->SetCreateUser(room.CreateUser);
    chat->SetNickName(room.NickName);
    chat->SetBackList(room.BackList);
    chat->SetAssistantList(room.AssistantList);
    chat->SetIsCreateUserOnline(room.IsCreateUserOnline);
    chat->setWindowFlags(Qt::Widget);
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(chat);
    chat->show();
    chat->EnableAllControl(false);
    chat->UpdateControl(Me().UserType);
    chat->SetRoomItem(room);
    connect(chat, &TfrmChat::HistoryRequested, this, &TfrmChatMain::HistoryRequested);
    // A right click on the instruction pane offers the room's instructions
    // for the real-trade assistant.
    if (TMessagePane* pane = chat->InstructionPane())
        pane->viewport()->installEventFilter(this);
    // The list dialogs are the window's children: they close with it.
    connect(chat, &TfrmChat::BackListRequested, chat,
            [this, chat](int roomId, const QString& deptId, const QString& list) {
                ShowBackList(chat, FClient, roomId, deptId, list);
            });
    connect(chat, &TfrmChat::AssistantListRequested, chat,
            [this, chat](int roomId, const QString& deptId, const QString& list) {
                ShowAssistantList(chat, FClient, roomId, deptId, list);
            });
    FChatRoomList.append(chat);
    return tab;
}

TfrmChat* TfrmChatMain::FindRoomForm(int roomId) const {
    for (auto it = FChatRoomList.crbegin(); it != FChatRoomList.crend(); ++it)
        if (*it && (*it)->RoomID() == roomId)
            return *it;
    return nullptr;
}

int TfrmChatMain::OpenRoomCount() const {
    int count = 0;
    for (const auto& chat : FChatRoomList)
        count += chat ? 1 : 0;
    return count;
}

int TfrmChatMain::RoomTabIndex(int roomId) const {
    for (int i = 1; i < FPages->count(); ++i)
        if (TabRoomId(FPages->widget(i)) == roomId)
            return i;
    return -1;
}

void TfrmChatMain::ExitChatForm(int roomId) {
    // The room's own boxes and prompts go first: none may outlive the room
    // or answer for it afterwards.
    CloseDialogs(roomId);
    FLiveInstructions.Forget(roomId);
    for (int i = FChatRoomList.size() - 1; i >= 0; --i) {
        TfrmChat* chat = FChatRoomList[i];
        if (chat && chat->RoomID() != roomId)
            continue;
        FChatRoomList.removeAt(i);
        if (!chat)
            continue;
        chat->close();
        chat->deleteLater();
        break;
    }
    const int index = RoomTabIndex(roomId);
    if (index < 0)
        return;
    if (FPages->currentIndex() == index)
        FPages->setCurrentWidget(FTsSystem);
    QWidget* tab = FPages->widget(index);
    FPages->removeTab(index);
    FHighlighted.remove(roomId);
    tab->deleteLater();
}

void TfrmChatMain::CloseRoomTab(int index) {
    QWidget* tab = FPages->widget(index);
    if (!tab || tab == FTsSystem)
        return;
    const int roomId = TabRoomId(tab);
    QString createUser;
    QString deptId;
    if (TfrmChat* chat = FindRoomForm(roomId)) {
        createUser = chat->CreateUser();
        deptId = chat->Roomdeptid();
    }
    ExitChatForm(roomId);
    FClient->ExitRoom(roomId, createUser, deptId);
}

void TfrmChatMain::OnCurrentTabChanged(int index) {
    QTabBar* bar = FPages->tabBar();
    for (int i = 0; i < FPages->count(); ++i)
        if (bar->tabButton(i, QTabBar::RightSide) == FCloseButton)
            bar->setTabButton(i, QTabBar::RightSide, nullptr);
    QWidget* tab = FPages->widget(index);
    if (!tab || tab == FTsSystem) {
        FCloseButton->setParent(this);
        FCloseButton->hide();
        return;
    }
    bar->setTabButton(index, QTabBar::RightSide, FCloseButton);
    FCloseButton->show();
    // Shown: the highlight is over.
    const int roomId = TabRoomId(tab);
    if (FHighlighted.take(roomId))
        bar->setTabTextColor(index, QColor());
}

void TfrmChatMain::HighlightTab(int roomId) {
    const int index = RoomTabIndex(roomId);
    if (index < 0 || index == FPages->currentIndex())
        return;
    FHighlighted[roomId] = true;
    FPages->tabBar()->setTabTextColor(index, QColor(0x1c, 0x5c, 0xc8));
}

bool TfrmChatMain::IsTabHighlighted(int roomId) const {
    return FHighlighted.value(roomId, false);
}

void TfrmChatMain::ShowRoomTab(int roomId) {
    const int index = RoomTabIndex(roomId);
    if (index >= 0)
        FPages->setCurrentIndex(index);
}

void TfrmChatMain::AlertTaskbar() {
    QWidget* top = window();
    if (!top->isActiveWindow())
        QApplication::alert(top, 1000);
}

void TfrmChatMain::PlayRoomSound(int sound) {
    switch (static_cast<TRoomSound>(sound)) {
    case TRoomSound::PubMes:
        FSounds.Play(PathInfo().PubMessageSoundFile());
        break;
    case TRoomSound::RoomMes:
        FSounds.Play(PathInfo().MessageSoundFile());
        break;
    case TRoomSound::CmdMes:
        FSounds.Play(PathInfo().CmdSoundFile());
        break;
    case TRoomSound::None:
        break;
    }
}

// --- the list ---------------------------------------------------------------

QString TfrmChatMain::RoomIDToRoomName(int roomId) const {
    return FModel->RoomIDToRoomName(roomId);
}

void TfrmChatMain::RefreashRoomUserCount(int roomId, int userCount) {
    FModel->SetUserCount(roomId, userCount);
}

void TfrmChatMain::DoAddRoomItem(const TRoomItem& room) {
    FModel->AddRoom(room);
}

void TfrmChatMain::SetExpertOnline(int roomId, bool online) {
    FModel->SetExpertOnline(roomId, online);
    if (TfrmChat* chat = FindRoomForm(roomId))
        chat->SetIsCreateUserOnline(online);
}

void TfrmChatMain::FollowExpertState(int roomId) {
    // The room window sees its expert come and go in its member list; the
    // row says the same.
    if (TfrmChat* chat = FindRoomForm(roomId))
        FModel->SetExpertOnline(roomId, chat->IsCreateUserOnline());
}

int TfrmChatMain::SelectedRoomId() const {
    const QModelIndexList rows = FList->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return 0;
    return rows.first().data(TRoomListModel::RoomIdRole).toInt();
}

bool TfrmChatMain::SelectRoom(int roomId) {
    const int row = FModel->FindRow(roomId);
    if (row < 0)
        return false;
    FList->selectRow(row);
    return true;
}

QMenu* TfrmChatMain::PrepareRoomMenu() {
    const bool selected = FList->selectionModel()->hasSelection();
    mnEnterRoom->setEnabled(selected);
    mnEditRoom->setEnabled(selected);
    mnDelRoom->setEnabled(selected);
    return FMenu;
}

void TfrmChatMain::ApplyMenuRules() {
    const TRoomMenuRules rules = RoomMenuRulesFor(Me().UserType);
    if (rules.ManageItemsVisible) {
        mnEditRoom->setVisible(*rules.ManageItemsVisible);
        mnDelRoom->setVisible(*rules.ManageItemsVisible);
        mnCreateRoom->setVisible(*rules.ManageItemsVisible);
    }
    if (rules.ClearOwnDepartment)
        FClient->MeInfo.Deptid.clear();
}

// --- user actions -------------------------------------------------------------

void TfrmChatMain::EnterSelectedRoom() {
    const int roomId = SelectedRoomId();
    const std::optional<TRoomItem> room = FModel->FindRoom(roomId);
    if (!roomId || !room)
        return;
    switch (DecideRoomEntry(*room, FindRoomForm(roomId) != nullptr, Me().UserId, Me().UserType)) {
    case TRoomEntryAction::Nothing:
        break;
    case TRoomEntryAction::ActivateTab:
        FPages->setCurrentIndex(RoomTabIndex(roomId));
        break;
    case TRoomEntryAction::Blacklisted:
        ShowBox(QStringLiteral("提示"), BlacklistedText(), QMessageBox::Critical);
        break;
    case TRoomEntryAction::AskPassword: {
        TfrmInputPwd* prompt = AskPassword(this, [this, roomId](bool ok, const QString& pwd) {
            if (ok)
                EnterRoom(roomId, pwd);
        });
        TrackDialog(0, prompt);
        break;
    }
    case TRoomEntryAction::Enter:
        EnterRoom(roomId, QString());
        break;
    }
}

void TfrmChatMain::EnterRoom(int roomId, const QString& password) {
    // Looked up again: the list may have been refilled while a prompt waited.
    const std::optional<TRoomItem> room = FModel->FindRoom(roomId);
    if (!room)
        return;
    if (!ShowNewChatRoom(*room))
        return;
    FClient->EnterRoom(room->Deptid, room->RoomID, room->CreateUser, password);
}

void TfrmChatMain::EditSelectedRoom() {
    const std::optional<TRoomItem> room = FModel->FindRoom(SelectedRoomId());
    if (!room || RoomEditDialogFor(Me().UserType) == TRoomEditDialog::None)
        return;
    // The dialog gets a copy of the record; deleting or leaving the room
    // closes it.
    if (QWidget* dialog = EditRoom(this, FClient, Me().UserType, *room))
        TrackDialog(room->RoomID, dialog);
}

void TfrmChatMain::CreateRoom() {
    CreateNewRoom(this, FClient, Me().UserType);
}

void TfrmChatMain::DeleteSelectedRoom() {
    const std::optional<TRoomItem> room = FModel->FindRoom(SelectedRoomId());
    if (!room)
        return;
    const int roomId = room->RoomID;
    ShowBox(QStringLiteral("提示"), DeleteRoomQuestion(room->RoomName), QMessageBox::Information,
            roomId, QMessageBox::Ok | QMessageBox::Cancel,
            [self = QPointer<TfrmChatMain>(this), roomId](QMessageBox::StandardButton answer) {
                if (!self || answer != QMessageBox::Ok)
                    return;
                if (const std::optional<TRoomItem> now = self->FModel->FindRoom(roomId))
                    self->FClient->DeleteRoom(roomId, now->CreateUser);
            });
}

void TfrmChatMain::SetChatFeatures(const TRoomChatFeatures& features) {
    FFeatures = features;
    for (const QPointer<TfrmChat>& chat : FChatRoomList)
        if (chat)
            chat->SetFeatures(FFeatures);
}

// --- boxes and dialogs ----------------------------------------------------------

void TfrmChatMain::ShowBox(const QString& title, const QString& text, int icon, int roomId,
                           QMessageBox::StandardButtons buttons, TMessageBoxService::TDone done) {
    const TMessageBoxRequest request{title, text, static_cast<QMessageBox::Icon>(icon), buttons};
    if (QMessageBox* box = TMessageBoxService::Open(this, request, std::move(done)))
        TrackDialog(roomId, box);
}

void TfrmChatMain::TrackDialog(int roomId, QWidget* dialog) {
    auto& list = FDialogs[roomId];
    list.removeAll(nullptr);
    list.append(dialog);
}

void TfrmChatMain::CloseDialogs(int roomId) {
    const QList<QPointer<QWidget>> dialogs = FDialogs.take(roomId);
    for (const QPointer<QWidget>& dialog : dialogs)
        if (dialog) {
            dialog->close();
            dialog->deleteLater();
        }
}

void TfrmChatMain::CloseAllDialogs() {
    const QList<int> rooms = FDialogs.keys();
    for (int roomId : rooms)
        CloseDialogs(roomId);
}

// --- events of the client object ----------------------------------------------

void TfrmChatMain::CloseAllRoomForms() {
    for (int i = FChatRoomList.size() - 1; i >= 0; --i) {
        if (i >= FChatRoomList.size())
            continue;
        if (TfrmChat* chat = FChatRoomList[i])
            ExitChatForm(chat->RoomID());
        else
            FChatRoomList.removeAt(i);
    }
}

void TfrmChatMain::DoConnect(bool ok) {
    if (!ok)
        return;
    // A new sign-on: rooms entered under the old one are not entered any
    // more, so their windows would only show a dead room.
    CloseAllRoomForms();
    FModel->Clear();
    FFreed = false;
    ApplyMenuRules();
}

void TfrmChatMain::DoEditRoom(const TRoomItem* room, const QString& errorInfo) {
    if (!room) {
        ShowBox(QStringLiteral("错误"), errorInfo, QMessageBox::Critical);
        return;
    }
    FModel->ApplyEdit(*room);
    const int index = RoomTabIndex(room->RoomID);
    if (index >= 0)
        FPages->setTabText(index, RoomTabCaption(room->RoomName));
    if (TfrmChat* chat = FindRoomForm(room->RoomID))
        chat->SetCaption(room->RoomName);
}

void TfrmChatMain::DoDeleteRoom(const QString& userId, bool ok, int roomId) {
    if (!ok) {
        ShowBox(QStringLiteral("提示"), QStringLiteral("删除房间失败了！"), QMessageBox::Critical);
        return;
    }
    const std::optional<TRoomItem> removed = FModel->RemoveRoom(roomId);
    const QString deptId = removed ? removed->Deptid : QString();
    const QString createUser = removed ? removed->CreateUser : QString();
    ExitChatForm(roomId);
    FClient->ExitRoom(roomId, createUser, deptId);
    if (SameUser(userId, Me().UserId))
        ShowBox(QStringLiteral("提示"), QStringLiteral("删除房间成功！"), QMessageBox::Information);
}

void TfrmChatMain::DoEnterRoom(std::unique_ptr<TMeInfo> member, const TRoomItem& room, bool ok,
                               const QString& info) {
    if (!ok || !member) {
        ExitChatForm(room.RoomID);
        ShowBox(QStringLiteral("系统提示"), info, QMessageBox::Critical);
        return;
    }
    RefreashRoomUserCount(room.RoomID, room.UserCount);
    TfrmChat* chat = FindRoomForm(room.RoomID);
    QString owner = room.CreateUser;
    if (owner.isEmpty()) {
        if (chat)
            owner = chat->CreateUser();
        else if (const auto listed = FModel->FindRoom(room.RoomID))
            owner = listed->CreateUser;
    }
    if (IsRoomOwnerExpert(member->UserType, member->UserId, owner))
        SetExpertOnline(room.RoomID, true);
    if (SameUser(member->UserId, Me().UserId)) {
        if (chat)
            chat->EnableAllControl(true);
    } else if (chat) {
        chat->AddUserItem(*member);
        FollowExpertState(room.RoomID);
        if (Me().UserType == utExpert)
            FClient->SendMusicPositon(room.RoomID, member->UserId);
    }
    THintInfoItem hint;
    hint.RoomID = room.RoomID;
    hint.FromUserType = member->UserType;
    hint.FromUser = member->UserId;
    hint.FromNickName = member->NickName;
    ChatRoomAddInfo(IT_UserLogin, hint);
    hint.Content = room.Notice;
    ChatRoomAddInfo(IT_Notice, hint);
}

void TfrmChatMain::DoExitRoom(int roomId, int userType, int userCount, const QString& userId,
                              const QString& nickName) {
    RefreashRoomUserCount(roomId, userCount);
    TfrmChat* chat = FindRoomForm(roomId);
    QString owner;
    if (chat)
        owner = chat->CreateUser();
    else if (const auto listed = FModel->FindRoom(roomId))
        owner = listed->CreateUser;
    if (IsRoomOwnerExpert(userType, userId, owner)) {
        SetExpertOnline(roomId, false);
        if (chat && chat->IsPlayMusic() && FMusic)
            FMusic->StopSharedPlayer(roomId);
    }
    THintInfoItem hint;
    hint.RoomID = roomId;
    hint.FromUserType = userType;
    hint.FromUser = userId;
    hint.FromNickName = nickName;
    ChatRoomAddInfo(IT_UserLogout, hint);
    if (TfrmChat* still = FindRoomForm(roomId)) {
        still->DeleteUserItem(userId);
        FollowExpertState(roomId);
    }
}

void TfrmChatMain::ChatRoomAddInfo(TInfoType type, const TBaseInfoItem& item) {
    TfrmChat* chat = FindRoomForm(item.RoomID);
    if (!chat)
        return;
    QString receiver;
    if (type == IT_AloneMes) {
        receiver = chat->FindNickName(item.ToUser);
        if (receiver.isEmpty())
            receiver = item.ToUser;
    }
    const TRoomViewer viewer{Me().UserId, Me().UserType, !FRoomSound || FRoomSound()};
    const TRoomRoute route = RouteRoomItem(type, item, viewer, receiver, chat->CreateUser());
    if (route.ExpertOnline)
        SetExpertOnline(item.RoomID, *route.ExpertOnline);
    if (route.Pane != TRoomPane::None)
        chat->WriteStrToWeb(type, route.Html);
    PlayRoomSound(static_cast<int>(route.Sound));
    if (route.Highlight) {
        HighlightTab(item.RoomID);
        AlertTaskbar();
    }
}

void TfrmChatMain::DoRecMes(const TMessageItem& item) {
    TMessageItem message = item;
    const TMessageContent content = PrepareRoomMessage(
        item, PathInfo().WaitImgFile(), FClient->ImageWebRoot(), PathInfo().FacePath());
    message.Content = content.Display;
    ChatRoomAddInfo(message.IsAlone ? IT_AloneMes : IT_PubMes, message);
    message.Content = content.History;
    if (!message.IsHistory && FHistory)
        FHistory->SaveRoomMessage(message);
}

void TfrmChatMain::DoRecCmd(const TOrderItem& item) {
    if (!item.IsHistory && FHistory)
        FHistory->SaveRoomOrder(item);
    TfrmChat* chat = FindRoomForm(item.RoomID);
    // The user's own instruction comes back like everybody's: it is no news
    // to him and no trade for his assistant.
    const bool fromOthers = chat && !item.IsHistory && !SameUser(item.FromUser, Me().UserId);
    if (fromOthers && !item.HideString.trimmed().isEmpty() && chat->IsRealTradeLinked()) {
        FLiveInstructions.Add(item);
        emit ShowCmdStrRequested(item.HideString, chat->Caption());
    }
    if (fromOthers)
        emit InstructionReceived(item, chat->Caption());
    ChatRoomAddInfo(IT_ZhiLin, item);
}

QMenu* TfrmChatMain::PrepareInstructionMenu(int roomId) {
    TfrmChat* chat = FindRoomForm(roomId);
    const QList<TLiveInstructions::TEntry> entries = FLiveInstructions.Of(roomId);
    if (!chat || entries.isEmpty())
        return nullptr;
    auto* menu = new QMenu(chat);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(OpenInAssistantCaption())->setEnabled(false);
    menu->addSeparator();
    for (const TLiveInstructions::TEntry& entry : entries) {
        // "&" would make the next letter a shortcut.
        const QString text = QString(entry.Label).replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* action = menu->addAction(text);
        connect(action, &QAction::triggered, this, [this, roomId, hidden = entry.HideString] {
            if (TfrmChat* open = FindRoomForm(roomId))
                emit ShowCmdStrRequested(hidden, open->Caption());
        });
    }
    return menu;
}

void TfrmChatMain::FitDescriptionColumn() {
    const int last = FModel->columnCount() - 1;
    int others = 0;
    for (int i = 0; i < last; ++i)
        others += FList->columnWidth(i);
    const int width = qMax(RoomListColumns()[last].Width, FList->viewport()->width() - others);
    if (FList->columnWidth(last) != width)
        FList->setColumnWidth(last, width);
}

bool TfrmChatMain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && FList && watched == FList->viewport())
        FitDescriptionColumn();
    if (event->type() == QEvent::ContextMenu) {
        for (const QPointer<TfrmChat>& chat : std::as_const(FChatRoomList)) {
            if (!chat || !chat->InstructionPane() || chat->InstructionPane()->viewport() != watched)
                continue;
            if (QMenu* menu = PrepareInstructionMenu(chat->RoomID())) {
                menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
                return true;
            }
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmChatMain::DoKickUser(int roomId, const QString& userIdWithBar, const QString& deptId) {
    Q_UNUSED(deptId);
    const std::optional<TRoomItem> listed = FModel->FindRoom(roomId);
    FModel->AppendBackList(roomId, userIdWithBar);
    TfrmChat* chat = FindRoomForm(roomId);
    if (!chat)
        return;
    chat->SetBackList(chat->BackList() + userIdWithBar);
    if (!IsOwnBarredId(userIdWithBar, Me().UserId))
        return;
    TfrmHintNotice::ShowHint(KickedTitle(), RedHintHtml(KickedText(chat->Caption())));
    emit RoomLeft(roomId, chat->Caption());
    const QString createUser = listed ? listed->CreateUser : chat->CreateUser();
    const QString roomDept = listed ? listed->Deptid : chat->Roomdeptid();
    ExitChatForm(roomId);
    FClient->ExitRoom(roomId, createUser, roomDept);
}

void TfrmChatMain::DoSetAssistant(int roomId, const QString& userIdWithBar, const QString& deptId) {
    Q_UNUSED(deptId);
    FModel->AppendAssistantList(roomId, userIdWithBar);
    const bool own = IsOwnBarredId(userIdWithBar, Me().UserId);
    if (TfrmChat* chat = FindRoomForm(roomId)) {
        // The new rights come with the next entry; the window keeps its list.
        if (own)
            TfrmHintNotice::ShowHint(MadeAssistantTitle(),
                                     RedHintHtml(MadeAssistantOpenText(chat->Caption())));
        else
            chat->SetAssistantList(chat->AssistantList() + userIdWithBar);
    } else if (own) {
        TfrmHintNotice::ShowHint(MadeAssistantTitle(),
                                 RedHintHtml(MadeAssistantClosedText(RoomIDToRoomName(roomId))));
    }
}

void TfrmChatMain::DoChageBackList(int roomId, const QString& backList, const QString& deptId) {
    Q_UNUSED(deptId);
    FModel->SetBackList(roomId, backList);
    if (TfrmChat* chat = FindRoomForm(roomId))
        chat->SetBackList(backList);
}

void TfrmChatMain::DoChageAssistant(int roomId, const QString& assistantList,
                                    const QString& deptId) {
    Q_UNUSED(deptId);
    FModel->SetAssistantList(roomId, assistantList);
    if (TfrmChat* chat = FindRoomForm(roomId))
        chat->SetAssistantList(assistantList);
}

void TfrmChatMain::DoAddRoomUserItem(int roomId, bool ok, const QString& userInfoList) {
    if (!ok)
        return;
    if (TfrmChat* chat = FindRoomForm(roomId)) {
        chat->SetUserInfoList(userInfoList);
        FollowExpertState(roomId);
    }
}

void TfrmChatMain::DoImageUploadEnd(int roomId, const QString& md5FileName) {
    if (TfrmChat* chat = FindRoomForm(roomId))
        chat->LoadCustomImage(md5FileName);
}

void TfrmChatMain::DoMusicPlay(const TMusicItem& item) {
    if (FMusic) {
        FMusic->MusicPlay(item);
        return;
    }
    WriteLog(QStringLiteral("DoMusicPlay"),
             QStringLiteral("room %1: music command %2 not played (no music player)")
                 .arg(item.RoomID)
                 .arg(static_cast<int>(item.PlayType)));
}

void TfrmChatMain::DoMusicPositon(const TMusicItem& item) {
    if (FMusic) {
        FMusic->MusicPosition(item);
        return;
    }
    WriteLog(QStringLiteral("DoMusicPositon"),
             QStringLiteral("room %1: music state not applied (no music player)").arg(item.RoomID));
}

// --- leaving ------------------------------------------------------------------

void TfrmChatMain::DoEventOnFree() {
    if (FFreed)
        return;
    FFreed = true;
    for (auto it = FChatRoomList.crbegin(); it != FChatRoomList.crend(); ++it) {
        TfrmChat* chat = *it;
        if (!chat)
            continue;
        chat->SaveRoomConfig();
        FClient->ExitRoom(chat->RoomID(), chat->CreateUser(), chat->Roomdeptid());
    }
    FLiveInstructions.Clear();
    FModel->Clear();
}

void TfrmChatMain::DoEventOnDisConnect() {
    CloseAllRoomForms();
    CloseAllDialogs();
    FModel->Clear();
}
