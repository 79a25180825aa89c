#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TZelAppClient;

// Forces a user off the system with a reason he will be shown.
class TfrmDisConnectUser : public QDialog {
    Q_OBJECT

public:
    TfrmDisConnectUser(TZelAppClient& client, QWidget* parent = nullptr);

    void Prepare(const QString& userId, const QString& showName);

    QString UserID() const { return FUserID; }
    QString ShowName() const { return FShowName; }

    QLabel* LbHint = nullptr;
    QPlainTextEdit* MmoReason = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancel = nullptr;

private:
    void DoOk();

    TZelAppClient& FClient;
    QString FUserID;
    QString FShowName;
};
