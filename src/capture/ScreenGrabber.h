#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>

class QDBusConnection;
class QScreen;

// A frozen picture of a whole screen. Picture has every device pixel;
// Geometry is the screen's logical geometry, so Ratio() maps logical
// positions on the screen to pixels of the picture.
struct TScreenPicture {
    QImage Picture;
    QRect Geometry;
    QString Error; // set when there is no picture: why

    bool Ok() const { return !Picture.isNull() && Geometry.width() > 0; }
    qreal Ratio() const { return Ok() ? qreal(Picture.width()) / Geometry.width() : 1.0; }
};

// Takes the picture of a screen. The answer may come later (the desktop
// portal asks the compositor), always on the GUI thread, exactly once.
class IScreenGrabber {
public:
    virtual ~IScreenGrabber() = default;
    using TDone = std::function<void(const TScreenPicture&)>;
    virtual void Grab(QScreen* screen, TDone done) = 0;
};

// The text shown when this desktop does not let the program see the screen.
QString CannotCaptureText(const QString& reason);

// X11 (and Xvfb): the screen's own copy. Under native Wayland the copy is
// empty, which is reported instead of a black picture.
class TQtScreenGrabber : public IScreenGrabber {
public:
    void Grab(QScreen* screen, TDone done) override;
};

// Wayland: the desktop portal's Screenshot request over D-Bus, without the
// portal's dialog where the portal allows it. The portal writes a file; it
// is read and removed.
class TPortalScreenGrabber : public IScreenGrabber {
public:
    // The session bus unless another bus is given.
    TPortalScreenGrabber();
    explicit TPortalScreenGrabber(const QDBusConnection& bus);
    void Grab(QScreen* screen, TDone done) override;
    // Whether the bus is there and the portal's service is on it.
    static bool Available(const QDBusConnection& bus);
    static bool Available();

private:
    QString FBusName;
};

// The grabber for this session: the portal under Wayland, the screen's own
// copy elsewhere.
std::shared_ptr<IScreenGrabber> MakeScreenGrabber();
