/*
 * Shows experts in a sortable grid and leads from there to adding, editing, viewing and deleting
 * them. Each list comes from an unordered statement kept in the window; loading adds the current
 * sort, runs it and redraws the grid, so searching, sorting and refreshing share one path. Grid
 * rows and the loaded rows have the same order, and the actions on a row depend on that. Dialogs
 * report back through signals that trigger a reload. Deletion runs in stages: question, check of
 * the photo folder, database rows, then files.
 */
#include "frmExpert.h"

#include "CrmForms.h"
#include "frmExpAdd.h"
#include "frmExpInfo.h"
#include "frmGoods.h"

#include <CrmLookups.h>
#include <CrmPickers.h>
#include <MessageBoxService.h>
#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Field is the name handed to the sort for a column, Title its plain header text.
struct TGridColumn {
    const char* Field;
    const char* Title;
};
// The order here is the column order and must match the list of texts in ShowRows. Titles are read
// as UTF-8, field names as Latin-1, so the latter must stay plain ASCII.
const TGridColumn GridColumns[] = {
    {"opername", "专家昵称"}, {"ExpName", "专家姓名"},     {"Age", "年龄"},
    {"Sex", "性别"},          {"TradeMethod", "交易手法"}, {"ExpCard", "从业资格证"}};

} // namespace

TfrmExpert::TfrmExpert(const TCrmContext& ctx, const TExpertPhotoPlace& place, QWidget* parent)
    : QWidget(parent, Qt::Window), FCtx(ctx), FPlace(place), FQuery(ctx.Dialect(), ctx.SignIn),
      FSort(TExpertQuery::GridSort()), FFtp(new TExpertPhotoFtp(place, this)) {
    setObjectName(QStringLiteral("frmExpert"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(ctx.AppName + QStringLiteral("专家管理"));

    auto* top = new QHBoxLayout;
    FNick = new QLineEdit(this);
    FNick->setObjectName(QStringLiteral("edNick"));
    FNick->setPlaceholderText(QStringLiteral("请输入专家昵称"));
    FNick->setToolTip(QStringLiteral("请输入专家昵称"));
    FTradeMethod = new QComboBox(this);
    FTradeMethod->setObjectName(QStringLiteral("cbTradeMethod"));
    // The blank first entry means no restriction and shifts the words by one, which Conditions
    // takes back.
    FTradeMethod->addItem(QString());
    FTradeMethod->addItems(CrmCodeWords(TCrmCode::TradeMethod));
    FGoods = new QLineEdit(this);
    FGoods->setObjectName(QStringLiteral("edGoods"));
    FGoods->setReadOnly(true);
    FGoodsButton = new QToolButton(this);
    FGoodsButton->setObjectName(QStringLiteral("btnGoods"));
    FGoodsButton->setText(QStringLiteral("…"));
    connect(FGoodsButton, &QToolButton::clicked, this, &TfrmExpert::PickGoodsCodes);
    auto* search = new QPushButton(QStringLiteral("查询"), this);
    search->setObjectName(QStringLiteral("btnSearch"));
    connect(search, &QPushButton::clicked, this, &TfrmExpert::Search);
    auto* add = new QPushButton(QStringLiteral("新增"), this);
    add->setObjectName(QStringLiteral("btnAdd"));
    connect(add, &QPushButton::clicked, this, &TfrmExpert::AddExpert);
    FDept = new QComboBox(this);
    FDept->setObjectName(QStringLiteral("cbDept"));
    FDept->setToolTip(QStringLiteral("所属部门"));
    FDept->addItem(QString(), QString());
    // Other users get neither the department choices nor a visible box, and Conditions ignores the
    // box for them.
    const bool super = FCtx.SignIn.UserType == 99;
    if (super) {
        QString error;
        for (const TCrmPickItem& dept : CrmDeptChoices(FCtx.Db(), &error))
            FDept->addItem(QStringLiteral("%1  %2").arg(dept.ID, dept.Name), dept.ID);
        if (!error.isEmpty())
            ShowStatementError(error);
    }
    FDept->setVisible(super);
    top->addWidget(new QLabel(QStringLiteral("专家昵称"), this));
    top->addWidget(FNick);
    top->addWidget(new QLabel(QStringLiteral("交易手法"), this));
    top->addWidget(FTradeMethod);
    top->addWidget(new QLabel(QStringLiteral("交易品种"), this));
    top->addWidget(FGoods);
    top->addWidget(FGoodsButton);
    top->addWidget(FDept);
    top->addWidget(search);
    top->addWidget(add);
    top->addStretch();

    FGrid = new QTableWidget(0, int(std::size(GridColumns)), this);
    FGrid->setObjectName(QStringLiteral("grdExpert"));
    FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid->setWordWrap(false);
    FGrid->verticalHeader()->hide();
    FGrid->horizontalHeader()->setSectionsClickable(true);
    FGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    for (int c = 0; c < FGrid->columnCount(); ++c)
        FGrid->setHorizontalHeaderItem(
            c, new QTableWidgetItem(QString::fromUtf8(GridColumns[c].Title)));

    FActEdit = new QAction(QStringLiteral("修改"), this);
    FActDelete = new QAction(QStringLiteral("删除"), this);
    connect(FActEdit, &QAction::triggered, this, &TfrmExpert::EditCurrent);
    connect(FActDelete, &QAction::triggered, this, &TfrmExpert::DeleteSelected);
    connect(FGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        auto* menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addActions({FActEdit, FActDelete});
        menu->popup(FGrid->viewport()->mapToGlobal(at));
    });
    // The clicked cell's position is dropped; OpenProfile works on the grid's current row.
    connect(FGrid, &QTableWidget::cellDoubleClicked, this, [this] { OpenProfile(); });
    connect(FGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section < 0 || section >= FGrid->columnCount())
            return;
        // Sorting runs the statement again in the database instead of reordering the grid, so grid
        // rows stay in step with FRows.
        if (FSort.Click(QString::fromLatin1(GridColumns[section].Field)))
            Load(FStatement);
    });

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("专家总数："), this));
    FCount = new QLabel(this);
    FCount->setObjectName(QStringLiteral("lblCount"));
    bottom->addWidget(FCount);
    bottom->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(FGrid, 1);
    layout->addLayout(bottom);
    TCrmFormKeys::Install(this);
    resize(900, 560);

    Load(FQuery.Base());
}

