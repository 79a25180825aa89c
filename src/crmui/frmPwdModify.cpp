/*
 * Lets the signed-in user change his own password. Modify first compares the two new entries
 * without the database, then has the store check the current password, and only then writes the
 * new one. Each failed step shows a message and returns, leaving the dialog open for another try.
 * Success emits Changed and closes the dialog through the callback of the success message.
 */
#include "frmPwdModify.h"

#include "CrmForms.h"

#include <MessageBoxService.h>
#include <OperatorStore.h>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The length limit counts what is typed, before Modify trims it. The parent owns the field.
QLineEdit* Masked(const QString& name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(50);
    return edit;
}

} // namespace

TfrmPwdModify::TfrmPwdModify(const TCrmContext& ctx, QWidget* parent)
    : QDialog(parent), FCtx(ctx), FCurrent(Masked(QStringLiteral("edCurrent"), this)),
      FNew(Masked(QStringLiteral("edNew"), this)),
      FConfirm(Masked(QStringLiteral("edConfirm"), this)) {
    setObjectName(QStringLiteral("frmPwdModify"));
    setWindowTitle(ctx.AppName + QStringLiteral("  修改密码"));
    setWindowModality(Qt::WindowModal);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("当前密码："), FCurrent);
    form->addRow(QStringLiteral("新密码："), FNew);
    form->addRow(QStringLiteral("确  认："), FConfirm);

    auto* modify = new QPushButton(QStringLiteral("修 改"), this);
    modify->setObjectName(QStringLiteral("btnModify"));
    auto* cancel = new QPushButton(QStringLiteral("取 消"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter in a password field
    // would then click one of them.
    modify->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(modify, &QPushButton::clicked, this, &TfrmPwdModify::Modify);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(modify);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    setMinimumWidth(320);
    layout->addLayout(buttons);
    TCrmFormKeys::Install(this);
}

void TfrmPwdModify::Warn(const QString& text, QLineEdit* focus) {
    TMessageBoxService::Open(this, {QStringLiteral("错误"), text, QMessageBox::Warning});
    focus->setFocus();
}

// All three entries are trimmed before use, so " abc " is stored as "abc" and typing it either way
// matches later. Trimming only one side would lock such a user out.
void TfrmPwdModify::Modify() {
    const QString next = FNew->text().trimmed();
    // An entry of blanks only counts as empty.
    if (next.isEmpty() || FConfirm->text().trimmed().isEmpty()) {
        Warn(QStringLiteral("密码不能为空，请重新输入！"), FNew);
        return;
    }
    if (next != FConfirm->text().trimmed()) {
        Warn(QStringLiteral("您两次输入的新密码不一致，请重新输入！"), FNew);
        return;
    }
    // Whoever finds the program signed in must not take the account over.
    const TOperatorStore store(FCtx.Db(), FCtx.Dialect());
    QString error;
    // Three outcomes: no value means the check itself failed and error says why, false means a
    // wrong password, true lets the change go on. Testing only the inner value would read an empty
    // optional.
    const std::optional<bool> known =
        store.CheckPassword(FCtx.SignIn.OperID, FCurrent->text().trimmed(), &error);
    if (!known) {
        qWarning("CRM password change: %s", qPrintable(error));
        TMessageBoxService::OpenError(this, error, QStringLiteral("错误"));
        return;
    }
    if (!*known) {
        // Only the wrong entry is cleared; the new password needn't be typed twice again.
        FCurrent->clear();
        Warn(QStringLiteral("当前密码不正确，请重新输入！"), FCurrent);
        return;
    }
    if (!store.SetPassword(FCtx.SignIn.OperID, next, &error)) {
        qWarning("CRM password change: %s", qPrintable(error));
        TMessageBoxService::OpenError(this, error, QStringLiteral("错误"));
        return;
    }
    // The password is already saved here, so listeners hear of it before the message is answered.
    emit Changed();
    TMessageBoxService::OpenInfo(this, QStringLiteral("密码修改成功！"),
                                 [this](auto) { accept(); });
}
