/*
 * Shows the contacts as a two-level tree, user-type groups with their contacts below, together
 * with a search box, a floating result list and a context menu. Rebuild parses the user's list,
 * creates the nodes and hands the records to the client; later state changes update record and
 * node together and then recount the group captions. Tree nodes and result entries hold bare
 * TMeInfo pointers, and a record with a node points back at it, so both sides have to be dropped
 * together. Most commands leave as signals, while the subscription goes straight to the client.
 */
#include "ContactDirectory.h"

#include "MessageBoxService.h"
#include "ProgramPictures.h"

#include <LaterFeature.h>
#include <MeInfo.h>
#include <PermissionFilter.h>
#include <QAction>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <SignInValues.h>
#include <ZelAppClient.h>

namespace {
constexpr int kRecordRole = Qt::UserRole;        // contact: TMeInfo*
constexpr int kGroupTypeRole = Qt::UserRole + 1; // group: user type
const QColor kOfflineText(Qt::gray);

// The index is stored beside the icon, since an icon cannot tell which picture it was made from.
void SetNodePicture(QTreeWidgetItem* node, int index) {
    node->setIcon(0, ProgramPictures::Head(index));
    node->setData(0, Qt::UserRole + 2, index);
}
} // namespace

TContactDirectory::TContactDirectory(TZelAppClient& client, QWidget* parent)
    : QWidget(parent), FClient(client) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    FSearch = new QLineEdit(this);
    FSearch->installEventFilter(this);
    layout->addWidget(FSearch);
    FTree = new QTreeWidget(this);
    FTree->setHeaderHidden(true);
    FTree->setColumnCount(1);
    FTree->setContextMenuPolicy(Qt::CustomContextMenu);
    FTree->setUniformRowHeights(true);
    layout->addWidget(FTree, 1);

    FResults = new QListWidget(this);
    FResults->hide();
    FResults->installEventFilter(this);
    // Double-clicks on the empty part below the entries reach no item.
    FResults->viewport()->installEventFilter(this);

    SetSearchIdle(true);
    // Set before textChanged is connected, so filling in the hint starts no search.
    FSearch->setText(SearchHint());

    connect(FSearch, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The hint counts as an empty search; otherwise its own words would be looked up among the
        // contacts.
        Search(text.trimmed() == SearchHint() ? QString() : text.trimmed());
    });
    connect(FResults, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem*) { OpenSelectedResult(); });

    FMenu = new QMenu(this);
    FActMessage = FMenu->addAction(QStringLiteral("发送即时消息"));
    FActSms = FMenu->addAction(QStringLiteral("发送手机短信"));
    FActShare = FMenu->addAction(QStringLiteral("查看共享文件"));
    FActForce = FMenu->addAction(QStringLiteral("强制对方下线"));
    FActSubscribe = FMenu->addAction(QStringLiteral("订阅交易指令"));
    FActSubscribe->setCheckable(true);
    FActHistory = FMenu->addAction(QStringLiteral("查看聊天记录"));
    FMenu->setToolTipsVisible(true);
    for (QAction* a : {FActMessage, FActSms, FActShare, FActForce})
        MarkLaterFeature(a);

    connect(FTree, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The node under the cursor becomes current first, because PrepareContextMenu and the
        // actions work on the current item. On empty space itemAt gives null, and the menu is
        // prepared for no selection.
        FTree->setCurrentItem(FTree->itemAt(pos));
        PrepareContextMenu();
        FMenu->popup(FTree->viewport()->mapToGlobal(pos));
    });
    connect(FTree, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { OpenTalk(ContactOf(item)); });
    connect(FActMessage, &QAction::triggered, this, [this] { OpenTalk(SelectedContact()); });
    connect(FActSms, &QAction::triggered, this, &TContactDirectory::OnSmsAction);
    connect(FActShare, &QAction::triggered, this, [this] {
        if (TMeInfo* c = SelectedContact())
            emit FileShareRequested(c->UserId);
    });
    connect(FActForce, &QAction::triggered, this, [this] {
        if (TMeInfo* c = SelectedContact())
            emit ForceOfflineRequested(c->UserId, FTree->currentItem()->text(0));
    });
    connect(FActSubscribe, &QAction::triggered, this, &TContactDirectory::OnSubscribeAction);
    connect(FActHistory, &QAction::triggered, this, [this] {
        if (TMeInfo* c = SelectedContact())
            emit HistoryRequested(c->UserId);
    });
}

