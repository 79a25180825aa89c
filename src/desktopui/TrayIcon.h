#pragma once

#include <NotificationPolicy.h>
#include <QIcon>
#include <QObject>
#include <TrayStatus.h>

class QMenu;
class QSystemTrayIcon;

// The program's icon in the desktop's tray: the connection state and the
// unread count in its tooltip, the icon in greys while not connected, a red
// badge with the count on the icon while something is unread, a click to bring the window back and a menu with
// "显示主窗口" and "退出系统". Where the desktop has no tray (no tray host,
// offscreen) the object still keeps its state and simply shows nothing.
class TTrayIcon : public QObject {
    Q_OBJECT
public:
    explicit TTrayIcon(QObject* parent = nullptr);
    ~TTrayIcon() override;

    void SetConnectionState(TConnectionState state);
    TConnectionState ConnectionState() const { return FState; }
    void SetUnreadCount(int count);
    int UnreadCount() const { return FUnread; }

    QString ToolTip() const;
    QIcon Icon() const;
    // Shown in the tray (a tray host is running).
    bool Visible() const;
    // A notification as the tray's own message, for desktops without a
    // notification service. A click on it emits MessageClicked with its key.
    void ShowMessage(const TNotification& notification);

    QSystemTrayIcon* Tray() const { return FTray; }
    QMenu* Menu() const { return FMenu; }

    // The program's icon in every size it ships.
    static QIcon ProgramIcon();
    // The icon in greys, for while the link is down.
    static QIcon OfflineIcon(const QIcon& base);
    // The icon with a red badge holding the count in its upper right corner.
    static QIcon BadgedIcon(const QIcon& base, int count);

signals:
    void RaiseRequested();
    void QuitRequested();
    void MessageClicked(const QString& key);

private:
    void UpdateSoon();
    // The pending redraw now (readers see the state they set).
    void FinishUpdate() const;
    void Update() const;

    QSystemTrayIcon* FTray = nullptr;
    QMenu* FMenu = nullptr;
    QIcon FBase;
    QIcon FOffline;
    TConnectionState FState = TConnectionState::Disconnected;
    int FUnread = 0;
    mutable bool FUpdatePending = false;
    QString FMessageKey;
};

// Asks the desktop to draw the user's eye to the window (the urgency hint on
// X11) unless the window is already active. Returns whether it asked.
bool RequestAttention(QWidget* window);
