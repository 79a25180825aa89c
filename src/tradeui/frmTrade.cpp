#include "frmTrade.h"

#include "GoodsLookup.h"

#include <ListMembership.h>
#include <MessageBoxService.h>
#include <PathInfo.h>
#include <ProgramLocale.h>
#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <SignInValues.h>
#include <TerminalDriver.h>
#include <TradeDecimal.h>
#include <TradeFieldRules.h>
#include <TradeSettings.h>

TTradeEnvironment TTradeEnvironment::Current(TTerminalDriver* terminal) {
    return {PathInfo().LMOptionFile(), TGoodsDictionary::DefaultFile(), SignIn().CurEnumModule,
            terminal};
}

namespace {

QLineEdit* Edit(QWidget* parent, const char* name, bool readOnly = false) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(readOnly);
    if (readOnly)
        e->setFocusPolicy(Qt::ClickFocus);
    return e;
}

// A field with its caption before it and its unit after it.
void AddRow(QGridLayout* grid, int row, int column, const QString& caption, QWidget* field,
            const QString& unit = QString()) {
    auto* label = new QLabel(caption, field->parentWidget());
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(label, row, column);
    grid->addWidget(field, row, column + 1);
    if (!unit.isEmpty())
        grid->addWidget(new QLabel(unit, field->parentWidget()), row, column + 2);
}

bool Blank(const QLineEdit* e) {
    return e->text().trimmed().isEmpty();
}

} // namespace

TfrmTrade::TfrmTrade(const TTradeEnvironment& environment, QWidget* parent)
    : QWidget(parent, Qt::Window), FEnvironment(environment),
      FNow([] { return QTime::currentTime(); }) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmTrade"));
    setWindowTitle(QStringLiteral("实盘交易"));
    BuildWindow();

    QString error;
    const auto dictionary = TGoodsDictionary::Open(FEnvironment.DictionaryFile, &error);
    dblcGoods->SetDictionary(dictionary);
    LoadSettings();
    lblClock->setText(ProgramLocale::LongTimeText(FNow()));
    FClock = new QTimer(this);
    FClock->setInterval(1000);
    connect(FClock, &QTimer::timeout, this, &TfrmTrade::ClockTick);
    FClock->start();
    resize(qMax(640, sizeHint().width()), sizeHint().height());
    // The top-left corner of the screen, frame included: placed before the
    // window manager first sees the window.
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().topLeft());
    if (!dictionary)
        TMessageBoxService::OpenError(this, error, QStringLiteral("错误"));
}

TfrmTrade::~TfrmTrade() = default;

