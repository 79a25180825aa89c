/*
 * Runs a user administration dialog with three states: browsing, adding and editing. While
 * browsing, the grid's current row is copied into the input panel; adding and editing fill the
 * panel and unlock it through SetState, and Save checks the input, writes it through the store and
 * reloads the list. FRows keeps the statement last shown without its sort order, so sorting and
 * refreshing repeat the same search. FEditedId, FEditedType and FEditedModules carry what the
 * widgets don't hold. ShowRecord has to run before SetState, which reads the type to enable the
 * relation buttons.
 */
#include "frmOperator.h"

#include "CrmForms.h"
#include "CustomerRowColours.h"
#include "frmOperatorSms.h"
#include "frmOption.h"
#include "frmSmsChargeLog.h"
#if __has_include("frmExpList.h") && __has_include("frmCantCust.h")
#include "frmCantCust.h"
#include "frmExpList.h"
// Defined only when both headers are found. Without it the two relation handlers have empty
// bodies, and SetState marks their buttons after each change of state.
#define LUMORA_HAVE_RELATION_EDITORS 1
#endif

#include <CrmLookups.h>
#include <CrmPickers.h>
#include <CrmSettings.h>
#include <CustomerRecord.h>
#include <LaterFeature.h>
#include <MessageBoxService.h>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Columns from index 14 on are hidden by Load but stay in the model, where Text can still read
// them by name.
const int ShownColumns = 14;

