/*
 * Composes one SMS for a list of receivers and hands it to the client for sending. The static
 * entry points reach a single window through a shared weak pointer, while the outbox is a separate
 * static that outlives each window, so a text can survive between closing and the server's answer.
 * FReceivers holds the receivers; the tree only pictures them and is redrawn by ShowRows after a
 * change. Send checks the input, passes the message on, records its text and closes; the answer
 * comes in later through OnSendResult.
 */
#include "frmSendPhoneMes.h"

#include "OwnedWindow.h"
#include "LimitedTextEdit.h"
#include "frmPhoneMesUserList.h"

#include <MessageBoxService.h>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <SmsPicker.h>
#include <SmsRules.h>
#include <SmsSendCheck.h>
#include <ZelAppClient.h>

namespace {

// The QPointer turns null by itself when the window is destroyed, so no code has to reset it and
// the next request builds a new window.
QPointer<TfrmSendPhoneMes>& OpenWindow() {
    static QPointer<TfrmSendPhoneMes> window;
    return window;
}

} // namespace

TSmsOutbox& TfrmSendPhoneMes::Outbox() {
    static TSmsOutbox outbox;
    return outbox;
}

TfrmSendPhoneMes* TfrmSendPhoneMes::Instance() {
    return OpenWindow().data();
}

