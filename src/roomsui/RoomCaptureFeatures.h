#pragma once

#include "ChatFeatures.h"

#include <QPointer>
#include <QWidget>
#include <ScreenGrabber.h>
#include <memory>

class TfrmCutScreen;

// The room window's emoticon and screen-capture controls. A capture hides
// and restores the main window, the window that holds the rooms; a desktop
// that gives no screen picture is explained in a box.
class TRoomCaptureFeatures : public IRoomEmoticonPicker, public IRoomScreenCapture {
public:
    explicit TRoomCaptureFeatures(QWidget* mainWindow,
                                  std::shared_ptr<IScreenGrabber> grabber = MakeScreenGrabber());

    void PickEmoticon(QWidget* anchor, QTextEdit* editor) override;
    void Capture(bool hideMainWindow, IRoomPictureSource::TPicked picked) override;

    // Fills the emoticon and capture slots of the room window's features.
    void Install(TRoomChatFeatures& features);

    // The overlay of the capture that runs, if any.
    TfrmCutScreen* RunningCapture() const { return FRunning; }
    // Where captures go; the program's capture folder unless set.
    void SetCaptureFolder(const QString& folder) { FCaptureFolder = folder; }
    void SetHandOverDelay(int ms) { FHandOverDelayMs = ms; }

private:
    QPointer<QWidget> FMainWindow;
    std::shared_ptr<IScreenGrabber> FGrabber;
    QPointer<TfrmCutScreen> FRunning;
    QString FCaptureFolder;
    int FHandOverDelayMs = -1;
};
