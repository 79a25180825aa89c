#pragma once

#include "CrmContext.h"

#include <CrmLookups.h>
#include <DeptStore.h>
#include <QDialog>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStandardItemModel;
class QTableView;

// "部门管理": the departments with their SMS balance, the input panel, the
// modules a department may use ("权限") and its SMS top-ups (the grid's
// context menu "短信充值"). Browsing or editing one department at a time.
class TfrmDept : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDept(const TCrmContext& ctx, QWidget* parent = nullptr);

    enum class TState { Browsing, Adding, Editing };
    TState State() const { return FState; }

    void StartAdd();
    void StartEdit();
    void CancelEdit();
    void Save();
    void DeleteCurrent();
    // "权限": the modules of the department being added or edited; kept in
    // the row until "保存".
    void EditModules();
    // "短信充值" for the current department.
    void OpenSmsTopUps();
    // A click on a column title.
    void SortByColumn(int column);
    void Reload();

    QString CurrentDeptId() const;
    bool SelectDept(const QString& deptId);
    QString EditedModules() const { return FModules; }
    void SetEditedModules(const QString& modules) { FModules = modules; }

    QTableView* Grid() const { return FGrid; }
    QStandardItemModel* Model() const { return FModel; }
    QAction* SmsAction() const { return FActSms; }

private:
    void BuildPanel();
    void SetState(TState state);
    void ShowCurrent();
    TDeptRow EditedRow() const;
    void ShowStatementError(const QString& error);

    TCrmContext FCtx;
    TCrmGridSort FSort;
    TState FState = TState::Browsing;
    QString FModules;
    QList<TDeptRow> FRows;

    QTableView* FGrid = nullptr;
    QStandardItemModel* FModel = nullptr;
    QLabel* FRowCount = nullptr;
    QWidget* FPanel = nullptr;
    QLineEdit* FDeptID = nullptr;
    QLineEdit* FDeptName = nullptr;
    QSpinBox* FChatRoomNums = nullptr;
    QSpinBox* FChatManNums = nullptr;
    QLineEdit* FNotes = nullptr;
    QPushButton* FAdd = nullptr;
    QPushButton* FEdit = nullptr;
    QPushButton* FDelete = nullptr;
    QPushButton* FSave = nullptr;
    QPushButton* FModulesButton = nullptr;
    QAction* FActSms = nullptr;
};
