#include "fTeachTime.h"

#include "ChatRoomSchedule.h"
#include "MessageBoxService.h"

#include <QDateTimeEdit>
#include <QHeaderView>
#include <QSqlError>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Course times are edited to the minute in a calendar field.
class TCourseTimeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        auto* edit = new QDateTimeEdit(parent);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        edit->setCalendarPopup(true);
        return edit;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        static_cast<QDateTimeEdit*>(editor)->setDateTime(index.data(Qt::EditRole).toDateTime());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        model->setData(index, static_cast<QDateTimeEdit*>(editor)->dateTime(), Qt::EditRole);
    }
};

} // namespace

TfTeachTime::TfTeachTime(const TCrmContext& ctx, QWidget* parent)
    : QDialog(parent), FCtx(ctx), FModel(new TChatRoomScheduleModel(ctx.Db(), this)),
      FGrid(new QTableView(this)) {
    setWindowTitle(QStringLiteral("排课程序"));
    setModal(true);
    resize(860, 480);
    auto* column = new QVBoxLayout(this);
    column->addWidget(FGrid);

    if (!FModel->Open())
        ShowStatementError(FModel->lastError().text());
    FGrid->setModel(FModel);
    FGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    FGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    FGrid->verticalHeader()->setDefaultSectionSize(FGrid->fontMetrics().height() + 8);
    auto* timeEditor = new TCourseTimeDelegate(FGrid);
    QHeaderView* header = FGrid->horizontalHeader();
    const QStringList order = TChatRoomScheduleModel::GridColumnOrder();
    for (int visual = 0; visual < order.size(); ++visual) {
        const int logical = FModel->fieldIndex(order.at(visual));
        if (logical < 0)
            continue;
        header->moveSection(header->visualIndex(logical), visual);
        if (TChatRoomScheduleModel::IsDateColumn(order.at(visual)))
            FGrid->setItemDelegateForColumn(logical, timeEditor);
    }
    header->resizeSections(QHeaderView::ResizeToContents);
    // Wide enough for a whole time even when no room has one yet.
    const int timeWidth =
        FGrid->fontMetrics().horizontalAdvance(QStringLiteral("2000-00-00 00:00:00")) + 24;
    for (const char* name : {"SDate", "EDate"}) {
        const int logical = FModel->fieldIndex(QLatin1String(name));
        if (logical >= 0)
            header->resizeSection(logical, qMax(header->sectionSize(logical), timeWidth));
    }
    header->setStretchLastSection(true);

    // The row the user leaves is written now, whether or not an editor was
    // still open on it.
    connect(FGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                if (previous.isValid() && current.row() != previous.row())
                    SubmitPending();
            });
}

void TfTeachTime::CommitOpenEditor() {
    // An open editor is a visible direct child of the viewport (the grid
    // has no index widgets); focus cannot tell, the window may be inactive.
    QAbstractItemDelegate* delegate = FGrid->itemDelegateForIndex(FGrid->currentIndex());
    if (!delegate)
        return;
    for (QWidget* editor : FGrid->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (editor->isVisible())
            emit delegate->commitData(editor);
}

bool TfTeachTime::SubmitPending() {
    if (!FModel->isDirty())
        return true;
    if (FModel->submitAll())
        return true;
    ShowStatementError(FModel->lastError().text());
    return false;
}

void TfTeachTime::done(int result) {
    // An edit still in its editor, and a row never left, are saved too;
    // closing is never a way to lose a change silently.
    CommitOpenEditor();
    if (FModel->isDirty() && !FModel->submitAll()) {
        ShowStatementError(FModel->lastError().text());
        FModel->revertAll();
    }
    QDialog::done(result);
}

void TfTeachTime::ShowStatementError(const QString& error) {
    qWarning("CRM course schedule: %s", qPrintable(error));
    TMessageBoxService::OpenError(this, error, QStringLiteral("错误"));
}
