/*
 * Runs department upkeep as a small state machine over one grid and one input panel. Reload reads
 * the departments in FSort order into FRows and mirrors them into FModel, so a grid row number is
 * also an index into FRows. While browsing, a change of row makes ShowCurrent copy that department
 * to the panel; StartAdd and StartEdit lock the grid and open the panel until Save or CancelEdit
 * goes back to browsing. FModules travels with the panel fields although no widget shows it.
 */
#include "frmDept.h"

#include "CrmForms.h"
#include "frmDeptSms.h"
#include "frmOption.h"

#include <MessageBoxService.h>
#include <QAction>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// One grid column: the field name handed to FSort, and the plain title that passes through
// FSort.Title on its way to the header.
struct TDeptColumn {
    QString Field;
    QString Title;
};

// The order must match the items Reload appends, and the code must stay first, because
// CurrentDeptId and SelectDept read column 0. A clicked column number is looked up here too:
// column 2 sorts by SmsNum.
const QList<TDeptColumn>& Columns() {
    static const QList<TDeptColumn> columns = {
        {QStringLiteral("DeptID"), QStringLiteral("部门编码")},
        {QStringLiteral("DeptName"), QStringLiteral("部门名称")},
        {QStringLiteral("SmsNum"), QStringLiteral("短信余额")},
        {QStringLiteral("ChatRoomNums"), QStringLiteral("互动区数量")},
        {QStringLiteral("ChatManNums"), QStringLiteral("互动区人员数量")},
        {QStringLiteral("Notes"), QStringLiteral("备注")},
    };
    return columns;
}

// The add and edit buttons double as cancel buttons. SetState swaps their captions, while the
// click handlers go by FState and not by the text.
const QString AddText = QStringLiteral("新增");
const QString EditText = QStringLiteral("编辑");
const QString CancelText = QStringLiteral("取消");

QStandardItem* Number(int value) {
    auto* item = new QStandardItem(QString::number(value));
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

// All widgets exist before SetState touches them, and the browsing state is set before Reload,
// which then makes the first department current if there is one.
TfrmDept::TfrmDept(const TCrmContext& ctx, QWidget* parent)
    : QDialog(parent), FCtx(ctx), FSort(TDeptStore::GridSort()) {
    setObjectName(QStringLiteral("frmDept"));
    setWindowTitle(QStringLiteral("部门管理"));

    FModel = new QStandardItemModel(0, Columns().size(), this);
    FGrid = new QTableView(this);
    FGrid->setObjectName(QStringLiteral("grdDept"));
    FGrid->setModel(FModel);
    FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    FGrid->horizontalHeader()->setSectionsClickable(true);
    FGrid->horizontalHeader()->setStretchLastSection(true);
    FGrid->verticalHeader()->hide();

    auto* count = new QHBoxLayout;
    count->addWidget(new QLabel(QStringLiteral("记录条数："), this));
    FRowCount = new QLabel(this);
    FRowCount->setObjectName(QStringLiteral("lblRowCount"));
    count->addWidget(FRowCount);
    count->addStretch();

    BuildPanel();

    FAdd = CrmButton(AddText, QStringLiteral("btnAdd"), this);
    FEdit = CrmButton(EditText, QStringLiteral("btnEdit"), this);
    FDelete = CrmButton(QStringLiteral("删除"), QStringLiteral("btnDelete"), this);
    FSave = CrmButton(QStringLiteral("保存"), QStringLiteral("btnSave"), this);
    FModulesButton = CrmButton(QStringLiteral("权限"), QStringLiteral("btnModules"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {FAdd, FEdit, FDelete, FSave, FModulesButton})
        buttons->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FGrid, 1);
    layout->addLayout(count);
    layout->addWidget(FPanel);
    layout->addLayout(buttons);

    FActSms = new QAction(QStringLiteral("短信充值"), this);
    connect(FActSms, &QAction::triggered, this, &TfrmDept::OpenSmsTopUps);
    // The action belongs to the dialog, so it outlives each menu, which deletes itself on closing.
    // A table view reports the point in viewport coordinates, hence the mapping through the
    // viewport.
    connect(FGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (FState != TState::Browsing || CurrentDeptId().isEmpty())
            return;
        auto* menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addAction(FActSms);
        menu->popup(FGrid->viewport()->mapToGlobal(at));
    });
    connect(FGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfrmDept::SortByColumn);
    // The selection model exists only since setModel; giving the grid another model later would
    // replace it and lose this connection.
    connect(FGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { ShowCurrent(); });
    connect(FAdd, &QPushButton::clicked, this,
            [this] { FState == TState::Browsing ? StartAdd() : CancelEdit(); });
    connect(FEdit, &QPushButton::clicked, this,
            [this] { FState == TState::Browsing ? StartEdit() : CancelEdit(); });
    connect(FDelete, &QPushButton::clicked, this, &TfrmDept::DeleteCurrent);
    connect(FSave, &QPushButton::clicked, this, &TfrmDept::Save);
    connect(FModulesButton, &QPushButton::clicked, this, &TfrmDept::EditModules);

    TCrmFormKeys::Install(this);
    resize(760, 520);
    SetState(TState::Browsing);
    Reload();
}

