#pragma once

#include "CrmContext.h"

#include <QDialog>
#include <QString>

class QTreeWidget;

// "交易品种": every goods row with a check box; the given codes come checked.
// "确认" ends with the checked codes, "退出" or closing with the given ones.
class TfrmGoods : public QDialog {
    Q_OBJECT
public:
    TfrmGoods(const TCrmContext& ctx, const QString& codes, QWidget* parent = nullptr);

    // The checked codes in the list's order, comma-separated.
    QString CheckedCodes() const;
    // What the picker ends with: the checked codes after "确认", otherwise
    // the codes it was given.
    QString Codes() const { return FResult; }

private:
    void CheckAll(bool checked);

    TCrmContext FCtx;
    QString FResult;
    QTreeWidget* FList = nullptr;
};

// Shows the goods picker modally, preset with codes; returns the codes it
// ends with.
QString PickGoods(const TCrmContext& ctx, const QString& codes, QWidget* parent);
