#include "ScreenFit.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

QRect TScreenFit::FitFrame(const QRect& frame, const QRect& available) {
    if (!available.isValid())
        return frame;
    const int width = std::min(frame.width(), available.width());
    const int height = std::min(frame.height(), available.height());
    const int x =
        std::clamp(frame.x(), available.left(), available.left() + available.width() - width);
    const int y =
        std::clamp(frame.y(), available.top(), available.top() + available.height() - height);
    return {x, y, width, height};
}

QScreen* TScreenFit::ScreenOf(const QRect& frame, const QWidget* window) {
    QScreen* most = nullptr;
    qint64 mostArea = 0;
    for (QScreen* s : QGuiApplication::screens()) {
        const QRect common = s->geometry().intersected(frame);
        const qint64 area = qint64(common.width()) * common.height();
        if (area > mostArea) {
            most = s;
            mostArea = area;
        }
    }
    if (most)
        return most;
    if (const QWindow* handle = window->windowHandle(); handle && handle->screen())
        return handle->screen();
    if (const QWidget* owner = window->parentWidget())
        return owner->window()->screen();
    return QGuiApplication::primaryScreen();
}

QMargins TScreenFit::FrameOf(const QWidget* window) {
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    const QMargins known(client.left() - frame.left(), client.top() - frame.top(),
                         frame.right() - client.right(), frame.bottom() - client.bottom());
    if (!known.isNull())
        return known;
    // Under X11 the frame is known only once the window is mapped: leave
    // room for a usual title bar so the close box stays on the screen.
    return {4, 28, 4, 4};
}

QPoint TScreenFit::CentreOf(const QWidget* window) {
    // Over its owner, else on the screen under the mouse.
    if (const QWidget* owner = window->parentWidget(); owner && owner->window()->isVisible())
        return owner->window()->frameGeometry().center();
    QScreen* s = QGuiApplication::screenAt(QCursor::pos());
    if (!s)
        s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry().center() : QPoint();
}

bool TScreenFit::Applies(const QWidget* window) {
    if (!window->isWindow())
        return false;
    const Qt::WindowType type = window->windowType();
    if (type != Qt::Window && type != Qt::Dialog && type != Qt::Tool)
        return false;
    if (window->windowFlags().testFlag(Qt::FramelessWindowHint))
        return false;
    return !(window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
}

void TScreenFit::Fit(QWidget* window) {
    if (!window || !Applies(window))
        return;
    const QMargins margins = FrameOf(window);
    QRect frame = window->geometry().marginsAdded(margins);
    // A window the program has not placed opens where its owner is: a
    // dialog centres itself over it, but only after this (in its own show
    // event), and the window manager puts other windows near it.
    if (!window->testAttribute(Qt::WA_Moved))
        frame.moveCenter(CentreOf(window));
    QScreen* screen = ScreenOf(frame, window);
    if (!screen)
        return;
    const QRect fitted = FitFrame(frame, screen->availableGeometry());
    if (fitted == frame)
        return;
    window->resize(fitted.marginsRemoved(margins).size());
    // A window's position is that of its frame. Once moved, a dialog no
    // longer centres itself.
    window->move(fitted.topLeft());
}

void TScreenFit::Install(QCoreApplication* app) {
    if (!app || app->findChild<TScreenFit*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    app->installEventFilter(new TScreenFit(app));
}

bool TScreenFit::eventFilter(QObject* watched, QEvent* event) {
    // Show comes before the window is mapped: the window manager never sees
    // the oversized window.
    if (event->type() == QEvent::Show && watched->isWidgetType())
        Fit(static_cast<QWidget*>(watched));
    return false;
}
