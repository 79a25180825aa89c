/*
 * Serves the picker's rows to a Qt view as three columns, with the check marks in a separate
 * vector that has one entry per row. A click in the view arrives through setData, which hands it
 * to SetChecked, while SetAllChecked fills the vector directly. Both emit dataChanged, which tells
 * the view to repaint the marks. CheckedReceivers turns the marked rows into receivers when the
 * choice is taken.
 */
#include "SmsPickModel.h"

#include <SmsRules.h>

// FChecked takes its size from FRows, since the rows parameter has been moved from by then; this
// needs FRows to stay declared before FChecked.
TSmsPickModel::TSmsPickModel(QList<TSmsPickRow> rows, int viewerUserType, QObject* parent)
    : QAbstractTableModel(parent), FRows(std::move(rows)),
      FChecked(static_cast<size_t>(FRows.size()), false), FViewerUserType(viewerUserType) {}

// A valid parent asks for the children of a row; answering 0 keeps the table flat even in a tree
// view.
int TSmsPickModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int TSmsPickModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 3;
}

QVariant TSmsPickModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= FRows.size())
        return {};
    const TSmsPickRow& r = FRows.at(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 0:
            return r.NickName;
        case 1:
            return r.UserId;
        case 2:
            // Only the shown text is masked; CheckedReceivers takes the number from FRows.
            return SmsRules::DisplayPhone(r.PhoneNum, FViewerUserType);
        }
    }
    if (role == Qt::CheckStateRole && index.column() == 0)
        return IsChecked(index.row()) ? Qt::Checked : Qt::Unchecked;
    return {};
}

bool TSmsPickModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole)
        return false;
    SetChecked(index.row(), value.value<Qt::CheckState>() == Qt::Checked);
    return true;
}

Qt::ItemFlags TSmsPickModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant TSmsPickModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 0:
        return QStringLiteral("用户昵称");
    case 1:
        return QStringLiteral("用户ID");
    case 2:
        return QStringLiteral("手机号码");
    }
    return {};
}

void TSmsPickModel::SetChecked(int row, bool checked) {
    // An unchanged mark returns early too, so no needless dataChanged goes out.
    if (row < 0 || row >= FRows.size() || FChecked[static_cast<size_t>(row)] == checked)
        return;
    FChecked[static_cast<size_t>(row)] = checked;
    const QModelIndex i = index(row, 0);
    emit dataChanged(i, i, {Qt::CheckStateRole});
}

void TSmsPickModel::SetAllChecked(bool checked) {
    // With no rows the last index below would be row -1, which is not a valid index for
    // dataChanged.
    if (FRows.isEmpty())
        return;
    std::fill(FChecked.begin(), FChecked.end(), checked);
    emit dataChanged(index(0, 0), index(static_cast<int>(FRows.size()) - 1, 0),
                     {Qt::CheckStateRole});
}

QList<TSmsReceiver> TSmsPickModel::CheckedReceivers() const {
    QList<TSmsReceiver> chosen;
    for (int i = 0; i < FRows.size(); ++i) {
        if (IsChecked(i))
            chosen.append({FRows.at(i).NickName, FRows.at(i).PhoneNum});
    }
    return chosen;
}
