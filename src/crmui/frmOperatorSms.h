#pragma once

#include "SmsTopUpForm.h"

class QLabel;

// "用户短信充值": one user's top-ups, handed out from his department's quota
// ("短信余额" shows that department's balance and what it has handed out).
// Only super administrators edit or delete a saved top-up.
class TfrmOperatorSms : public TSmsTopUpForm {
    Q_OBJECT
public:
    TfrmOperatorSms(const TCrmContext& ctx, const QString& operId, QWidget* parent = nullptr);

    QString QuotaDept() const { return FQuotaDept; }

protected:
    std::optional<QList<TSmsTopUp>> ReadRows(QString* error) const override;
    TSmsChange AddTopUp(int nums, const QString& remark) const override;
    TSmsChange EditTopUp(qint64 pid, int nums, const QString& remark) const override;
    TSmsChange RemoveTopUp(qint64 pid) const override;
    bool MayChangeSaved() const override { return FCtx.IsSuperAdmin; }
    void AfterReload() override;

private:
    TOperatorSmsStore Store() const { return TOperatorSmsStore(FCtx.Db(), FCtx.Dialect()); }
    // A department administrator serves his own department only.
    QString ActingDept() const { return FCtx.IsSuperAdmin ? QString() : FCtx.SignIn.DeptID; }

    QString FOperId;
    QString FQuotaDept;
    QLabel* FBalance = nullptr;
    QLabel* FHandedOut = nullptr;
};
