#include "frmInputPwd.h"

#include "MessageBoxService.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TfrmInputPwd::TfrmInputPwd(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("输入密码"));
    setModal(true);
    EdtPwd = new QLineEdit(this);
    EdtPwd->setEchoMode(QLineEdit::Password);
    EdtPwd->setMinimumWidth(220);
    BtnOk = new QPushButton(QStringLiteral("确定"), this);
    BtnCancel = new QPushButton(QStringLiteral("取消"), this);
    BtnOk->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(EdtPwd);
    layout->addLayout(buttons);

    connect(BtnOk, &QPushButton::clicked, this, &TfrmInputPwd::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &TfrmInputPwd::reject);
    adjustSize();
    // Centred over the owner, or on the screen without one.
    const QRect area = parent ? parent->window()->frameGeometry()
                              : QGuiApplication::primaryScreen()->availableGeometry();
    move(area.center() - rect().center());
}

QString TfrmInputPwd::Password() const {
    return EdtPwd->text();
}

void TfrmInputPwd::accept() {
    if (EdtPwd->text().trimmed().isEmpty()) {
        TMessageBoxService::Info(this, QStringLiteral("请输入密码！"));
        EdtPwd->setFocus();
        return;
    }
    QDialog::accept();
}

bool InputPassword(QWidget* parent, QString& password) {
    QPointer<TfrmInputPwd> dialog = new TfrmInputPwd(parent);
    const bool ok = dialog->exec() == QDialog::Accepted;
    // The owner may have gone while the prompt waited.
    if (!dialog)
        return false;
    if (ok)
        password = dialog->Password();
    delete dialog.data();
    return ok;
}

TfrmInputPwd* AskPassword(QWidget* parent, std::function<void(bool, const QString&)> done) {
    auto* dialog = new TfrmInputPwd(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done = std::move(done)](int r) {
        if (done)
            done(r == QDialog::Accepted, dialog->Password());
    });
    dialog->open();
    return dialog;
}