// The statement is kept without its order, so a later sort click can apply a new order to the same
// search. After an error the grid is still redrawn, so it shows what FRows now holds and not the
// earlier list.
void TfrmExpert::Load(const TCrmStatement& rows) {
    FStatement = rows;
    QString error;
    FRows = TExpertQuery::Load(FCtx.Db(), FQuery.Ordered(rows, FSort), &error);
    if (!error.isEmpty())
        ShowStatementError(error);
    ShowRows();
}

// Grid row r always shows FRows[r]. SelectedNos, MoveToExpert, EditCurrent and OpenProfile use the
// row number as an index into FRows, so the widget's own sorting must stay off.
void TfrmExpert::ShowRows() {
    FGrid->clearContents();
    FGrid->setRowCount(int(FRows.size()));
    for (int r = 0; r < FRows.size(); ++r) {
        const TExpertRow& row = FRows[r];
        const QStringList texts = {row.OperName,
                                   row.ExpName,
                                   row.Age.isNull() ? QString() : row.Age.toString(),
                                   SexToText(row.Sex),
                                   TradeMethodToText(row.TradeMethod),
                                   row.ExpCard};
        for (int c = 0; c < texts.size(); ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            item->setData(Qt::UserRole, row.No);
            FGrid->setItem(r, c, item);
        }
    }
    // The text is built from the plain title each time, not from the header's present text, so
    // whatever the sort adds to it cannot pile up.
    for (int c = 0; c < FGrid->columnCount(); ++c)
        FGrid->horizontalHeaderItem(c)->setText(FSort.Title(
            QString::fromLatin1(GridColumns[c].Field), QString::fromUtf8(GridColumns[c].Title)));
    FCount->setText(QString::number(FRows.size()));
}

TExpertSearch TfrmExpert::Conditions() const {
    TExpertSearch search;
    search.NickName = FNick->text().trimmed();
    // The blank entry at index 0 gives -1, the first word gives 0, and index 3 gives 2.
    search.TradeMethod = FTradeMethod->currentIndex() - 1;
    search.Goods = FGoods->text().trimmed();
    if (FCtx.SignIn.UserType == 99)
        search.Dept = FDept->currentData().toString();
    return search;
}

void TfrmExpert::Search() {
    Load(FQuery.Search(Conditions()));
}

// Uses the statement last loaded, not the search fields: text typed since then has no effect until
// Search runs.
void TfrmExpert::Refresh() {
    Load(FStatement);
}

// The field holds the codes, which Conditions passes to the search; the names appear only in the
// tooltip.
void TfrmExpert::PickGoodsCodes() {
    const QString codes = PickGoods(FCtx, FGoods->text(), this);
    FGoods->setText(codes);
    QString error;
    FGoods->setToolTip(GoodsCodesToNames(CrmLoadGoods(FCtx.Db(), &error), codes));
    if (!error.isEmpty())
        ShowStatementError(error);
}

QList<qint64> TfrmExpert::SelectedNos() const {
    QList<qint64> nos;
    for (const QModelIndex& index : FGrid->selectionModel()->selectedRows())
        nos << FRows.value(index.row()).No;
    // Sorted by number, so the result does not depend on the order in which the rows were
    // selected.
    std::sort(nos.begin(), nos.end());
    return nos;
}