// Every input is a child of FPanel, so SetState can lock them together and Save can check them
// through that one widget. The text limits come from TDeptStore's own constants.
void TfrmDept::BuildPanel() {
    FPanel = new QWidget(this);
    FPanel->setObjectName(QStringLiteral("pnlInput"));
    auto* grid = new QGridLayout(FPanel);
    FDeptID = new QLineEdit(FPanel);
    FDeptID->setObjectName(QStringLiteral("edDeptID"));
    FDeptID->setToolTip(QStringLiteral("部门编码"));
    FDeptID->setProperty("crmRequired", true);
    FDeptID->setMaxLength(TDeptStore::MaxIdLength);
    // Codes are keys other tables carry: letters and digits only.
    FDeptID->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[A-Za-z0-9]*")), FDeptID));
    FDeptName = new QLineEdit(FPanel);
    FDeptName->setObjectName(QStringLiteral("edDeptName"));
    FDeptName->setToolTip(QStringLiteral("部门名称"));
    FDeptName->setProperty("crmRequired", true);
    FDeptName->setMaxLength(TDeptStore::MaxNameLength);
    FChatRoomNums = new QSpinBox(FPanel);
    FChatRoomNums->setObjectName(QStringLiteral("spChatRoomNums"));
    FChatRoomNums->setToolTip(QStringLiteral("互动区数量"));
    FChatManNums = new QSpinBox(FPanel);
    FChatManNums->setObjectName(QStringLiteral("spChatManNums"));
    FChatManNums->setToolTip(QStringLiteral("互动区人员数量"));
    for (QSpinBox* spin : {FChatRoomNums, FChatManNums})
        spin->setRange(0, 100000);
    FNotes = new QLineEdit(FPanel);
    FNotes->setObjectName(QStringLiteral("edNotes"));
    FNotes->setToolTip(QStringLiteral("备注"));
    FNotes->setMaxLength(TDeptStore::MaxNotesLength);

    grid->addWidget(new QLabel(QStringLiteral("部门编码"), FPanel), 0, 0);
    grid->addWidget(FDeptID, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("部门名称"), FPanel), 0, 2);
    grid->addWidget(FDeptName, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("互动区数量"), FPanel), 1, 0);
    grid->addWidget(FChatRoomNums, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("互动区人员数量"), FPanel), 1, 2);
    grid->addWidget(FChatManNums, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("备注"), FPanel), 2, 0);
    grid->addWidget(FNotes, 2, 1, 1, 3);
    grid->setColumnStretch(3, 1);
}

// For failures other than the two refusals the store words itself, a code already taken and a
// department that still has users; those are shown as plain information.
void TfrmDept::ShowStatementError(const QString& error) {
    qWarning() << "CRM departments:" << error;
    TMessageBoxService::OpenError(this, error, QStringLiteral("错误"));
}

