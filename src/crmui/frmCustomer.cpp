/*
 * Shows the customer list window: a search panel above a grid, totals below it, and actions to
 * add, edit, delete and reassign customers. The panel's fields are gathered into a
 * TCustomerSearch, FQuery turns that into what FModel loads for FGrid, and the totals are then
 * read back from the model. The customer dialog reports by signal, which reloads the list and
 * looks up the row again by customer number. Rights come from FCtx: ManagesOwners() gates adding,
 * deleting and reassigning, and UserType 99 gates the department filter.
 */
#include "frmCustomer.h"

#include "CrmForms.h"
#include "CrmOwnerPicker.h"
#include "CustomerListModel.h"
#include "CustomerRangeSelection.h"
#include "CustomerRowColours.h"
#include "frmCustAdd.h"
#include "frmGoods.h"
#include "frmTraceList.h"
#include "frmUpdateCust.h"

#include <CrmPickers.h>
#include <CustomerStore.h>
#include <MessageBoxService.h>
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A picker whose first, empty item means "any"; the others carry their
// position as the stored code.
QComboBox* CodePicker(QWidget* parent, const QStringList& words, const QString& name) {
    auto* picker = new QComboBox(parent);
    picker->setObjectName(name);
    picker->addItem(QString());
    picker->addItems(words);
    return picker;
}

// Takes off the shift made by the blank first item: index 0 gives -1 for "any", and the first word
// gives 0. In the status picker "开户" is at index 2 and so yields 1. This fits only pickers built
// by CodePicker(); FStock has its blank item last and is read differently in Conditions().
int PickedCode(const QComboBox* picker) {
    return picker->currentIndex() - 1;
}

QLabel* Caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

TfrmCustomer::TfrmCustomer(const TCrmContext& ctx, QWidget* parent)
    : QWidget(parent, Qt::Window), FCtx(ctx), FQuery(ctx.Dialect(), ctx.SignIn),
      FModel(new TCustomerListModel(ctx.Db(), FQuery, this)), FGrid(new QTableView(this)),
      FRange(new TCustomerRangeSelection(FGrid)) {
    setObjectName(QStringLiteral("frmCustomer"));
    // The window deletes itself when closed, so it must be created with new and not used after
    // closing.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(ctx.AppName + QStringLiteral("客户管理"));

    auto* layout = new QVBoxLayout(this);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlSearch"));
    BuildSearchPanel(panel);
    layout->addWidget(panel);

    FGrid->setObjectName(QStringLiteral("grdCustomer"));
    // The model has to be set before the column widths below, as the header has no sections to
    // resize without it. The selection model used by the row methods also comes into being here.
    FGrid->setModel(FModel);
    // A view does not take ownership of its delegate, so the grid is made its parent to have it
    // freed.
    FGrid->setItemDelegate(new TCustomerRowDelegate(FGrid));
    FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid->setWordWrap(false);
    FGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    FGrid->verticalHeader()->setDefaultSectionSize(FGrid->fontMetrics().height() + 6);
    FGrid->horizontalHeader()->setSectionsClickable(true);
    FGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // Dates with their time in one line; measured once, not per row, so
    // the first screen never walks the rows.
    const int dateWidth =
        FGrid->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 12;
    for (const char* field : {"RegDate", "OpenDate"})
        FGrid->setColumnWidth(TCustomerListModel::Fields().indexOf(QLatin1String(field)),
                              dateWidth);
    layout->addWidget(FGrid, 1);
    layout->addWidget(BuildTotalsBar());

    FActFollowUp = new QAction(QStringLiteral("客户跟进"), this);
    FActReassign = new QAction(QStringLiteral("更换所属人员"), this);
    FActEdit = new QAction(QStringLiteral("修改"), this);
    FActDelete = new QAction(QStringLiteral("删除"), this);
    // Disabling the actions is what the user sees; ReassignSelected() and DeleteSelected() test
    // the same right again before they act.
    FActReassign->setEnabled(FCtx.ManagesOwners());
    FActDelete->setEnabled(FCtx.ManagesOwners());
    connect(FActFollowUp, &QAction::triggered, this, [this] { EditCurrent(true); });
    connect(FActReassign, &QAction::triggered, this, &TfrmCustomer::ReassignSelected);
    connect(FActEdit, &QAction::triggered, this, [this] { EditCurrent(false); });
    connect(FActDelete, &QAction::triggered, this, &TfrmCustomer::DeleteSelected);
    // popup() returns at once, so the menu lives on the heap and frees itself on closing. The four
    // actions belong to the window and outlast each menu. The position arrives in viewport
    // coordinates, which is why the viewport maps it to the screen.
    connect(FGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        auto* menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addActions({FActFollowUp, FActReassign, FActEdit, FActDelete});
        menu->popup(FGrid->viewport()->mapToGlobal(at));
    });
    connect(FGrid, &QAbstractItemView::doubleClicked, this, [this] { EditCurrent(false); });
    connect(FGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        QString error;
        // A sort that returns false with an empty error is passed over silently; only a failure
        // with a text is shown.
        if (!FModel->SortByField(TCustomerListModel::Fields().value(section), &error) &&
            !error.isEmpty())
            ShowStatementError(error);
    });
    // Failures that the model reports by signal end in the same message as those returned through
    // an error string.
    connect(FModel, &TCustomerListModel::FetchFailed, this, &TfrmCustomer::ShowStatementError);

    TCrmFormKeys::Install(this);

    QString error;
    // The first list uses the base query and not the panel's fields. The totals are filled in even
    // if loading fails, so the labels show what the model holds.
    if (!FModel->Load(FQuery.Base(), &error))
        ShowStatementError(error);
    ShowTotals();
    FCustText->setFocus();
}

