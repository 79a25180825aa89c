/*
 * Edits one customer record and lists its follow-ups. The helpers that create fields register them
 * under their column names, so ShowRecord and ReadRecord can copy whole groups of columns between
 * FRecord and the widgets; the two account pickers and the goods codes are handled apart. OpenNew
 * or OpenExisting fills the dialog, Confirm checks it and asks, and Save inserts or updates
 * depending on whether FNo holds a number. Follow-ups need FNo too, and go through their own
 * dialog or the delete action, not through Save.
 */
#include "frmCustAdd.h"

#include "CrmForms.h"
#include "CrmPickers.h"
#include "MessageBoxService.h"
#include "frmCustTrace.h"
#include "frmGoods.h"

#include <QAction>
#include <QComboBox>
#include <QDebug>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QString MarketHint =
    QStringLiteral("鱼苗池（短信/QQ）;小鱼池（未分配CTA）;大鱼池（已分配CTA）;成鱼池（已开户）");

// Lays label/field pairs out two to a row.
class TPairGrid {
public:
    // The grid becomes the layout of owner, so added labels and fields end up as its children.
    // Copies of a TPairGrid would share the layout but count rows separately.
    explicit TPairGrid(QWidget* owner) : FGrid(new QGridLayout(owner)) {}
    // A pair takes two grid columns, label and field. With span 2 the field covers 2 * 2 - 1 = 3
    // columns, so it ends level with the second pair's field. If the left half is taken (FColumn
    // 1), 1 + 2 > 2 moves a span-2 pair to the next row. A span above 2 does not fit the grid.
    void Add(const QString& label, QWidget* field, int span = 1) {
        if (FColumn + span > 2) {
            ++FRow;
            FColumn = 0;
        }
        FGrid->addWidget(new QLabel(label), FRow, FColumn * 2);
        FGrid->addWidget(field, FRow, FColumn * 2 + 1, 1, span * 2 - 1);
        FColumn += span;
    }
    void NewRow() {
        if (FColumn > 0) {
            ++FRow;
            FColumn = 0;
        }
    }

private:
    QGridLayout* FGrid;
    int FRow = 0;
    int FColumn = 0;
};

// Keeps an emptied field from being stored as an empty string: the column gets a null value
// instead.
QVariant TextOrNull(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Selects by stored ID, not by shown text. An empty ID picks the entry whose data is empty, which
// FillPickers adds first.
void SelectData(QComboBox* box, const QString& id, const QString& shown) {
    if (id.isEmpty()) {
        box->setCurrentIndex(box->findData(QString()));
        return;
    }
    int index = box->findData(id);
    if (index < 0) {
        // Not among the choices (another department, or a user who may
        // not choose): shown as it is stored so saving keeps it.
        box->addItem(shown.isEmpty() ? id : shown, id);
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
}

// Shows ID 1001 with the name Desk as "1001  Desk", and just 1001 when there is no name.
QString PickText(const TCrmPickItem& item) {
    return item.Name.isEmpty() ? item.ID : item.ID + QStringLiteral("  ") + item.Name;
}

} // namespace

TfrmCustAdd::TfrmCustAdd(const TCrmContext& ctx, QWidget* parent) : QDialog(parent), FCtx(ctx) {
    setWindowTitle(QStringLiteral("客户信息"));
    FTabs = new QTabWidget(this);
    FTabs->setObjectName(QStringLiteral("tabs"));
    // The record is taller than a 768-line screen: it scrolls inside its
    // tab so the buttons always stay reachable.
    QWidget* basic = BuildBasicTab();
    auto* basicScroll = new QScrollArea;
    basicScroll->setWidgetResizable(true);
    basicScroll->setFrameShape(QFrame::NoFrame);
    basicScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    basicScroll->setWidget(basic);
    FTabs->addTab(basicScroll, QStringLiteral("基本资料"));
    FTraceTab = BuildTraceTab();
    FTabs->addTab(FTraceTab, QStringLiteral("跟进资料"));

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &TfrmCustAdd::Confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FTabs);
    layout->addLayout(buttons);
    TCrmFormKeys::Install(this);
    // As tall as the record where the screen allows it.
    const QSize content = basic->sizeHint();
    // What the window needs around the record: tab bar, button row and 60 pixels more. With a
    // content height of 900 and 110 around it, the wish is 1010; on a screen with 728 usable
    // pixels it becomes 728 - 40 = 688.
    const int chrome = FTabs->tabBar()->sizeHint().height() + ok->sizeHint().height() + 60;
    int height = content.height() + chrome;
    if (const QScreen* where = screen())
        height = std::min(height, where->availableGeometry().height() - 40);
    resize(std::max(760, content.width() + 60), std::max(480, height));
}

