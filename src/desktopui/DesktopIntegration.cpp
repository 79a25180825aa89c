#include "DesktopIntegration.h"

#include <PathInfo.h>
#include <QApplication>
#include <QEvent>
#include <QWidget>

TDesktopIntegration::TDesktopIntegration(QWidget* window)
    : TDesktopIntegration(window, QDBusConnection::sessionBus(), PathInfo().LMOptionFile()) {}

TDesktopIntegration::TDesktopIntegration(QWidget* window, const QDBusConnection& bus,
                                         const QString& lmOptionFile)
    : QObject(window), FWindow(window), FSettingsFile(lmOptionFile),
      FSettings(TNotificationSettings::Load(lmOptionFile)), FTray(new TTrayIcon(this)),
      FNotifier(new TDesktopNotifier(bus, this)), FUnread(new TUnreadCounter(this)),
      FIsActive([] { return QApplication::activeWindow() != nullptr; }) {
    if (FWindow)
        FWindow->installEventFilter(this);
    connect(FUnread, &TUnreadCounter::CountChanged, FTray, &TTrayIcon::SetUnreadCount);
    connect(FNotifier, &TDesktopNotifier::Fallback, FTray, &TTrayIcon::ShowMessage);
    connect(FNotifier, &TDesktopNotifier::Activated, this, &TDesktopIntegration::OpenConversation);
    connect(FTray, &TTrayIcon::MessageClicked, this, &TDesktopIntegration::OpenConversation);
    connect(FTray, &TTrayIcon::RaiseRequested, this, &TDesktopIntegration::RaiseWindow);
    connect(FTray, &TTrayIcon::QuitRequested, this, &TDesktopIntegration::QuitRequested);
}

bool TDesktopIntegration::Notify(const TNotifyEvent& event) {
    const bool active = FIsActive();
    FUnread->Arrived(active);
    const auto notification = TNotificationPolicy::Decide(
        event, active, FSettings, [this](const QString& key) { return FNotifier->IsShown(key); });
    if (!notification)
        return false;
    FNotifier->Show(*notification);
    return true;
}

void TDesktopIntegration::SetConnectionState(TConnectionState state) {
    FTray->SetConnectionState(state);
}

bool TDesktopIntegration::SetNotificationsEnabled(bool enabled) {
    FSettings.Enabled = enabled;
    return FSettings.SaveEnabled(FSettingsFile);
}

void TDesktopIntegration::ReloadSettings() {
    FSettings = TNotificationSettings::Load(FSettingsFile);
}

void TDesktopIntegration::WindowActivated() {
    FUnread->WindowActivated();
}

bool TDesktopIntegration::RequestAttention() {
    return ::RequestAttention(FWindow);
}

void TDesktopIntegration::RaiseWindow() {
    if (!FWindow)
        return;
    if (FWindow->isMinimized())
        FWindow->setWindowState(FWindow->windowState() & ~Qt::WindowMinimized);
    FWindow->show();
    FWindow->raise();
    FWindow->activateWindow();
}

void TDesktopIntegration::OpenConversation(const QString& key) {
    RaiseWindow();
    if (const auto target = TNotificationPolicy::ParseKey(key))
        emit ConversationRequested(target->Kind, target->Id);
}

bool TDesktopIntegration::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FWindow && event->type() == QEvent::WindowActivate)
        WindowActivated();
    return QObject::eventFilter(watched, event);
}