// NULL gives an empty cell. A value that converts by itself is reformatted, so the text
// "2024-01-05T09:30:00" shows as "2024-01-05 09:30:00"; otherwise the text is parsed in the
// display format, and text that fits neither way is shown as stored rather than blanked.
QString DateTimeText(const QVariant& stored) {
    if (stored.isNull())
        return {};
    QDateTime when = stored.toDateTime();
    if (!when.isValid())
        when = QDateTime::fromString(stored.toString(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return when.isValid() ? when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                          : stored.toString();
}

// A key of the user ID field that types something other than a letter, a
// digit or a point; editing keys and keys that type nothing pass.
bool RefusedIdKey(const QKeyEvent* key) {
    // The shortcuts pass first, because their key event can carry a control character as its text,
    // which the character test below would refuse.
    if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Paste) ||
        key->matches(QKeySequence::Cut))
        return false;
    switch (key->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return false;
    default:
        break;
    }
    const QString text = key->text();
    if (text.isEmpty())
        return false;
    // A key event may carry several characters. One outside the set refuses them all, so "a-" is
    // dropped whole.
    for (const QChar c : text) {
        const bool allowed = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                             (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                             (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                             c == QLatin1Char('.');
        if (!allowed)
            return true;
    }
    return false;
}

QLabel* Caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

// Replaces the model's rows with the result of the statement. Values are bound by position, so
// their order must be that of the placeholders in Sql. On failure the model is emptied instead of
// keeping the previous rows, and the database's message goes to error unless that is null.
bool TOperatorListModel::Load(QSqlDatabase db, const TCrmStatement& statement, QString* error) {
    QSqlQuery query(db);
    query.prepare(statement.Sql);
    for (const QVariant& value : statement.Values)
        query.addBindValue(value);
    if (!query.exec()) {
        if (error)
            *error = query.lastError().text();
        clear();
        return false;
    }
    setQuery(std::move(query));
    // Titles come after setQuery, since setHeaderData refuses a section the model has no column
    // for.
    const QStringList columns = TOperatorQuery::Columns();
    for (int c = 0; c < columns.size(); ++c)
        setHeaderData(c, Qt::Horizontal, TOperatorQuery::Title(columns[c]));
    return true;
}

QString TOperatorListModel::Text(int row, const QString& column) const {
    // record() asks data() for the edit role, which skips the formatting done for display. Callers
    // therefore get the stored value: ShowCurrent can call toInt() on OperSex where the grid shows
    // a word. Field names match in any case.
    return record(row).value(column).toString();
}

int TOperatorListModel::RowOf(const QString& operId) {
    // A query model may load its rows in batches, so a user further down would look absent without
    // the fetching here. More rows are fetched only when those at hand run out, which means an ID
    // that isn't in the list costs reading all of it. IDs are compared exactly, case included.
    for (int row = 0;; ++row) {
        while (row >= rowCount() && canFetchMore())
            fetchMore();
        if (row >= rowCount())
            return -1;
        if (Text(row, QStringLiteral("OperID")) == operId)
            return row;
    }
}

QVariant TOperatorListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    // Rows of type 1 whose hascust is 0 get a pale yellow ground. The test reads the whole record,
    // so each cell of a row answers alike, and a NULL in hascust counts as 0 and is coloured too.
    if (role == Qt::BackgroundRole) {
        const QSqlRecord row = record(index.row());
        if (row.value(QStringLiteral("Type")).toInt() == 1 &&
            row.value(QStringLiteral("hascust")).toInt() == 0)
            return QColor(0xFF, 0xFF, 0x9B);
        return {};
    }
    if (role != Qt::DisplayRole)
        return QSqlQueryModel::data(index, role);
    const QVariant stored = QSqlQueryModel::data(index, role);
    // PostgreSQL hands the names back in lower case.
    const QString column = record().fieldName(index.column()).toLower();
    if (column == QLatin1String("opersex"))
        return SexToText(stored);
    if (column == QLatin1String("useflag") || column == QLatin1String("ibteach"))
        return YesNoToText(stored);
    if (column == QLatin1String("regdate") || column == QLatin1String("logindate"))
        return DateTimeText(stored);
    return stored;
}

// A blank reset password, or one of blanks only, falls back to the default of the settings. The
// query is built on a copy of the sign-in whose type is 99 for a super administrator, whatever
// type his own account has; IsSuper later asks the query, not the context.
TfrmOperator::TfrmOperator(const TCrmContext& ctx, const QString& resetPassword, QWidget* parent)
    : QDialog(parent), FCtx(ctx),
      FResetPassword(resetPassword.trimmed().isEmpty() ? TCrmSettings::DefaultResetPassword()
                                                       : resetPassword.trimmed()),
      FQuery(ctx.Dialect(),
             TCrmSignIn{ctx.SignIn.OperID, ctx.IsSuperAdmin ? 99 : ctx.SignIn.UserType,
                        ctx.SignIn.DeptID}),
      FSort(TOperatorQuery::GridSort()), FModel(new TOperatorListModel(this)),
      FGrid(new QTableView(this)) {
    setObjectName(QStringLiteral("frmOperator"));
    setWindowTitle(QStringLiteral("用户管理"));
    setWindowModality(Qt::WindowModal);
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BuildSearchRow());

    FGrid->setObjectName(QStringLiteral("grdOperator"));
    FGrid->setModel(FModel);
    FGrid->setItemDelegate(new TCustomerRowDelegate(FGrid));
    FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid->setWordWrap(false);
    FGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    FGrid->verticalHeader()->setDefaultSectionSize(FGrid->fontMetrics().height() + 6);
    FGrid->horizontalHeader()->setSectionsClickable(true);
    // This has to follow setModel, which gives the grid a new selection model; a connection made
    // before it would stay on the old one.
    connect(FGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmOperator::ShowCurrent);
    layout->addWidget(FGrid, 1);

    auto* figures = new QHBoxLayout;
    figures->addWidget(new QLabel(QStringLiteral("记录条数："), this));
    FRowCount = new QLabel(this);
    FRowCount->setObjectName(QStringLiteral("lblRowCount"));
    figures->addWidget(FRowCount);
    figures->addSpacing(24);
    figures->addWidget(new QLabel(QStringLiteral("短信余额"), this));
    FSms = new QLabel(this);
    FSms->setObjectName(QStringLiteral("lblSmsNum"));
    figures->addWidget(FSms);
    figures->addWidget(new QLabel(QStringLiteral("条"), this));
    figures->addStretch();
    layout->addLayout(figures);

    BuildInputPanel();
    layout->addWidget(FPanel);

    FAdd = CrmButton(QStringLiteral("新增"), QStringLiteral("btnAdd"), this);
    FEdit = CrmButton(QStringLiteral("编辑"), QStringLiteral("btnEdit"), this);
    FDelete = CrmButton(QStringLiteral("删除"), QStringLiteral("btnDelete"), this);
    FSave = CrmButton(QStringLiteral("保存"), QStringLiteral("btnSave"), this);
    FModules = CrmButton(QStringLiteral("权限"), QStringLiteral("btnModules"), this);
    FExperts = CrmButton(QStringLiteral("关联专家"), QStringLiteral("btnExperts"), this);
    FUsers = CrmButton(QStringLiteral("关联用户"), QStringLiteral("btnUsers"), this);
    connect(FAdd, &QPushButton::clicked, this, &TfrmOperator::AddOrCancel);
    connect(FEdit, &QPushButton::clicked, this, &TfrmOperator::EditOrCancel);
    connect(FDelete, &QPushButton::clicked, this, &TfrmOperator::DeleteCurrent);
    connect(FSave, &QPushButton::clicked, this, &TfrmOperator::Save);
    connect(FModules, &QPushButton::clicked, this, &TfrmOperator::EditModules);
    connect(FExperts, &QPushButton::clicked, this, &TfrmOperator::OpenExpertRelations);
    connect(FUsers, &QPushButton::clicked, this, &TfrmOperator::OpenUserRelations);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {FAdd, FEdit, FDelete, FSave, FModules, FExperts, FUsers})
        buttons->addWidget(b);
    buttons->addStretch();
    layout->addLayout(buttons);

    const QList<QPair<QString, std::function<void()>>> entries = {
        {QStringLiteral("重置密码"), [this] { ResetPassword(); }},
        {QStringLiteral("删除"), [this] { DeleteCurrent(); }},
        {QStringLiteral("限制登录"), [this] { SetLoginAllowed(false); }},
        {QStringLiteral("解除限制"), [this] { SetLoginAllowed(true); }},
        {QStringLiteral("短信充值"), [this] { OpenSmsTopUp(); }},
        {QStringLiteral("充值记录"), [this] { OpenSmsLog(); }},
        {QStringLiteral("设为IB老师"), [this] { SetTeacher(true); }},
        {QStringLiteral("取消IB老师"), [this] { SetTeacher(false); }},
    };
    for (const auto& [text, run] : entries) {
        auto* action = new QAction(text, this);
        connect(action, &QAction::triggered, this, run);
        FMenu << action;
    }
    connect(FGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (FState != TState::Browsing)
            return;
        auto* menu = new QMenu(this);
        // The menu deletes itself on closing, but the actions belong to the dialog and are shared
        // by each popup.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addActions(FMenu);
        menu->popup(FGrid->viewport()->mapToGlobal(at));
    });
    connect(FGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        // Outside browsing the test stops before Click, so a stray click can't alter the stored
        // order without a reload. value() gives an empty name for a section past the list instead
        // of failing. Load then adds the new order to the statement already shown.
        if (FState != TState::Browsing || !FSort.Click(TOperatorQuery::Columns().value(section)))
            return;
        Load(FRows);
    });

    TCrmFormKeys::Install(this);
    Load(FQuery.Base());
    ShowSmsBalance();
    // SetState touches the grid, the panel and all the buttons, so it can run only once they
    // exist.
    SetState(TState::Browsing);
    resize(1000, 640);
}