void TfrmTrade::BuildWindow() {
    // Upper panel: the user's standing settings.
    auto* basic = new QGroupBox(QStringLiteral("基本设置区"), this);
    edCapital = Edit(basic, "edCapital");
    edScale = Edit(basic, "edScale");
    edScale2 = Edit(basic, "edScale2");
    edTime = Edit(basic, "edTime");
    dblcGoods = new TGoodsLookup(basic);
    dblcGoods->setObjectName(QStringLiteral("dblcGoods"));
    edGoods = Edit(basic, "edGoods", true);
    edHeyue = Edit(basic, "edHeyue");
    edAppNo = Edit(basic, "edAppNo");
    btnSave = new QPushButton(QStringLiteral("保存当前设置"), basic);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    auto* basicGrid = new QGridLayout(basic);
    AddRow(basicGrid, 0, 0, QStringLiteral("总资金"), edCapital, QStringLiteral("元"));
    AddRow(basicGrid, 1, 0, QStringLiteral("止损系数"), edScale, QStringLiteral("%"));
    AddRow(basicGrid, 2, 0, QStringLiteral("止盈系数"), edScale2, QStringLiteral("%"));
    AddRow(basicGrid, 3, 0, QStringLiteral("止盈周期"), edTime, QStringLiteral("分钟"));
    auto* goodsRow = new QHBoxLayout;
    goodsRow->addWidget(dblcGoods);
    goodsRow->addWidget(edGoods, 1);
    basicGrid->addWidget(new QLabel(QStringLiteral("交易品种"), basic), 0, 3, Qt::AlignRight);
    basicGrid->addLayout(goodsRow, 0, 4);
    AddRow(basicGrid, 1, 3, QStringLiteral("交易合约"), edHeyue);
    AddRow(basicGrid, 2, 3, QStringLiteral("交易账号"), edAppNo);
    basicGrid->addWidget(btnSave, 3, 4, Qt::AlignLeft);
    basicGrid->setColumnMinimumWidth(2, 30);

    // Lower panel: one trade.
    auto* trade = new QGroupBox(QStringLiteral("交 易 区"), this);
    btnRun = new QPushButton(QStringLiteral("执行"), trade);
    btnRun->setObjectName(QStringLiteral("btnRun"));
    btnClear = new QPushButton(QStringLiteral("清空"), trade);
    btnClear->setObjectName(QStringLiteral("btnClear"));
    btnOrder = new QPushButton(QStringLiteral("下单"), trade);
    btnOrder->setObjectName(QStringLiteral("btnOrder"));
    btnOrder->setEnabled(false);
    edGo = Edit(trade, "edGo");
    edGoQuit = Edit(trade, "edGoQuit");
    edSpace = Edit(trade, "edSpace", true);
    edLots = Edit(trade, "edLots");
    auto* exits = new QGroupBox(QStringLiteral("出场点"), trade);
    edQuitStop = Edit(exits, "edQuitStop", true);
    edQuitProfit = Edit(exits, "edQuitProfit", true);
    edQuitTime = Edit(exits, "edQuitTime", true);
    edGoTime = Edit(exits, "edGoTime");
    lblClock = new QLabel(QStringLiteral("当前时间"), trade);
    lblClock->setObjectName(QStringLiteral("lblClock"));
    QFont clockFont = lblClock->font();
    clockFont.setBold(true);
    clockFont.setPointSize(clockFont.pointSize() + 4);
    lblClock->setFont(clockFont);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnRun);
    buttons->addWidget(btnClear);
    buttons->addWidget(btnOrder);
    buttons->addStretch();
    buttons->addWidget(lblClock);
    auto* tradeGrid = new QGridLayout;
    AddRow(tradeGrid, 0, 0, QStringLiteral("进场点"), edGo);
    AddRow(tradeGrid, 1, 0, QStringLiteral("止损点"), edGoQuit);
    AddRow(tradeGrid, 2, 0, QStringLiteral("止损空间"), edSpace, QStringLiteral("点"));
    AddRow(tradeGrid, 3, 0, QStringLiteral("开仓手数"), edLots, QStringLiteral("手"));
    auto* exitGrid = new QGridLayout(exits);
    AddRow(exitGrid, 0, 0, QStringLiteral("按止损系数止损"), edQuitStop);
    AddRow(exitGrid, 1, 0, QStringLiteral("按止盈系数止盈"), edQuitProfit);
    AddRow(exitGrid, 2, 0, QStringLiteral("按时间止盈"), edQuitTime);
    AddRow(exitGrid, 3, 0, QStringLiteral("进场时间"), edGoTime);
    tradeGrid->addWidget(exits, 0, 3, 4, 1);
    auto* tradeColumn = new QVBoxLayout(trade);
    tradeColumn->addLayout(buttons);
    tradeColumn->addLayout(tradeGrid);

    edOrder = Edit(this, "edOrder", true);
    edOrder->setToolTip(QStringLiteral("您的交易指令"));
    QFont orderFont = edOrder->font();
    orderFont.setBold(true);
    edOrder->setFont(orderFont);
    QPalette red = edOrder->palette();
    red.setColor(QPalette::Text, Qt::red);
    edOrder->setPalette(red);

    auto* column = new QVBoxLayout(this);
    column->addWidget(basic);
    column->addWidget(trade);
    column->addWidget(edOrder);

    FNumberFields = {edCapital, edScale, edScale2, edTime, edGo, edGoQuit};
    for (QLineEdit* e : FNumberFields)
        e->installEventFilter(this);

    connect(edGo, &QLineEdit::textChanged, this, &TfrmTrade::UpdateDistance);
    connect(edGoQuit, &QLineEdit::textChanged, this, &TfrmTrade::UpdateDistance);
    connect(dblcGoods, &TGoodsLookup::GoodsChosen, this, [this](const TGoodsRow& row) {
        edGoods->setText(row.Type);
        FUnit = row.Unit;
    });
    connect(btnRun, &QPushButton::clicked, this, &TfrmTrade::btnRunClick);
    connect(btnClear, &QPushButton::clicked, this, &TfrmTrade::btnClearClick);
    connect(btnOrder, &QPushButton::clicked, this, &TfrmTrade::btnOrderClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmTrade::btnSaveClick);
}

