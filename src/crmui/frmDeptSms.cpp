/*
 * Ties the shared top-up form to one department: each override passes its read or change to a
 * store built for that call.
 */
#include "frmDeptSms.h"

TfrmDeptSms::TfrmDeptSms(const TCrmContext& ctx, const QString& deptId, QWidget* parent)
    : TSmsTopUpForm(ctx, QStringLiteral("部门短信充值"), QStringLiteral("充值部门"), parent),
      FDeptId(deptId.trimmed()) {
    setObjectName(QStringLiteral("frmDeptSms"));
    // Called here, once this class is in place; virtual calls from the base constructor would not
    // reach its overrides.
    Build();
}

std::optional<QList<TSmsTopUp>> TfrmDeptSms::ReadRows(QString* error) const {
    return Store().List(FDeptId, error);
}

TSmsChange TfrmDeptSms::AddTopUp(int nums, const QString& remark) const {
    return Store().Add(FDeptId, nums, remark, QDateTime::currentDateTime());
}

TSmsChange TfrmDeptSms::EditTopUp(qint64 pid, int nums, const QString& remark) const {
    return Store().Edit(pid, nums, remark);
}

TSmsChange TfrmDeptSms::RemoveTopUp(qint64 pid) const {
    return Store().Remove(pid);
}
