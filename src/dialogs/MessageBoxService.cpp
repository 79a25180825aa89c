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
    box.setTextFormat(Qt::PlainText);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QMessageBox* TMessageBoxService::Open(QWidget* parent, const TMessageBoxRequest& request,
                                      TDone done) {
    if (Presenter()) {
        const QMessageBox::StandardButton answer = Presenter()(parent, request);
        if (done)
            done(answer);
        return nullptr;
    }
    auto* box = new QMessageBox(request.Icon, request.Title, request.Text, request.Buttons, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Texts may carry names and answers from peers: never markup.
    box->setTextFormat(Qt::PlainText);
    QObject::connect(box, &QMessageBox::finished, box, [box, done = std::move(done)](int) {
        if (done)
            done(box->clickedButton() ? box->standardButton(box->clickedButton())
                                      : QMessageBox::NoButton);
    });
    box->open();
    return box;
}

void TMessageBoxService::SetPresenter(TPresenter presenter) {
    Presenter() = std::move(presenter);
}
