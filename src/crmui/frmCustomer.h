#pragma once

#include "CrmContext.h"

#include <CustomerQuery.h>
#include <QList>
#include <QWidget>

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;
class TCustomerListModel;
class TfrmCustAdd;
class TCustomerRangeSelection;

// "客户管理": the customers the signed-in user may see, their search, totals
// and colours, and the way into the customer, follow-up and reassignment
// dialogs. A top-level window of its own; closing it destroys it.
class TfrmCustomer : public QWidget {
    Q_OBJECT
public:
    explicit TfrmCustomer(const TCrmContext& ctx, QWidget* parent = nullptr);

    // "查询": the search conditions of the panel over the rows this user may
    // see, then the totals.
    void Search();
    // "刷新": the current statement again (before any search, the rows this
    // user may see) with the totals.
    void Refresh();
    // "清空查询条件".
    void ClearConditions();
    void AddCustomer();
    void EditCurrent(bool followUpsFirst);
    void DeleteSelected();
    void ReassignSelected();
    void OpenTraceReport();
    void PickGoodsCodes();

    // The search conditions the panel holds now.
    TCustomerSearch Conditions() const;
    QList<qint64> SelectedNos() const;
    // Moves the grid to the customer (fetching pages as needed).
    bool MoveToCustomer(qint64 no);

    TCustomerListModel* Model() const { return FModel; }
    QTableView* Grid() const { return FGrid; }
    TCustomerRangeSelection* RangeSelection() const { return FRange; }
    QAction* FollowUpAction() const { return FActFollowUp; }
    QAction* ReassignAction() const { return FActReassign; }
    QAction* EditAction() const { return FActEdit; }
    QAction* DeleteAction() const { return FActDelete; }

private:
    void BuildSearchPanel(QWidget* panel);
    QWidget* BuildTotalsBar();
    void ShowTotals();
    void ShowStatementError(const QString& error);
    void AfterSave(qint64 no);
    TfrmCustAdd* CustomerDialog();

    TCrmContext FCtx;
    TCustomerQuery FQuery;
    TCustomerListModel* FModel;
    QTableView* FGrid;
    TCustomerRangeSelection* FRange;

    QComboBox* FOwner = nullptr;
    QLineEdit* FCustText = nullptr;
    QComboBox* FMarketType = nullptr;
    QComboBox* FStatus = nullptr;
    QComboBox* FTradeMethod = nullptr;
    QComboBox* FStock = nullptr;
    QLineEdit* FGoods = nullptr;
    QToolButton* FGoodsButton = nullptr;
    QComboBox* FDept = nullptr;
    QLabel* FDeptLabel = nullptr;
    QDateEdit* FFrom = nullptr;
    QDateEdit* FTo = nullptr;
    QComboBox* FDateKind = nullptr;
    QComboBox* FMobileOperator = nullptr;
    QComboBox* FLumora = nullptr;
    QPushButton* FSearchButton = nullptr;
    QPushButton* FRefreshButton = nullptr;
    QPushButton* FAddButton = nullptr;
    QPushButton* FReportButton = nullptr;
    QToolButton* FClearButton = nullptr;

    QLabel* FRowCount = nullptr;
    QLabel* FMoneys = nullptr;
    QLabel* FLumoraCount = nullptr;
    QLabel* FFollowing = nullptr;
    QLabel* FOpened = nullptr;
    QLabel* FTrading = nullptr;

    QAction* FActFollowUp = nullptr;
    QAction* FActReassign = nullptr;
    QAction* FActEdit = nullptr;
    QAction* FActDelete = nullptr;
};
