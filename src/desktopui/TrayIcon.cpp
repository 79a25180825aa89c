#include "TrayIcon.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>

TTrayIcon::TTrayIcon(QObject* parent)
    : QObject(parent), FTray(new QSystemTrayIcon(this)), FMenu(new QMenu()), FBase(ProgramIcon()),
      FOffline(OfflineIcon(FBase)) {
    FMenu->addAction(QStringLiteral("显示主窗口"), this, &TTrayIcon::RaiseRequested);
    FMenu->addSeparator();
    FMenu->addAction(QStringLiteral("退出系统"), this, &TTrayIcon::QuitRequested);
    FTray->setContextMenu(FMenu);
    connect(FTray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick ||
            r == QSystemTrayIcon::MiddleClick)
            emit RaiseRequested();
    });
    connect(FTray, &QSystemTrayIcon::messageClicked, this, [this] {
        emit RaiseRequested();
        if (!FMessageKey.isEmpty())
            emit MessageClicked(FMessageKey);
    });
    Update();
    // On X11 Qt watches for a tray host and puts a shown icon into one that
    // starts after the program (a panel started later); elsewhere there is
    // nothing to wait for.
    if (QSystemTrayIcon::isSystemTrayAvailable() ||
        QGuiApplication::platformName() == QLatin1String("xcb"))
        FTray->show();
}

TTrayIcon::~TTrayIcon() {
    // The menu has no parent widget (the tray is not a widget).
    delete FMenu;
}

void TTrayIcon::SetConnectionState(TConnectionState state) {
    if (FState == state)
        return;
    FState = state;
    UpdateSoon();
}

void TTrayIcon::SetUnreadCount(int count) {
    count = qMax(0, count);
    if (FUnread == count)
        return;
    FUnread = count;
    UpdateSoon();
}

QString TTrayIcon::ToolTip() const {
    FinishUpdate();
    return FTray->toolTip();
}

QIcon TTrayIcon::Icon() const {
    FinishUpdate();
    return FTray->icon();
}

bool TTrayIcon::Visible() const {
    return FTray->isVisible();
}

void TTrayIcon::ShowMessage(const TNotification& notification) {
    FMessageKey = notification.Key;
    if (!Visible())
        return;
    const auto icon = notification.Urgency == TNotifyUrgency::Critical
                          ? QSystemTrayIcon::Warning
                          : QSystemTrayIcon::Information;
    FTray->showMessage(notification.Summary, notification.Body, icon);
}

void TTrayIcon::UpdateSoon() {
    // A burst of messages draws the badge once, when the event loop turns,
    // not once a message.
    if (FUpdatePending)
        return;
    FUpdatePending = true;
    QMetaObject::invokeMethod(
        this, [this] { FinishUpdate(); }, Qt::QueuedConnection);
}

void TTrayIcon::FinishUpdate() const {
    if (!FUpdatePending)
        return;
    FUpdatePending = false;
    Update();
}

void TTrayIcon::Update() const {
    FTray->setToolTip(TTrayStatus::ToolTip(FState, FUnread));
    // The link shows on the icon itself: in colour while connected, in greys
    // otherwise.
    FTray->setIcon(
        BadgedIcon(FState == TConnectionState::Connected ? FBase : FOffline, FUnread));
}

QIcon TTrayIcon::ProgramIcon() {
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/lumora/icon/%1.png").arg(size), QSize(size, size));
    return icon;
}

QIcon TTrayIcon::OfflineIcon(const QIcon& base) {
    QIcon grey;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        QImage image =
            base.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int g = qGray(line[x]);
                line[x] = qRgba(g, g, g, qAlpha(line[x]));
            }
        }
        grey.addPixmap(QPixmap::fromImage(image));
    }
    return grey;
}

QIcon TTrayIcon::BadgedIcon(const QIcon& base, int count) {
    const QString text = TTrayStatus::BadgeText(count);
    if (text.isEmpty())
        return base;
    QIcon badged;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap = base.pixmap(QSize(size, size));
        if (pixmap.isNull()) {
            pixmap = QPixmap(size, size);
            pixmap.fill(Qt::transparent);
        }
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // A dot of more than half the icon stays readable at 16 pixels.
        const qreal dot = size * (text.size() > 1 ? 0.66 : 0.56);
        const QRectF circle(size - dot, 0, dot, dot);
        painter.setPen(QPen(Qt::white, qMax(1.0, size / 24.0)));
        painter.setBrush(QColor(0xE0, 0x20, 0x20));
        painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
        QFont font = painter.font();
        font.setBold(true);
        font.setPixelSize(qMax(6, int(dot * (text.size() > 2 ? 0.42 : 0.62))));
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(circle, Qt::AlignCenter, text);
        painter.end();
        badged.addPixmap(pixmap);
    }
    return badged;
}

bool RequestAttention(QWidget* window) {
    if (!window || window->isActiveWindow())
        return false;
    QApplication::alert(window);
    return true;
}