// A node without a parent is a group and carries no record, so it yields null, as a null node
// does. Callers use that null to tell groups from contacts.
TMeInfo* TContactDirectory::ContactOf(const QTreeWidgetItem* node) {
    if (!node || !node->parent())
        return nullptr;
    return static_cast<TMeInfo*>(node->data(0, kRecordRole).value<void*>());
}

TMeInfo* TContactDirectory::SelectedContact() const {
    return ContactOf(FTree->currentItem());
}

// The menu entry and the double-clicks in the tree and the result list all come through here, so
// disabling FActMessage stops each of them.
void TContactDirectory::OpenTalk(const TMeInfo* contact) {
    if (contact && FActMessage->isEnabled())
        emit TalkRequested(contact->UserId);
}

void TContactDirectory::OpenSelectedResult() {
    // The current entry is the one the user picked (a click on the empty
    // part below the entries does not take it away).
    if (QListWidgetItem* item = FResults->currentItem())
        OpenTalk(static_cast<const TMeInfo*>(item->data(kRecordRole).value<void*>()));
    FResults->hide();
}

void TContactDirectory::SetCommandReady(const QString& caption, bool ready) {
    QAction* a = MenuAction(caption);
    // These two are never marked as later features, and PrepareContextMenu decides whether the
    // subscription is enabled.
    if (!a || a == FActHistory || a == FActSubscribe)
        return;
    if (ready) {
        a->setEnabled(true);
        a->setToolTip(QString());
        a->setStatusTip(QString());
    } else {
        MarkLaterFeature(a);
    }
}

int TContactDirectory::WidthFor(const QString& caption) const {
    // Branch indentation, the head picture with its gap, the text and the
    // frame and scroll bar of the tree.
    const int icon = FTree->iconSize().isValid() ? FTree->iconSize().width()
                                                 : style()->pixelMetric(QStyle::PM_SmallIconSize);
    // With an indentation of 20, a 16 pixel icon, a 100 pixel text, a frame of 1 and a 14 pixel
    // scroll bar this gives 40 + 16 + 8 + 100 + 2 + 14 + 4 = 184.
    return 2 * FTree->indentation() + icon + 8 + FTree->fontMetrics().horizontalAdvance(caption) +
           2 * FTree->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
}

// The node comes back without a parent, so the caller has to insert it. Node and record are linked
// both ways: kRecordRole leads to the record, UserNode back to the node.
QTreeWidgetItem* TContactDirectory::MakeContactNode(TMeInfo* contact) const {
    auto* node = new QTreeWidgetItem(QStringList{ContactNodeText(*contact, SignIn().CurUserType)});
    // A narrow column cuts long captions (phone numbers): the whole caption
    // is always a hover away.
    node->setToolTip(0, node->text(0));
    SetNodePicture(node, HeadPictureIndex(contact->Sex, contact->IsOnline));
    node->setData(0, kRecordRole, QVariant::fromValue<void*>(contact));
    contact->UserNode = node;
    return node;
}

void TContactDirectory::Rebuild() {
    // From here until the tree is cleared its nodes still refer to the old records, so nothing in
    // between may follow those pointers.
    FClient.ClearFriendList();
    // The result list points at the old records: it goes with them.
    FResults->clear();
    FResults->hide();
    FTree->clear();
    // Clearing the tree deleted the group nodes this map points at, so it is emptied before the
    // early return below.
    FGroupNodeList.clear();
    const QString text = FClient.MeInfo.UserList;
    if (text.trimmed().isEmpty())
        return;

    // A return between here and the matching call at the end would leave the tree without
    // repaints.
    FTree->setUpdatesEnabled(false);
    std::vector<TContactGroup> groups = ContactGroupsFor(SignIn().CurUserType);
    QList<QTreeWidgetItem*> groupNodes;
    // Each group's children in final order: online ones in reverse list
    // order on top (each was inserted first), offline ones in list order.
    QHash<int, QList<QTreeWidgetItem*>> online, offline;
    for (const TContactGroup& g : groups) {
        auto* node = new QTreeWidgetItem(QStringList{g.Caption + QStringLiteral("[]")});
        node->setIcon(0, ProgramPictures::Head(GroupPictureIndex));
        node->setData(0, kGroupTypeRole, g.UserType);
        FGroupNodeList.insert(g.UserType, node);
        groupNodes.append(node);
    }
    auto contacts = ParseContactList(text, FClient.MeInfo.UserId);
    for (auto& c : contacts) {
        TMeInfo* record = c.get();
        // Users of type 99 and types without a group get no node, but their records still go to
        // the client below.
        if (record->UserType != 99 && FGroupNodeList.contains(record->UserType)) {
            QTreeWidgetItem* node = MakeContactNode(record);
            // For a list of A online, B offline, C online, D offline the group ends up as C, A, B,
            // D.
            if (record->IsOnline)
                online[record->UserType].prepend(node);
            else
                offline[record->UserType].append(node);
        }
        FClient.AddFriendInfo(std::move(c));
    }
    for (auto it = FGroupNodeList.cbegin(); it != FGroupNodeList.cend(); ++it) {
        it.value()->addChildren(online.value(it.key()));
        it.value()->addChildren(offline.value(it.key()));
    }
    // The children are already attached, so whole groups enter the tree at once, in the order
    // ContactGroupsFor gave them.
    FTree->addTopLevelItems(groupNodes);
    // Expanding has an effect only on items that belong to a tree, so this follows the insertion.
    if (SignIn().CurUserType == 1)
        for (QTreeWidgetItem* g : groupNodes)
            g->setExpanded(true);
    RecountCaptions();
    FTree->setUpdatesEnabled(true);
}

