#pragma once

#include <QPointer>
#include <QTime>
#include <QWidget>
#include <TradeCalculation.h>
#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TGoodsLookup;
class TTerminalDriver;

// Where a trade window finds its settings, goods and terminal.
struct TTradeEnvironment {
    QString OptionFile;     // LMOption.ini
    QString DictionaryFile; // Dict.mdb
    QString ModuleList;     // the signed-in user's modules ("81" enables "下单")
    TTerminalDriver* Terminal = nullptr;

    // The program's: PathInfo's files and SignIn()'s modules.
    static TTradeEnvironment Current(TTerminalDriver* terminal);
};

// "实盘交易": sizes a position from the user's capital and risk settings,
// writes the order text, reminds once when the time exit is due, and can
// fill the order form of a trading terminal. Every opening is a new
// top-level window that deletes itself when closed.
class TfrmTrade : public QWidget {
    Q_OBJECT
public:
    explicit TfrmTrade(const TTradeEnvironment& environment, QWidget* parent = nullptr);
    ~TfrmTrade() override;

    // Filled by a received instruction before "执行".
    QString FUnit;
    QString FZhiyin;
    int TimePrompts() const { return FTimePrompt; }
    QString AppName() const { return FAppName; }

    // "执行", "清空", "下单", "保存当前设置".
    void btnRunClick();
    void btnClearClick();
    void btnOrderClick();
    void btnSaveClick();

    // One tick of the clock (the timer calls it every second).
    void ClockTick();
    // Tests pin the time.
    void SetClock(std::function<QTime()> now) { FNow = std::move(now); }

    // Upper panel.
    QLineEdit* edCapital = nullptr; // "总资金"
    QLineEdit* edScale = nullptr;   // "止损系数"
    QLineEdit* edScale2 = nullptr;  // "止盈系数"
    QLineEdit* edTime = nullptr;    // "止盈周期"
    TGoodsLookup* dblcGoods = nullptr;
    QLineEdit* edGoods = nullptr;
    QLineEdit* edHeyue = nullptr;
    QLineEdit* edAppNo = nullptr;
    QPushButton* btnSave = nullptr;
    // Lower panel.
    QPushButton* btnRun = nullptr;
    QPushButton* btnClear = nullptr;
    QPushButton* btnOrder = nullptr;
    QLineEdit* edGo = nullptr;         // "进场点"
    QLineEdit* edGoQuit = nullptr;     // "止损点"
    QLineEdit* edSpace = nullptr;      // "止损空间"
    QLineEdit* edLots = nullptr;       // "开仓手数"
    QLineEdit* edQuitStop = nullptr;   // "按止损系数止损"
    QLineEdit* edQuitProfit = nullptr; // "按止盈系数止盈"
    QLineEdit* edQuitTime = nullptr;   // "按时间止盈"
    QLineEdit* edGoTime = nullptr;     // "进场时间"
    QLabel* lblClock = nullptr;
    QLineEdit* edOrder = nullptr; // "您的交易指令"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildWindow();
    void LoadSettings();
    void UpdateDistance();
    TTradeFields Fields() const;
    void Apply(const TTradeOutcome& out);

    TTradeEnvironment FEnvironment;
    QString FAppName;
    QString FAppNo;
    QString FHeyue;
    int FTimePrompt = 0;
    bool FPrompt = false;
    bool FPlaced = false;
    QTimer* FClock = nullptr;
    std::function<QTime()> FNow;
    QList<QLineEdit*> FNumberFields;
};