// The column name is object name, length lookup and map key in one, so it has to match the
// record's column exactly. Being in FLines is what gets the field loaded and saved.
QLineEdit* TfrmCustAdd::AddLine(const QString& column) {
    auto* edit = new QLineEdit;
    edit->setObjectName(column);
    edit->setMaxLength(TCustomerRecord::MaxLength(column));
    FLines.insert(column, edit);
    return edit;
}

QPlainTextEdit* TfrmCustAdd::AddMemo(const QString& column) {
    auto* memo = new QPlainTextEdit;
    memo->setObjectName(column);
    memo->setFixedHeight(52);
    // QPlainTextEdit has no maximum length of its own.
    LimitPlainTextLength(memo, TCustomerRecord::MaxLength(column));
    FMemos.insert(column, memo);
    return memo;
}

// Choices are matched by their text, so their order is free, but each word has to be one that
// CrmCodeToText and CrmTextToCode use for this code. Without a blank entry the user cannot go back
// to no value once a word is picked.
QComboBox* TfrmCustAdd::AddCoded(const QString& column, TCrmCode code, const QStringList& words,
                                 bool withBlank) {
    auto* box = new QComboBox;
    box->setObjectName(column);
    if (withBlank)
        box->addItem(QString());
    box->addItems(words);
    FCoded.append({column, code, box});
    return box;
}

// The field can be empty, which ReadRecord turns into a null value.
TCrmDateEdit* TfrmCustAdd::AddDate(const QString& column) {
    auto* date = new TCrmDateEdit;
    date->setObjectName(column);
    FDates.insert(column, date);
    return date;
}

QLineEdit* TfrmCustAdd::AddNumber(const QString& column) {
    auto* edit = new QLineEdit;
    edit->setObjectName(column);
    // Up to nine digits and no sign, which fits an int. The field can also stay empty, which is
    // saved as null, not 0.
    edit->setValidator(new QIntValidator(0, 999999999, edit));
    FNumbers.insert(column, edit);
    return edit;
}