// Returns false when the expert is not among the loaded rows, as can happen after saving one that
// the current search does not match. The grid's selection is then left alone.
bool TfrmExpert::MoveToExpert(qint64 no) {
    for (int r = 0; r < FRows.size(); ++r) {
        if (FRows[r].No != no)
            continue;
        FGrid->selectRow(r);
        // Selection and current cell are separate: deletion reads the selected rows, while editing
        // and the profile read the current row, so both are set.
        FGrid->setCurrentCell(r, 0);
        FGrid->scrollToItem(FGrid->item(r, 0));
        return true;
    }
    return false;
}

void TfrmExpert::AddExpert() {
    auto* dialog = new TfrmExpAdd(FCtx, FPlace, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The reload comes first, because a new expert has no row to move to before it.
    connect(dialog, &TfrmExpAdd::Saved, this, [this](qint64 no) {
        Refresh();
        MoveToExpert(no);
    });
    dialog->OpenNew();
}

// Works on the current row only. With several rows selected, editing opens one expert while
// deletion takes them all.
void TfrmExpert::EditCurrent() {
    const int row = FGrid->currentRow();
    if (row < 0 || row >= FRows.size())
        return;
    auto* dialog = new TfrmExpAdd(FCtx, FPlace, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &TfrmExpAdd::Saved, this, [this](qint64 no) {
        Refresh();
        MoveToExpert(no);
    });
    // The photo's name is stored at once, whether or not the dialog is saved.
    connect(dialog, &TfrmExpAdd::PhotoUploaded, this, [this](bool ok) {
        if (ok)
            Refresh();
    });
    dialog->OpenExisting(FRows[row].No);
}

void TfrmExpert::OpenProfile() {
    const int row = FGrid->currentRow();
    if (row < 0 || row >= FRows.size())
        return;
    auto* profile = new TfrmExpInfo(FCtx, FPlace, FRows[row].No, this);
    profile->setAttribute(Qt::WA_DeleteOnClose);
    profile->open();
}

void TfrmExpert::DeleteSelected() {
    const QList<qint64> nos = SelectedNos();
    // A deletion does not start while the photo transfer object is still busy with an earlier run.
    if (nos.isEmpty() || FFtp->Busy())
        return;
    // The rows are copied now and captured by value, since FRows may be reloaded before the
    // question and the folder check are answered.
    QList<TExpertRow> experts;
    const QSet<qint64> chosen(nos.cbegin(), nos.cend());
    for (const TExpertRow& row : FRows)
        if (chosen.contains(row.No))
            experts << row;
    AskDelete(this,
              QStringLiteral("您正在删除") + QString::number(nos.size()) +
                  QStringLiteral("条专家记录，该专家的所有跟进信息也将被删除，确认要删除吗？"),
              [this, experts]() {
                  // The folder must answer before any row goes: an expert deleted
                  // while his photo stays behind would leave it there for good.
                  FFtp->Run({TFtpPhotoStep::Check()},
                            [this, experts](const TFtpPhotoResult& check) {
                                // A failed check may carry no error text. No box appears then, but
                                // listeners still learn that the deletion ended.
                                if (!check.Ok) {
                                    if (!check.Error.isEmpty())
                                        ShowStatementError(check.Error);
                                    emit DeleteFinished(false);
                                    return;
                                }
                                DeleteRowsAndFiles(experts);
                            });
              });
}

// Database rows go first and files second, so a refused database deletion leaves the photos and
// pages untouched. Two experts with link pages, of whom one has a photo, make three file steps.
void TfrmExpert::DeleteRowsAndFiles(const QList<TExpertRow>& experts) {
    QList<qint64> nos;
    QList<TFtpPhotoStep> steps;
    for (const TExpertRow& expert : experts) {
        nos << expert.No;
        if (!expert.Photo.trimmed().isEmpty())
            steps << TFtpPhotoStep::Delete(expert.Photo.trimmed());
        // An expert for whom no page name can be formed adds no step here, so an empty name is
        // never sent for deletion.
        if (const QString page = ExpertPageName(expert.OperID); !page.isEmpty())
            steps << TFtpPhotoStep::Delete(page);
    }
    QString error;
    if (!TExpertStore(FCtx.Db(), FCtx.Dialect()).Delete(nos, &error)) {
        ShowStatementError(error);
        // The list is loaded again after a failure too, so the grid shows what the database really
        // holds.
        Refresh();
        emit DeleteFinished(false);
        return;
    }
    // The rows are already gone at this point. A false DeleteFinished from here means that the
    // file steps did not all succeed, not that the experts are still stored.
    FFtp->Run(steps, [this](const TFtpPhotoResult& result) {
        if (!result.Ok && !result.Error.isEmpty())
            ShowStatementError(result.Error);
        Refresh();
        emit DeleteFinished(result.Ok);
    });
}

void TfrmExpert::ShowStatementError(const QString& error) {
    qWarning("CRM experts: %s", qPrintable(error));
    TMessageBoxService::OpenError(this, error, QStringLiteral("错误"));
}