// Creates the condition fields and buttons, then lays them out in caption and control pairs. It
// runs before the first load, and the constructor needs FCustText from here to set the focus.
void TfrmCustomer::BuildSearchPanel(QWidget* panel) {
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(4, 4, 4, 4);

    FOwner = new QComboBox(panel);
    FOwner->setObjectName(QStringLiteral("cbOwner"));
    FOwner->setEnabled(FCtx.ManagesOwners());
    if (FCtx.ManagesOwners()) {
        QString error;
        FillOwnerPicker(FOwner, CrmOwnerChoices(FCtx.Db(), FCtx.SignIn, &error));
        if (!error.isEmpty())
            ShowStatementError(error);
    } else {
        FillOwnerPicker(FOwner, {});
    }

    FCustText = new QLineEdit(panel);
    FCustText->setObjectName(QStringLiteral("edCustText"));
    FCustText->setToolTip(QStringLiteral("请输入客户姓名、客户手机号码或CTA账号"));

    FMarketType =
        CodePicker(panel, CrmCodeWords(TCrmCode::MarketType), QStringLiteral("cbMarketType"));
    FMarketType->setToolTip(
        QStringLiteral("市场分类：（鱼苗池【短信/"
                       "QQ】;小鱼池【未分配CTA】;大鱼池【已分配CTA】;成鱼池【已开户】）"));
    // The order of the words is part of the search: the position is the code sent, from 0 for "跟踪"
    // to 3 for "理财". Inserting a word in the middle would shift the codes after it.
    FStatus = CodePicker(panel,
                         {QStringLiteral("跟踪"), QStringLiteral("开户"), QStringLiteral("交易"),
                          QStringLiteral("理财")},
                         QStringLiteral("cbStatus"));
    FTradeMethod =
        CodePicker(panel, CrmCodeWords(TCrmCode::TradeMethod), QStringLiteral("cbTradeMethod"));

    // "否", "是" keep the positions they store; the empty item after them
    // means "either".
    FStock = new QComboBox(panel);
    FStock->setObjectName(QStringLiteral("cbStock"));
    FStock->addItems({QStringLiteral("否"), QStringLiteral("是"), QString()});
    FStock->setCurrentIndex(2);

    FGoods = new QLineEdit(panel);
    FGoods->setObjectName(QStringLiteral("edGoods"));
    FGoods->setReadOnly(true);
    FGoodsButton = new QToolButton(panel);
    FGoodsButton->setObjectName(QStringLiteral("btnGoods"));
    FGoodsButton->setText(QStringLiteral("…"));
    connect(FGoodsButton, &QToolButton::clicked, this, &TfrmCustomer::PickGoodsCodes);

    FDept = new QComboBox(panel);
    FDept->setObjectName(QStringLiteral("cbDept"));
    FDept->setToolTip(QStringLiteral("所属部门"));
    // The blank item carries an empty string as its data, so leaving it chosen gives an empty
    // department in Conditions().
    FDept->addItem(QString(), QString());
    FDeptLabel = Caption(QStringLiteral("部门"), panel);
    const bool super = FCtx.SignIn.UserType == 99;
    if (super) {
        QString error;
        // The item shows number and name, but its data is the bare ID, which is what the search
        // uses. Passing both to one arg() call fills them in a single pass, so a "%" sequence in
        // an ID or name is not expanded.
        for (const TCrmPickItem& dept : CrmDeptChoices(FCtx.Db(), &error))
            FDept->addItem(QStringLiteral("%1  %2").arg(dept.ID, dept.Name), dept.ID);
        if (!error.isEmpty())
            ShowStatementError(error);
    }

    FFrom = new QDateEdit(QDate::currentDate(), panel);
    FFrom->setObjectName(QStringLiteral("dtFrom"));
    FTo = new QDateEdit(QDate::currentDate(), panel);
    FTo->setObjectName(QStringLiteral("dtTo"));
    for (QDateEdit* date : {FFrom, FTo}) {
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    // "登记日期" yields 0 and "开户日期" 1; the blank item yields -1.
    FDateKind = CodePicker(panel, {QStringLiteral("登记日期"), QStringLiteral("开户日期")},
                           QStringLiteral("cbDateKind"));
    FMobileOperator = CodePicker(panel, CrmCodeWords(TCrmCode::MobileOperator),
                                 QStringLiteral("cbMobileOperator"));
    FLumora = CodePicker(panel, {QStringLiteral("线下"), QStringLiteral("线上")},
                         QStringLiteral("cbLumora"));

    FSearchButton = new QPushButton(QStringLiteral("查询"), panel);
    FSearchButton->setObjectName(QStringLiteral("btnSearch"));
    FRefreshButton = new QPushButton(QStringLiteral("刷新"), panel);
    FRefreshButton->setObjectName(QStringLiteral("btnRefresh"));
    FAddButton = new QPushButton(QStringLiteral("新增"), panel);
    FAddButton->setObjectName(QStringLiteral("btnAdd"));
    // AddCustomer() repeats this test, so the right holds there too and not only on the button.
    FAddButton->setEnabled(FCtx.ManagesOwners());
    FReportButton = new QPushButton(QStringLiteral("跟进报告"), panel);
    FReportButton->setObjectName(QStringLiteral("btnTraceReport"));
    FClearButton = new QToolButton(panel);
    FClearButton->setObjectName(QStringLiteral("btnClear"));
    FClearButton->setText(QStringLiteral("清空"));
    FClearButton->setToolTip(QStringLiteral("清空查询条件"));
    connect(FSearchButton, &QPushButton::clicked, this, &TfrmCustomer::Search);
    connect(FRefreshButton, &QPushButton::clicked, this, &TfrmCustomer::Refresh);
    connect(FAddButton, &QPushButton::clicked, this, &TfrmCustomer::AddCustomer);
    connect(FReportButton, &QPushButton::clicked, this, &TfrmCustomer::OpenTraceReport);
    connect(FClearButton, &QToolButton::clicked, this, &TfrmCustomer::ClearConditions);

    auto* goods = new QHBoxLayout;
    goods->setSpacing(0);
    goods->addWidget(FGoods, 1);
    goods->addWidget(FGoodsButton);

    int column = 0;
    // Puts a caption at the current column and its control in the next one. The column is captured
    // by reference, so setting it moves all later calls: with column 4, row 1, the caption "股民"
    // lands in column 4 and FStock in column 5. When inner is given, that layout is placed and
    // control is ignored.
    auto place = [&](int row, const QString& caption, QWidget* control, QLayout* inner = nullptr) {
        if (!caption.isEmpty())
            grid->addWidget(Caption(caption, panel), row, column);
        if (inner)
            grid->addLayout(inner, row, column + 1);
        else
            grid->addWidget(control, row, column + 1);
    };
    place(0, QStringLiteral("人员"), FOwner);
    place(1, QStringLiteral("客户"), FCustText);
    column = 2;
    place(0, QStringLiteral("市场分类"), FMarketType);
    place(1, QStringLiteral("状态"), FStatus);
    column = 4;
    place(0, QStringLiteral("交易手法"), FTradeMethod);
    place(1, QStringLiteral("股民"), FStock);
    column = 6;
    // FGoods already sits in the goods layout with its button, so the layout is what goes into the
    // cell.
    place(0, QStringLiteral("交易品种"), FGoods, goods);
    grid->addWidget(FDeptLabel, 1, column);
    grid->addWidget(FDept, 1, column + 1);
    column = 8;
    place(0, QStringLiteral("开始日期"), FFrom);
    place(1, QStringLiteral("截止日期"), FTo);
    column = 10;
    place(0, QStringLiteral("日期类型"), FDateKind);
    place(1, QStringLiteral("运营商"), FMobileOperator);
    column = 12;
    place(0, QStringLiteral("朗川"), FLumora);
    grid->addWidget(FClearButton, 1, 13);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FSearchButton);
    buttons->addWidget(FRefreshButton);
    buttons->addWidget(FAddButton);
    buttons->addWidget(FReportButton);
    buttons->addStretch();
    // The button row spans all 14 columns, 0 to 13, so its width does not widen a single caption
    // or field column.
    grid->addLayout(buttons, 2, 0, 1, 14);
    // Spare width goes to the fields in columns 1 and 7: owner and customer text, goods and
    // department.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(7, 1);

    // Both widgets exist for all users, so other methods can use them without a null test; a
    // hidden widget takes no room in the grid.
    FDept->setVisible(super);
    FDeptLabel->setVisible(super);
}

