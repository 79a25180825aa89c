#pragma once

#include "CrmContext.h"

#include <OperatorStore.h>
#include <QDialog>
#include <QSqlQueryModel>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

// The user list: shown words for the coded columns, and the pale yellow
// of a customer account no customer row refers to.
class TOperatorListModel : public QSqlQueryModel {
    Q_OBJECT
public:
    using QSqlQueryModel::QSqlQueryModel;

    bool Load(QSqlDatabase db, const TCrmStatement& statement, QString* error);
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    QString Text(int row, const QString& column) const;
    int RowOf(const QString& operId);
};

// "用户管理": the users this user may see, their search, the add/edit/cancel
// form, permissions, login restriction, password reset, the IB teacher
// mark and the ways into the relation and SMS top-up windows. Modal to its
// parent; the connection closes when the last window holding it goes.
class TfrmOperator : public QDialog {
    Q_OBJECT
public:
    // resetPassword: what "重置密码" sets (the "[CRM] ResetPassword"
    // setting).
    TfrmOperator(const TCrmContext& ctx, const QString& resetPassword, QWidget* parent = nullptr);

    enum class TState { Browsing, Adding, Editing };
    TState State() const { return FState; }

    void Search();
    void Refresh();
    void AddOrCancel();
    void EditOrCancel();
    void Save();
    void DeleteCurrent();
    void EditModules();
    void ResetPassword();
    void SetLoginAllowed(bool allowed);
    void SetTeacher(bool teacher);
    void OpenExpertRelations();
    void OpenUserRelations();
    void OpenSmsTopUp();
    void OpenSmsLog();

    QString CurrentOperId() const;
    bool MoveTo(const QString& operId);

    TOperatorListModel* Model() const { return FModel; }
    QTableView* Grid() const { return FGrid; }
    QWidget* InputPanel() const { return FPanel; }
    QLineEdit* OperIdEdit() const { return FOperID; }
    QComboBox* TypePicker() const { return FType; }
    QComboBox* DeptPicker() const { return FDept; }
    QComboBox* SexPicker() const { return FSex; }
    QLineEdit* NameEdit() const { return FOperName; }
    QLineEdit* MobileEdit() const { return FMobile; }
    QLineEdit* NotesEdit() const { return FNotes; }
    QLineEdit* UpOperEdit() const { return FUpOper; }
    QPushButton* AddButton() const { return FAdd; }
    QPushButton* EditButton() const { return FEdit; }
    QPushButton* DeleteButton() const { return FDelete; }
    QPushButton* SaveButton() const { return FSave; }
    QPushButton* ModulesButton() const { return FModules; }
    QPushButton* ExpertsButton() const { return FExperts; }
    QPushButton* UsersButton() const { return FUsers; }
    QLineEdit* SearchId() const { return FSearchId; }
    QLineEdit* SearchName() const { return FSearchName; }
    QLineEdit* SearchMobile() const { return FSearchMobile; }
    QLabel* RowCountLabel() const { return FRowCount; }
    QLabel* SmsLabel() const { return FSms; }
    QList<QAction*> MenuActions() const { return FMenu; }
    // The module list of the row being edited ("权限" changes it).
    QString EditedModules() const { return FEditedModules; }

signals:
    // A user saved, deleted or changed from the context menu.
    void UsersChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsSuper() const;
    void BuildInputPanel();
    QWidget* BuildSearchRow();
    void Load(const TCrmStatement& rows);
    void ShowCount();
    void ShowSmsBalance();
    void SetState(TState state);
    void ShowRecord(const TOperatorRecord& record);
    TOperatorRecord RecordFromPanel() const;
    void ShowCurrent();
    void ShowStatementError(const QString& error);
    void Warn(const QString& text, QWidget* focus);
    TOperatorStore Store() const;

    TCrmContext FCtx;
    QString FResetPassword;
    TOperatorQuery FQuery;
    TCrmGridSort FSort;
    TCrmStatement FRows;
    TState FState = TState::Browsing;
    QString FEditedId;
    QString FEditedModules = QStringLiteral("0");
    int FEditedType = 0;

    TOperatorListModel* FModel;
    QTableView* FGrid;
    QWidget* FPanel = nullptr;
    QLineEdit* FOperID = nullptr;
    QComboBox* FType = nullptr;
    QComboBox* FDept = nullptr;
    QLabel* FDeptLabel = nullptr;
    QComboBox* FSex = nullptr;
    QLineEdit* FOperName = nullptr;
    QLineEdit* FMobile = nullptr;
    QLineEdit* FNotes = nullptr;
    QLineEdit* FUpOper = nullptr;
    QPushButton* FAdd = nullptr;
    QPushButton* FEdit = nullptr;
    QPushButton* FDelete = nullptr;
    QPushButton* FSave = nullptr;
    QPushButton* FModules = nullptr;
    QPushButton* FExperts = nullptr;
    QPushButton* FUsers = nullptr;
    QLineEdit* FSearchId = nullptr;
    QLineEdit* FSearchName = nullptr;
    QLineEdit* FSearchMobile = nullptr;
    QPushButton* FSearchButton = nullptr;
    QLabel* FRowCount = nullptr;
    QLabel* FSms = nullptr;
    QList<QAction*> FMenu;
};
