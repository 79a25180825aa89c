#include "DesktopNotifier.h"

#include <Log.h>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QVariantMap>
#include <optional>

const QString TDesktopNotifier::AppName = QStringLiteral("朗川 启航版");
const QString TDesktopNotifier::AppIcon = QStringLiteral("com.lumoratrade.Lumora");
const QString TDesktopNotifier::DesktopEntry = QStringLiteral("com.lumoratrade.Lumora");
const QString TDesktopNotifier::Service = QStringLiteral("org.freedesktop.Notifications");
const QString TDesktopNotifier::Path = QStringLiteral("/org/freedesktop/Notifications");
const QString TDesktopNotifier::Interface = QStringLiteral("org.freedesktop.Notifications");

TDesktopNotifier::TDesktopNotifier(QObject* parent)
    : TDesktopNotifier(QDBusConnection::sessionBus(), parent) {}

TDesktopNotifier::TDesktopNotifier(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), FBus(bus) {
    if (!FBus.isConnected())
        return;
    // The service's signals are broadcast; they are matched on any sender
    // (naming the service here would make Qt ask the bus for its owner and
    // wait for the answer) and only ids this program was given count.
    FBus.connect(QString(), Path, Interface, QStringLiteral("ActionInvoked"), this,
                 SLOT(OnActionInvoked(uint, QString)));
    FBus.connect(QString(), Path, Interface, QStringLiteral("NotificationClosed"), this,
                 SLOT(OnNotificationClosed(uint, uint)));
    auto* watcher =
        new QDBusServiceWatcher(Service, FBus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, [this] {
        SetAvailable(true);
        Probe();
    });
    connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
        // The ids belonged to the service that left.
        FIdByKey.clear();
        FKeyById.clear();
        SetAvailable(false, QStringLiteral("the service left the bus"));
    });
    Probe();
}

void TDesktopNotifier::Probe() {
    QDBusMessage call =
        QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(FBus.asyncCall(call, CallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QStringList> reply = *w;
        if (reply.isError()) {
            SetAvailable(false, reply.error().name());
            return;
        }
        FMarkup = reply.value().contains(QStringLiteral("body-markup"));
        SetAvailable(true);
    });
}

void TDesktopNotifier::Show(const TNotification& notification) {
    if (!FBus.isConnected()) {
        SetAvailable(false, QStringLiteral("no session bus"));
        emit Fallback(notification);
        return;
    }
    if (FInFlight.contains(notification.Key)) {
        FWaiting.insert(notification.Key, notification);
        return;
    }
    Send(notification);
}

bool TDesktopNotifier::IsShown(const QString& key) const {
    return FIdByKey.contains(key) || FInFlight.contains(key);
}

void TDesktopNotifier::Send(const TNotification& n) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("category"), n.Category);
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(n.Urgency)));
    hints.insert(QStringLiteral("desktop-entry"), DesktopEntry);
    call << AppName << FIdByKey.value(n.Key, 0u) << AppIcon << n.Summary
         << (FMarkup ? n.MarkupBody() : n.Body)
         << QStringList{QStringLiteral("default"), QStringLiteral("打开")} << hints << qint32(-1);
    FInFlight.insert(n.Key);
    auto* watcher = new QDBusPendingCallWatcher(FBus.asyncCall(call, CallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, n](QDBusPendingCallWatcher* w) { Sent(w, n); });
}

void TDesktopNotifier::Sent(QDBusPendingCallWatcher* call, const TNotification& n) {
    call->deleteLater();
    FInFlight.remove(n.Key);
    std::optional<TNotification> waiting;
    if (FWaiting.contains(n.Key))
        waiting = FWaiting.take(n.Key);
    const QDBusPendingReply<uint> reply = *call;
    if (reply.isError()) {
        SetAvailable(false, reply.error().name());
        // One message in the tray for the conversation, its newest.
        emit Fallback(waiting.value_or(n));
        return;
    }
    SetAvailable(true);
    const uint id = reply.value();
    const uint previous = FIdByKey.value(n.Key, 0u);
    if (previous != 0 && previous != id)
        FKeyById.remove(previous);
    FIdByKey.insert(n.Key, id);
    FKeyById.insert(id, n.Key);
    if (waiting)
        Send(*waiting);
}

void TDesktopNotifier::OnActionInvoked(uint id, const QString& action) {
    Q_UNUSED(action); // "default" is the only action offered
    const auto it = FKeyById.constFind(id);
    if (it != FKeyById.constEnd())
        emit Activated(*it);
}

void TDesktopNotifier::OnNotificationClosed(uint id, uint reason) {
    Q_UNUSED(reason);
    const QString key = FKeyById.take(id);
    // The next one of this conversation is a new notification: some services
    // ignore a replaces_id they no longer show, others refuse it.
    if (!key.isEmpty() && FIdByKey.value(key) == id)
        FIdByKey.remove(key);
}

void TDesktopNotifier::SetAvailable(bool available, const QString& why) {
    if (FAvailable == available)
        return;
    FAvailable = available;
    if (!available)
        WriteLog(QStringLiteral("desktop notifications"),
                 QStringLiteral("unavailable, using the tray: %1").arg(why));
    emit AvailableChanged(available);
}
