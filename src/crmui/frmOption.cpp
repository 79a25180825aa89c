/*
 * Check-box editor for a module list. Both entry points end in Fill, which rebuilds the list from
 * the menu commands and ticks the codes held, and then open the dialog without waiting. On saving,
 * CheckedModules turns the ticks back into a list text, which leaves through the Chosen signal.
 * Nothing is written to the database here, so a caller has to connect to Chosen to get the result.
 */
#include "frmOption.h"

#include "CrmForms.h"

#include <CommandCatalog.h>
#include <ListMembership.h>
#include <MessageBoxService.h>
#include <ModuleList.h>
#include <OperatorStore.h>
#include <QDebug>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Holds the numeric command code of an entry, so CheckedModules needn't parse it out of the
// caption.
constexpr int CodeRole = Qt::UserRole;

} // namespace

TfrmOption::TfrmOption(const TCrmContext& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), FCtx(ctx),
      FList(new QListWidget(this)) {
    setObjectName(QStringLiteral("frmOption"));
    setWindowTitle(QStringLiteral("权限设置"));
    setWindowModality(Qt::WindowModal);
    FList->setObjectName(QStringLiteral("lstModules"));

    auto* all = CrmButton(QStringLiteral("全选"), QStringLiteral("btnAll"), this);
    auto* none = CrmButton(QStringLiteral("取消"), QStringLiteral("btnNone"), this);
    auto* save = CrmButton(QStringLiteral("保存"), QStringLiteral("btnSave"), this);
    auto* quit = CrmButton(QStringLiteral("退出"), QStringLiteral("btnQuit"), this);
    connect(all, &QPushButton::clicked, this, [this] { CheckAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { CheckAll(false); });
    connect(save, &QPushButton::clicked, this, &TfrmOption::Save);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(all);
    buttons->addWidget(none);
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(quit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FList, 1);
    layout->addLayout(buttons);
    resize(320, 480);
}

// Starts from an empty list, so the same dialog can be filled again for another row. A code in
// modules that gets no entry here is also missing from the saved result: with modules "0,5,7" and
// offered "0,5", only 5 is listed and 7 is gone after saving.
void TfrmOption::Fill(const QString& modules, const QString* offered) {
    FList->clear();
    // The main menu's own entries, so a new coded command appears here
    // without a second list to keep.
    for (const TCommandItem& item : MenuCommands()) {
        // Only a command with a code can be granted; 0 marks an entry without one.
        if (item.IsSeparator() || item.Code == 0)
            continue;
        const QString code = QString::number(item.Code);
        // A null pointer means no limit, which differs from an empty list: that one is still
        // searched for each code.
        if (offered && !HasModule(code, *offered))
            continue;
        // Passing FList as parent appends the entry and gives the list ownership. The two-argument
        // arg() replaces both markers in one pass, so a percent sign in a caption is left alone.
        auto* entry =
            new QListWidgetItem(QStringLiteral("%1  (%2)").arg(item.Caption, code), FList);
        entry->setData(CodeRole, item.Code);
        entry->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        entry->setCheckState(HasModule(code, modules) ? Qt::Checked : Qt::Unchecked);
    }
}

void TfrmOption::EditForDepartment(const QString& modules) {
    Fill(modules, nullptr);
    open();
}

void TfrmOption::EditForUser(const QString& userDeptId, const QString& modules) {
    QString error;
    const QString offered =
        TOperatorStore(FCtx.Db(), FCtx.Dialect()).DeptModules(userDeptId, &error);
    if (!error.isEmpty()) {
        qWarning("CRM permissions: %s", qPrintable(error));
        TMessageBoxService::OpenError(this, error, QStringLiteral("错误"));
    }
    // The pointer to the local list is good enough, as Fill uses it only during the call.
    Fill(modules, &offered);
    open();
}

void TfrmOption::CheckAll(bool checked) {
    for (int row = 0; row < FList->count(); ++row)
        FList->item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

QString TfrmOption::CheckedModules() const {
    QList<int> codes;
    for (int row = 0; row < FList->count(); ++row) {
        const QListWidgetItem* entry = FList->item(row);
        if (entry->checkState() == Qt::Checked)
            codes << entry->data(CodeRole).toInt();
    }
    return ModuleListOf(codes);
}

// Chosen goes out before the dialog closes, so directly connected slots run while it is still
// open.
void TfrmOption::Save() {
    emit Chosen(CheckedModules());
    accept();
}