QWidget* TfrmCustomer::BuildTotalsBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pnlTotals"));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(4, 2, 4, 2);
    // Adds caption, value and optional unit to the bar and returns the still empty value label,
    // which ShowTotals() fills later.
    auto figure = [&](const QString& caption, const QString& name, const QString& unit = {}) {
        layout->addWidget(new QLabel(caption + QStringLiteral("："), bar));
        auto* value = new QLabel(bar);
        value->setObjectName(name);
        layout->addWidget(value);
        if (!unit.isEmpty())
            layout->addWidget(new QLabel(unit, bar));
        layout->addSpacing(16);
        return value;
    };
    FRowCount = figure(QStringLiteral("记录条数"), QStringLiteral("lblRowCount"));
    FMoneys =
        figure(QStringLiteral("保证金合计"), QStringLiteral("lblMoneys"), QStringLiteral("万元"));
    FLumoraCount = figure(QStringLiteral("朗川线上客户"), QStringLiteral("lblLumora"));
    FFollowing = figure(QStringLiteral("跟踪数"), QStringLiteral("lblFollowing"));
    FOpened = figure(QStringLiteral("开户数"), QStringLiteral("lblOpened"));
    FTrading = figure(QStringLiteral("交易数"), QStringLiteral("lblTrading"));
    layout->addStretch();
    return bar;
}

