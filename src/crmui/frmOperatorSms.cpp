/*
 * Window for topping up one user's SMS messages out of his department's quota. The constructor
 * fixes the user and looks up the paying department, builds a header with two quota labels and
 * passes it to Build of the base form. The base form works through the overrides here: they read,
 * add, edit or remove the user's top-ups in the store, and AfterReload refreshes the two labels.
 */
#include "frmOperatorSms.h"

#include <QHBoxLayout>
#include <QLabel>

TfrmOperatorSms::TfrmOperatorSms(const TCrmContext& ctx, const QString& operId, QWidget* parent)
    : TSmsTopUpForm(ctx, QStringLiteral("用户短信充值"), QStringLiteral("充值用户"), parent),
      FOperId(operId.trimmed()) {
    setObjectName(QStringLiteral("frmOperatorSms"));
    // The user's own department pays, also when a super administrator
    // (who has none) hands the messages out.
    QString error;
    // A failed lookup is shown and leaves FQuotaDept empty; AfterReload asks for the quota under
    // this ID.
    if (const auto dept = Store().DeptOf(FOperId, &error))
        FQuotaDept = *dept;
    else
        ShowStatementError(error);

    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("用户：") + FOperId, header));
    row->addSpacing(16);
    row->addWidget(new QLabel(QStringLiteral("短信余额："), header));
    FBalance = new QLabel(header);
    FBalance->setObjectName(QStringLiteral("lblSmsBalance"));
    row->addWidget(FBalance);
    row->addWidget(new QLabel(QStringLiteral("条"), header));
    row->addSpacing(16);
    row->addWidget(new QLabel(QStringLiteral("已分配："), header));
    FHandedOut = new QLabel(header);
    FHandedOut->setObjectName(QStringLiteral("lblSmsHandedOut"));
    row->addWidget(FHandedOut);
    row->addWidget(new QLabel(QStringLiteral("条"), header));
    row->addStretch();
    // AfterReload writes to both labels without a null check, so they must exist before the form
    // can reload.
    Build(header);
}

// When the quota can't be read, the labels keep their previous figures.
void TfrmOperatorSms::AfterReload() {
    QString error;
    const auto quota = Store().Quota(FQuotaDept, &error);
    if (!quota) {
        ShowStatementError(error);
        return;
    }
    FBalance->setText(QString::number(quota->Balance));
    FHandedOut->setText(QString::number(quota->HandedOut));
}

std::optional<QList<TSmsTopUp>> TfrmOperatorSms::ReadRows(QString* error) const {
    return Store().List(FOperId, error);
}

// Both kinds of administrator may add; ActingDept passes the signed-in department along, or an
// empty string for a super administrator. The time comes from this computer's clock.
TSmsChange TfrmOperatorSms::AddTopUp(int nums, const QString& remark) const {
    return Store().Add(FOperId, nums, remark, QDateTime::currentDateTime(), ActingDept());
}

// Checks the role itself, apart from MayChangeSaved, and refuses before the store is touched.
TSmsChange TfrmOperatorSms::EditTopUp(qint64 pid, int nums, const QString& remark) const {
    if (!FCtx.IsSuperAdmin)
        return {TSmsChange::Refused, QStringLiteral("只有超级管理员才能修改充值记录！")};
    return Store().Edit(pid, nums, remark, ActingDept());
}

TSmsChange TfrmOperatorSms::RemoveTopUp(qint64 pid) const {
    if (!FCtx.IsSuperAdmin)
        return {TSmsChange::Refused, QStringLiteral("只有超级管理员才能删除充值记录！")};
    return Store().Remove(pid, ActingDept());
}
