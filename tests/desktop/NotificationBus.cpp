#include "NotificationBus.h"

#include <QDBusConnectionInterface>
#include <TestSupport.h>

namespace {
const QString kClientName = QStringLiteral("desktop-test-client");
const QString kServiceName = QStringLiteral("desktop-test-service");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
} // namespace

uint TNotificationService::Notify(const QString& appName, uint replacesId, const QString& appIcon,
                                  const QString& summary, const QString& body,
                                  const QStringList& actions, const QVariantMap& hints,
                                  int timeout) {
    TNotifyCall call{appName, replacesId, appIcon, summary, body, actions, hints, timeout, 0};
    if (Refuse) {
        Calls.push_back(call);
        sendErrorReply(QStringLiteral("org.freedesktop.Notifications.Error.Refused"),
                       QStringLiteral("refused"));
        return 0;
    }
    // As the daemons do: a known id is kept, anything else gets a new one.
    bool known = false;
    for (const TNotifyCall& c : Calls)
        known = known || (replacesId != 0 && c.Id == replacesId);
    call.Id = known ? replacesId : ++FNextId;
    Calls.push_back(call);
    return call.Id;
}

void TNotificationService::EmitActionInvoked(uint id, const QString& action) {
    QDBusMessage signal =
        QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("ActionInvoked"));
    signal << id << action;
    FBus.send(signal);
}

void TNotificationService::EmitClosed(uint id, uint reason) {
    QDBusMessage signal =
        QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("NotificationClosed"));
    signal << id << reason;
    FBus.send(signal);
}

TNotificationBus::TNotificationBus() {
    FDaemon.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"),
                   QStringLiteral("--print-address=1")});
    if (!FDaemon.waitForStarted(5000))
        return;
    if (!WaitUntil([&] { return FDaemon.canReadLine(); }))
        return;
    FAddress = QString::fromLatin1(FDaemon.readLine()).trimmed();
}

TNotificationBus::~TNotificationBus() {
    FService.reset();
    QDBusConnection::disconnectFromBus(kClientName);
    QDBusConnection::disconnectFromBus(kServiceName);
    FDaemon.kill();
    FDaemon.waitForFinished(3000);
}

QDBusConnection TNotificationBus::Client() const {
    return QDBusConnection::connectToBus(FAddress, kClientName);
}

TNotificationService* TNotificationBus::StartService() {
    QDBusConnection bus = QDBusConnection::connectToBus(FAddress, kServiceName);
    if (!bus.isConnected())
        return nullptr;
    FService = std::make_unique<TNotificationService>(bus);
    if (!bus.registerObject(kPath, FService.get(), QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.Notifications")))
        return nullptr;
    return FService.get();
}

void TNotificationBus::StopService() {
    QDBusConnection bus = QDBusConnection::connectToBus(FAddress, kServiceName);
    bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    bus.unregisterObject(kPath);
    FService.reset();
}

QDBusConnection NoBus() {
    return QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/lumora-no-bus"),
                                         QStringLiteral("desktop-test-nobus"));
}
