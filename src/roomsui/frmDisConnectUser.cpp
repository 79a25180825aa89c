#include "frmDisConnectUser.h"

#include "RoomDialogs.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <RoomAdminRules.h>
#include <ZelAppClient.h>

TfrmDisConnectUser::TfrmDisConnectUser(TZelAppClient& client, QWidget* parent)
    : QDialog(parent), FClient(client) {
    setWindowTitle(QStringLiteral("强制用户下线"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    // The display name comes from the directory: plain text, never markup.
    LbHint = new QLabel(QStringLiteral("您将强制用户%s退出系统！请输入理由！"), this);
    LbHint->setTextFormat(Qt::PlainText);
    LbHint->setWordWrap(true);
    layout->addWidget(LbHint);
    MmoReason = new QPlainTextEdit(this);
    MmoReason->setTabChangesFocus(true);
    layout->addWidget(MmoReason, 1);
    LimitLength(MmoReason, TRoomFieldLimits::Reason);

    layout->addLayout(OkCancelRow(this, BtnOk, BtnCancel));
    resize(340, 200);

    connect(BtnOk, &QPushButton::clicked, this, &TfrmDisConnectUser::DoOk);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmDisConnectUser::Prepare(const QString& userId, const QString& showName) {
    FUserID = userId;
    FShowName = showName;
    LbHint->setText(DisConnectHint(showName));
}

void TfrmDisConnectUser::DoOk() {
    const QString reason = MmoReason->toPlainText();
    if (const QString problem = CheckDisConnectReason(reason); !problem.isEmpty()) {
        MmoReason->setFocus();
        OpenRoomMessageBox(this, QStringLiteral("提示"), problem, QMessageBox::Information);
        return;
    }
    FClient.DisConnectUser(FUserID, reason.trimmed());
    accept();
}
