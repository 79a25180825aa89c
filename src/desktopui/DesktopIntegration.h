#pragma once

#include "TrayIcon.h"

#include <DesktopNotifier.h>
#include <NotificationPolicy.h>
#include <NotificationSettings.h>
#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <UnreadCounter.h>
#include <functional>

class QWidget;

// The main window's one contact with the desktop: the tray icon, desktop
// notifications (the tray's messages where no notification service runs),
// the unread count and the window's request for attention.
//
//   auto* desktop = new TDesktopIntegration(this);            // in the window
//   desktop->Notify({TNotifyKind::OneToOneMessage, id, nick, {}, {}, {}, html});
//   desktop->SetConnectionState(TConnectionState::Connected);
//   connect(desktop, &TDesktopIntegration::ConversationRequested, ...);
//   connect(desktop, &TDesktopIntegration::QuitRequested, ...);
//
// A click on the tray icon or on a notification brings the window back
// (shown, raised, activated); a notification's click also names its
// conversation. The unread count goes back to zero when the window becomes
// active.
class TDesktopIntegration : public QObject {
    Q_OBJECT
public:
    // window: the main window; the settings file is LMOption.ini.
    explicit TDesktopIntegration(QWidget* window);
    TDesktopIntegration(QWidget* window, const QDBusConnection& bus, const QString& lmOptionFile);

    // Something arrived: counted as unread while the program is not in use,
    // and shown as a notification when the policy says so. Returns whether a
    // notification was asked for.
    bool Notify(const TNotifyEvent& event);
    void SetConnectionState(TConnectionState state);

    bool NotificationsEnabled() const { return FSettings.Enabled; }
    // Saves the choice in LMOption.ini; false when the file cannot be written
    // (the choice still holds for this run).
    bool SetNotificationsEnabled(bool enabled);
    // Reads the settings file again (the private rooms are edited by hand).
    void ReloadSettings();

    // The window became active (also noticed by itself through the window's
    // events).
    void WindowActivated();
    // Asks the desktop to point at the window when it is not active.
    bool RequestAttention();
    void RaiseWindow();

    // Whether the user is in the program right now; any active window of the
    // program by default. Tests put their own answer in.
    void SetWindowActiveQuery(std::function<bool()> query) { FIsActive = std::move(query); }

    TTrayIcon& Tray() { return *FTray; }
    TDesktopNotifier& Notifier() { return *FNotifier; }
    TUnreadCounter& Unread() { return *FUnread; }

signals:
    // A notification was clicked: the window is back; open this conversation.
    void ConversationRequested(TNotifyKind kind, const QString& id);
    void QuitRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OpenConversation(const QString& key);

    QPointer<QWidget> FWindow;
    QString FSettingsFile;
    TNotificationSettings FSettings;
    TTrayIcon* FTray;
    TDesktopNotifier* FNotifier;
    TUnreadCounter* FUnread;
    std::function<bool()> FIsActive;
};
