#pragma once

#include "CrmContext.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QComboBox;
class QListWidget;
class QPushButton;

// "更换客户所属人员": gives the chosen customers another owner, all of them
// in one transaction. The caller sets WA_DeleteOnClose and calls open().
class TfrmUpdateCust : public QDialog {
    Q_OBJECT
public:
    TfrmUpdateCust(const TCrmContext& ctx, QList<qint64> nos, const QStringList& names,
                   QWidget* parent = nullptr);

    QComboBox* OwnerPicker() const { return FOwner; }
    QListWidget* NameList() const { return FNames; }
    QPushButton* ConfirmButton() const { return FConfirm; }

signals:
    // The customers have their new owner.
    void Reassigned();

private:
    void Confirm();
    void Reassign(const QString& owner);

    TCrmContext FCtx;
    QList<qint64> FNos;
    QListWidget* FNames;
    QComboBox* FOwner;
    QPushButton* FConfirm;
};
