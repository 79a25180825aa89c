#pragma once

#include <ContactLayout.h>
#include <QHash>
#include <QWidget>

class QAction;
class QLineEdit;
class QListWidget;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class TZelAppClient;
#include <MeInfo.h>

// The "一对一交流" box: contacts grouped by user type under the signed-in
// user's group layout, online contacts first, captions counting online and
// total contacts; a search box with a result list; the context menu. The
// client object owns the contact records; each node refers to its record.
class TContactDirectory : public QWidget {
    Q_OBJECT

public:
    TContactDirectory(TZelAppClient& client, QWidget* parent = nullptr);

    // Rebuilds from the client's MeInfo.UserList for the signed-in user.
    void Rebuild();
    // One contact added after the list (no recount).
    void AddContact(TMeInfo* contact);
    // Presence change of a contact.
    void UserStateChanged(const QString& userId, bool isOnline);
    void RecountCaptions();
    // The link is down: nobody's presence is known until the next list, so
    // every contact shows offline and greyed.
    void MarkAllOffline();
    // The width the tree needs to show a caption whole.
    int WidthFor(const QString& caption) const;

    static QString SearchHint() { return QStringLiteral("请输入昵称或者ID"); }

    QTreeWidget* Tree() const { return FTree; }
    QLineEdit* SearchEdit() const { return FSearch; }
    QListWidget* ResultList() const { return FResults; }
    QMenu* ContextMenu() const { return FMenu; }
    QTreeWidgetItem* GroupNode(int userType) const { return FGroupNodeList.value(userType); }
    static TMeInfo* ContactOf(const QTreeWidgetItem* node);

    // The search for a text (trimmed by the caller).
    void Search(const QString& text);
    // Prepares the context menu for the current selection.
    void PrepareContextMenu();

    // Menu actions by caption: "发送即时消息", "发送手机短信", "查看共享文件",
    // "强制对方下线", "订阅交易指令", "查看聊天记录".
    QAction* MenuAction(const QString& caption) const;
    // "发送即时消息", "发送手机短信", "查看共享文件" and "强制对方下线" open
    // windows that come with later parts: until their window is there they
    // are disabled with the later-feature tooltip (double-clicks included).
    void SetCommandReady(const QString& caption, bool ready);

signals:
    // Requests for windows the main window or later parts open.
    void TalkRequested(const QString& userId);
    void SmsRequested(const QList<TMeInfo*>& contacts);
    void FileShareRequested(const QString& userId);
    void ForceOfflineRequested(const QString& userId, const QString& nodeText);
    void HistoryRequested(const QString& userId);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeWidgetItem* MakeContactNode(TMeInfo* contact) const;
    void SetSearchIdle(bool idle);
    void OnSmsAction();
    void OnSubscribeAction(bool checked);
    void OpenTalk(const TMeInfo* contact);
    void OpenSelectedResult();
    TMeInfo* SelectedContact() const;

    TZelAppClient& FClient;
    QHash<int, QTreeWidgetItem*> FGroupNodeList; // user type -> group node
    QTreeWidget* FTree = nullptr;
    QLineEdit* FSearch = nullptr;
    QListWidget* FResults = nullptr;
    QMenu* FMenu = nullptr;
    QAction* FActMessage = nullptr;
    QAction* FActSms = nullptr;
    QAction* FActShare = nullptr;
    QAction* FActForce = nullptr;
    QAction* FActSubscribe = nullptr;
    QAction* FActHistory = nullptr;
};
