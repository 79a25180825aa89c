#pragma once

#include "CrmContext.h"
#include "CustTraceStore.h"

#include <QDialog>
#include <optional>

class QPlainTextEdit;
class TCrmDateEdit;

// "跟进资料": one follow-up of a customer, new or changed. "确认" saves it
// and accepts; "取消" or closing discards.
class TfrmCustTrace : public QDialog {
    Q_OBJECT
public:
    // A new follow-up of custNo dated today, or the given one to change.
    TfrmCustTrace(const TCrmContext& ctx, qint64 custNo, std::optional<TCustTrace> existing,
                  QWidget* parent = nullptr);

    qint64 SavedNo() const { return FSavedNo; }

private:
    void Confirm();

    TCrmContext FCtx;
    qint64 FCustNo;
    std::optional<TCustTrace> FExisting;
    qint64 FSavedNo = 0;
    TCrmDateEdit* FDate = nullptr;
    QPlainTextEdit* FText = nullptr;
};
