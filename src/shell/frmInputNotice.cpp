#include "frmInputNotice.h"

#include "FontColorDialog.h"
#include "MessageBoxService.h"

#include <MessageHtml.h>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <ZelAppClient.h>

TfrmInputNotice::TfrmInputNotice(TZelAppClient& client, int currentUserType, QWidget* parent)
    : QDialog(parent), FClient(client), FUserType(currentUserType) {
    setWindowTitle(currentUserType == 99 ? QStringLiteral("系统提示") : QStringLiteral("发送公告"));
    setFixedSize(268, 205);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* layout = new QVBoxLayout(this);
    FEditor = new QPlainTextEdit(this);
    FEditor->setFrameShape(QFrame::Box);
    QPalette pal = FEditor->palette();
    pal.setColor(QPalette::Text, QColor(Qt::darkBlue));
    FEditor->setPalette(pal);
    layout->addWidget(FEditor, 1);
    auto* buttons = new QHBoxLayout;
    FFont = new QPushButton(QStringLiteral("设置字体"), this);
    FSend = new QPushButton(QStringLiteral("发送"), this);
    FCancel = new QPushButton(QStringLiteral("取消"), this);
    for (QPushButton* b : {FFont, FSend, FCancel}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(FFont, &QPushButton::clicked, this, &TfrmInputNotice::DoChooseFont);
    connect(FSend, &QPushButton::clicked, this, &TfrmInputNotice::DoSend);
    connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmInputNotice::DoChooseFont() {
    // The notice's font carries its colour, so both are chosen together.
    auto* dialog = new TFontColorDialog(FEditor->font(), TextColor(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        FEditor->setFont(dialog->SelectedFont());
        QPalette pal = FEditor->palette();
        pal.setColor(QPalette::Text, dialog->SelectedColor());
        FEditor->setPalette(pal);
    });
    dialog->open();
}

QColor TfrmInputNotice::TextColor() const {
    return FEditor->palette().color(QPalette::Text);
}

QString TfrmInputNotice::MakeNoticeFragment(const QString& text, const QFont& font,
                                            const QColor& color) {
    TFontDescriptor d;
    d.Name = font.family();
    d.Size = font.pointSize() > 0 ? font.pointSize() : 12;
    d.Color = color.red() | (color.green() << 8) | (color.blue() << 16);
    d.Bold = font.bold();
    d.Italic = font.italic();
    d.Underline = font.underline();
    // Sent exactly as built, line feeds included: every receiver shows and
    // saves the same text the other clients build from it.
    return MakeNoticeHtml(text, d);
}

void TfrmInputNotice::DoSend() {
    const QString text = FEditor->toPlainText();
    if (text.trimmed().isEmpty()) {
        TMessageBoxService::Info(this, QStringLiteral("请输入内容！"));
        FEditor->setFocus();
        return;
    }
    const QString html = MakeNoticeFragment(text, FEditor->font(), TextColor());
    FClient.SendNotice(-1, FUserType, html);
    accept();
}
