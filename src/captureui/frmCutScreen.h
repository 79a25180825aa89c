#pragma once

#include <CaptureArea.h>
#include <ImageItem.h>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <ScreenGrabber.h>
#include <functional>
#include <memory>
#include <optional>

// The completion handler: a new picture, or none after Escape (or when the
// area had no pixels). HideNowForm repeats the hide flag of the capture.
using TOnAddImageEvent = std::function<void(
    QObject* Sender, const std::optional<TImageItem>& AImageItem, bool HideNowForm)>;

// The screen-capture overlay: a frozen picture of the primary screen under a
// light wash, on which the user drags an area and double-clicks inside it.
// The picture is saved as a JPEG in the capture folder off the GUI thread.
//
// Unlike a translucent window (which needs a compositor) the overlay paints
// the frozen picture itself. The parent window is restored by the overlay
// whichever way the capture ends, right-click included.
class TfrmCutScreen : public QWidget {
    Q_OBJECT
public:
    // The wait before the screen is copied, so a minimised parent is gone.
    static constexpr int GrabDelayMs = 100;
    // The wait between the saved picture and the completion handler.
    static constexpr int HandOverDelayMs = 1500;

    // A window of its own, never a child of the window that starts it.
    explicit TfrmCutScreen(std::shared_ptr<IScreenGrabber> grabber = MakeScreenGrabber());
    ~TfrmCutScreen() override;

    // Starts a capture the usual way: the parent first, then the hide flag
    // (which may minimise the parent), then the handler, then Start().
    static TfrmCutScreen*
    StartCapture(QWidget* parentWindow, bool hideMainForm, TOnAddImageEvent onAddImage,
                 std::shared_ptr<IScreenGrabber> grabber = MakeScreenGrabber());

    QWidget* NowParentWindow() const { return FNowParentWindow; }
    void SetNowParentWindow(QWidget* window);
    bool HideMainForm() const { return FHideMainForm; }
    // True minimises the parent window at once; its state is kept and put
    // back when the capture ends.
    void SetHideMainForm(bool hide);
    void SetOnAddImageEvent(TOnAddImageEvent handler) { FOnAddImageEvent = std::move(handler); }
    // Called instead of showing the overlay when this desktop gives no
    // picture of the screen, with the text to show.
    void SetOnCannotCapture(std::function<void(const QString&)> handler) {
        FOnCannotCapture = std::move(handler);
    }
    // Where captures go; the program's capture folder unless set.
    void SetCaptureFolder(const QString& folder) { FCaptureFolder = folder; }
    void SetHandOverDelay(int ms) { FHandOverDelayMs = ms; }

    // Waits GrabDelayMs, copies the primary screen and covers it. The
    // overlay deletes itself once the capture has ended.
    void Start();

    const QImage& FullScreen() const { return FFullScreen.Picture; }
    bool IsWaitingToHandOver() const { return FHandOverPending; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnGrabbed(const TScreenPicture& picture);
    void CaptureSelection();
    void Cancel();
    void Abandon();
    void HandOver(const std::optional<TImageItem>& item);
    void MaybeHandOver();
    void RestoreParent();
    void Finish();

    std::shared_ptr<IScreenGrabber> FGrabber;
    TScreenPicture FFullScreen;
    QPointer<QWidget> FNowParentWindow;
    Qt::WindowStates FNowWindowState;
    bool FHideMainForm = false;
    bool FParentHidden = false;
    bool FEnded = false;
    bool FHandOverPending = false;
    bool FDragging = false;
    int FHandOverDelayMs = HandOverDelayMs;
    QString FCaptureFolder;
    TOnAddImageEvent FOnAddImageEvent;
    std::function<void(const QString&)> FOnCannotCapture;
    std::optional<TImageItem> FSaved;
    bool FSaveDone = false;
    bool FDelayDone = false;
};
