/*
 * Shows one reply from a phone in a read-only window and leads from there to the compose window.
 * ShowReply creates the window, loads the reply and shows it without blocking. LoadPhoneMes also
 * keeps the nickname and number, which Reply later passes on. The window deletes itself when
 * closed or when its owner is destroyed, so a caller that keeps the returned pointer needs a
 * guarded one.
 */
#include "frmRecPhoneMes.h"

#include "OwnedWindow.h"
#include "frmSendPhoneMes.h"

#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmRecPhoneMes* TfrmRecPhoneMes::ShowReply(QWidget* owner, TZelAppClient* client,
                                            const TPhoneMesItem& reply) {
    auto* window = new TfrmRecPhoneMes(client, owner);
    window->LoadPhoneMes(reply);
    // show(), never exec(): this runs while a received frame is handled.
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

// The owner is not the Qt parent: it is tied on through DeleteWithOwner and remembered so that
// Reply can give the compose window the same owner.
TfrmRecPhoneMes::TfrmRecPhoneMes(TZelAppClient* client, QWidget* owner)
    : QDialog(nullptr), FClient(client), FOwner(owner) {
    DeleteWithOwner(this, owner);
    // This replaces the default dialog flags, so each button wanted in the title bar has to be
    // named here.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("收到手机回复的消息"));
    resize(317, 250);

    FFrom = new QLineEdit(this);
    FFrom->setReadOnly(true);
    // The date shown is the moment this window was built; LoadPhoneMes does not change it.
    FDate = new QLineEdit(
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), this);
    FDate->setReadOnly(true);
    FContent = new QPlainTextEdit(this);
    FContent->setReadOnly(true);
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("来自"), FFrom);
    fields->addRow(QStringLiteral("日期"), FDate);
    fields->addRow(QStringLiteral("内容"), FContent);

    FReply = new QPushButton(QStringLiteral("回复"), this);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    FReply->setDefault(true);
    connect(FReply, &QPushButton::clicked, this, &TfrmRecPhoneMes::Reply);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FReply);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    FReply->setFocus();
}

void TfrmRecPhoneMes::LoadPhoneMes(const TPhoneMesItem& reply) {
    FFromNickName = reply.FromNickName;
    FFromPhoneNum = reply.PhoneNum;
    FFrom->setText(reply.FromNickName + QLatin1Char('[') + reply.FromUser + QLatin1Char(']'));
    FContent->setPlainText(reply.Content);
}

void TfrmRecPhoneMes::Reply() {
    // FClient is a QPointer and turns null if the client object is destroyed while this window is
    // still open.
    if (!FClient)
        return;
    // A phone that is nobody's in the contact list has no nickname; a row
    // without one would be refused, so the number stands in for it.
    const QString name = FFromNickName.trimmed().isEmpty() ? FFromPhoneNum : FFromNickName;
    TfrmSendPhoneMes::ShowSendPhoneMes(FOwner, FClient, name, FFromPhoneNum);
}