QWidget* TfrmCustAdd::BuildBasicTab() {
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    auto section = [&] {
        auto* box = new QGroupBox;
        layout->addWidget(box);
        return TPairGrid(box);
    };
    const QStringList yesNo = {QStringLiteral("是"), QStringLiteral("否")};

    TPairGrid top = section();
    // Not registered in a map: FillPickers loads these two boxes, and ReadRecord takes the ID in
    // their item data, not the shown text.
    FCta = new QComboBox;
    FCta->setObjectName(QStringLiteral("OperID"));
    FOwner = new QComboBox;
    FOwner->setObjectName(QStringLiteral("BOperID"));
    top.Add(QStringLiteral("CTA账号"), FCta);
    top.Add(QStringLiteral("所属人员"), FOwner);
    top.Add(QStringLiteral("客户性质"),
            AddCoded(QStringLiteral("Property"), TCrmCode::Property,
                     {QStringLiteral("个人"), QStringLiteral("企业")}, false));
    top.Add(QStringLiteral("性格特征"),
            AddCoded(QStringLiteral("Trait"), TCrmCode::Trait,
                     {QStringLiteral("孔雀"), QStringLiteral("考拉"), QStringLiteral("老虎"),
                      QStringLiteral("猫头鹰"), QStringLiteral("变色龙")},
                     true));

    TPairGrid person = section();
    person.Add(QStringLiteral("姓名"), AddLine(QStringLiteral("CustName")));
    person.Add(QStringLiteral("性别"),
               AddCoded(QStringLiteral("Sex"), TCrmCode::Sex,
                        {QStringLiteral("男"), QStringLiteral("女")}, false));
    person.Add(QStringLiteral("生日"), AddDate(QStringLiteral("Birthday")));
    person.Add(QStringLiteral("年龄"), AddNumber(QStringLiteral("Age")));
    person.Add(QStringLiteral("身份证"), AddLine(QStringLiteral("IdCard")));
    person.Add(QStringLiteral("籍贯"), AddLine(QStringLiteral("Place")));
    person.Add(QStringLiteral("地址"), AddLine(QStringLiteral("Addr")), 2);
    person.Add(QStringLiteral("手机1"), AddLine(QStringLiteral("Mobile1")));
    person.Add(QStringLiteral("手机2"), AddLine(QStringLiteral("Mobile2")));
    person.Add(QStringLiteral("固话1"), AddLine(QStringLiteral("Phone1")));
    person.Add(QStringLiteral("固话2"), AddLine(QStringLiteral("Phone2")));
    person.Add(QStringLiteral("备注"), AddMemo(QStringLiteral("PNotes")), 2);

    TPairGrid corp = section();
    corp.Add(QStringLiteral("企业名称"), AddLine(QStringLiteral("Corp")), 2);
    corp.Add(QStringLiteral("负责人"), AddLine(QStringLiteral("CorpCustName")));
    corp.Add(QStringLiteral("联系人"), AddLine(QStringLiteral("CorpConName")));
    corp.Add(QStringLiteral("联系人手机"), AddLine(QStringLiteral("CorpMobile1")));
    corp.Add(QStringLiteral("固话1"), AddLine(QStringLiteral("CorpPhone1")));
    corp.Add(QStringLiteral("固话2"), AddLine(QStringLiteral("CorpPhone2")));
    corp.Add(QStringLiteral("地址"), AddLine(QStringLiteral("CorpAddr")), 2);
    corp.Add(QStringLiteral("备注"), AddMemo(QStringLiteral("CNotes")), 2);

    TPairGrid trade = section();
    trade.Add(QStringLiteral("交易手法"),
              AddCoded(QStringLiteral("TradeMethod"), TCrmCode::TradeMethod,
                       CrmCodeWords(TCrmCode::TradeMethod), true));
    trade.Add(QStringLiteral("是否有理财需求"),
              AddCoded(QStringLiteral("IfCapiManage"), TCrmCode::YesNo, yesNo, false));
    trade.Add(QStringLiteral("保证金（万元）"), AddNumber(QStringLiteral("Moneys")));
    // Shows names only; the codes that are saved live in FGoodsCodes. Being read-only, it cannot
    // be typed out of step with them.
    FGoodsNames = new QLineEdit;
    FGoodsNames->setObjectName(QStringLiteral("TradeGoodsNames"));
    FGoodsNames->setReadOnly(true);
    auto* goodsButton = new QToolButton;
    goodsButton->setObjectName(QStringLiteral("goodsButton"));
    goodsButton->setText(QStringLiteral("…"));
    connect(goodsButton, &QToolButton::clicked, this, &TfrmCustAdd::ChooseGoods);
    auto* goods = new QWidget;
    auto* goodsLayout = new QHBoxLayout(goods);
    goodsLayout->setContentsMargins(0, 0, 0, 0);
    goodsLayout->addWidget(FGoodsNames);
    goodsLayout->addWidget(goodsButton);
    trade.Add(QStringLiteral("交易品种"), goods);
    trade.Add(QStringLiteral("是否股民"),
              AddCoded(QStringLiteral("IfStock"), TCrmCode::YesNo, yesNo, false));
    QComboBox* market = AddCoded(QStringLiteral("MarketType"), TCrmCode::MarketType,
                                 CrmCodeWords(TCrmCode::MarketType), true);
    market->setToolTip(MarketHint);
    trade.Add(QStringLiteral("市场分类"), market);
    trade.Add(QStringLiteral("投资情况"), AddMemo(QStringLiteral("TradeNotes")), 2);

    TPairGrid other = section();
    other.Add(QStringLiteral("运营商"),
              AddCoded(QStringLiteral("Mo"), TCrmCode::MobileOperator,
                       {QStringLiteral("移动"), QStringLiteral("联通"), QStringLiteral("电信")},
                       false));
    other.Add(QStringLiteral("朗川"),
              AddCoded(QStringLiteral("IfLumora"), TCrmCode::Online,
                       {QStringLiteral("线上"), QStringLiteral("线下")}, false));
    other.Add(QStringLiteral("登记日期"), AddDate(QStringLiteral("RegDate")));
    other.Add(QStringLiteral("开户日期"), AddDate(QStringLiteral("OpenDate")));
    other.Add(QStringLiteral("是否交易"),
              AddCoded(QStringLiteral("IfTrade"), TCrmCode::YesNo, yesNo, false));
    return tab;
}

