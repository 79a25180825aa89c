#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>

class QCoreApplication;
class QScreen;
class QWidget;

// Keeps every window on the screen it opens on. A window larger than the
// screen's free area is cut down to it (its content scrolls inside), and
// one that sticks out is moved in; a window that fits is left where its
// owner or the window manager puts it. Maximised, full-screen, frameless
// and pop-up windows are not touched.
class TScreenFit : public QObject {
    Q_OBJECT
public:
    // The frame rectangle that frame takes within available: no larger than
    // it and moved in as little as possible.
    static QRect FitFrame(const QRect& frame, const QRect& available);

    // Fits one top-level window to the free area of its screen.
    static void Fit(QWidget* window);

    // The screen a window whose frame is frame opens on: the one that
    // holds most of it, else the one its native window or its owner is on.
    static QScreen* ScreenOf(const QRect& frame, const QWidget* window);

    // Fits every window of the application as it is shown. Once per
    // application; later calls do nothing.
    static void Install(QCoreApplication* app);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
    static bool Applies(const QWidget* window);
    // Title bar and borders before the window manager has told them.
    static QMargins FrameOf(const QWidget* window);
    static QPoint CentreOf(const QWidget* window);
};
