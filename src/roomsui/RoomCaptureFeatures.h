#pragma once

#include "ChatFeatures.h"

#include <QPointer>
#include <QWidget>
#include <ScreenCaptures.h>
#include <ScreenGrabber.h>
#include <memory>

class TfrmCutScreen;

// The room window's emoticon and screen-capture controls. A capture hides
// and restores the main window, the window that holds the rooms. Captures
// go through the program's TScreenCaptures, shared with the talk windows:
// one at a time, and a desktop that gives no screen picture is explained in
// a box.
class TRoomCaptureFeatures : public IRoomEmoticonPicker, public IRoomScreenCapture {
public:
    TRoomCaptureFeatures(QWidget* mainWindow, std::shared_ptr<TScreenCaptures> captures);
    // With captures of its own, explained in the program's message boxes.
    explicit TRoomCaptureFeatures(QWidget* mainWindow,
                                  std::shared_ptr<IScreenGrabber> grabber = MakeScreenGrabber());

    void PickEmoticon(QWidget* anchor, QTextEdit* editor) override;
    void Capture(bool hideMainWindow, IRoomPictureSource::TPicked picked) override;

    // Fills the emoticon and capture slots of the room window's features.
    void Install(TRoomChatFeatures& features);

    // The overlay of the capture that runs, if any.
    TfrmCutScreen* RunningCapture() const { return FCaptures->Running(); }
    // Where captures go; the program's capture folder unless set.
    void SetCaptureFolder(const QString& folder) { FCaptures->SetCaptureFolder(folder); }
    void SetHandOverDelay(int ms) { FCaptures->SetHandOverDelay(ms); }

    // Captures explained in the program's message boxes.
    static std::shared_ptr<TScreenCaptures>
    MakeCaptures(std::shared_ptr<IScreenGrabber> grabber = MakeScreenGrabber());

private:
    QPointer<QWidget> FMainWindow;
    std::shared_ptr<TScreenCaptures> FCaptures;
};
