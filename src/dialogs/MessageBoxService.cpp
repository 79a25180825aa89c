#include "MessageBoxService.h"

namespace {
TMessageBoxService::TPresenter& Presenter() {
    static TMessageBoxService::TPresenter presenter;
    return presenter;
}
} // namespace

QMessageBox::StandardButton TMessageBoxService::Show(QWidget* parent,
                                                     const TMessageBoxRequest& request) {
    if (Presenter())
        return Presenter()(parent, request);
    QMessageBox box(request.Icon, request.Title, request.Text, request.Buttons, parent);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void TMessageBoxService::SetPresenter(TPresenter presenter) {
    Presenter() = std::move(presenter);
}