TfrmSendPhoneMes* TfrmSendPhoneMes::ShowSendPhoneMes(QWidget* owner, TZelAppClient* client,
                                                     const QList<TMeInfo*>& preset) {
    TfrmSendPhoneMes* window = Instance();
    if (!window) {
        window = new TfrmSendPhoneMes(client, owner);
        OpenWindow() = window;
    }
    // Runs for a new and an already open window alike, so a second request adds to the receivers
    // listed so far. client and owner matter only when the window is created.
    window->LoadGroupUser(preset);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

TfrmSendPhoneMes* TfrmSendPhoneMes::ShowSendPhoneMes(QWidget* owner, TZelAppClient* client,
                                                     const QString& nickName,
                                                     const QString& phoneNum) {
    // The empty preset opens or raises the window without adding anyone; the single receiver
    // follows through AddItem.
    TfrmSendPhoneMes* window = ShowSendPhoneMes(owner, client, QList<TMeInfo*>{});
    window->AddItem(nickName, phoneNum);
    return window;
}

TSmsOutbox::TResult TfrmSendPhoneMes::OnSendResult(const TPhoneMesItem& result) {
    // The outbox has to take in the answer first, because the draft test below depends on what it
    // made of it.
    const TSmsOutbox::TResult r = Outbox().Answered(result);
    if (TfrmSendPhoneMes* window = Instance()) {
        // A text being typed is not overwritten: while the box has content, the draft stays in the
        // outbox until a later answer finds the box empty or a new window is built.
        if (Outbox().HasDraft() && window->FContent->Length() == 0)
            window->FContent->setPlainText(Outbox().TakeDraft());
    }
    RefreshBalance();
    return r;
}

// The figure is read from the client's MeInfo and not passed in, so MeInfo must be up to date
// before this call.
void TfrmSendPhoneMes::RefreshBalance() {
    if (TfrmSendPhoneMes* window = Instance())
        window->ShowBalance();
}

// Only the outbox is told. An open window is not filled here; it gets a draft with the next
// OnSendResult.
void TfrmSendPhoneMes::ConnectionLost() {
    Outbox().ConnectionLost();
}

// The null QDialog parent makes this an independent top-level window; its lifetime is tied to
// owner through DeleteWithOwner instead. A null client is accepted: limit and balance then count
// as 0 and Send does nothing.
TfrmSendPhoneMes::TfrmSendPhoneMes(TZelAppClient* client, QWidget* owner)
    : QDialog(nullptr), FClient(client), FOwner(owner) {
    DeleteWithOwner(this, owner);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("发送短信"));
    resize(416, 366);

    FReceiverGroup = new QGroupBox(SmsRules::ReceiversCaption(0), this);
    FList = new QTreeWidget(FReceiverGroup);
    FList->setColumnCount(2);
    FList->setHeaderLabels({QStringLiteral("昵称"), QStringLiteral("手机号码")});
    FList->setRootIsDecorated(false);
    FList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FList->setColumnWidth(0, 120);
    // Compact spacing: everything fits the window's 416 by 366.
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(3);
    // The captions are narrow UTF-8 strings, hence fromUtf8 below. They are also what Button
    // searches by, so changing one affects its callers.
    const std::pair<const char*, void (TfrmSendPhoneMes::*)()> actions[] = {
        {"输入手机", &TfrmSendPhoneMes::InputPhone},
        {"输入ID", &TfrmSendPhoneMes::InputId},
        {"选择用户", &TfrmSendPhoneMes::ChooseUsers},
        {"删除", &TfrmSendPhoneMes::DeleteSelected},
        {"清空", &TfrmSendPhoneMes::ClearAll}};
    for (const auto& [caption, slot] : actions) {
        auto* b = new QPushButton(QString::fromUtf8(caption), FReceiverGroup);
        // Push buttons in a QDialog are auto-default, so Enter could press one unintentionally;
        // this turns that off.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    auto* receiverLayout = new QHBoxLayout(FReceiverGroup);
    receiverLayout->setContentsMargins(6, 4, 6, 6);
    receiverLayout->addWidget(FList, 1);
    receiverLayout->addLayout(buttons);

    auto* contentGroup = new QGroupBox(QStringLiteral("短信内容"), this);
    FContent = new TLimitedTextEdit(contentGroup);
    FContent->setMinimumHeight(48);
    auto* contentLayout = new QVBoxLayout(contentGroup);
    contentLayout->setContentsMargins(6, 4, 6, 6);
    contentLayout->addWidget(FContent);

    const int limit = FClient ? SmsRules::ContentLimit(FClient->MeInfo) : 0;
    // Set before a draft is put into the box further down. Send works the limit out again, since
    // MeInfo can change while the window is open.
    FContent->SetMaxLength(limit);
    FLimitLabel = new QLabel(SmsRules::LimitText(limit), this);
    FLimitLabel->setWordWrap(true);
    FCountLabel = new QLabel(SmsRules::CountText(0), this);
    FBalanceLabel = new QLabel(this);
    FBalanceLabel->setStyleSheet(QStringLiteral("color: red;"));

    // Scheduled sending is not offered in this edition: the controls exist
    // and work, hidden.
    FOnTime = new QCheckBox(QStringLiteral("定时发送"), this);
    FSendTime = new QDateTimeEdit(QDateTime::currentDateTime(), this);
    FSendTime->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    FSendTime->setVisible(false);
    FOnTime->setVisible(false);
    connect(FOnTime, &QCheckBox::toggled, FSendTime, &QWidget::setVisible);

    auto* send = new QPushButton(QStringLiteral("发送"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    send->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(send, &QPushButton::clicked, this, &TfrmSendPhoneMes::Send);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);

    auto* counts = new QHBoxLayout;
    counts->addWidget(FCountLabel);
    counts->addStretch();
    counts->addWidget(FBalanceLabel);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(FOnTime);
    bottom->addWidget(FSendTime);
    bottom->addStretch();
    bottom->addWidget(send);
    bottom->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->setSpacing(4);
    layout->addWidget(FReceiverGroup, 3);
    layout->addWidget(contentGroup, 2);
    layout->addWidget(FLimitLabel);
    layout->addLayout(counts);
    layout->addLayout(bottom);

    connect(FContent, &QPlainTextEdit::textChanged, this, &TfrmSendPhoneMes::ShowCount);
    ShowBalance();
    // A text the server refused comes back here.
    if (Outbox().HasDraft())
        FContent->setPlainText(Outbox().TakeDraft());
    // Needed when there was no draft, because textChanged has not fired then.
    ShowCount();
    FContent->setFocus();
}

TfrmSendPhoneMes::~TfrmSendPhoneMes() = default;

// The input boxes and the picker are children of this window too, so findChildren also reaches
// their buttons. Comparing window() leaves those out. Returns null when no caption matches.
QPushButton* TfrmSendPhoneMes::Button(const QString& caption) const {
    for (QPushButton* b : findChildren<QPushButton*>()) {
        if (b->text() == caption && b->window() == this)
            return b;
    }
    return nullptr;
}

void TfrmSendPhoneMes::AddItem(const QString& nickName, const QString& phoneNum) {
    if (FReceivers.AddItem(nickName, phoneNum) == TSmsReceiverList::TAddResult::Added)
        ShowRows();
}

void TfrmSendPhoneMes::LoadGroupUser(const QList<TMeInfo*>& contacts) {
    if (FReceivers.AddContacts(contacts) > 0)
        ShowRows();
}

// Rebuilds the whole tree in the order of FReceivers.Rows(), so a tree row's index equals its
// index in the list. DeleteSelected relies on that; sorting the tree would break it. The selection
// is lost with the old items.
void TfrmSendPhoneMes::ShowRows() {
    const int viewer = FClient ? FClient->MeInfo.UserType : 0;
    FList->clear();
    QList<QTreeWidgetItem*> items;
    for (const TSmsReceiver& r : FReceivers.Rows()) {
        auto* item = new QTreeWidgetItem(
            QStringList{r.NickName, SmsRules::DisplayPhone(r.PhoneNum, viewer)});
        // Column 1 shows the number as DisplayPhone renders it for this viewer, so the stored
        // number is kept beside it.
        item->setData(1, Qt::UserRole, r.PhoneNum);
        items.append(item);
    }
    FList->addTopLevelItems(items);
    FReceiverGroup->setTitle(SmsRules::ReceiversCaption(FReceivers.Count()));
}

void TfrmSendPhoneMes::ShowCount() {
    FCountLabel->setText(SmsRules::CountText(FContent->Length()));
}

void TfrmSendPhoneMes::ShowBalance() {
    FBalanceLabel->setText(SmsRules::BalanceText(FClient ? FClient->MeInfo.PhoneMesCount : 0));
}

void TfrmSendPhoneMes::AskText(const QString& title, const QString& label,
                               const std::function<void(const QString&)>& then) {
    // Window-modal and non-blocking, like every box of the program.
    auto* ask = new QInputDialog(this);
    ask->setAttribute(Qt::WA_DeleteOnClose);
    ask->setWindowTitle(title);
    ask->setLabelText(label);
    // Emitted only when the box is accepted, so cancelling changes nothing. With this as context,
    // the callback is dropped if the window is destroyed first.
    connect(ask, &QInputDialog::textValueSelected, this, then);
    ask->open();
}

// Results other than these two pass without a message or a redraw.
void TfrmSendPhoneMes::Added(TSmsReceiverList::TAddResult result, const QString& notFound) {
    if (result == TSmsReceiverList::TAddResult::NotAFriend)
        TMessageBoxService::OpenInfo(this, notFound);
    else if (result == TSmsReceiverList::TAddResult::Added)
        ShowRows();
}

void TfrmSendPhoneMes::InputPhone() {
    AskText(QStringLiteral("请输入对方手机号码"), QStringLiteral("手机号码"),
            [this](const QString& phone) {
                // Checked when the answer arrives, not when the box opens: the client may have
                // been destroyed in between.
                if (!FClient)
                    return;
                Added(FReceivers.AddByPhone(*FClient, phone),
                      QStringLiteral("该手机号码不是自己好友的手机号码，请重新输入！"));
            });
}

void TfrmSendPhoneMes::InputId() {
    AskText(QStringLiteral("请输入对方用户ID"), QStringLiteral("对方用户ID"),
            [this](const QString& id) {
                if (!FClient)
                    return;
                Added(FReceivers.AddById(*FClient, id),
                      QStringLiteral("该用户不是自己好友，请重新输入！"));
            });
}

void TfrmSendPhoneMes::ChooseUsers() {
    // One picker at a time. FPicker becomes null again once the closed picker is deleted, which
    // allows the next one.
    if (!FClient || FPicker)
        return;
    FPicker =
        new TfrmPhoneMesUserList(SmsPickRows(*FClient, FReceivers), FClient->MeInfo.UserType, this);
    FPicker->setAttribute(Qt::WA_DeleteOnClose);
    connect(FPicker, &TfrmPhoneMesUserList::Chosen, this,
            [this](const QList<TSmsReceiver>& chosen) {
                if (FReceivers.AddReceivers(chosen) > 0)
                    ShowRows();
            });
    FPicker->open();
}

void TfrmSendPhoneMes::DeleteSelected() {
    QList<int> rows;
    for (QTreeWidgetItem* item : FList->selectedItems())
        rows.append(FList->indexOfTopLevelItem(item));
    if (rows.isEmpty())
        return;
    // Handed over as one list of old indexes. Removing rows 1 and 3 one by one would go wrong, as
    // row 3 becomes row 2 after the first removal.
    FReceivers.RemoveAt(rows);
    ShowRows();
}

void TfrmSendPhoneMes::ClearAll() {
    FReceivers.Clear();
    ShowRows();
}

// Any verdict but Send leaves the window open with its text and receivers intact, so the user can
// correct the input and try again.
void TfrmSendPhoneMes::Send() {
    if (!FClient)
        return;
    TSmsSendCheck::TInput input;
    input.Content = FContent->toPlainText();
    input.Receivers = &FReceivers;
    input.Balance = FClient->MeInfo.PhoneMesCount;
    input.Limit = SmsRules::ContentLimit(FClient->MeInfo);
    input.SendDate = FSendTime->dateTime();
    input.IsOnTime = FOnTime->isChecked();
    const TSmsSendCheck check = TSmsSendCheck::Check(input);
    switch (check.Verdict()) {
    // Empty content gets no message, only the focus back in the box.
    case TSmsSendCheck::TVerdict::EmptyContent:
        FContent->setFocus();
        return;
    case TSmsSendCheck::TVerdict::NoReceiver:
        TMessageBoxService::OpenInfo(this, check.Text());
        FList->setFocus();
        return;
    case TSmsSendCheck::TVerdict::Send:
        break;
    default:
        TMessageBoxService::OpenInfo(this, check.Text());
        return;
    }
    FClient->SendPhoneMessage(check.Item());
    // The window goes now; the text waits for the server's answer.
    Outbox().Sent(check.Item().Content);
    // Comes last because WA_DeleteOnClose makes closing the end of this window.
    close();
}
