#pragma once

#include "CrmContext.h"

#include <QDialog>
#include <QList>
#include <QString>

class QListWidget;

// "权限设置": the coded entries of the main window's menus as check boxes.
// It edits only the text of the row being edited: "保存" announces the new
// module list through Chosen and closes; the caller saves the row.
class TfrmOption : public QDialog {
    Q_OBJECT
public:
    explicit TfrmOption(const TCrmContext& ctx, QWidget* parent = nullptr);

    // Every coded entry, checked where modules holds its code; then shows
    // the editor (window-modal, returns at once).
    void EditForDepartment(const QString& modules);
    // Only the entries of the user's department's module list, checked
    // where the user's modules hold the code; then shows the editor.
    void EditForUser(const QString& userDeptId, const QString& modules);

    // "全选", "取消", "保存".
    void CheckAll(bool checked);
    void Save();
    // The list "0,…" of the checked entries in list order.
    QString CheckedModules() const;
    QListWidget* List() const { return FList; }

signals:
    void Chosen(const QString& modules);

private:
    // offered: the codes that may be offered, or every code when null.
    void Fill(const QString& modules, const QString* offered);

    TCrmContext FCtx;
    QListWidget* FList;
};
