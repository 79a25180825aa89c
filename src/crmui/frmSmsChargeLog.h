#pragma once

#include "CrmContext.h"

#include <QDialog>

class QStandardItemModel;
class QTableView;

// "短信充值记录": the top-ups of every user of the signed-in user's
// department, newest first, read only. A super administrator, who has no
// department, sees every department's.
class TfrmSmsChargeLog : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSmsChargeLog(const TCrmContext& ctx, QWidget* parent = nullptr);

    QTableView* Grid() const { return FGrid; }
    QStandardItemModel* Model() const { return FModel; }

private:
    TCrmContext FCtx;
    QTableView* FGrid = nullptr;
    QStandardItemModel* FModel = nullptr;
};
