/*
 * Runs a small browse-or-edit state machine over a grid of top-ups. FEditingPid holds the state:
 * empty while browsing, 0 for a new top-up, otherwise the PID being changed. SetEditing is the one
 * place that switches it and locks or frees the grid, fields and buttons to match. Save parses the
 * amount, lets the subclass write it, then goes back to browsing and reads the rows again; a
 * refused or failed change keeps the edit open. Build must run before the other methods, because
 * it creates the widgets they use.
 */
#include "SmsTopUpForm.h"

#include "CrmForms.h"

#include <MessageBoxService.h>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString AddText = QStringLiteral("新增");
const QString EditText = QStringLiteral("编辑");
const QString CancelText = QStringLiteral("取消");

// Model column numbers. The header labels in Build and the items appended in Reload follow this
// same order, so a column moved here must move there too.
enum TColumn { DateColumn, TargetColumn, NumsColumn, RemarkColumn };

} // namespace

TSmsTopUpForm::TSmsTopUpForm(const TCrmContext& ctx, const QString& caption,
                             const QString& targetTitle, QWidget* parent)
    : QDialog(parent), FCtx(ctx), FTargetTitle(targetTitle) {
    setWindowTitle(caption);
}

void TSmsTopUpForm::Build(QWidget* header) {
    auto* layout = new QVBoxLayout(this);
    if (header)
        layout->addWidget(header);

    FModel = new QStandardItemModel(0, 4, this);
    FModel->setHorizontalHeaderLabels({QStringLiteral("充值时间"), FTargetTitle,
                                       QStringLiteral("充值数量"), QStringLiteral("备注")});
    FGrid = new QTableView(this);
    FGrid->setObjectName(QStringLiteral("grdTopUps"));
    FGrid->setModel(FModel);
    FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid->horizontalHeader()->setStretchLastSection(true);
    FGrid->verticalHeader()->hide();
    layout->addWidget(FGrid, 1);

    FPanel = new QWidget(this);
    FPanel->setObjectName(QStringLiteral("pnlInput"));
    auto* fields = new QGridLayout(FPanel);
    FAmount = new QLineEdit(FPanel);
    FAmount->setObjectName(QStringLiteral("edAmount"));
    FAmount->setToolTip(QStringLiteral("充值数量"));
    // Digits only, so a sign, a fraction or a word cannot even be typed.
    FAmount->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(TSmsAmount::MaxDigits)), FAmount));
    FAmount->setMaxLength(TSmsAmount::MaxDigits);
    FRemark = new QLineEdit(FPanel);
    FRemark->setObjectName(QStringLiteral("edRemark"));
    FRemark->setToolTip(QStringLiteral("备注"));
    FRemark->setMaxLength(TSmsAmount::MaxRemarkLength);
    fields->addWidget(new QLabel(QStringLiteral("充值数量"), FPanel), 0, 0);
    fields->addWidget(FAmount, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("备注"), FPanel), 1, 0);
    fields->addWidget(FRemark, 1, 1);
    layout->addWidget(FPanel);

    FAdd = CrmButton(AddText, QStringLiteral("btnAdd"), this);
    FEdit = CrmButton(EditText, QStringLiteral("btnEdit"), this);
    FDelete = CrmButton(QStringLiteral("删除"), QStringLiteral("btnDelete"), this);
    FSave = CrmButton(QStringLiteral("保存"), QStringLiteral("btnSave"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {FAdd, FEdit, FDelete, FSave})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    // While editing, SetEditing leaves just the pressed button of the pair enabled, relabelled as
    // cancel, so a click during an edit means giving it up.
    connect(FAdd, &QPushButton::clicked, this, [this] {
        if (IsEditing())
            SetEditing(std::nullopt, nullptr);
        else
            StartAdd();
    });
    connect(FEdit, &QPushButton::clicked, this, [this] {
        if (IsEditing())
            SetEditing(std::nullopt, nullptr);
        else
            StartEdit();
    });
    connect(FDelete, &QPushButton::clicked, this, &TSmsTopUpForm::DeleteCurrent);
    connect(FSave, &QPushButton::clicked, this, &TSmsTopUpForm::Save);
    // Has to come after setModel, which gives the view a new selection model.
    connect(FGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { ShowCurrent(); });

    TCrmFormKeys::Install(this);
    resize(640, 420);
    // Locks the fields before the first read; Reload then fills them from the first row and sets
    // the buttons.
    SetEditing(std::nullopt, nullptr);
    Reload();
}

void TSmsTopUpForm::ShowStatementError(const QString& error) {
    qWarning() << "SMS top-ups:" << error;
    TMessageBoxService::OpenError(this, error, QStringLiteral("错误"));
}

// Returns 0 when no row is current, so callers treat 0 as nothing selected. The PID is kept in the
// date cell's user data.
qint64 TSmsTopUpForm::CurrentPid() const {
    const QModelIndex current = FGrid->currentIndex();
    if (!current.isValid())
        return 0;
    return FModel->item(current.row(), DateColumn)->data(Qt::UserRole).toLongLong();
}

