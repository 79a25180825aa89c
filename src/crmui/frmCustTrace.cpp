/*
 * Edits one follow-up of a customer: a date and a text go in, and confirming checks them, writes
 * them through TCustTraceStore and accepts the dialog. Whether FExisting holds a value decides
 * between changing that entry and adding one under FCustNo. A failed check or write leaves the
 * dialog open with what was typed, and SavedNo() gives the stored number once the dialog is
 * accepted.
 */
#include "frmCustTrace.h"

#include "CrmForms.h"
#include "MessageBoxService.h"

#include <QDebug>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmCustTrace::TfrmCustTrace(const TCrmContext& ctx, qint64 custNo,
                             std::optional<TCustTrace> existing, QWidget* parent)
    : QDialog(parent), FCtx(ctx), FCustNo(custNo), FExisting(std::move(existing)) {
    setWindowTitle(QStringLiteral("跟进资料"));
    FDate = new TCrmDateEdit(this);
    FDate->setObjectName(QStringLiteral("traceDate"));
    FText = new QPlainTextEdit(this);
    FText->setObjectName(QStringLiteral("traceText"));
    // The limit is the store's own constant, so the field and the store share a single length.
    LimitPlainTextLength(FText, TCustTraceStore::MaxTextLength);
    if (FExisting) {
        FDate->SetValue(FExisting->Date);
        FText->setPlainText(FExisting->Text);
    } else {
        FDate->SetValue(QDate::currentDate());
    }

    auto* confirm = new QPushButton(QStringLiteral("确认"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    // QDialog makes its push buttons auto-default, which would let Enter press one of them.
    confirm->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(confirm, &QPushButton::clicked, this, &TfrmCustTrace::Confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("跟进日期"), FDate);
    form->addRow(QStringLiteral("跟进内容"), FText);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(confirm);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    TCrmFormKeys::Install(this);
    resize(480, 300);
}

void TfrmCustTrace::Confirm() {
    if (FDate->IsEmpty()) {
        TMessageBoxService::Info(this, QStringLiteral("跟进日期必须填写！"));
        FDate->setFocus();
        return;
    }
    // Trimming serves only this test: a text of blanks is refused, but an accepted text is stored
    // with its spaces intact.
    if (FText->toPlainText().trimmed().isEmpty()) {
        TMessageBoxService::Info(this, QStringLiteral("跟进内容必须填写！"));
        FText->setFocus();
        return;
    }
    const TCustTraceStore store(FCtx.Db(), FCtx.Dialect());
    QString error;
    bool saved = false;
    if (FExisting) {
        saved = store.Edit(FExisting->No, FDate->Value(), FText->toPlainText(), &error);
        FSavedNo = FExisting->No;
    } else if (const auto no = store.Add(FCustNo, FDate->Value(), FText->toPlainText(), &error)) {
        saved = true;
        FSavedNo = *no;
    }
    if (!saved) {
        qWarning() << "follow-up not saved:" << error;
        TMessageBoxService::Error(this, error, QStringLiteral("错误"));
        return;
    }
    accept();
}
