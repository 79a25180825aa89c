#include "frmCutScreen.h"

#include <CaptureFile.h>
#include <PathInfo.h>
#include <QApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

TfrmCutScreen::TfrmCutScreen(std::shared_ptr<IScreenGrabber> grabber)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      FGrabber(std::move(grabber)) {
    setWindowTitle(QStringLiteral("截图"));
    setCursor(Qt::CrossCursor);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TfrmCutScreen::~TfrmCutScreen() {
    RestoreParent();
}

TfrmCutScreen* TfrmCutScreen::StartCapture(QWidget* parentWindow, bool hideMainForm,
                                           TOnAddImageEvent onAddImage,
                                           std::shared_ptr<IScreenGrabber> grabber) {
    auto* overlay = new TfrmCutScreen(std::move(grabber));
    overlay->SetNowParentWindow(parentWindow);
    overlay->SetHideMainForm(hideMainForm);
    overlay->SetOnAddImageEvent(std::move(onAddImage));
    overlay->Start();
    return overlay;
}

void TfrmCutScreen::SetNowParentWindow(QWidget* window) {
    FNowParentWindow = window ? window->window() : nullptr;
}

void TfrmCutScreen::SetHideMainForm(bool hide) {
    FHideMainForm = hide;
    if (!hide || !FNowParentWindow || FParentHidden)
        return;
    FNowWindowState = FNowParentWindow->windowState();
    FParentHidden = true;
    FNowParentWindow->showMinimized();
}

void TfrmCutScreen::Start() {
    // A timer, not a sleep: the minimised parent goes away meanwhile.
    QTimer::singleShot(GrabDelayMs, this, [this] {
        if (!FGrabber) {
            OnGrabbed(TScreenPicture{{}, {}, CannotCaptureText(QStringLiteral("没有截图方式"))});
            return;
        }
        QPointer<TfrmCutScreen> self(this);
        FGrabber->Grab(QGuiApplication::primaryScreen(), [self](const TScreenPicture& picture) {
            if (self)
                self->OnGrabbed(picture);
        });
    });
}

void TfrmCutScreen::OnGrabbed(const TScreenPicture& picture) {
    if (FEnded)
        return;
    if (!picture.Ok()) {
        RestoreParent();
        if (FOnCannotCapture)
            FOnCannotCapture(picture.Error.isEmpty()
                                 ? CannotCaptureText(QStringLiteral("没有屏幕画面"))
                                 : picture.Error);
        Finish();
        return;
    }
    FFullScreen = picture;
    setGeometry(picture.Geometry);
    showFullScreen();
    raise();
    activateWindow();
    setFocus(Qt::OtherFocusReason);
}

void TfrmCutScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(rect(), FFullScreen.Picture);
    // The light wash a translucent 0xF0F0F0 window would lay over the screen.
    p.fillRect(rect(), QColor(0xF0, 0xF0, 0xF0, 100));
    const TCaptureSelection& selection = TCaptureSelection::Shared();
    if (selection.HasSelection) {
        p.setPen(QPen(Qt::blue, 2, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(selection.Area());
    }
}

void TfrmCutScreen::mouseMoveEvent(QMouseEvent* event) {
    if (FEnded)
        return;
    TCaptureSelection& selection = TCaptureSelection::Shared();
    const QPoint pos = event->position().toPoint();
    setCursor(selection.Contains(pos) ? Qt::SizeAllCursor : Qt::CrossCursor);
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // The jitter of a double-click must not replace the area it aims at.
    if (!FDragging && (pos - selection.Start).manhattanLength() < QApplication::startDragDistance())
        return;
    FDragging = true;
    selection.DragTo(pos);
    update();
}

void TfrmCutScreen::mousePressEvent(QMouseEvent* event) {
    if (FEnded)
        return;
    if (event->button() == Qt::RightButton) {
        Abandon();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        FDragging = false;
        TCaptureSelection::Shared().Start = event->position().toPoint();
    }
}

void TfrmCutScreen::mouseDoubleClickEvent(QMouseEvent* event) {
    if (FEnded)
        return;
    if (event->button() == Qt::RightButton) {
        Abandon();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    TCaptureSelection& selection = TCaptureSelection::Shared();
    const QPoint pos = event->position().toPoint();
    if (selection.HasSelection && selection.Contains(pos)) {
        CaptureSelection();
        return;
    }
    FDragging = false;
    selection.Start = pos;
}

void TfrmCutScreen::keyPressEvent(QKeyEvent* event) {
    if (!FEnded && event->key() == Qt::Key_Escape) {
        Cancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfrmCutScreen::CaptureSelection() {
    const TCaptureSelection& selection = TCaptureSelection::Shared();
    // An area without pixels would make an empty file and a bare tag.
    const QImage cut = selection.IsEmpty() ? QImage()
                                           : CropCapture(FFullScreen.Picture, selection.Area(),
                                                         FFullScreen.Ratio());
    if (cut.isNull()) {
        Cancel();
        return;
    }
    FEnded = true;
    FHandOverPending = true;
    hide();
    const QString folder = FCaptureFolder.isEmpty() ? PathInfo().CutScreenPath() : FCaptureFolder;
    SaveCaptureInBackground(cut, folder).then(this, [this](const TCaptureFile& file) {
        if (!file.Ok())
            qDebug() << "capture not saved:" << file.Error;
        FSaved = file.Ok() ? std::optional<TImageItem>(file.Item) : std::nullopt;
        FSaveDone = true;
        MaybeHandOver();
    });
    QTimer::singleShot(FHandOverDelayMs, this, [this] {
        FDelayDone = true;
        MaybeHandOver();
    });
}

void TfrmCutScreen::MaybeHandOver() {
    if (FSaveDone && FDelayDone)
        HandOver(FSaved);
}

void TfrmCutScreen::Cancel() {
    FEnded = true;
    hide();
    HandOver(std::nullopt);
}

void TfrmCutScreen::Abandon() {
    // No handler, but the parent comes back: it must not stay minimised.
    FEnded = true;
    hide();
    RestoreParent();
    Finish();
}

void TfrmCutScreen::HandOver(const std::optional<TImageItem>& item) {
    FHandOverPending = false;
    RestoreParent();
    if (auto handler = std::move(FOnAddImageEvent)) {
        FOnAddImageEvent = nullptr;
        handler(this, item, FHideMainForm);
    }
    Finish();
}

void TfrmCutScreen::RestoreParent() {
    if (!FParentHidden)
        return;
    FParentHidden = false;
    if (!FNowParentWindow)
        return;
    FNowParentWindow->setWindowState(FNowWindowState & ~Qt::WindowMinimized);
    FNowParentWindow->show();
    FNowParentWindow->raise();
    FNowParentWindow->activateWindow();
    FNowParentWindow->update();
}

void TfrmCutScreen::Finish() {
    FEnded = true;
    close();
    deleteLater();
}
