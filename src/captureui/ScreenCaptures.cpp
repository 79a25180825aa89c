#include "ScreenCaptures.h"

TScreenCaptures::TScreenCaptures(TExplain explain, std::shared_ptr<IScreenGrabber> grabber)
    : FExplain(std::move(explain)), FGrabber(std::move(grabber)) {}

bool TScreenCaptures::Start(QWidget* window, bool hideWindow, TOnAddImageEvent onAddImage) {
    // Two overlays would each freeze the screen with the other one on it,
    // and the selection they share would be dragged by both.
    if (FRunning)
        return false;
    auto* overlay = new TfrmCutScreen(FGrabber);
    FRunning = overlay;
    if (!FCaptureFolder.isEmpty())
        overlay->SetCaptureFolder(FCaptureFolder);
    if (FHandOverDelayMs >= 0)
        overlay->SetHandOverDelay(FHandOverDelayMs);
    overlay->SetNowParentWindow(window);
    overlay->SetHideMainForm(hideWindow);
    overlay->SetOnAddImageEvent(std::move(onAddImage));
    QPointer<QWidget> asker(window);
    overlay->SetOnCannotCapture([explain = FExplain, asker](const QString& text) {
        if (explain)
            explain(asker, text);
    });
    overlay->Start();
    return true;
}
