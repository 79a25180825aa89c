#pragma once

#include <QApplication>
#include <QColor>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <ScreenGrabber.h>

// Hands the overlay a known picture instead of the real screen, so a test
// can tell exactly which pixels a capture took.
class TPictureGrabber : public IScreenGrabber {
public:
    explicit TPictureGrabber(TScreenPicture picture) : FPicture(std::move(picture)) {}
    void Grab(QScreen*, TDone done) override {
        ++Calls;
        done(FPicture);
    }
    int Calls = 0;

private:
    TScreenPicture FPicture;
};

// A screen of `logical` size at `ratio`: a grid of colours, each 50 logical
// pixels square, from which a crop's origin and size can be read back.
inline TScreenPicture GridScreen(QSize logical, int ratio) {
    TScreenPicture s;
    s.Geometry = QRect(QPoint(0, 0), logical);
    s.Picture = QImage(logical * ratio, QImage::Format_RGB32);
    QPainter p(&s.Picture);
    for (int y = 0; y < logical.height(); y += 50)
        for (int x = 0; x < logical.width(); x += 50)
            p.fillRect(x * ratio, y * ratio, 50 * ratio, 50 * ratio,
                       QColor((x * 7) % 256, (y * 5) % 256, ((x + y) * 3) % 256));
    return s;
}

inline QColor GridColour(int x, int y) {
    x -= x % 50;
    y -= y % 50;
    return QColor((x * 7) % 256, (y * 5) % 256, ((x + y) * 3) % 256);
}

inline bool NearColour(QRgb a, const QColor& b, int tolerance = 24) {
    return std::abs(qRed(a) - b.red()) < tolerance && std::abs(qGreen(a) - b.green()) < tolerance &&
           std::abs(qBlue(a) - b.blue()) < tolerance;
}

// Mouse input as the window system delivers it, buttons held included.
inline void SendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                      Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

inline void Drag(QWidget* w, QPoint from, QPoint to) {
    SendMouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    const QPoint mid = (from + to) / 2;
    SendMouse(w, QEvent::MouseMove, mid, Qt::NoButton, Qt::LeftButton);
    SendMouse(w, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    SendMouse(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

inline void DoubleClick(QWidget* w, QPoint at) {
    SendMouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    SendMouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    SendMouse(w, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    SendMouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

// The digest of a file's bytes as read back from the disk.
inline QString Md5OfSavedFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(
        QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex());
}
