#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <SmsPicker.h>
#include <vector>

// The picker's rows with a check mark each: a model, so a list of thousands
// of contacts opens as fast as a list of ten.
class TSmsPickModel : public QAbstractTableModel {
    Q_OBJECT

public:
    TSmsPickModel(QList<TSmsPickRow> rows, int viewerUserType, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void SetAllChecked(bool checked);
    bool IsChecked(int row) const { return FChecked[static_cast<size_t>(row)]; }
    void SetChecked(int row, bool checked);
    // The checked rows as receivers, with their full numbers.
    QList<TSmsReceiver> CheckedReceivers() const;
    const TSmsPickRow& Row(int row) const { return FRows.at(row); }

private:
    QList<TSmsPickRow> FRows;
    std::vector<bool> FChecked;
    int FViewerUserType = 0;
};
