#pragma once

#include "frmCutScreen.h"

#include <QPointer>
#include <QString>
#include <ScreenGrabber.h>
#include <functional>
#include <memory>

class QWidget;

// The program's screen captures, for every window that offers one (room
// windows, talk windows): one capture at a time, whichever window asks,
// and a desktop that gives no picture of the screen is explained to the
// user instead of the capture ending silently.
//
//   auto captures = std::make_shared<TScreenCaptures>(
//       [](QWidget* window, const QString& why) { TMessageBoxService::OpenInfo(window, why); });
//   captures->Start(talkWindow, hide, onPicture);
class TScreenCaptures {
public:
    // Tells the user, over the window that asked, why there is no capture.
    using TExplain = std::function<void(QWidget* window, const QString& text)>;

    explicit TScreenCaptures(TExplain explain,
                             std::shared_ptr<IScreenGrabber> grabber = MakeScreenGrabber());

    // Starts a capture for window (see TfrmCutScreen::StartCapture). While
    // another capture runs nothing happens and false is returned: the
    // handler is not called.
    bool Start(QWidget* window, bool hideWindow, TOnAddImageEvent onAddImage);

    // The overlay of the capture that runs, if any.
    TfrmCutScreen* Running() const { return FRunning; }

    void SetGrabber(std::shared_ptr<IScreenGrabber> grabber) { FGrabber = std::move(grabber); }
    // Where captures go; the program's capture folder unless set.
    void SetCaptureFolder(const QString& folder) { FCaptureFolder = folder; }
    void SetHandOverDelay(int ms) { FHandOverDelayMs = ms; }

private:
    TExplain FExplain;
    std::shared_ptr<IScreenGrabber> FGrabber;
    QPointer<TfrmCutScreen> FRunning;
    QString FCaptureFolder;
    int FHandOverDelayMs = -1;
};