// Creates only the node, at the top for an online contact and at the end for an offline one. The
// record must outlive the node, and the group's counts stay as they were until RecountCaptions
// runs.
void TContactDirectory::AddContact(TMeInfo* contact) {
    if (!contact || contact->UserType == 99)
        return;
    QTreeWidgetItem* group = FGroupNodeList.value(contact->UserType);
    if (!group)
        return;
    QTreeWidgetItem* node = MakeContactNode(contact);
    if (contact->IsOnline)
        group->insertChild(0, node);
    else
        group->addChild(node);
}

void TContactDirectory::UserStateChanged(const QString& userId, bool isOnline) {
    TMeInfo* contact = FClient.FindFriendInfoByID(userId);
    if (!contact)
        return;
    // The record changes even when the contact has no node.
    contact->IsOnline = isOnline;
    QTreeWidgetItem* node = contact->UserNode;
    if (node && node->parent()) {
        QTreeWidgetItem* group = node->parent();
        // Taking the node out of its group disturbs the current item and can disturb the
        // expansion, so both are noted here and put back afterwards.
        const bool expanded = group->isExpanded();
        const bool wasCurrent = FTree->currentItem() == node;
        SetNodePicture(node, HeadPictureIndex(contact->Sex, isOnline));
        // An empty value removes the gray left by MarkAllOffline and brings back the default text
        // colour.
        node->setData(0, Qt::ForegroundRole, QVariant());
        // removeChild releases the node without deleting it, so the same node, record pointer
        // included, can be inserted again.
        group->removeChild(node);
        if (isOnline)
            group->insertChild(0, node);
        else
            group->addChild(node);
        group->setExpanded(expanded);
        if (wasCurrent)
            FTree->setCurrentItem(node);
    }
    RecountCaptions();
}

// Unlike UserStateChanged, this leaves the nodes in their places and turns their text gray; the
// gray lasts until the contact's next state change or a Rebuild.
void TContactDirectory::MarkAllOffline() {
    for (int i = 0; i < FClient.FriendCount(); ++i) {
        TMeInfo* c = FClient.GetFriendInfo(i);
        if (!c)
            continue;
        c->IsOnline = false;
        if (QTreeWidgetItem* node = c->UserNode) {
            SetNodePicture(node, HeadPictureIndex(c->Sex, false));
            node->setForeground(0, kOfflineText);
        }
    }
    RecountCaptions();
}

void TContactDirectory::RecountCaptions() {
    for (auto it = FGroupNodeList.cbegin(); it != FGroupNodeList.cend(); ++it) {
        QTreeWidgetItem* g = it.value();
        // The present caption goes in as the base for the new one, with the online count from the
        // client and the number of nodes as the total.
        g->setText(0, GroupCaptionText(g->text(0), FClient.GetOnlieUserCountByType(it.key()),
                                       g->childCount()));
    }
}

void TContactDirectory::SetSearchIdle(bool idle) {
    QPalette pal = FSearch->palette();
    pal.setColor(QPalette::Text, idle ? QColor(Qt::gray) : QColor(Qt::black));
    FSearch->setPalette(pal);
}