// Leaves the fields alone during an edit, or a change of current row would overwrite what is being
// typed. With no current row it empties the fields and disables edit and delete.
void TSmsTopUpForm::ShowCurrent() {
    if (IsEditing())
        return;
    const QModelIndex current = FGrid->currentIndex();
    FAmount->setText(current.isValid() ? FModel->item(current.row(), NumsColumn)->text()
                                       : QString());
    FRemark->setText(current.isValid() ? FModel->item(current.row(), RemarkColumn)->text()
                                       : QString());
    const bool hasRow = current.isValid();
    FEdit->setEnabled(hasRow && MayChangeSaved());
    FDelete->setEnabled(hasRow && MayChangeSaved());
}

void TSmsTopUpForm::SetEditing(std::optional<qint64> pid, QPushButton* pressed) {
    // Set first, because ShowCurrent below returns early as long as an edit is on.
    FEditingPid = pid;
    const bool editing = pid.has_value();
    FGrid->setEnabled(!editing);
    SetPanelEditable(FPanel, editing);
    FAdd->setText(editing && pressed == FAdd ? CancelText : AddText);
    FEdit->setText(editing && pressed == FEdit ? CancelText : EditText);
    FAdd->setEnabled(!editing || pressed == FAdd);
    // Off when browsing just for the moment: ShowCurrent below turns it on again if there is a row
    // and MayChangeSaved allows it.
    FEdit->setEnabled(editing ? pressed == FEdit : false);
    FDelete->setEnabled(!editing);
    FSave->setEnabled(editing);
    if (!editing)
        ShowCurrent();
}

void TSmsTopUpForm::StartAdd() {
    if (IsEditing())
        return;
    SetEditing(0, FAdd);
    FAmount->clear();
    FRemark->clear();
    FAmount->setFocus();
}

void TSmsTopUpForm::StartEdit() {
    const qint64 pid = CurrentPid();
    // A PID of 0 has to be turned away, since SetEditing(0, ...) would make Save add a top-up
    // instead of changing one.
    if (IsEditing() || pid == 0 || !MayChangeSaved())
        return;
    SetEditing(pid, FEdit);
    FAmount->setFocus();
    FAmount->selectAll();
}

void TSmsTopUpForm::Report(const TSmsChange& change) {
    if (change.State == TSmsChange::Refused)
        TMessageBoxService::OpenInfo(this, change.Text);
    else if (change.State == TSmsChange::Failed)
        ShowStatementError(change.Text);
}

void TSmsTopUpForm::Save() {
    if (!IsEditing())
        return;
    QString why;
    const std::optional<int> nums = TSmsAmount::Parse(FAmount->text(), &why);
    if (!nums) {
        TMessageBoxService::OpenInfo(this, why);
        FAmount->setFocus();
        return;
    }
    // Copied now, because SetEditing below empties FEditingPid while the PID is still needed to
    // find the row again. With 0 Save calls AddTopUp; with 57, say, EditTopUp(57, ...).
    const qint64 pid = *FEditingPid;
    const TSmsChange change =
        pid == 0 ? AddTopUp(*nums, FRemark->text()) : EditTopUp(pid, *nums, FRemark->text());
    if (!change.Ok()) {
        Report(change);
        FAmount->setFocus();
        return;
    }
    SetEditing(std::nullopt, nullptr);
    Reload();
    // Reload has moved to the first row; an edited top-up is selected again, while after an add
    // the first row stays current.
    if (pid != 0)
        SelectPid(pid);
    emit BalanceChanged();
}

void TSmsTopUpForm::DeleteCurrent() {
    const qint64 pid = CurrentPid();
    if (IsEditing() || pid == 0 || !MayChangeSaved())
        return;
    // The PID is captured by value, so the answer removes the top-up that was asked about even if
    // the selection has moved since.
    AskDeleteRecord(this, [this, pid]() {
        const TSmsChange change = RemoveTopUp(pid);
        Report(change);
        // Read again even after a failure, so the grid shows what is stored now.
        Reload();
        if (change.Ok())
            emit BalanceChanged();
    });
}

void TSmsTopUpForm::Reload() {
    QString error;
    const auto rows = ReadRows(&error);
    FModel->removeRows(0, FModel->rowCount());
    if (!rows) {
        ShowStatementError(error);
    } else {
        for (const TSmsTopUp& topUp : *rows) {
            auto* date =
                new QStandardItem(topUp.Date.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
            date->setData(topUp.PID, Qt::UserRole);
            auto* nums = new QStandardItem(QString::number(topUp.Nums));
            nums->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            FModel->appendRow(
                {date, new QStandardItem(topUp.Target), nums, new QStandardItem(topUp.Remark)});
        }
    }
    FGrid->resizeColumnToContents(DateColumn);
    if (FModel->rowCount() > 0)
        FGrid->setCurrentIndex(FModel->index(0, 0));
    // Needed for an empty grid, where no new current row is set that would refresh the fields and
    // buttons.
    ShowCurrent();
    AfterReload();
}

bool TSmsTopUpForm::SelectPid(qint64 pid) {
    for (int row = 0; row < FModel->rowCount(); ++row) {
        if (FModel->item(row, DateColumn)->data(Qt::UserRole).toLongLong() == pid) {
            FGrid->setCurrentIndex(FModel->index(row, 0));
            return true;
        }
    }
    return false;
}