QWidget* TfrmCustAdd::BuildTraceTab() {
    auto* tab = new QWidget;
    FTraceTitle = new QLabel(QStringLiteral("客户跟进信息"));
    FTraceTitle->setObjectName(QStringLiteral("traceTitle"));
    FTraceTitle->setAlignment(Qt::AlignCenter);
    QFont titleFont = FTraceTitle->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    FTraceTitle->setFont(titleFont);
    auto* add = new QPushButton(QStringLiteral("新增"));
    add->setObjectName(QStringLiteral("traceAdd"));
    add->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, &TfrmCustAdd::AddFollowUp);
    FTraceCount = new QLabel(QStringLiteral("0"));
    FTraceCount->setObjectName(QStringLiteral("traceCount"));

    FTraceGrid = new QTableWidget(0, 2);
    FTraceGrid->setObjectName(QStringLiteral("traceGrid"));
    FTraceGrid->setHorizontalHeaderLabels({QStringLiteral("跟进日期"), QStringLiteral("跟进内容")});
    FTraceGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    FTraceGrid->horizontalHeader()->setStretchLastSection(true);
    FTraceGrid->verticalHeader()->hide();
    FTraceGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTraceGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTraceGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    FEditTrace = new QAction(QStringLiteral("修改"), FTraceGrid);
    FEditTrace->setObjectName(QStringLiteral("traceEdit"));
    FDeleteTrace = new QAction(QStringLiteral("删除"), FTraceGrid);
    FDeleteTrace->setObjectName(QStringLiteral("traceDelete"));
    FTraceGrid->addAction(FEditTrace);
    FTraceGrid->addAction(FDeleteTrace);
    // The grid's own actions form its right-click menu, so disabling an action greys it there.
    FTraceGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(FEditTrace, &QAction::triggered, this, &TfrmCustAdd::EditFollowUp);
    connect(FDeleteTrace, &QAction::triggered, this, &TfrmCustAdd::DeleteFollowUp);
    // The signal passes row and column, which EditFollowUp does not take: the click has already
    // made that row current.
    connect(FTraceGrid, &QTableWidget::cellDoubleClicked, this, &TfrmCustAdd::EditFollowUp);

    auto* bar = new QHBoxLayout;
    bar->addWidget(add);
    bar->addStretch();
    bar->addWidget(new QLabel(QStringLiteral("跟进次数")));
    bar->addWidget(FTraceCount);
    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(FTraceTitle);
    layout->addLayout(bar);
    layout->addWidget(FTraceGrid);
    return tab;
}

