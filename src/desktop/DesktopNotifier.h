#pragma once

#include "NotificationPolicy.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QSet>

class QDBusPendingCallWatcher;

// Shows notifications through the desktop's notification service
// (org.freedesktop.Notifications on the session bus). Calls are asynchronous:
// the GUI thread never waits for the service. Notifications of one
// conversation replace each other: each carries the id the service gave the
// previous one of its key, and while one is on its way the newest of the
// same key waits for its id instead of stacking beside it.
//
// Without a service (no session bus, nobody owns the name, a call fails or
// times out) Available() is false and Fallback carries the notification so
// the tray can show it instead. A click on a notification (its default
// action) emits Activated with the notification's key.
//
// Nothing of a notification's text is logged.
class TDesktopNotifier : public QObject {
    Q_OBJECT
public:
    explicit TDesktopNotifier(QObject* parent = nullptr); // the session bus
    explicit TDesktopNotifier(const QDBusConnection& bus, QObject* parent = nullptr);

    void Show(const TNotification& notification);
    // Whether the notification of this key is on the desktop (or on its way
    // there): shown and not yet closed by the user or the service.
    bool IsShown(const QString& key) const;
    // Whether the last word from the service was good: a reply, or its name
    // appearing on the bus.
    bool Available() const { return FAvailable; }

    static const QString AppName;
    static const QString AppIcon;
    static const QString DesktopEntry;
    static const QString Service;
    static const QString Path;
    static const QString Interface;
    // A service that has not answered by then is taken as absent.
    static constexpr int CallTimeoutMs = 10000;

signals:
    void Activated(const QString& key);
    void Fallback(const TNotification& notification);
    void AvailableChanged(bool available);

private slots:
    void OnActionInvoked(uint id, const QString& action);
    void OnNotificationClosed(uint id, uint reason);

private:
    void Send(const TNotification& notification);
    void Sent(QDBusPendingCallWatcher* call, const TNotification& notification);
    void SetAvailable(bool available, const QString& why = QString());
    void Probe();

    QDBusConnection FBus;
    bool FAvailable = false;
    bool FMarkup = true; // until the service says it shows bodies as they are
    QHash<QString, uint> FIdByKey;
    QHash<uint, QString> FKeyById;
    QSet<QString> FInFlight;
    QHash<QString, TNotification> FWaiting;
};
