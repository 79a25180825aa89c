/*
 * Fills a combo box with users and reads the chosen one back from the item's data, so the shown
 * text can change without harm.
 */
#include "CrmOwnerPicker.h"

#include <QComboBox>

void FillOwnerPicker(QComboBox* picker, const QList<TCrmPickItem>& owners) {
    picker->clear();
    picker->addItem(QString(), QString());
    for (const TCrmPickItem& owner : owners)
        picker->addItem(QStringLiteral("%1  %2  %3").arg(owner.ID, owner.Name, owner.DeptID),
                        owner.ID);
    picker->setCurrentIndex(0);
}

QString PickedOwner(const QComboBox* picker) {
    return picker->currentData().toString().trimmed();
}
