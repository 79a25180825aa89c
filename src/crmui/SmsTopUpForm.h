#pragma once

#include "CrmContext.h"

#include <QDialog>
#include <SmsQuota.h>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

// What the department's and the user's SMS top-up windows share: the grid
// of one target's top-ups (newest first), the amount and remark fields and
// "新增", "编辑", "删除", "保存" with the CRM forms' locking. Subclasses say
// where the rows come from and how a change is written.
class TSmsTopUpForm : public QDialog {
    Q_OBJECT
public:
    // Browsing or editing a top-up (new: PID 0).
    bool IsEditing() const { return FEditingPid.has_value(); }
    QTableView* Grid() const { return FGrid; }
    QStandardItemModel* Model() const { return FModel; }

    void StartAdd();
    void StartEdit();
    void Save();
    void DeleteCurrent();
    void Reload();

signals:
    // A top-up was saved or deleted: the balances changed.
    void BalanceChanged();

protected:
    TSmsTopUpForm(const TCrmContext& ctx, const QString& caption, const QString& targetTitle,
                  QWidget* parent);
    // Builds the grid and fields; subclasses call it once their own members
    // are ready, since it reads the rows through them.
    void Build(QWidget* header = nullptr);

    virtual std::optional<QList<TSmsTopUp>> ReadRows(QString* error) const = 0;
    virtual TSmsChange AddTopUp(int nums, const QString& remark) const = 0;
    virtual TSmsChange EditTopUp(qint64 pid, int nums, const QString& remark) const = 0;
    virtual TSmsChange RemoveTopUp(qint64 pid) const = 0;
    // Whether saved top-ups may be edited and deleted here.
    virtual bool MayChangeSaved() const { return true; }
    // After every reload (balances may have moved).
    virtual void AfterReload() {}

    void ShowStatementError(const QString& error);

    TCrmContext FCtx;

private:
    qint64 CurrentPid() const;
    void ShowCurrent();
    void SetEditing(std::optional<qint64> pid, QPushButton* pressed);
    void Report(const TSmsChange& change);
    bool SelectPid(qint64 pid);

    QString FTargetTitle;
    QTableView* FGrid = nullptr;
    QStandardItemModel* FModel = nullptr;
    QWidget* FPanel = nullptr;
    QLineEdit* FAmount = nullptr;
    QLineEdit* FRemark = nullptr;
    QPushButton* FAdd = nullptr;
    QPushButton* FEdit = nullptr;
    QPushButton* FDelete = nullptr;
    QPushButton* FSave = nullptr;
    std::optional<qint64> FEditingPid;
};