// Fills both pickers for the current FRecord, so FRecord must be set first. A user who does not
// manage owners gets just the blank entry and the stored account, in disabled boxes that
// ReadRecord can still read.
void TfrmCustAdd::FillPickers() {
    const bool manages = FCtx.ManagesOwners();
    QString error;
    FOwner->clear();
    // The blank entry stands for no account; SelectData relies on it when the stored ID is empty.
    FOwner->addItem(QString(), QString());
    if (manages) {
        for (const TCrmPickItem& item : CrmOwnerChoices(FCtx.Db(), FCtx.SignIn, &error))
            FOwner->addItem(PickText(item), item.ID);
    }
    const QString owner = FRecord.Value(QStringLiteral("BOperID")).toString();
    // Comes after the choices are in, or a stored ID would look missing and be added a second
    // time. The user's own ID is shown with the name from FCtx.
    SelectData(FOwner, owner,
               owner == FCtx.SignIn.OperID ? PickText({owner, FCtx.OperName, {}}) : owner);

    FCta->clear();
    FCta->addItem(QString(), QString());
    const QString cta = FRecord.Value(QStringLiteral("OperID")).toString();
    if (manages) {
        // The edited customer's own account stays among the choices, or
        // saving would drop the link it already has.
        for (const TCrmPickItem& item : CrmCtaChoices(FCtx.Db(), FCtx.SignIn, cta, &error))
            FCta->addItem(PickText(item), item.ID);
    }
    SelectData(FCta, cta, cta);
    if (!error.isEmpty())
        ShowError(error);
    FOwner->setEnabled(manages);
    FCta->setEnabled(manages);
}

void TfrmCustAdd::ShowRecord() {
    for (auto it = FLines.cbegin(); it != FLines.cend(); ++it)
        it.value()->setText(FRecord.Value(it.key()).toString());
    for (auto it = FMemos.cbegin(); it != FMemos.cend(); ++it)
        it.value()->setPlainText(FRecord.Value(it.key()).toString());
    for (auto it = FDates.cbegin(); it != FDates.cend(); ++it)
        it.value()->SetValue(CrmDateOf(FRecord.Value(it.key())));
    for (auto it = FNumbers.cbegin(); it != FNumbers.cend(); ++it) {
        const QVariant value = FRecord.Value(it.key());
        // Null shows as an empty field and 0 as "0", so the two stay apart when the record is read
        // back.
        it.value()->setText(value.isNull() ? QString() : QString::number(value.toLongLong()));
    }
    for (const TCodedField& field : FCoded) {
        const QVariant value = FRecord.Value(field.Column);
        // A null value selects the blank entry. In a box without one, findText gives -1, nothing
        // is selected, and ReadRecord finds an empty text and leaves the column null.
        field.Box->setCurrentIndex(value.isNull()
                                       ? field.Box->findText(QString())
                                       : field.Box->findText(CrmCodeToText(field.Code, value)));
    }
    FGoodsCodes = FRecord.Value(QStringLiteral("TradeGoods")).toString();
    ShowGoods();
    FillPickers();
}

// Builds the record to save from the widgets without touching FRecord, so a failed save can be
// repeated.
TCustomerRecord TfrmCustAdd::ReadRecord() const {
    // Columns the dialog does not show (the department code) keep their values.
    TCustomerRecord record = FRecord;
    for (auto it = FLines.cbegin(); it != FLines.cend(); ++it)
        record.Set(it.key(), TextOrNull(it.value()->text()));
    for (auto it = FMemos.cbegin(); it != FMemos.cend(); ++it)
        record.Set(it.key(), TextOrNull(it.value()->toPlainText()));
    for (auto it = FDates.cbegin(); it != FDates.cend(); ++it)
        record.Set(it.key(), it.value()->IsEmpty() ? QVariant() : QVariant(it.value()->Value()));
    for (auto it = FNumbers.cbegin(); it != FNumbers.cend(); ++it) {
        bool ok = false;
        const qlonglong number = it.value()->text().toLongLong(&ok);
        // Empty text does not parse, so ok is false and the column becomes null.
        record.Set(it.key(), ok ? QVariant(number) : QVariant());
    }
    for (const TCodedField& field : FCoded) {
        // A blank choice leaves the column empty rather than storing the
        // lookup's catch-all code.
        const QString text = field.Box->currentText();
        const QVariant stored = FRecord.Value(field.Column);
        // The box knows words, not codes. If its word is still the one for the stored code, the
        // code already copied into record stays.
        if (text == CrmCodeToText(field.Code, stored))
            continue; // unchanged: a code without a word of its own survives
        record.Set(field.Column,
                   text.isEmpty() ? QVariant() : QVariant(CrmTextToCode(field.Code, text)));
    }
    record.Set(QStringLiteral("TradeGoods"), TextOrNull(FGoodsCodes));
    record.Set(QStringLiteral("BOperID"), TextOrNull(FOwner->currentData().toString()));
    record.Set(QStringLiteral("OperID"), TextOrNull(FCta->currentData().toString()));
    return record;
}