// The one place that changes FState, so buttons, grid and panel cannot drift from it. Entering an
// edit leaves the panel's contents alone; returning to browsing refills them from FRows, which is
// how a cancelled edit is undone.
void TfrmDept::SetState(TState state) {
    FState = state;
    const bool editing = state != TState::Browsing;
    // A disabled grid keeps the user from moving to another row, or sorting, in the middle of an
    // edit.
    FGrid->setEnabled(!editing);
    SetPanelEditable(FPanel, editing);
    // The code is the users' key to their department: it is set once.
    FDeptID->setEnabled(state == TState::Adding);
    FAdd->setText(state == TState::Adding ? CancelText : AddText);
    FEdit->setText(state == TState::Editing ? CancelText : EditText);
    FAdd->setEnabled(state != TState::Editing);
    // While editing, this button must stay usable as cancel; while browsing, it needs a department
    // to edit. While adding, the other button does the cancelling.
    FEdit->setEnabled(state != TState::Adding && (editing || !CurrentDeptId().isEmpty()));
    FDelete->setEnabled(!editing && !CurrentDeptId().isEmpty());
    FSave->setEnabled(editing);
    FModulesButton->setEnabled(editing);
    if (!editing)
        ShowCurrent();
}

// Empty when the grid has no current row, which the callers take as nothing to act on.
QString TfrmDept::CurrentDeptId() const {
    const QModelIndex current = FGrid->currentIndex();
    return current.isValid() ? FModel->item(current.row(), 0)->text() : QString();
}

// Ignored while adding or editing, so a row change or a reload cannot overwrite what the user has
// typed.
void TfrmDept::ShowCurrent() {
    if (FState != TState::Browsing)
        return;
    const QModelIndex current = FGrid->currentIndex();
    // value() yields a default row for an index outside the list. That covers the moment in Reload
    // when FRows is already shorter than the grid, and an invalid index likewise blanks the panel.
    const TDeptRow row = current.isValid() ? FRows.value(current.row()) : TDeptRow();
    FDeptID->setText(row.DeptID);
    FDeptName->setText(row.DeptName);
    FChatRoomNums->setValue(row.ChatRoomNums);
    FChatManNums->setValue(row.ChatManNums);
    FNotes->setText(row.Notes);
    // Reset along with the fields, so modules chosen in an abandoned edit are dropped too.
    FModules = row.DeptEnumModule;
    FEdit->setEnabled(current.isValid());
    FDelete->setEnabled(current.isValid());
}

// Keeps the place by department code, since after a sort or a delete the same row number may mean
// another department. A failed read is reported and leaves the grid empty.
void TfrmDept::Reload() {
    const QString keep = CurrentDeptId();
    QString error;
    const auto rows = TDeptStore(FCtx.Db()).List(FSort, &error);
    if (!rows)
        ShowStatementError(error);
    // Replaced before the model rows, because row changes during the rebuild call ShowCurrent,
    // which reads FRows.
    FRows = rows.value_or(QList<TDeptRow>());
    FModel->removeRows(0, FModel->rowCount());
    for (const TDeptRow& row : FRows)
        FModel->appendRow({new QStandardItem(row.DeptID), new QStandardItem(row.DeptName),
                           Number(row.SmsNum), Number(row.ChatRoomNums), Number(row.ChatManNums),
                           new QStandardItem(row.Notes)});
    for (int column = 0; column < Columns().size(); ++column)
        FModel->setHeaderData(column, Qt::Horizontal,
                              FSort.Title(Columns()[column].Field, Columns()[column].Title));
    FRowCount->setText(QString::number(FRows.size()));
    // When the kept code is gone, for example after its deletion, the first row becomes current.
    // With no rows at all, the ShowCurrent call that follows still blanks the panel and turns off
    // edit and delete.
    if (!SelectDept(keep) && !FRows.isEmpty())
        FGrid->setCurrentIndex(FModel->index(0, 0));
    ShowCurrent();
}

// The match is exact and case-sensitive; without one the current row stays where it was.
bool TfrmDept::SelectDept(const QString& deptId) {
    if (deptId.isEmpty())
        return false;
    for (int row = 0; row < FModel->rowCount(); ++row) {
        if (FModel->item(row, 0)->text() == deptId) {
            FGrid->setCurrentIndex(FModel->index(row, 0));
            return true;
        }
    }
    return false;
}

// A new order is read from the database rather than sorted in the model, which would break the
// match between grid rows and FRows.
void TfrmDept::SortByColumn(int column) {
    if (FState != TState::Browsing || column < 0 || column >= Columns().size())
        return;
    if (FSort.Click(Columns()[column].Field))
        Reload();
}