void TfrmTrade::LoadSettings() {
    const TTradeSettings s = TTradeSettings::Load(FEnvironment.OptionFile);
    FAppName = s.AppName;
    FAppNo = s.AppNo;
    FHeyue = s.Heyue;
    edAppNo->setText(s.AppNo);
    dblcGoods->SetCode(s.TypeEN);
    edGoods->setText(s.Type);
    edHeyue->setText(s.Heyue);
    FUnit = s.Unit;
    edCapital->setText(s.Captial);
    edScale->setText(s.Scale);
    edScale2->setText(s.Scale2);
    edTime->setText(s.Time);
}

void TfrmTrade::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (FPlaced)
        return;
    FPlaced = true;
    btnOrder->setEnabled(HasModule(QStringLiteral("81"), FEnvironment.ModuleList));
    edGo->setFocus();
}

bool TfrmTrade::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit || !FNumberFields.contains(edit))
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Keys that type no character (arrows, Tab, Delete) and control
        // characters (copy, paste, Enter) keep their meaning; what gets in
        // by pasting is checked when it is used.
        if (!text.isEmpty() && text[0].unicode() >= 0x20 && !IsTradeNumberKey(text[0])) {
            TMessageBoxService::OpenInfo(this, TradeMessages::EnterDigits());
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        std::optional<TTradeField> field;
        if (edit == edCapital)
            field = TTradeField::Capital;
        else if (edit == edScale)
            field = TTradeField::Scale;
        else if (edit == edScale2)
            field = TTradeField::Scale2;
        else if (edit == edTime)
            field = TTradeField::Period;
        if (field) {
            const TLeaveResult r = ApplyLeaveDefault(*field, edit->text());
            if (r.Text != edit->text())
                edit->setText(r.Text);
            if (!r.Message.isEmpty())
                TMessageBoxService::OpenInfo(this, r.Message);
        } else {
            UpdateDistance();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmTrade::UpdateDistance() {
    if (Blank(edGo) || Blank(edGoQuit))
        return;
    edSpace->setText(StopDistanceText(edGo->text(), edGoQuit->text()));
}

TTradeFields TfrmTrade::Fields() const {
    TTradeFields f;
    f.Capital = edCapital->text();
    f.Scale = edScale->text();
    f.Scale2 = edScale2->text();
    f.Period = edTime->text();
    f.Unit = FUnit;
    f.GoodsName = edGoods->text();
    f.GoodsCode = dblcGoods->Code();
    f.Contract = edHeyue->text();
    f.Entry = edGo->text();
    f.Stop = edGoQuit->text();
    f.TakeProfit = edQuitProfit->text();
    f.Lots = edLots->text();
    f.StopExit = edQuitStop->text();
    f.EntryTime = edGoTime->text();
    f.TimeExit = edQuitTime->text();
    f.OrderText = edOrder->text();
    f.ReceivedTakeProfit = FZhiyin;
    return f;
}

void TfrmTrade::Apply(const TTradeOutcome& out) {
    if (!out.Distance.isEmpty())
        edSpace->setText(out.Distance);
    edQuitProfit->setText(out.TakeProfit);
    edLots->setText(out.Lots);
    edQuitStop->setText(out.StopExit);
    edGoTime->setText(out.EntryTime);
    edQuitTime->setText(out.TimeExit);
    edOrder->setText(out.OrderText);
    edOrder->setCursorPosition(0);
}

void TfrmTrade::btnRunClick() {
    const TTradeOutcome out = RunTrade(Fields(), FNow());
    if (!out.Ran)
        return;
    Apply(out);
    if (!out.Error.isEmpty())
        TMessageBoxService::OpenError(this, out.Error);
}

void TfrmTrade::btnClearClick() {
    for (QLineEdit* e :
         {edGo, edGoQuit, edSpace, edLots, edQuitStop, edQuitProfit, edQuitTime, edGoTime, edOrder})
        e->clear();
}

void TfrmTrade::ClockTick() {
    const QTime now = FNow();
    lblClock->setText(ProgramLocale::LongTimeText(now));
    if (!IsTimeExitDue(edQuitTime->text(), edGoTime->text(), now, FTimePrompt))
        return;
    // Counted before the box shows: a window reminds once in its life, and
    // the stopped clock cannot show the box a second time meanwhile.
    FClock->stop();
    ++FTimePrompt;
    QApplication::beep();
    QPointer<TfrmTrade> self(this);
    TMessageBoxService::Open(this,
                             TMessageBoxRequest{QStringLiteral("提示"),
                                                TradeMessages::TimeExitReminder(),
                                                QMessageBox::Information},
                             [self](QMessageBox::StandardButton) {
                                 if (self)
                                     self->FClock->start();
                             });
}

void TfrmTrade::btnOrderClick() {
    FPrompt = false;
    const QString account = edAppNo->text().trimmed();
    // The terminal is found by the account in its caption: without one no
    // terminal can match.
    if (account.isEmpty()) {
        TMessageBoxService::OpenInfo(this, TradeMessages::NoAccount());
        edAppNo->setFocus();
        return;
    }
    TTerminalDriver* terminal = FEnvironment.Terminal;
    if (!terminal) {
        TMessageBoxService::OpenInfo(this, QStringLiteral("没有找到交易终端，无法下单！"));
        return;
    }
    // The direction comes from the prices: an unreadable one sends nothing.
    const auto entry = TTradeDecimal::Parse(edGo->text());
    const auto stop = TTradeDecimal::Parse(edGoQuit->text());
    if (!entry || !stop) {
        TMessageBoxService::OpenError(
            this,
            !entry
                ? TradeMessages::NotANumber(QStringLiteral("进场点"), edGo->text().trimmed())
                : TradeMessages::NotANumber(QStringLiteral("止损点"), edGoQuit->text().trimmed()));
        return;
    }
    TTerminalOrder order;
    order.Account = account;
    order.Goods = dblcGoods->Code() + edHeyue->text().trimmed();
    order.Price = edGo->text().trimmed();
    order.Lots = edLots->text().trimmed();
    order.Long = *entry > *stop;
    btnOrder->setEnabled(false);
    QPointer<TfrmTrade> self(this);
    terminal->FillOrder(order, [self, account](const TTerminalFillResult& r) {
        if (!self)
            return;
        self->btnOrder->setEnabled(true);
        switch (r.Status) {
        case TTerminalFillStatus::Filled:
            if (!self->FPrompt) {
                self->FPrompt = true;
                TMessageBoxService::OpenInfo(
                    self, QStringLiteral("[") + account +
                              QStringLiteral("]账号下单准备中，请激活该账号点击确认后正式下单！"));
            }
            return;
        case TTerminalFillStatus::NoTerminal:
            TMessageBoxService::OpenInfo(self, QStringLiteral("没有找到交易账号[") + account +
                                                   QStringLiteral("]的交易终端，无法下单！"));
            return;
        case TTerminalFillStatus::LayoutDiffers:
            TMessageBoxService::OpenInfo(
                self, QStringLiteral("交易终端的委托界面无法识别，委托单没有填写！"));
            return;
        case TTerminalFillStatus::Failed:
            TMessageBoxService::OpenError(self,
                                          QStringLiteral("交易终端没有响应，委托单没有填写！"));
            return;
        }
    });
}

void TfrmTrade::btnSaveClick() {
    TTradeSettings s;
    s.AppName = FAppName;
    s.AppNo = edAppNo->text();
    s.TypeEN = dblcGoods->Code();
    s.Type = edGoods->text();
    s.Heyue = edHeyue->text();
    s.Unit = FUnit;
    s.Captial = edCapital->text();
    s.Scale = edScale->text();
    s.Scale2 = edScale2->text();
    s.Time = edTime->text();
    if (s.Save(FEnvironment.OptionFile)) {
        FAppNo = s.AppNo;
        FHeyue = s.Heyue;
        TMessageBoxService::OpenInfo(this, TradeMessages::Saved());
    } else {
        TMessageBoxService::OpenError(this, QStringLiteral("保存失败：") +
                                                QDir::toNativeSeparators(FEnvironment.OptionFile));
    }
}