bool TfrmOperator::IsSuper() const {
    return FQuery.IsSuper();
}

TOperatorStore TfrmOperator::Store() const {
    return TOperatorStore(FCtx.Db(), FCtx.Dialect());
}

QWidget* TfrmOperator::BuildSearchRow() {
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("pnlSearch"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 4, 4, 4);
    // Each call appends a caption and its field to the row, so the order of the calls below is the
    // order from left to right.
    auto field = [&](const QString& caption, const QString& name) {
        layout->addWidget(Caption(caption, row));
        auto* edit = new QLineEdit(row);
        edit->setObjectName(name);
        layout->addWidget(edit);
        return edit;
    };
    FSearchId = field(QStringLiteral("用户账号"), QStringLiteral("edSearchId"));
    FSearchName = field(QStringLiteral("用户昵称"), QStringLiteral("edSearchName"));
    FSearchMobile = field(QStringLiteral("用户手机"), QStringLiteral("edSearchMobile"));
    FSearchButton = CrmButton(QStringLiteral("查询"), QStringLiteral("btnSearch"), row);
    connect(FSearchButton, &QPushButton::clicked, this, &TfrmOperator::Search);
    layout->addWidget(FSearchButton);
    layout->addStretch();
    return row;
}

void TfrmOperator::BuildInputPanel() {
    FPanel = new QWidget(this);
    FPanel->setObjectName(QStringLiteral("pnlInput"));
    auto* grid = new QGridLayout(FPanel);
    grid->setContentsMargins(4, 4, 4, 4);
    // While browsing, the locked fields show the current user: dark text,
    // so it reads on the silver of a locked field.
    QPalette locked = FPanel->palette();
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText})
        locked.setColor(QPalette::Disabled, role, QColor(0x20, 0x20, 0x20));
    FPanel->setPalette(locked);

    // Created in the order CheckRequired visits them.
    FOperID = new QLineEdit(FPanel);
    FOperID->setObjectName(QStringLiteral("edOperID"));
    FOperID->setToolTip(QStringLiteral("帐号"));
    FOperID->setProperty("crmRequired", true);
    FOperID->setMaxLength(20);
    // Pasted text meets the same rule the keys do.
    FOperID->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[A-Za-z0-9.]*")), FOperID));
    // The validator rejects in silence. The filter sees a key before the field does, so a refused
    // one also beeps.
    FOperID->installEventFilter(this);

    FType = new QComboBox(FPanel);
    FType->setObjectName(QStringLiteral("cbType"));
    FType->setToolTip(QStringLiteral("用户类别"));
    FType->setProperty("crmRequired", true);
    // The blank entry stands for no choice and must stay first: ShowRecord falls back to index 0
    // for a type it can't find.
    FType->addItem(QString(), QString());
    QString error;
    for (const TCrmPickItem& type : FQuery.TypeChoices(FCtx.Db(), &error))
        FType->addItem(type.Name, type.ID);
    if (!error.isEmpty())
        ShowStatementError(error);

    FDept = new QComboBox(FPanel);
    FDept->setObjectName(QStringLiteral("cbDept"));
    FDept->setToolTip(QStringLiteral("单位名称"));
    // Only a super administrator gets the list of departments. For others the box is hidden but
    // still in use: ShowRecord adds the shown user's department to it, and RecordFromPanel reads
    // it back when an edit is saved.
    FDept->addItem(QString(), QString());
    if (IsSuper()) {
        // Cleared so that a failure of the type list isn't reported a second time here.
        error.clear();
        for (const TCrmPickItem& dept : CrmDeptChoices(FCtx.Db(), &error))
            FDept->addItem(QStringLiteral("%1  %2").arg(dept.ID, dept.Name), dept.ID);
        if (!error.isEmpty())
            ShowStatementError(error);
    }

    FSex = new QComboBox(FPanel);
    FSex->setObjectName(QStringLiteral("cbSex"));
    FSex->setToolTip(QStringLiteral("性别"));
    // Index 0 is a true OperSex and index 1 a false one; ShowRecord and RecordFromPanel rely on
    // this order.
    FSex->addItems({QStringLiteral("男"), QStringLiteral("女")});

    FOperName = new QLineEdit(FPanel);
    FOperName->setObjectName(QStringLiteral("edOperName"));
    FOperName->setToolTip(QStringLiteral("姓名"));
    FOperName->setProperty("crmRequired", true);
    FOperName->setMaxLength(30);

    FMobile = new QLineEdit(FPanel);
    FMobile->setObjectName(QStringLiteral("edMobile"));
    FMobile->setToolTip(QStringLiteral("手机号码"));
    FMobile->setMaxLength(20);

    FNotes = new QLineEdit(FPanel);
    FNotes->setObjectName(QStringLiteral("edNotes"));
    FNotes->setToolTip(QStringLiteral("备注"));
    FNotes->setMaxLength(500);

    FUpOper = new QLineEdit(FPanel);
    FUpOper->setObjectName(QStringLiteral("edUpOperID"));
    FUpOper->setToolTip(QStringLiteral("所属上级"));
    FUpOper->setMaxLength(20);

    FDeptLabel = Caption(QStringLiteral("单位名称"), FPanel);
    grid->addWidget(Caption(QStringLiteral("账号"), FPanel), 0, 0);
    grid->addWidget(FOperID, 0, 1);
    grid->addWidget(Caption(QStringLiteral("用户类别"), FPanel), 0, 2);
    grid->addWidget(FType, 0, 3);
    grid->addWidget(FDeptLabel, 0, 4);
    grid->addWidget(FDept, 0, 5);
    grid->addWidget(Caption(QStringLiteral("性别"), FPanel), 0, 6);
    grid->addWidget(FSex, 0, 7);
    grid->addWidget(Caption(QStringLiteral("昵称"), FPanel), 1, 0);
    grid->addWidget(FOperName, 1, 1);
    grid->addWidget(Caption(QStringLiteral("手机号码"), FPanel), 1, 2);
    grid->addWidget(FMobile, 1, 3);
    grid->addWidget(Caption(QStringLiteral("所属上级"), FPanel), 1, 4);
    grid->addWidget(FUpOper, 1, 5);
    grid->addWidget(Caption(QStringLiteral("备注"), FPanel), 2, 0);
    grid->addWidget(FNotes, 2, 1, 1, 7);
    FDept->setVisible(IsSuper());
    FDeptLabel->setVisible(IsSuper());
}

