#pragma once

// A private session bus (its own dbus-daemon) and a notification service the
// test plays on it, recording every call the way a desktop's notification
// daemon receives it.

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QProcess>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <vector>

struct TNotifyCall {
    QString AppName;
    uint ReplacesId = 0;
    QString AppIcon;
    QString Summary;
    QString Body;
    QStringList Actions;
    QVariantMap Hints;
    int Timeout = 0;
    uint Id = 0; // the id the service answered
};

class TNotificationService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit TNotificationService(QDBusConnection bus) : FBus(std::move(bus)) {}

    std::vector<TNotifyCall> Calls;
    QStringList Capabilities{QStringLiteral("body"), QStringLiteral("body-markup"),
                             QStringLiteral("actions")};
    // Answer Notify with a D-Bus error instead of an id.
    bool Refuse = false;

    void EmitActionInvoked(uint id, const QString& action);
    void EmitClosed(uint id, uint reason);

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int timeout);
    QStringList GetCapabilities() { return Capabilities; }
    void CloseNotification(uint id) { EmitClosed(id, 3); }

private:
    QDBusConnection FBus;
    uint FNextId = 40;
};

class TNotificationBus {
public:
    TNotificationBus();
    ~TNotificationBus();

    bool Started() const { return !FAddress.isEmpty(); }
    QString Address() const { return FAddress; }
    // The program's side of the bus.
    QDBusConnection Client() const;
    // Registers the service on the bus under its well-known name.
    TNotificationService* StartService();
    void StopService();

private:
    QProcess FDaemon;
    QString FAddress;
    std::unique_ptr<TNotificationService> FService;
};

// A connection that never reached a bus.
QDBusConnection NoBus();