// Copies the model's figures into the labels. Nothing calls this on a model change, so code that
// loads the list must call it afterwards, as Search() and Refresh() do.
void TfrmCustomer::ShowTotals() {
    const TCustomerTotals totals = FModel->Totals();
    FRowCount->setText(QString::number(totals.RowCount));
    FMoneys->setText(QString::number(totals.Moneys));
    FLumoraCount->setText(QString::number(totals.Lumora));
    FFollowing->setText(QString::number(totals.Following));
    FOpened->setText(QString::number(totals.Opened));
    FTrading->setText(QString::number(totals.Trading));
}

void TfrmCustomer::ShowStatementError(const QString& error) {
    qWarning("CRM customer list: %s", qPrintable(error));
    TMessageBoxService::OpenError(this, error, QStringLiteral("错误"));
}

// Reads the panel into a search without changing it. Code pickers give -1 for "any", and text
// fields are trimmed, so a customer text of blanks counts as empty.
TCustomerSearch TfrmCustomer::Conditions() const {
    TCustomerSearch search;
    search.Owner = PickedOwner(FOwner);
    search.CustText = FCustText->text().trimmed();
    search.Status = PickedCode(FStatus);
    search.TradeMethod = PickedCode(FTradeMethod);
    search.Goods = FGoods->text().trimmed();
    search.DateKind = PickedCode(FDateKind);
    search.From = FFrom->date();
    search.To = FTo->date();
    search.MobileOperator = PickedCode(FMobileOperator);
    search.Lumora = PickedCode(FLumora);
    // Here the blank item is last: index 0 ("否") and 1 ("是") pass through unchanged, while index
    // 2, or no choice at all, becomes -1.
    search.Stock = FStock->currentIndex() <= 1 ? FStock->currentIndex() : -1;
    search.MarketType = PickedCode(FMarketType);
    // For other users the Dept field keeps its default.
    if (FCtx.SignIn.UserType == 99)
        search.Dept = FDept->currentData().toString();
    return search;
}

