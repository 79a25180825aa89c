#include "frmWeiboAuthorize.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmWeiboAuthorize::TfrmWeiboAuthorize(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("授权微博"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setMinimumWidth(620);

    FHint = new QLabel(QStringLiteral("正在连接微博服务……"), this);
    FHint->setWordWrap(true);

    FAddress = new QLineEdit(this);
    FAddress->setReadOnly(true);
    FAddress->setObjectName(QStringLiteral("AuthorizeAddress"));
    FCopy = new QPushButton(QStringLiteral("复制地址"), this);
    FCopy->setAutoDefault(false);
    FCopy->setEnabled(false);
    connect(FCopy, &QPushButton::clicked, this, [this] {
        if (FUrl.isValid())
            QGuiApplication::clipboard()->setText(FUrl.toString(QUrl::FullyEncoded));
    });
    FOpenAgain = new QPushButton(QStringLiteral("打开授权页面"), this);
    FOpenAgain->setAutoDefault(false);
    FOpenAgain->setEnabled(false);
    connect(FOpenAgain, &QPushButton::clicked, this, [this] {
        if (FUrl.isValid())
            emit OpenAgainRequested(FUrl);
    });

    FCode = new QLineEdit(this);
    FCode->setPlaceholderText(QStringLiteral("微博页面显示授权码时填在这里"));
    FCode->setMaxLength(128);
    FCodeButton = new QPushButton(QStringLiteral("确定"), this);
    FCodeButton->setAutoDefault(false);
    FCodeButton->setEnabled(false);
    connect(FCode, &QLineEdit::textChanged, this, [this](const QString& text) {
        FCodeButton->setEnabled(FUrl.isValid() && !text.trimmed().isEmpty());
    });
    const auto enterCode = [this] {
        if (FCodeButton->isEnabled())
            emit CodeEntered(FCode->text().trimmed());
    };
    connect(FCodeButton, &QPushButton::clicked, this, enterCode);
    connect(FCode, &QLineEdit::returnPressed, this, enterCode);

    FCancel = new QPushButton(QStringLiteral("取消"), this);
    FCancel->setAutoDefault(false);
    connect(FCancel, &QPushButton::clicked, this, &TfrmWeiboAuthorize::reject);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("授权地址："), this), 0, 0);
    grid->addWidget(FAddress, 0, 1);
    grid->addWidget(FCopy, 0, 2);
    grid->addWidget(FOpenAgain, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("授权码："), this), 1, 0);
    grid->addWidget(FCode, 1, 1);
    grid->addWidget(FCodeButton, 1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FHint);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

void TfrmWeiboAuthorize::SetAuthorizeUrl(const QUrl& url) {
    FUrl = url;
    FAddress->setText(url.toString());
    FAddress->setCursorPosition(0);
    FCopy->setEnabled(url.isValid());
    FOpenAgain->setEnabled(url.isValid());
    FCodeButton->setEnabled(url.isValid() && !FCode->text().trimmed().isEmpty());
}

void TfrmWeiboAuthorize::SetBrowserState(TBrowserState state) {
    switch (state) {
    case TBrowserState::Opening:
        FHint->setText(QStringLiteral("正在打开浏览器……"));
        break;
    case TBrowserState::Opened:
        FHint->setText(QStringLiteral("已在浏览器中打开微博授权页面，请登录微博并同意授权，"
                                      "完成后会自动回到客户端。"));
        break;
    case TBrowserState::Failed:
        FHint->setText(QStringLiteral("无法打开浏览器，请复制下面的授权地址，在浏览器中打开，"
                                      "登录微博并同意授权。"));
        FAddress->setFocus();
        FAddress->selectAll();
        break;
    }
}

QString TfrmWeiboAuthorize::HintText() const {
    return FHint->text();
}

void TfrmWeiboAuthorize::reject() {
    emit Cancelled();
    QDialog::reject();
}
