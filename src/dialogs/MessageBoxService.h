#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

// One message box request: what the user is told and how.
struct TMessageBoxRequest {
    QString Title;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::Information;
    QMessageBox::StandardButtons Buttons = QMessageBox::Ok;
};

// Every message box of the shell goes through here. The program shows real
// QMessageBoxes; tests install a presenter that records the request and
// answers without a modal loop.
class TMessageBoxService {
public:
    using TPresenter =
        std::function<QMessageBox::StandardButton(QWidget* parent, const TMessageBoxRequest&)>;
    using TDone = std::function<void(QMessageBox::StandardButton)>;

    // For boxes raised while a received frame is being handled: returns at
    // once (a modal loop there would hold every later frame back until the
    // user answers, and the heartbeat would declare the link dead). The box
    // is window-modal to parent, deletes itself when closed and then calls
    // done with the button; it is returned so a caller can close it with
    // what it belongs to. With a presenter, done runs before Open returns
    // and there is no box (null).
    static QMessageBox* Open(QWidget* parent, const TMessageBoxRequest& request, TDone done = {});
    static void OpenError(QWidget* parent, const QString& text,
                          const QString& title = QStringLiteral("提示"), TDone done = {}) {
        Open(parent, TMessageBoxRequest{title, text, QMessageBox::Critical}, std::move(done));
    }
    static void OpenInfo(QWidget* parent, const QString& text, TDone done = {}) {
        Open(parent, TMessageBoxRequest{QStringLiteral("提示"), text}, std::move(done));
    }

    static QMessageBox::StandardButton Show(QWidget* parent, const TMessageBoxRequest& request);
    static QMessageBox::StandardButton
    Show(QWidget* parent, const QString& title, const QString& text, QMessageBox::Icon icon,
         QMessageBox::StandardButtons buttons = QMessageBox::Ok) {
        return Show(parent, TMessageBoxRequest{title, text, icon, buttons});
    }
    // "提示" with the information / error icon, the shell's usual boxes.
    static void Info(QWidget* parent, const QString& text) {
        Show(parent, QStringLiteral("提示"), text, QMessageBox::Information);
    }
    static void Error(QWidget* parent, const QString& text,
                      const QString& title = QStringLiteral("提示")) {
        Show(parent, title, text, QMessageBox::Critical);
    }

    // Empty: back to real boxes.
    static void SetPresenter(TPresenter presenter);
};
