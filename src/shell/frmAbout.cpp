#include "frmAbout.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <SignInValues.h>

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("关于  ") + SignIn().AppName);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 20, 30, 16);
    layout->setSpacing(8);
    setMinimumWidth(320); // room for the caption and a calm box
    auto* product = new QLabel(QStringLiteral("LumoraTrade"), this);
    QFont f = product->font();
    f.setPointSize(16);
    f.setBold(true);
    product->setFont(f);
    product->setStyleSheet(QStringLiteral("color:#12306e;"));
    layout->addWidget(product, 0, Qt::AlignHCenter);
    layout->addWidget(new QLabel(QString::fromUtf8(kAppTitle), this), 0, Qt::AlignHCenter);
    layout->addWidget(new QLabel(QStringLiteral("版本：Beta V") + SignIn().AppVersion, this), 0,
                      Qt::AlignHCenter);
    layout->addWidget(new QLabel(QStringLiteral("内部测试版"), this), 0, Qt::AlignHCenter);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
}
