#pragma once

#include "SmsTopUpForm.h"

// "部门短信充值": the department's top-ups. Each one raises what the
// department may hand out to its users; an edit moves the balance by the
// difference and a delete takes the amount back.
class TfrmDeptSms : public TSmsTopUpForm {
    Q_OBJECT
public:
    TfrmDeptSms(const TCrmContext& ctx, const QString& deptId, QWidget* parent = nullptr);

protected:
    std::optional<QList<TSmsTopUp>> ReadRows(QString* error) const override;
    TSmsChange AddTopUp(int nums, const QString& remark) const override;
    TSmsChange EditTopUp(qint64 pid, int nums, const QString& remark) const override;
    TSmsChange RemoveTopUp(qint64 pid) const override;

private:
    TDeptSmsStore Store() const { return TDeptSmsStore(FCtx.Db(), FCtx.Dialect()); }

    QString FDeptId;
};
