#include "LoadErrorPanel.h"

#include "LoadErrorText.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TLoadErrorPanel::TLoadErrorPanel(QWidget* parent)
    : QWidget(parent), FReason(new QLabel(this)), FAddress(new QLabel(this)),
      FRetry(new QPushButton(QStringLiteral("重试"), this)) {
    setObjectName(QStringLiteral("LoadErrorPanel"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, QColor(0x1f, 0x2d, 0x3d));
    setPalette(pal);

    auto* title = new QLabel(LoadErrorTitle(), this);
    QFont tf = title->font();
    tf.setPointSize(tf.pointSize() + 8);
    tf.setBold(true);
    title->setFont(tf);
    auto* advice = new QLabel(LoadErrorAdvice(), this);
    // The address comes from a page or a setting: shown as text, never
    // interpreted as markup.
    for (QLabel* label : {title, FReason, FAddress, advice}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
    }
    FAddress->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette ap = FAddress->palette();
    ap.setColor(QPalette::WindowText, QColor(0x6b, 0x7b, 0x8c));
    FAddress->setPalette(ap);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(60, 40, 60, 40);
    column->setSpacing(12);
    column->addStretch(1);
    column->addWidget(title);
    column->addWidget(FReason);
    column->addWidget(FAddress);
    column->addWidget(advice);
    auto* row = new QHBoxLayout;
    row->addWidget(FRetry);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(2);

    connect(FRetry, &QPushButton::clicked, this, [this] { emit Retry(FUrl); });
    hide();
}

void TLoadErrorPanel::ShowFailure(const QUrl& url, const QString& reason) {
    FUrl = url;
    FReason->setText(reason);
    FAddress->setText(QStringLiteral("地址：") + url.toString(QUrl::FullyDecoded));
    show();
    raise();
}

QString TLoadErrorPanel::Reason() const {
    return FReason->text();
}
