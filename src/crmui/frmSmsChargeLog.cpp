/*
 * Read-only table of SMS top-ups, filled once while the dialog is constructed. The sign-in decides
 * which store call supplies the rows, and each record becomes one row of a four-column item model
 * shown by the grid. There is no reload: a new dialog is needed to see later top-ups.
 */
#include "frmSmsChargeLog.h"

#include <MessageBoxService.h>
#include <QDebug>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <SmsQuota.h>

TfrmSmsChargeLog::TfrmSmsChargeLog(const TCrmContext& ctx, QWidget* parent)
    : QDialog(parent), FCtx(ctx) {
    setObjectName(QStringLiteral("frmSmsChargeLog"));
    setWindowTitle(QStringLiteral("短信充值记录"));
    FModel = new QStandardItemModel(0, 4, this);
    FModel->setHorizontalHeaderLabels({QStringLiteral("充值时间"), QStringLiteral("充值用户"),
                                       QStringLiteral("充值数量"), QStringLiteral("备注")});
    FGrid = new QTableView(this);
    FGrid->setObjectName(QStringLiteral("grdChargeLog"));
    FGrid->setModel(FModel);
    FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Standard items are editable by default, so the grid has to block editing.
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid->horizontalHeader()->setStretchLastSection(true);
    FGrid->verticalHeader()->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FGrid);
    resize(640, 420);

    const TOperatorSmsStore store(FCtx.Db(), FCtx.Dialect());
    QString error;
    const auto rows =
        FCtx.IsSuperAdmin ? store.LogAll(&error) : store.Log(FCtx.SignIn.DeptID, &error);
    // No value means the query failed, and the grid stays with its headers only. An empty list is
    // a valid result and gives no message.
    if (!rows) {
        qWarning() << "SMS top-up log:" << error;
        TMessageBoxService::OpenError(this, error, QStringLiteral("错误"));
        return;
    }
    for (const TSmsTopUp& topUp : *rows) {
        auto* nums = new QStandardItem(QString::number(topUp.Nums));
        nums->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The model takes ownership of the items. Their order must match the header labels.
        FModel->appendRow(
            {new QStandardItem(topUp.Date.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))),
             new QStandardItem(topUp.Target), nums, new QStandardItem(topUp.Remark)});
    }
    // Needs the rows in place, as the width is measured from the contents.
    FGrid->resizeColumnToContents(0);
}