// Walks the tree and not the client's records, so contacts without a node are not found and the
// matches keep the tree's order.
void TContactDirectory::Search(const QString& text) {
    FResults->clear();
    if (!text.isEmpty()) {
        for (int g = 0; g < FTree->topLevelItemCount(); ++g) {
            QTreeWidgetItem* group = FTree->topLevelItem(g);
            for (int i = 0; i < group->childCount(); ++i) {
                QTreeWidgetItem* node = group->child(i);
                TMeInfo* c = ContactOf(node);
                if (c && ContactMatches(*c, text)) {
                    auto* entry = new QListWidgetItem(node->text(0), FResults);
                    entry->setToolTip(node->text(0));
                    entry->setData(kRecordRole, QVariant::fromValue<void*>(c));
                }
            }
        }
    }
    // A directory 300 pixels wide gives a list of 296, one of 160 pixels still gives 181.
    if (FResults->count() > 0) {
        // At least the classic 181 pixels, as wide as the box allows.
        FResults->setGeometry(2, FSearch->geometry().bottom() + 2, qMax(181, width() - 4), 200);
        // The list belongs to no layout and overlaps the tree, so it has to be lifted above it.
        FResults->raise();
        FResults->show();
    } else {
        FResults->hide();
    }
}

bool TContactDirectory::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FResults->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A double-click on an entry is left to itemDoubleClicked; handling it here too would open
        // the talk twice.
        if (!FResults->itemAt(mouse->position().toPoint())) {
            OpenSelectedResult();
            return true;
        }
    }
    if (watched == FSearch) {
        if (event->type() == QEvent::MouseButtonPress) {
            if (FSearch->text() == SearchHint())
                FSearch->clear();
            SetSearchIdle(false);
            // Text left from an earlier search raises no textChanged on a click, so its matches,
            // hidden when the focus left, are listed again here.
            Search(FSearch->text().trimmed());
        } else if (event->type() == QEvent::FocusOut && !FResults->hasFocus()) {
            // Focus that moves into the result list does not lead here, or the list would vanish
            // under the click that picks an entry.
            FResults->hide();
            SetSearchIdle(true);
            if (FSearch->text().trimmed().isEmpty()) {
                // With signals blocked, putting the hint back does not run a search.
                const QSignalBlocker block(FSearch);
                FSearch->setText(SearchHint());
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TContactDirectory::PrepareContextMenu() {
    QTreeWidgetItem* node = FTree->currentItem();
    TContactSelection selection = TContactSelection::None;
    if (node)
        selection = node->parent() ? TContactSelection::Contact : TContactSelection::Group;
    // ContactOf gives null both for a group and for no node, so the selection kind is passed along
    // to tell them apart.
    const TContactMenuState s = ContactMenuState(selection, ContactOf(node), SignIn().CurUserType);
    FActMessage->setVisible(s.SendMessage);
    FActSms->setVisible(s.SendSms);
    FActShare->setVisible(s.ShareFiles);
    FActForce->setVisible(s.ForceOffline);
    FActSubscribe->setVisible(s.Subscribe);
    FActSubscribe->setEnabled(s.SubscribeEnabled);
    FActSubscribe->setChecked(s.SubscribeChecked);
    FActHistory->setVisible(s.History);
}

// The visible text is the key, so a caption changed in the constructor has to change in the calls
// of SetCommandReady too.
QAction* TContactDirectory::MenuAction(const QString& caption) const {
    for (QAction* a : FMenu->actions())
        if (a->text() == caption)
            return a;
    return nullptr;
}

void TContactDirectory::OnSmsAction() {
    // Tested at each use against the current sign-in, so a later login with other modules counts
    // at once.
    if (!IsModulePermitted(SignIn().CurEnumModule, 88)) {
        TMessageBoxService::Error(this, QStringLiteral("您没有权限使用短信功能！"));
        return;
    }
    QTreeWidgetItem* node = FTree->currentItem();
    if (!node)
        return;
    // Holds the one selected contact, or every contact of a selected group whether online or not;
    // an empty group sends an empty list.
    QList<TMeInfo*> contacts;
    if (TMeInfo* c = ContactOf(node)) {
        contacts.append(c);
    } else {
        for (int i = 0; i < node->childCount(); ++i)
            if (TMeInfo* c = ContactOf(node->child(i)))
                contacts.append(c);
    }
    emit SmsRequested(contacts);
}

void TContactDirectory::OnSubscribeAction(bool checked) {
    TMeInfo* c = SelectedContact();
    if (!c)
        return;
    FClient.GetCmdCms(c->UserId, checked);
    // The pending state is kept in the record because PrepareContextMenu sets the action anew each
    // time the menu opens; disabling the action alone would not last.
    c->IsWaitGetCms = true;
    FActSubscribe->setEnabled(false);
}