void TfrmCustomer::Search() {
    QString error;
    if (!FModel->Load(FQuery.Search(Conditions()), &error))
        ShowStatementError(error);
    ShowTotals();
}

// Reloads without reading the panel, so conditions edited since the last search take effect only
// through Search().
void TfrmCustomer::Refresh() {
    QString error;
    if (!FModel->Reload(&error))
        ShowStatementError(error);
    ShowTotals();
}

// Only resets the fields; the list stays as it is until the next search. The two dates also keep
// their values, while the date kind goes back to "any".
void TfrmCustomer::ClearConditions() {
    // Stock investor, market class and department stay: staff narrow the
    // list by them for a whole session.
    FOwner->setCurrentIndex(0);
    FStatus->setCurrentIndex(0);
    FCustText->clear();
    FTradeMethod->setCurrentIndex(0);
    FGoods->clear();
    // The tooltip spells out the goods chosen in PickGoodsCodes(), so it has to go together with
    // the codes.
    FGoods->setToolTip(QString());
    FDateKind->setCurrentIndex(0);
    FMobileOperator->setCurrentIndex(0);
    FLumora->setCurrentIndex(0);
}

// The field holds goods codes, which the search sends, and is read-only so that they come only
// from the picker. Their names are looked up afterwards and shown as the tooltip.
void TfrmCustomer::PickGoodsCodes() {
    const QString codes = PickGoods(FCtx, FGoods->text(), this);
    FGoods->setText(codes);
    QString error;
    const QList<TCrmGoods> goods = CrmLoadGoods(FCtx.Db(), &error);
    if (!error.isEmpty())
        ShowStatementError(error);
    FGoods->setToolTip(GoodsCodesToNames(goods, codes));
}

// Returns the numbers of the selected customers in ascending order, as selectedRows() promises no
// order: 42, 7, 19 becomes 7, 19, 42. The result is empty when no row is selected.
QList<qint64> TfrmCustomer::SelectedNos() const {
    QList<qint64> nos;
    for (const QModelIndex& row : FGrid->selectionModel()->selectedRows())
        nos << FModel->CustomerNo(row.row());
    std::sort(nos.begin(), nos.end());
    return nos;
}

