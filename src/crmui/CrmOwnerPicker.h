#pragma once

#include <CrmPickers.h>
#include <QList>
#include <QString>

class QComboBox;

// The owner picker of the customer window and the reassignment dialog: one
// line per user (ID, name, department) after an empty line meaning "none
// chosen"; the item's data is the user ID.
void FillOwnerPicker(QComboBox* picker, const QList<TCrmPickItem>& owners);
QString PickedOwner(const QComboBox* picker);
