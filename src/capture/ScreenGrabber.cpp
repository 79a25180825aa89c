#include "ScreenGrabber.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QUrl>
#include <QUuid>

namespace {
const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString ScreenshotInterface = QStringLiteral("org.freedesktop.portal.Screenshot");
const QString RequestInterface = QStringLiteral("org.freedesktop.portal.Request");

TScreenPicture Failure(const QString& reason) {
    TScreenPicture p;
    p.Error = CannotCaptureText(reason);
    return p;
}

bool AllBlack(const QImage& image) {
    const int stepX = std::max(1, image.width() / 32);
    const int stepY = std::max(1, image.height() / 32);
    for (int y = 0; y < image.height(); y += stepY)
        for (int x = 0; x < image.width(); x += stepX)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0)
                return false;
    return true;
}

bool UnderWayland() {
    return QGuiApplication::platformName().startsWith(QStringLiteral("wayland")) ||
           qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

// Receives the portal's one answer on the request object it named.
class TPortalRequest : public QObject {
    Q_OBJECT
public:
    TPortalRequest(QRect geometry, IScreenGrabber::TDone done)
        : FGeometry(geometry), FDone(std::move(done)) {}

    void Finish(const TScreenPicture& picture) {
        if (FDone) {
            auto done = std::move(FDone);
            FDone = nullptr;
            done(picture);
        }
        deleteLater();
    }

public slots:
    void Response(uint code, const QVariantMap& results) {
        if (code != 0) {
            Finish(Failure(QStringLiteral("桌面没有给出屏幕画面")));
            return;
        }
        const QUrl uri(results.value(QStringLiteral("uri")).toString());
        const QString file = uri.toLocalFile();
        QImageReader reader(file);
        QImage image = reader.read();
        if (!file.isEmpty())
            QFile::remove(file); // the portal's copy is ours to drop
        if (image.isNull()) {
            Finish(Failure(QStringLiteral("桌面给出的屏幕画面无法读取")));
            return;
        }
        TScreenPicture p;
        p.Picture = image.convertToFormat(QImage::Format_RGB32);
        p.Geometry = FGeometry;
        Finish(p);
    }

private:
    QRect FGeometry;
    IScreenGrabber::TDone FDone;
};
} // namespace

QString CannotCaptureText(const QString& reason) {
    return QStringLiteral("无法在此桌面上截图：%1。").arg(reason);
}

void TQtScreenGrabber::Grab(QScreen* screen, TDone done) {
    if (!screen) {
        done(Failure(QStringLiteral("没有屏幕")));
        return;
    }
    const QImage image = screen->grabWindow(0).toImage();
    // An X client of a Wayland desktop gets a black copy, not the screen.
    if (image.isNull() || (UnderWayland() && AllBlack(image))) {
        done(Failure(QStringLiteral("桌面不允许复制屏幕画面")));
        return;
    }
    TScreenPicture p;
    p.Picture = image.convertToFormat(QImage::Format_RGB32);
    p.Picture.setDevicePixelRatio(1.0);
    p.Geometry = screen->geometry();
    done(p);
}

TPortalScreenGrabber::TPortalScreenGrabber() : FBusName(QDBusConnection::sessionBus().name()) {}

TPortalScreenGrabber::TPortalScreenGrabber(const QDBusConnection& bus) : FBusName(bus.name()) {}

bool TPortalScreenGrabber::Available(const QDBusConnection& bus) {
    return bus.isConnected() && bus.interface() &&
           bus.interface()->isServiceRegistered(PortalService).value();
}

bool TPortalScreenGrabber::Available() {
    return Available(QDBusConnection::sessionBus());
}

void TPortalScreenGrabber::Grab(QScreen* screen, TDone done) {
    QDBusConnection bus(FBusName);
    if (!bus.isConnected()) {
        done(Failure(QStringLiteral("没有会话总线")));
        return;
    }
    const QRect geometry = screen ? screen->geometry() : QRect();
    const QString token = QStringLiteral("lumora") + QUuid::createUuid().toString(QUuid::Id128);
    // The portal names the request object after our bus name and the token;
    // listening there before the call cannot miss a fast answer.
    QString sender = bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    const QString requestPath =
        QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    auto* request = new TPortalRequest(geometry, std::move(done));
    bus.connect(PortalService, requestPath, RequestInterface, QStringLiteral("Response"), request,
                SLOT(Response(uint, QVariantMap)));

    QDBusMessage call = QDBusMessage::createMethodCall(
        PortalService, PortalPath, ScreenshotInterface, QStringLiteral("Screenshot"));
    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), token);
    options.insert(QStringLiteral("interactive"), false);
    call << QString() << options;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), request);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, request,
                     [request](QDBusPendingCallWatcher* w) {
                         w->deleteLater();
                         QDBusPendingReply<QDBusObjectPath> reply = *w;
                         if (reply.isError())
                             request->Finish(Failure(QStringLiteral("桌面门户不提供截图")));
                     });
}

std::shared_ptr<IScreenGrabber> MakeScreenGrabber() {
    if (QGuiApplication::platformName().startsWith(QStringLiteral("wayland")) ||
        (UnderWayland() && TPortalScreenGrabber::Available()))
        return std::make_shared<TPortalScreenGrabber>();
    return std::make_shared<TQtScreenGrabber>();
}

#include "ScreenGrabber.moc"
