#pragma once

#include <PhoneMesItem.h>
#include <QDialog>
#include <QPointer>
#include <ZelAppClient.h>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "收到手机回复的消息": one window per reply from a phone. "回复" opens the
// compose window on that phone.
class TfrmRecPhoneMes : public QDialog {
    Q_OBJECT

public:
    // A new window for the reply, shown in front: a top-level window that
    // goes with owner.
    static TfrmRecPhoneMes* ShowReply(QWidget* owner, TZelAppClient* client,
                                      const TPhoneMesItem& reply);

    explicit TfrmRecPhoneMes(TZelAppClient* client, QWidget* owner = nullptr);

    void LoadPhoneMes(const TPhoneMesItem& reply);
    void Reply();

    QString FromNickName() const { return FFromNickName; }
    QString FromPhoneNum() const { return FFromPhoneNum; }
    QLineEdit* FromEdit() const { return FFrom; }
    QLineEdit* DateEdit() const { return FDate; }
    QPlainTextEdit* ContentView() const { return FContent; }
    QPushButton* ReplyButton() const { return FReply; }

private:
    QPointer<TZelAppClient> FClient;
    QPointer<QWidget> FOwner;
    QString FFromNickName;
    QString FFromPhoneNum;
    QLineEdit* FFrom = nullptr;
    QLineEdit* FDate = nullptr;
    QPlainTextEdit* FContent = nullptr;
    QPushButton* FReply = nullptr;
};
