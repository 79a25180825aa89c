#pragma once

#include "frmPhoneMesUserList.h"

#include <PhoneMesItem.h>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <SmsOutbox.h>
#include <SmsReceiverList.h>
#include <ZelAppClient.h>
#include <functional>

class QCheckBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class TLimitedTextEdit;
struct TMeInfo;

// "发送短信": the one compose window. Every request adds its receivers to
// the open window; sending or closing destroys it.
class TfrmSendPhoneMes : public QDialog {
    Q_OBJECT

public:
    // Creates the window when none is open (a top-level window that goes
    // with owner), adds the receivers (copied at
    // once: the records belong to the contact list), shows it in front.
    static TfrmSendPhoneMes* ShowSendPhoneMes(QWidget* owner, TZelAppClient* client,
                                              const QList<TMeInfo*>& preset);
    static TfrmSendPhoneMes* ShowSendPhoneMes(QWidget* owner, TZelAppClient* client,
                                              const QString& nickName, const QString& phoneNum);
    // The open window, if any.
    static TfrmSendPhoneMes* Instance();

    // The server's answer to a sent SMS (protocol 10020). A refused text
    // comes back in the open window when its box is empty, otherwise in the
    // next one. The caller re-shows the balance when told to and shows the
    // hint popup with the returned text.
    static TSmsOutbox::TResult OnSendResult(const TPhoneMesItem& result);
    // The balance changed (an answer, or a subscription SMS charged).
    static void RefreshBalance();
    // The link went down: texts waiting for an answer are kept as drafts.
    static void ConnectionLost();
    static TSmsOutbox& Outbox();

    ~TfrmSendPhoneMes() override;

    void AddItem(const QString& nickName, const QString& phoneNum);
    void LoadGroupUser(const QList<TMeInfo*>& contacts);
    bool ItemExists(const QString& phoneNum) const { return FReceivers.ItemExists(phoneNum); }
    QString ToPhoneList() const { return FReceivers.ToPhoneList(); }
    const TSmsReceiverList& Receivers() const { return FReceivers; }

    // The buttons' work, callable directly.
    void InputPhone();
    void InputId();
    void ChooseUsers();
    void DeleteSelected();
    void ClearAll();
    void Send();

    QTreeWidget* ReceiverView() const { return FList; }
    QGroupBox* ReceiverGroup() const { return FReceiverGroup; }
    TLimitedTextEdit* ContentEdit() const { return FContent; }
    QLabel* LimitLabel() const { return FLimitLabel; }
    QLabel* CountLabel() const { return FCountLabel; }
    QLabel* BalanceLabel() const { return FBalanceLabel; }
    QCheckBox* OnTimeCheck() const { return FOnTime; }
    QDateTimeEdit* SendTimeEdit() const { return FSendTime; }
    QPushButton* Button(const QString& caption) const;
    TfrmPhoneMesUserList* Picker() const { return FPicker; }

private:
    TfrmSendPhoneMes(TZelAppClient* client, QWidget* owner);
    void ShowRows();
    void ShowCount();
    void ShowBalance();
    void AskText(const QString& title, const QString& label,
                 const std::function<void(const QString&)>& then);
    void Added(TSmsReceiverList::TAddResult result, const QString& notFound);

    QPointer<TZelAppClient> FClient;
    QPointer<QWidget> FOwner;
    TSmsReceiverList FReceivers;
    QGroupBox* FReceiverGroup = nullptr;
    QTreeWidget* FList = nullptr;
    TLimitedTextEdit* FContent = nullptr;
    QLabel* FLimitLabel = nullptr;
    QLabel* FCountLabel = nullptr;
    QLabel* FBalanceLabel = nullptr;
    QCheckBox* FOnTime = nullptr;
    QDateTimeEdit* FSendTime = nullptr;
    QPointer<TfrmPhoneMesUserList> FPicker;
};