// The grid's current row stays current behind the emptied panel, so cancelling brings that
// department back.
void TfrmDept::StartAdd() {
    if (FState != TState::Browsing)
        return;
    SetState(TState::Adding);
    FDeptID->clear();
    FDeptName->clear();
    FChatRoomNums->setValue(0);
    FChatManNums->setValue(0);
    FNotes->clear();
    FModules = QStringLiteral("0");
    FDeptID->setFocus();
}

void TfrmDept::StartEdit() {
    if (FState != TState::Browsing || CurrentDeptId().isEmpty())
        return;
    SetState(TState::Editing);
    FDeptName->setFocus();
}

// Nothing needs undoing in the database: until Save, an edit lives in the panel and FModules
// alone.
void TfrmDept::CancelEdit() {
    SetState(TState::Browsing);
}

// Code and name lose their outer spaces, so a name of blanks becomes empty; notes go as typed. An
// empty FModules is written as "0", the same value a new department starts with.
TDeptRow TfrmDept::EditedRow() const {
    TDeptRow row;
    row.DeptID = FDeptID->text().trimmed();
    row.DeptName = FDeptName->text().trimmed();
    row.ChatRoomNums = FChatRoomNums->value();
    row.ChatManNums = FChatManNums->value();
    row.Notes = FNotes->text();
    row.DeptEnumModule = FModules.isEmpty() ? QStringLiteral("0") : FModules;
    return row;
}

// A failed save leaves state and panel untouched, so the user can correct the entry and try again.
void TfrmDept::Save() {
    if (FState == TState::Browsing || !CheckRequired(FPanel))
        return;
    // Must be taken before the return to browsing, which refills the panel from the old FRows.
    const TDeptRow row = EditedRow();
    const TDeptStore store(FCtx.Db());
    QString error;
    const bool saved =
        FState == TState::Adding ? store.Insert(row, &error) : store.Update(row, &error);
    if (!saved) {
        if (error == TDeptStore::IdTakenText()) {
            TMessageBoxService::OpenInfo(this, error);
            FDeptID->setFocus();
        } else {
            ShowStatementError(error);
        }
        return;
    }
    // Browsing has to come first, since ShowCurrent does nothing in the other states. Reload
    // returns to the row that was current before; after an add, SelectDept then moves on to the
    // new department.
    SetState(TState::Browsing);
    Reload();
    SelectDept(row.DeptID);
}

void TfrmDept::DeleteCurrent() {
    // The callback deletes the code taken here, not whatever row is current when the answer comes.
    const QString deptId = CurrentDeptId();
    if (FState != TState::Browsing || deptId.isEmpty())
        return;
    AskDeleteRecord(this, [this, deptId]() {
        QString error;
        if (!TDeptStore(FCtx.Db()).Delete(deptId, &error)) {
            if (error == TDeptStore::HasUsersText())
                TMessageBoxService::OpenInfo(this, error);
            else
                ShowStatementError(error);
        }
        // Runs after a refusal as well, so the grid shows what the database holds in either case.
        Reload();
    });
}

void TfrmDept::EditModules() {
    if (FState == TState::Browsing)
        return;
    auto* option = new TfrmOption(FCtx, this);
    option->setAttribute(Qt::WA_DeleteOnClose);
    // The state is checked again when the choice arrives, so a late one cannot change FModules for
    // a department that is merely being browsed.
    connect(option, &TfrmOption::Chosen, this, [this](const QString& modules) {
        if (FState != TState::Browsing)
            FModules = modules;
    });
    option->EditForDepartment(FModules);
}

void TfrmDept::OpenSmsTopUps() {
    const QString deptId = CurrentDeptId();
    if (FState != TState::Browsing || deptId.isEmpty())
        return;
    auto* topUps = new TfrmDeptSms(FCtx, deptId, this);
    topUps->setAttribute(Qt::WA_DeleteOnClose);
    // The grid is read again at each balance change, so SmsNum follows while the top-up dialog is
    // still open.
    connect(topUps, &TSmsTopUpForm::BalanceChanged, this, &TfrmDept::Reload);
    topUps->open();
}