// Skips reading the goods when there are no codes. A failed read is only logged; FGoodsCodes is
// untouched and the tooltip still shows the raw codes, so saving is not affected.
void TfrmCustAdd::ShowGoods() {
    QString error;
    const QString names = FGoodsCodes.isEmpty()
                              ? QString()
                              : GoodsCodesToNames(CrmLoadGoods(FCtx.Db(), &error), FGoodsCodes);
    FGoodsNames->setText(names);
    FGoodsNames->setToolTip(FGoodsCodes);
    if (!error.isEmpty())
        qWarning() << "goods names:" << error;
}

void TfrmCustAdd::ChooseGoods() {
    FGoodsCodes = PickGoods(FCtx, FGoodsCodes, this);
    ShowGoods();
}

void TfrmCustAdd::OpenNew() {
    FNo.reset();
    FRecord = TCustomerRecord::NewFor(FCtx.SignIn.OperID, QDate::currentDate());
    ShowRecord();
    FTraces.clear();
    // A new customer has no number yet for a follow-up to refer to.
    FTabs->setTabVisible(1, false);
    FTabs->setCurrentIndex(0);
    open();
    FLines.value(QStringLiteral("CustName"))->setFocus();
}

void TfrmCustAdd::OpenExisting(qint64 no, bool followUpsFirst) {
    QString error;
    const auto record = TCustomerRecordStore(FCtx.Db(), FCtx.Dialect()).Load(no, &error);
    if (!record) {
        qWarning() << "customer" << no << "not read:" << error;
        // The box belongs to the parent window, since this dialog has not been opened yet. FNo and
        // FRecord are still as they were.
        TMessageBoxService::Open(parentWidget(),
                                 {QStringLiteral("错误"), error, QMessageBox::Critical});
        close();
        return;
    }
    // Needed before ReloadFollowUps, which returns at once without a number, and makes Save update
    // this customer.
    FNo = no;
    FRecord = *record;
    ShowRecord();
    // With Property 0 or null the follow-up tab is titled with the person's name, otherwise with
    // the company's.
    const bool company = FRecord.Value(QStringLiteral("Property")).toInt() != 0;
    FTraceTitle->setText(
        FRecord.Value(company ? QStringLiteral("Corp") : QStringLiteral("CustName")).toString());
    FTabs->setTabVisible(1, true);
    ReloadFollowUps();
    FTabs->setCurrentIndex(followUpsFirst ? 1 : 0);
    open();
    if (!followUpsFirst)
        FLines.value(QStringLiteral("CustName"))->setFocus();
}

// Checks run in order and stop at the first that fails, so one message shows at a time. Blanks
// alone do not count as a name. The tab is switched before setFocus because a field on a hidden
// page cannot take the focus.
void TfrmCustAdd::Confirm() {
    QLineEdit* name = FLines.value(QStringLiteral("CustName"));
    if (name->text().trimmed().isEmpty() &&
        FLines.value(QStringLiteral("Corp"))->text().trimmed().isEmpty()) {
        TMessageBoxService::Info(this, QStringLiteral("姓名或企业名称必须填写一个！"));
        FTabs->setCurrentIndex(0);
        name->setFocus();
        return;
    }
    TCrmDateEdit* regDate = FDates.value(QStringLiteral("RegDate"));
    if (regDate->IsEmpty()) {
        TMessageBoxService::Info(this, QStringLiteral("登记日期必须填写！"));
        FTabs->setCurrentIndex(0);
        regDate->setFocus();
        return;
    }
    // Save runs from the callback, so nothing may be placed after this call that expects the
    // record to be stored.
    AskConfirmSave(this, [this] { Save(); });
}

