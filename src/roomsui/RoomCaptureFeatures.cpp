#include "RoomCaptureFeatures.h"

#include <MessageBoxService.h>
#include <QApplication>
#include <frmCutScreen.h>
#include <frmFace.h>

std::shared_ptr<TScreenCaptures>
TRoomCaptureFeatures::MakeCaptures(std::shared_ptr<IScreenGrabber> grabber) {
    return std::make_shared<TScreenCaptures>(
        [](QWidget* window, const QString& text) { TMessageBoxService::OpenInfo(window, text); },
        std::move(grabber));
}

TRoomCaptureFeatures::TRoomCaptureFeatures(QWidget* mainWindow,
                                           std::shared_ptr<TScreenCaptures> captures)
    : FMainWindow(mainWindow), FCaptures(std::move(captures)) {}

TRoomCaptureFeatures::TRoomCaptureFeatures(QWidget* mainWindow,
                                           std::shared_ptr<IScreenGrabber> grabber)
    : TRoomCaptureFeatures(mainWindow, MakeCaptures(std::move(grabber))) {}

void TRoomCaptureFeatures::Install(TRoomChatFeatures& features) {
    features.EmoticonPicker = this;
    features.ScreenCapture = this;
}

void TRoomCaptureFeatures::PickEmoticon(QWidget* anchor, QTextEdit* editor) {
    TfrmFace::Open(anchor, editor);
}

void TRoomCaptureFeatures::Capture(bool hideMainWindow, IRoomPictureSource::TPicked picked) {
    QWidget* parent = FMainWindow ? FMainWindow.data() : QApplication::activeWindow();
    FCaptures->Start(
        parent, hideMainWindow,
        [picked = std::move(picked)](QObject*, const std::optional<TImageItem>& item, bool) {
            if (item)
                picked(TPendingPicture{item->ImgFile, item->Md5});
        });
}