// Returning true ends a refused key press here, so the field never receives it. Other events take
// the usual way through the base class.
bool TfrmOperator::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FOperID && event->type() == QEvent::KeyPress &&
        RefusedIdKey(static_cast<QKeyEvent*>(event))) {
        QApplication::beep();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmOperator::ShowStatementError(const QString& error) {
    qWarning("CRM users: %s", qPrintable(error));
    TMessageBoxService::OpenError(this, error, QStringLiteral("错误"));
}

// A null focus leaves the focus where it is, for warnings that concern no field.
void TfrmOperator::Warn(const QString& text, QWidget* focus) {
    TMessageBoxService::OpenInfo(this, text);
    if (focus)
        focus->setFocus();
}

// Expects a statement without sort order and keeps it that way in FRows; the order goes only into
// the statement that is run. After a failure the error is shown and the remaining steps work on an
// emptied model, so no row is selected.
void TfrmOperator::Load(const TCrmStatement& rows) {
    FRows = rows;
    QString error;
    if (!FModel->Load(FCtx.Db(), FQuery.Ordered(rows, FSort), &error))
        ShowStatementError(error);
    const QStringList columns = TOperatorQuery::Columns();
    for (int c = 0; c < FModel->columnCount(); ++c) {
        // The model has just set the plain titles; here FSort gets to adapt them to the current
        // order.
        if (c < columns.size())
            FModel->setHeaderData(c, Qt::Horizontal,
                                  FSort.Title(columns[c], TOperatorQuery::Title(columns[c])));
        FGrid->setColumnHidden(c, c >= ShownColumns);
    }
    // Date-times in full; measuring every row would cost the first screen.
    const int dateWidth =
        FGrid->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 16;
    for (const QString& column : {QStringLiteral("RegDate"), QStringLiteral("LoginDate")})
        FGrid->setColumnWidth(columns.indexOf(column), dateWidth);
    if (FModel->rowCount() > 0)
        FGrid->selectionModel()->setCurrentIndex(
            FModel->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ShowCount();
    // Selecting the first row already signals a change, but an empty list selects nothing, and the
    // panel must then be blanked as well.
    ShowCurrent();
}

void TfrmOperator::ShowCount() {
    // The grid fetches as it scrolls; the count is of the whole list.
    QSqlQuery count(FCtx.Db());
    // The statement becomes a subquery, with its values bound again in the same order. The alias n
    // is needed because some databases refuse a subquery in FROM without a name. If the count
    // can't be read, the label shows the rows fetched so far, which may be fewer than the list
    // holds.
    count.prepare(QStringLiteral("SELECT COUNT(*) FROM (") + FRows.Sql + QStringLiteral(") n"));
    for (const QVariant& value : FRows.Values)
        count.addBindValue(value);
    if (count.exec() && count.next())
        FRowCount->setText(count.value(0).toString());
    else
        FRowCount->setText(QString::number(FModel->rowCount()));
}

void TfrmOperator::ShowSmsBalance() {
    QString error;
    // The balance is that of the signed-in user's department, not of the current row, so moving
    // through the grid doesn't change it.
    FSms->setText(QString::number(Store().DeptSmsNum(FCtx.SignIn.DeptID, &error)));
    if (!error.isEmpty())
        ShowStatementError(error);
}

void TfrmOperator::Search() {
    if (FState != TState::Browsing)
        return;
    Load(FQuery.Search({FSearchId->text(), FSearchName->text(), FSearchMobile->text()}));
}

void TfrmOperator::Refresh() {
    // The ID is read before the reload, which puts the selection on the first row. MoveTo then
    // returns to the same user; if he is no longer in the list, the first row stays current.
    const QString current = CurrentOperId();
    Load(FRows.Sql.isEmpty() ? FQuery.Base() : FRows);
    if (!current.isEmpty())
        MoveTo(current);
    ShowSmsBalance();
}

// Empty when no row is current, which the callers take as nothing to act on.
QString TfrmOperator::CurrentOperId() const {
    const QModelIndex current = FGrid->currentIndex();
    return current.isValid() ? FModel->Text(current.row(), QStringLiteral("OperID")) : QString();
}

bool TfrmOperator::MoveTo(const QString& operId) {
    // May fetch further rows to find the user, so this also reaches one the grid hasn't scrolled
    // to yet.
    const int row = FModel->RowOf(operId);
    if (row < 0)
        return false;
    const QModelIndex index = FModel->index(row, 0);
    FGrid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                        QItemSelectionModel::Rows);
    FGrid->scrollTo(index);
    // The selection signals nothing when the row was current already, so the panel is refilled
    // here in any case.
    ShowCurrent();
    return true;
}

void TfrmOperator::ShowRecord(const TOperatorRecord& r) {
    FOperID->setText(r.OperID);
    // findData gives -1 for a type that isn't offered, and max turns that into the blank entry.
    // With type 7 missing from the choices, the block below appends an entry "7" and selects it,
    // and RecordFromPanel reads 7 back. The entry stays in the box, so the next user of that type
    // finds it.
    FType->setCurrentIndex(std::max(0, FType->findData(QString::number(r.Type))));
    if (FType->currentIndex() == 0 && r.Type != 0 && !FOperID->text().isEmpty()) {
        // A type this user may not give (a super administrator seen by
        // nobody else never gets here): shown, so saving keeps it.
        FType->addItem(QString::number(r.Type), QString::number(r.Type));
        FType->setCurrentIndex(FType->count() - 1);
    }
    // An unknown department is added under its bare ID for the same reason: saving must give it
    // back unchanged. An empty ID matches the blank first entry.
    int dept = FDept->findData(r.DeptID);
    if (dept < 0) {
        FDept->addItem(r.DeptID, r.DeptID);
        dept = FDept->count() - 1;
    }
    FDept->setCurrentIndex(dept);
    FSex->setCurrentIndex(r.OperSex ? 0 : 1);
    FOperName->setText(r.OperName);
    FMobile->setText(r.Mobile1);
    FNotes->setText(r.Notes);
    FUpOper->setText(r.UpOperID);
    // An empty module list is held as "0". FEditedType is the stored type, not the one chosen in
    // the box, so picking another type while editing doesn't switch the relation buttons; that
    // takes saving and opening the user again.
    FEditedModules = r.EnumModule.isEmpty() ? QStringLiteral("0") : r.EnumModule;
    FEditedType = r.Type;
}

void TfrmOperator::ShowCurrent() {
    // Keeps a change of selection from overwriting what is being typed. Callers that leave adding
    // or editing must therefore set the browsing state first, or the abandoned input would stay in
    // the panel.
    if (FState != TState::Browsing)
        return;
    const QModelIndex current = FGrid->currentIndex();
    TOperatorRecord r;
    // With no current row the record goes on blank, so the panel is cleared and doesn't keep the
    // previous user.
    r.Type = 0;
    r.EnumModule.clear();
    if (current.isValid()) {
        r.OperID = FModel->Text(current.row(), QStringLiteral("OperID"));
        r.OperName = FModel->Text(current.row(), QStringLiteral("OperName"));
        r.Type = FModel->Text(current.row(), QStringLiteral("Type")).toInt();
        r.DeptID = FModel->Text(current.row(), QStringLiteral("DeptID"));
        r.OperSex = FModel->Text(current.row(), QStringLiteral("OperSex")).toInt() != 0;
        r.Mobile1 = FModel->Text(current.row(), QStringLiteral("Mobile1"));
        r.Notes = FModel->Text(current.row(), QStringLiteral("Notes"));
        r.UpOperID = FModel->Text(current.row(), QStringLiteral("UpOperID"));
        r.EnumModule = FModel->Text(current.row(), QStringLiteral("EnumModule"));
    }
    ShowRecord(r);
}

TOperatorRecord TfrmOperator::RecordFromPanel() const {
    TOperatorRecord r;
    r.OperID = FOperID->text().trimmed();
    r.OperName = FOperName->text().trimmed();
    // The blank entry has empty data, which converts to type 0.
    r.Type = FType->currentData().toString().toInt();
    // Only a super administrator chooses the department; an edited user
    // keeps his, a new one gets the signed-in user's.
    r.DeptID = IsSuper() || FState == TState::Editing ? FDept->currentData().toString()
                                                      : FCtx.SignIn.DeptID;
    r.OperSex = FSex->currentIndex() == 0;
    r.Mobile1 = FMobile->text().trimmed();
    // Notes are kept as typed, while the other text fields lose blanks at both ends.
    r.Notes = FNotes->text();
    r.UpOperID = FUpOper->text().trimmed();
    r.EnumModule = FEditedModules;
    return r;
}

// Each change of mode goes through here, so the controls can't drift from FState. The add and edit
// buttons turn into cancel buttons in their own mode and are disabled in the other's.
void TfrmOperator::SetState(TState state) {
    FState = state;
    const bool browsing = state == TState::Browsing;
    FGrid->setEnabled(browsing);
    FAdd->setText(state == TState::Adding ? QStringLiteral("取消") : QStringLiteral("新增"));
    FEdit->setText(state == TState::Editing ? QStringLiteral("取消") : QStringLiteral("编辑"));
    FAdd->setEnabled(browsing || state == TState::Adding);
    FEdit->setEnabled(browsing || state == TState::Editing);
    FDelete->setEnabled(browsing);
    FSave->setEnabled(!browsing);
    FModules->setEnabled(!browsing);
    FSearchButton->setEnabled(browsing);
    // Switches the panel as a whole. The narrower rules for the department and the ID follow it,
    // because set earlier they could be overwritten.
    SetPanelEditable(FPanel, !browsing);
    FDept->setEnabled(!browsing && IsSuper());
    // The ID is the key: only a super administrator renames an account.
    if (state == TState::Editing && !IsSuper())
        FOperID->setEnabled(false);
    // Editing a user of type 1 or 4 enables the expert button, type 2 the user button, and other
    // types neither. Both stay off while adding, when there is no stored ID to attach relations
    // to.
    const bool follower = FEditedType == 1 || FEditedType == 4;
    FExperts->setEnabled(state == TState::Editing && follower);
    FUsers->setEnabled(state == TState::Editing && FEditedType == 2);
#ifndef LUMORA_HAVE_RELATION_EDITORS
    MarkLaterFeature(FExperts);
    MarkLaterFeature(FUsers);
#endif
}

void TfrmOperator::AddOrCancel() {
    if (FState == TState::Adding) {
        SetState(TState::Browsing);
        ShowCurrent();
        return;
    }
    if (FState != TState::Browsing)
        return;
    // ShowRecord takes modules and type from this fresh record too, so a new user doesn't inherit
    // those of the one shown before.
    TOperatorRecord r;
    r.Type = 0;
    r.DeptID = IsSuper() ? QString() : FCtx.SignIn.DeptID;
    ShowRecord(r);
    FEditedId.clear();
    SetState(TState::Adding);
    FOperID->setFocus();
}

void TfrmOperator::EditOrCancel() {
    if (FState == TState::Editing) {
        SetState(TState::Browsing);
        ShowCurrent();
        return;
    }
    if (FState != TState::Browsing || CurrentOperId().isEmpty())
        return;
    // The record is read anew, because the grid's row may have aged since the list was loaded. If
    // it can't be read, the list is refreshed and the dialog stays in browsing.
    QString error;
    const auto record = Store().Load(CurrentOperId(), &error);
    if (!record) {
        ShowStatementError(error);
        Refresh();
        return;
    }
    ShowRecord(*record);
    // The ID as stored. Save addresses the row by it and notices a rename by comparing it with the
    // field.
    FEditedId = record->OperID;
    SetState(TState::Editing);
    (FOperID->isEnabled() ? static_cast<QWidget*>(FOperID) : FType)->setFocus();
}

void TfrmOperator::Save() {
    if (FState == TState::Browsing || !CheckRequired(FPanel))
        return;
    const TOperatorRecord record = RecordFromPanel();
    const TOperatorStore store = Store();
    QString error;
    const bool adding = FState == TState::Adding;
    const bool renamed = !adding && record.OperID != FEditedId;
    // An unchanged ID isn't looked up, since it would find the user himself. Editing "u1" and
    // keeping the ID skips the check; changing it to "u2" asks whether "u2" exists.
    if ((adding || renamed) && store.IdExists(record.OperID, &error)) {
        Warn(TOperatorStore::IdTakenText(), FOperID);
        return;
    }
    // An edited user is named by the ID his row has now. When "u1" is being renamed to "u2", his
    // mobile number is still stored under "u1", and passing "u2" would make it look like someone
    // else's.
    if (store.MobileTaken(record.Mobile1, adding ? record.OperID : FEditedId, &error)) {
        Warn(TOperatorStore::MobileTakenText(), FMobile);
        return;
    }
    // Both checks share error, so one that failed and answered false is caught here, before
    // anything is written.
    if (!error.isEmpty()) {
        ShowStatementError(error);
        return;
    }
    // The write can still answer that the ID or the mobile number is taken, because another user
    // may save between the checks above and this line. Each failure returns without changing the
    // state, so the input stays in the panel for correction.
    const TOperatorSaveResult result =
        adding ? store.Insert(record, &error) : store.Update(FEditedId, record, &error);
    switch (result) {
    case TOperatorSaveResult::IdTaken:
        Warn(error, FOperID);
        return;
    case TOperatorSaveResult::MobileTaken:
        Warn(error, FMobile);
        return;
    case TOperatorSaveResult::Failed:
        ShowStatementError(error);
        return;
    case TOperatorSaveResult::Saved:
        break;
    }
    // Browsing has to be set before Load, whose call of ShowCurrent does nothing in the other
    // states. The new ID is then looked up; if the saved user falls outside the current search,
    // the first row stays selected.
    SetState(TState::Browsing);
    Load(FRows.Sql.isEmpty() ? FQuery.Base() : FRows);
    MoveTo(record.OperID);
    emit UsersChanged();
}

void TfrmOperator::DeleteCurrent() {
    const QString operId = CurrentOperId();
    if (FState != TState::Browsing || operId.isEmpty())
        return;
    // The ID is captured when the question is put, so the answer applies to that user even if the
    // selection has moved meanwhile.
    AskDeleteRecord(this, [this, operId]() {
        QString error;
        switch (Store().Delete(operId, &error)) {
        // Returns without a reload, so the user stays selected. The other outcomes read the list
        // again, which moves the selection to the first row.
        case TOperatorDeleteResult::OwnsCustomers:
            Warn(error, nullptr);
            return;
        case TOperatorDeleteResult::Failed:
            ShowStatementError(error);
            break;
        case TOperatorDeleteResult::Deleted:
            emit UsersChanged();
            break;
        }
        Load(FRows);
    });
}

void TfrmOperator::EditModules() {
    if (FState == TState::Browsing)
        return;
    auto* option = new TfrmOption(FCtx, this);
    option->setAttribute(Qt::WA_DeleteOnClose);
    connect(option, &TfrmOption::Chosen, this, [this](const QString& modules) {
        // The choice waits in FEditedModules until Save. Once the dialog is browsing again it is
        // dropped, or it would replace the modules of whichever user is shown by then.
        if (FState != TState::Browsing)
            FEditedModules = modules;
    });
    // The same department RecordFromPanel would save: the chosen one for a super administrator,
    // the signed-in user's own for a new account, and otherwise the edited user's, held in the
    // hidden box.
    const QString dept = IsSuper() ? FDept->currentData().toString()
                                   : (FState == TState::Adding ? FCtx.SignIn.DeptID
                                                               : FDept->currentData().toString());
    option->EditForUser(dept, FEditedModules);
}

void TfrmOperator::ResetPassword() {
    const QString operId = CurrentOperId();
    if (FState != TState::Browsing || operId.isEmpty())
        return;
    QString error;
    if (!Store().SetPassword(operId, FResetPassword, &error)) {
        ShowStatementError(error);
        return;
    }
    // Unlike the login and teacher switches, a reset neither reloads the list nor emits
    // UsersChanged.
    TMessageBoxService::OpenInfo(this, QStringLiteral("密码已被初始化为 ") + FResetPassword +
                                           QStringLiteral("，请重新登录后修改为新的密码！"));
}

void TfrmOperator::SetLoginAllowed(bool allowed) {
    const QString operId = CurrentOperId();
    if (FState != TState::Browsing || operId.isEmpty())
        return;
    QString error;
    if (!Store().SetUseFlag(operId, allowed, &error)) {
        ShowStatementError(error);
        return;
    }
    // The list is read again before the message opens, so the grid behind it is already up to
    // date.
    Refresh();
    emit UsersChanged();
    TMessageBoxService::OpenInfo(this, allowed ? QStringLiteral("该账户登录限制已被解除！")
                                               : QStringLiteral("该账户已被限制登录！"));
}

void TfrmOperator::SetTeacher(bool teacher) {
    const QString operId = CurrentOperId();
    if (FState != TState::Browsing || operId.isEmpty())
        return;
    QString error;
    if (!Store().SetIBTeach(operId, teacher, &error))
        ShowStatementError(error);
    // Reached after a failure as well, so the grid shows the flag as it is stored.
    Refresh();
    emit UsersChanged();
}

void TfrmOperator::OpenExpertRelations() {
#ifdef LUMORA_HAVE_RELATION_EDITORS
    // Repeats the test SetState makes for the button. The window gets the stored ID, so a rename
    // typed but not yet saved doesn't reach it.
    if (FState != TState::Editing || !(FEditedType == 1 || FEditedType == 4))
        return;
    auto* window = new TfrmExpList(FCtx, FEditedId, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->open();
#endif
}

void TfrmOperator::OpenUserRelations() {
#ifdef LUMORA_HAVE_RELATION_EDITORS
    // The same guard for type 2, again with the stored ID and not the text of the field.
    if (FState != TState::Editing || FEditedType != 2)
        return;
    auto* window = new TfrmCantCust(FCtx, FEditedId, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->open();
#endif
}

void TfrmOperator::OpenSmsTopUp() {
    const QString operId = CurrentOperId();
    if (FState != TState::Browsing || operId.isEmpty())
        return;
    auto* window = new TfrmOperatorSms(FCtx, operId, this);
    // open() returns at once, so the window lives on the heap and deletes itself on closing.
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Refresh reads both the list and the balance again and returns to the user selected before.
    connect(window, &TfrmOperatorSms::BalanceChanged, this, &TfrmOperator::Refresh);
    window->open();
}

void TfrmOperator::OpenSmsLog() {
    // No current user is needed, since the window gets only the context; it opens from an empty
    // list too.
    if (FState != TState::Browsing)
        return;
    auto* window = new TfrmSmsChargeLog(FCtx, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->open();
}
