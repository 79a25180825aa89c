#pragma once

#include "CrmContext.h"

#include <QDialog>
#include <QSqlQueryModel>

class QLabel;
class QTableView;

// The follow-up report's rows as the grid shows them: "跟进人", "客户",
// "市场分类", "手机号", "跟进日期", "跟进内容". Rows are fetched as the grid
// scrolls.
class TTraceListModel : public QSqlQueryModel {
    Q_OBJECT
public:
    using QSqlQueryModel::QSqlQueryModel;

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    QDate DateAt(int row) const;
    QString TextAt(int row) const;

private:
    QVariant Raw(int row, const QString& column) const;
};

// "跟进报告": the follow-ups of the customers this user may see, narrowed
// to the customer window's owner and department; a double click shows one.
class TfrmTraceList : public QDialog {
    Q_OBJECT
public:
    // owner, dept: the customer window's current choices, empty for any.
    TfrmTraceList(const TCrmContext& ctx, const QString& owner, const QString& dept,
                  QWidget* parent = nullptr);

    TTraceListModel* Model() const { return FModel; }

private:
    void Load(const QString& owner, const QString& dept);
    void ShowDetail(const QModelIndex& index);

    TCrmContext FCtx;
    TTraceListModel* FModel = nullptr;
    QTableView* FGrid = nullptr;
    QLabel* FTotal = nullptr;
};