// Finds the customer by number and makes its row the only selected and current one. Returns false,
// with the selection untouched, when the model has no row for it.
bool TfrmCustomer::MoveToCustomer(qint64 no) {
    const int row = FModel->RowOfCustomer(no);
    if (row < 0)
        return false;
    const QModelIndex index = FModel->index(row, 0);
    FGrid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                        QItemSelectionModel::Rows);
    FGrid->scrollTo(index);
    return true;
}

// The reload comes first because it can move or drop rows; the number still identifies the
// customer afterwards. If the record is no longer listed, no row is chosen here.
void TfrmCustomer::AfterSave(qint64 no) {
    Refresh();
    MoveToCustomer(no);
}

// Creates the dialog for both adding and editing, with its signals connected before it opens. The
// dialog deletes itself on closing, so callers open it at once and keep no pointer.
TfrmCustAdd* TfrmCustomer::CustomerDialog() {
    auto* dialog = new TfrmCustAdd(FCtx, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &TfrmCustAdd::Saved, this, &TfrmCustomer::AfterSave);
    // The follow-up count of the row changes with them.
    connect(dialog, &TfrmCustAdd::FollowUpsChanged, this, &TfrmCustomer::AfterSave);
    return dialog;
}

void TfrmCustomer::AddCustomer() {
    if (FCtx.ManagesOwners())
        CustomerDialog()->OpenNew();
}

// Works on the current row, not on the selection: with three rows selected, only the current one
// opens. Without a current row nothing happens.
void TfrmCustomer::EditCurrent(bool followUpsFirst) {
    const QModelIndex current = FGrid->currentIndex();
    if (current.isValid())
        CustomerDialog()->OpenExisting(FModel->CustomerNo(current.row()), followUpsFirst);
}

void TfrmCustomer::DeleteSelected() {
    if (!FCtx.ManagesOwners())
        return;
    const QList<qint64> nos = SelectedNos();
    if (nos.isEmpty())
        return;
    // The handler holds its own copy of the numbers, so it deletes the customers counted in the
    // question even if the selection has changed by the time of the answer.
    AskDelete(this,
              QStringLiteral("您正在删除") + QString::number(nos.size()) +
                  QStringLiteral("条客户记录，该客户的所有跟进记录也将被删除，确认要删除吗？"),
              [this, nos]() {
                  QString error;
                  if (!TCustomerStore(FCtx.Db()).DeleteCustomers(nos, &error))
                      ShowStatementError(error);
                  // Runs after a failure as well, so the grid shows what is stored and not what
                  // was asked for.
                  Refresh();
              });
}

void TfrmCustomer::ReassignSelected() {
    if (!FCtx.ManagesOwners())
        return;
    const QModelIndexList rows = FGrid->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        TMessageBoxService::OpenInfo(this, QStringLiteral("请选择客户！"));
        return;
    }
    // Numbers and names are collected in one pass so that equal positions belong to the same
    // customer. SelectedNos() would not do here, as it sorts the numbers alone.
    QList<qint64> nos;
    QStringList names;
    for (const QModelIndex& row : rows) {
        nos << FModel->CustomerNo(row.row());
        names << FModel->CustomerName(row.row());
    }
    auto* dialog = new TfrmUpdateCust(FCtx, nos, names, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &TfrmUpdateCust::Reassigned, this, &TfrmCustomer::Refresh);
    dialog->open();
}

// Passes on the owner and department now set in the panel, even if no search has been run with
// them. The department is empty unless UserType is 99.
void TfrmCustomer::OpenTraceReport() {
    auto* report = new TfrmTraceList(
        FCtx, PickedOwner(FOwner),
        FCtx.SignIn.UserType == 99 ? FDept->currentData().toString() : QString(), this);
    report->setAttribute(Qt::WA_DeleteOnClose);
    report->open();
}
