#pragma once

#include "CrmContext.h"

#include <QDialog>

class QLineEdit;

// "修改密码" of the signed-in user: the current password first, then the
// new one twice. The password is stored as a salted hash; the dialog
// closes once it is saved.
class TfrmPwdModify : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPwdModify(const TCrmContext& ctx, QWidget* parent = nullptr);

    // "修 改".
    void Modify();

    QLineEdit* Current() const { return FCurrent; }
    QLineEdit* NewPassword() const { return FNew; }
    QLineEdit* Confirm() const { return FConfirm; }

signals:
    void Changed();

private:
    void Warn(const QString& text, QLineEdit* focus);

    TCrmContext FCtx;
    QLineEdit* FCurrent;
    QLineEdit* FNew;
    QLineEdit* FConfirm;
};
