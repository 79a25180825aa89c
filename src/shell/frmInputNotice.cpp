#include "frmInputNotice.h"

#include "MessageBoxService.h"

#include <QFontDialog>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <ZelAppClient.h>

TfrmInputNotice::TfrmInputNotice(TZelAppClient& client, int currentUserType, QWidget* parent)
    : QDialog(parent), FClient(client), FUserType(currentUserType)
{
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

void TfrmInputNotice::DoChooseFont()
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, FEditor->font(), this);
    if (ok)
        FEditor->setFont(font);
}

QString TfrmInputNotice::MakeNoticeFragment(const QString& text, const QFont& font,
                                            const QColor& color)
{
    QString body = text.toHtmlEscaped();
    body.replace(QStringLiteral("\r\n"), QStringLiteral("<BR>"));
    body.replace(QLatin1Char('\n'), QStringLiteral("<BR>"));
    QString style = QStringLiteral("line-height:150%;padding:5px 0px 5px 5px;");
    // Family names come from the font dialog; quotes would end the attribute.
    QString family = font.family();
    family.remove(QLatin1Char('"')).remove(QLatin1Char('\'')).remove(QLatin1Char(';'));
    style += QStringLiteral("font-family:%1;color:%2;font-size:%3pt;")
                 .arg(family, color.name())
                 .arg(font.pointSize() > 0 ? font.pointSize() : 12);
    if (font.bold())
        style += QStringLiteral("font-weight:bold;");
    if (font.italic())
        style += QStringLiteral("font-style:italic;");
    if (font.underline())
        style += QStringLiteral("text-decoration:underline;");
    return QStringLiteral("<DIV style=\"") + style + QStringLiteral("\">") + body +
           QStringLiteral("</DIV>");
}

void TfrmInputNotice::DoSend()
{
    const QString text = FEditor->toPlainText();
    if (text.trimmed().isEmpty()) {
        TMessageBoxService::Info(this, QStringLiteral("请输入内容！"));
        FEditor->setFocus();
        return;
    }
    const QString html = MakeNoticeFragment(text, FEditor->font(),
                                            FEditor->palette().color(QPalette::Text));
    FClient.SendNotice(-1, FUserType, html);
    accept();
}
