/*
 * Shows the date and text of one follow-up in read-only fields, both passed in by the caller, so
 * it needs no database.
 */
#include "frmTraceDetail.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmTraceDetail::TfrmTraceDetail(const QDate& date, const QString& text, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("跟进内容"));
    // An invalid date gives an empty string, hence an empty field.
    auto* dateField = new QLineEdit(date.toString(QStringLiteral("yyyy-MM-dd")), this);
    dateField->setObjectName(QStringLiteral("traceDate"));
    dateField->setReadOnly(true);
    auto* textField = new QPlainTextEdit(this);
    textField->setObjectName(QStringLiteral("traceText"));
    // Plain text keeps line breaks and shows any markup in the note literally instead of rendering
    // it.
    textField->setPlainText(text);
    textField->setReadOnly(true);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("跟进日期"), dateField);
    form->addRow(QStringLiteral("跟进内容"), textField);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(480, 300);
}