void TfrmCustAdd::Save() {
    const TCustomerRecord record = ReadRecord();
    const TCustomerRecordStore store(FCtx.Db(), FCtx.Dialect());
    QString error;
    // Stays empty unless the write went through, so it serves both as success flag and as the
    // customer's number: the old one after an update, the one Insert returned for a new customer.
    std::optional<qint64> saved;
    if (FNo) {
        if (store.Update(*FNo, record, &error))
            saved = FNo;
    } else {
        saved = store.Insert(record, &error);
    }
    if (!saved) {
        qWarning() << "customer not saved:" << error;
        // The dialog stays open with the input, and FNo is unchanged, so another try does the same
        // insert or update.
        ShowError(error);
        return;
    }
    // From here on the customer counts as stored: a further Save would update it, and unchanged
    // codes are compared with what was just written.
    FNo = saved;
    FRecord = record;
    emit Saved(*saved);
    accept();
}

void TfrmCustAdd::ReloadFollowUps() {
    if (!FNo)
        return;
    QString error;
    const auto traces = TCustTraceStore(FCtx.Db(), FCtx.Dialect()).List(*FNo, &error);
    if (!traces) {
        qWarning() << "follow-ups not read:" << error;
        ShowError(error);
    }
    // After a failed read the list is empty, not stale, so edit and delete cannot act on old
    // entries.
    FTraces = traces.value_or(QList<TCustTrace>());
    // Going through 0 drops the old cells. Grid row n shows FTraces[n], and EditFollowUp and
    // DeleteFollowUp rely on it, so the grid must not be sorted on its own.
    FTraceGrid->setRowCount(0);
    FTraceGrid->setRowCount(FTraces.size());
    for (int row = 0; row < FTraces.size(); ++row) {
        auto* date = new QTableWidgetItem(FTraces[row].Date.toString(QStringLiteral("yyyy-MM-dd")));
        date->setTextAlignment(Qt::AlignCenter);
        FTraceGrid->setItem(row, 0, date);
        FTraceGrid->setItem(row, 1, new QTableWidgetItem(FTraces[row].Text));
    }
    if (!FTraces.isEmpty())
        FTraceGrid->setCurrentCell(0, 0);
    FTraceCount->setText(QString::number(FTraces.size()));
    FEditTrace->setEnabled(!FTraces.isEmpty());
    FDeleteTrace->setEnabled(!FTraces.isEmpty());
}

// Without a value the follow-up dialog opens for a new entry, with one for changing that entry. It
// frees itself when closed and opens without blocking, so the result arrives through accepted; a
// cancel changes nothing here.
void TfrmCustAdd::OpenFollowUp(std::optional<TCustTrace> existing) {
    if (!FNo)
        return;
    auto* dialog = new TfrmCustTrace(FCtx, *FNo, std::move(existing), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this] {
        ReloadFollowUps();
        emit FollowUpsChanged(*FNo);
    });
    dialog->open();
}

void TfrmCustAdd::AddFollowUp() {
    OpenFollowUp(std::nullopt);
}

void TfrmCustAdd::EditFollowUp() {
    const int row = FTraceGrid->currentRow();
    if (row < 0 || row >= FTraces.size())
        return;
    OpenFollowUp(FTraces[row]);
}

void TfrmCustAdd::DeleteFollowUp() {
    const int row = FTraceGrid->currentRow();
    if (!FNo || row < 0 || row >= FTraces.size())
        return;
    // Kept by number, because the row may mean another follow-up once the list has been reloaded.
    const qint64 traceNo = FTraces[row].No;
    AskDeleteRecord(this, [this, traceNo]() {
        QString error;
        if (!TCustTraceStore(FCtx.Db(), FCtx.Dialect()).Remove(traceNo, &error)) {
            qWarning() << "follow-up not deleted:" << error;
            ShowError(error);
        }
        // Runs after a failed delete too, so the grid shows what is stored now.
        ReloadFollowUps();
        emit FollowUpsChanged(*FNo);
    });
}

void TfrmCustAdd::ShowError(const QString& error) {
    TMessageBoxService::Open(this, {QStringLiteral("错误"), error, QMessageBox::Critical});
}
