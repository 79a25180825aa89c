#include "frmHintNotice.h"

#include "ProgramPictures.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>

namespace {
QPointer<TfrmHintNotice>& CurrentPopup() {
    static QPointer<TfrmHintNotice> current;
    return current;
}
int gShowMs = TfrmHintNotice::ShowIntervalMs;
int gCloseMs = TfrmHintNotice::CloseIntervalMs;
} // namespace

void TfrmHintNotice::SetIntervals(int showMs, int closeMs) {
    gShowMs = showMs > 0 ? showMs : ShowIntervalMs;
    gCloseMs = closeMs > 0 ? closeMs : CloseIntervalMs;
}

TfrmHintNotice* TfrmHintNotice::Current() {
    return CurrentPopup().data();
}

TfrmHintNotice::TfrmHintNotice(const QRect& workArea)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      FWorkArea(workArea) {
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(ClientWidth, ClientHeight);

    auto* background = new QLabel(this);
    background->setPixmap(ProgramPictures::HintBackground(size()));
    background->setGeometry(rect());

    FTitle = new QLabel(this);
    FTitle->setGeometry(8, 6, ClientWidth - 36, 20);
    FTitle->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));

    FClose = new QLabel(this);
    FClose->setPixmap(ProgramPictures::HintClose());
    FClose->setGeometry(ClientWidth - 18 - 4, 4, 18, 18);
    FClose->setCursor(Qt::PointingHandCursor);
    FClose->installEventFilter(this);

    FContent = new TNoticeView(this);
    FContent->setGeometry(4, 31, 231, 129);
    FContent->setFrameShape(QFrame::NoFrame);
    FContent->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FContent->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FContent->setContextMenuPolicy(Qt::NoContextMenu);

    // Starts out of sight, just below the work area, at its right edge.
    move(FWorkArea.x() + FWorkArea.width() - width() - 2, FWorkArea.y() + FWorkArea.height());

    FShowTimer.setInterval(gShowMs);
    FCloseTimer.setInterval(gCloseMs);
    FCloseTimer.setSingleShot(true);
    connect(&FShowTimer, &QTimer::timeout, this, &TfrmHintNotice::ShowTick);
    connect(&FCloseTimer, &QTimer::timeout, this, &QWidget::close);
    FShowTimer.start();
}

TfrmHintNotice* TfrmHintNotice::ShowHint(const QString& title, const QString& html,
                                         const QRect& workArea) {
    QRect area = workArea;
    if (area.isNull()) {
        if (QScreen* screen = QGuiApplication::primaryScreen())
            area = screen->availableGeometry();
        else
            area = QRect(0, 0, 1024, 768);
    }
    auto* popup = new TfrmHintNotice(area);
    popup->setWindowTitle(title);
    popup->FTitle->setText(title);
    ShowHtml(popup->FContent, html);
    popup->show();
    CurrentPopup() = popup;
    return popup;
}

QString TfrmHintNotice::Title() const {
    return FTitle->text();
}

void TfrmHintNotice::ShowTick() {
    const int fullyVisibleTop = FWorkArea.y() + FWorkArea.height() - height();
    if (y() > fullyVisibleTop) {
        move(x(), y() - SlideStep);
        return;
    }
    FShowTimer.stop();
    FCloseTimer.start();
}

void TfrmHintNotice::ClickClose() {
    close();
}

bool TfrmHintNotice::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FClose && event->type() == QEvent::MouseButtonRelease) {
        ClickClose();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmHintNotice::closeEvent(QCloseEvent* event) {
    FShowTimer.stop();
    FCloseTimer.stop();
    if (CurrentPopup() == this)
        CurrentPopup() = nullptr;
    event->accept();
    emit Closed();
}
