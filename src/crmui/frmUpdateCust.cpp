#include "frmUpdateCust.h"

#include "CrmForms.h"
#include "CrmOwnerPicker.h"

#include <CustomerStore.h>
#include <MessageBoxService.h>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfrmUpdateCust::TfrmUpdateCust(const TCrmContext& ctx, QList<qint64> nos, const QStringList& names,
                               QWidget* parent)
    : QDialog(parent), FCtx(ctx), FNos(std::move(nos)), FNames(new QListWidget(this)),
      FOwner(new QComboBox(this)), FConfirm(new QPushButton(QStringLiteral("确认"), this)) {
    setWindowTitle(QStringLiteral("更换客户所属人员"));
    setObjectName(QStringLiteral("frmUpdateCust"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("客户名称"), this));
    FNames->addItems(names);
    FNames->setSelectionMode(QAbstractItemView::NoSelection);
    layout->addWidget(FNames);

    auto* form = new QFormLayout;
    QString error;
    FillOwnerPicker(FOwner, CrmOwnerChoices(FCtx.Db(), FCtx.SignIn, &error));
    if (!error.isEmpty())
        qWarning("CRM owner list: %s", qPrintable(error));
    form->addRow(QStringLiteral("所属人员"), FOwner);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    buttons->addWidget(FConfirm);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    FConfirm->setDefault(true);
    connect(FConfirm, &QPushButton::clicked, this, &TfrmUpdateCust::Confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmUpdateCust::Confirm() {
    const QString owner = PickedOwner(FOwner);
    if (owner.isEmpty()) {
        TMessageBoxService::OpenInfo(this, QStringLiteral("所属人员不能为空！"));
        FOwner->setFocus();
        return;
    }
    AskDelete(this, QStringLiteral("您确认更换吗？"), [this, owner] { Reassign(owner); });
}

void TfrmUpdateCust::Reassign(const QString& owner) {
    QString error;
    if (!TCustomerStore(FCtx.Db()).Reassign(FNos, owner, &error)) {
        qWarning("CRM reassign: %s", qPrintable(error));
        TMessageBoxService::OpenError(this, error, QStringLiteral("错误"));
        return;
    }
    emit Reassigned();
    accept();
}
