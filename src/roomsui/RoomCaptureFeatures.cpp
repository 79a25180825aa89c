#include "RoomCaptureFeatures.h"

#include <MessageBoxService.h>
#include <QApplication>
#include <frmCutScreen.h>
#include <frmFace.h>

TRoomCaptureFeatures::TRoomCaptureFeatures(QWidget* mainWindow,
                                           std::shared_ptr<IScreenGrabber> grabber)
    : FMainWindow(mainWindow), FGrabber(std::move(grabber)) {}

void TRoomCaptureFeatures::Install(TRoomChatFeatures& features) {
    features.EmoticonPicker = this;
    features.ScreenCapture = this;
}

void TRoomCaptureFeatures::PickEmoticon(QWidget* anchor, QTextEdit* editor) {
    TfrmFace::Open(anchor, editor);
}

void TRoomCaptureFeatures::Capture(bool hideMainWindow, IRoomPictureSource::TPicked picked) {
    if (FRunning)
        return; // one overlay at a time
    QWidget* parent = FMainWindow ? FMainWindow.data() : QApplication::activeWindow();
    auto* overlay = new TfrmCutScreen(FGrabber);
    FRunning = overlay;
    if (!FCaptureFolder.isEmpty())
        overlay->SetCaptureFolder(FCaptureFolder);
    if (FHandOverDelayMs >= 0)
        overlay->SetHandOverDelay(FHandOverDelayMs);
    overlay->SetNowParentWindow(parent);
    overlay->SetHideMainForm(hideMainWindow);
    overlay->SetOnAddImageEvent(
        [picked = std::move(picked)](QObject*, const std::optional<TImageItem>& item, bool) {
            if (item)
                picked(TPendingPicture{item->ImgFile, item->Md5});
        });
    QPointer<QWidget> box(parent);
    overlay->SetOnCannotCapture(
        [box](const QString& text) { TMessageBoxService::OpenInfo(box, text); });
    overlay->Start();
}
