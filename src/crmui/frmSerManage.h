#pragma once

#include "CrmContext.h"

#include <DeptServiceStore.h>
#include <QDialog>
#include <QString>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

// "服务管理": the four service addresses of a department. A super
// administrator chooses the department ("所属部门"); everyone else edits his
// own. "确定" checks the addresses, saves the department's row (making it
// when there is none) and closes; "取消" closes. Modal and on top; the
// caller sets WA_DeleteOnClose (which lets go of the connection) and calls
// open().
class TfrmSerManage : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSerManage(const TCrmContext& ctx, QWidget* parent = nullptr);

    // The addresses the signed-in user's pages use now (the service's own
    // when his department has none): shown for his department while it has
    // no addresses of its own, so saving one address keeps the others.
    void ShowAddressesInUse(const TDeptServices& inUse);

    // The department whose row is shown and saved.
    QString DeptID() const;

    QComboBox* DeptBox() const { return FDept; } // null unless super administrator
    QLineEdit* QuotationEdit() const { return FQuotation; }
    QLineEdit* ResearchEdit() const { return FResearch; }
    QLineEdit* KnowledgeEdit() const { return FKnowledge; }
    QLineEdit* ActivitiesEdit() const { return FActivities; }
    QPushButton* OkButton() const { return FOk; }

signals:
    // The signed-in user's own department was saved: these are the
    // addresses his pages use from now on.
    void AddressesSaved(QString quotation, QString research, QString knowledge, QString activities);

private:
    void LoadRow();
    std::optional<TDeptServices> FInUse;
    void Save();
    void ShowStatementError(const QString& error);

    TCrmContext FCtx;
    QComboBox* FDept = nullptr;
    QLineEdit* FQuotation;
    QLineEdit* FResearch;
    QLineEdit* FKnowledge;
    QLineEdit* FActivities;
    QPushButton* FOk;
};
