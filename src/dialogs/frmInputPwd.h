#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QLineEdit;
class QPushButton;

// The password prompt "输入密码": one field, "确定" and "取消". "确定" with a
// blank field says "请输入密码！" and stays open; the caller gets the text as
// typed (not trimmed). Rooms ask for their password with it, shared files
// for theirs.
class TfrmInputPwd : public QDialog {
    Q_OBJECT
public:
    explicit TfrmInputPwd(QWidget* parent = nullptr);

    QString Password() const;
    QLineEdit* PasswordEdit() const { return EdtPwd; }
    QPushButton* OkButton() const { return BtnOk; }
    QPushButton* CancelButton() const { return BtnCancel; }

public slots:
    void accept() override;

private:
    QLineEdit* EdtPwd = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancel = nullptr;
};

// Asks modally; true with the typed text on "确定", false on "取消" or the
// close box. Only for paths that may wait (a user's click, never a handler
// of a received frame).
bool InputPassword(QWidget* parent, QString& password);

// Asks without waiting: the prompt opens window-modal and done(ok, text)
// runs once when it closes; the prompt then deletes itself. Returns it so
// the caller can close it early (closing counts as "取消").
TfrmInputPwd* AskPassword(QWidget* parent, std::function<void(bool ok, const QString&)> done);
