#pragma once

#include <QString>
#include <QTime>

// What "执行" of the real-trade assistant reads: the texts of its fields as
// they stand, and the take-profit text of a received instruction.
struct TTradeFields {
    QString Capital;            // "总资金"
    QString Scale;              // "止损系数" (%)
    QString Scale2;             // "止盈系数"
    QString Period;             // "止盈周期" (minutes)
    QString Unit;               // units per lot of the chosen goods
    QString GoodsName;          // read-only name field
    QString GoodsCode;          // goods drop-down
    QString Contract;           // "交易合约"
    QString Entry;              // "进场点"
    QString Stop;               // "止损点"
    QString TakeProfit;         // "按止盈系数止盈" before the run
    QString Lots;               // "开仓手数" before the run
    QString StopExit;           // "按止损系数止损" before the run
    QString EntryTime;          // "进场时间"
    QString TimeExit;           // "按时间止盈" before the run
    QString OrderText;          // "您的交易指令" before the run
    QString ReceivedTakeProfit; // "止盈点：<value>，" or empty
};

// The fields after "执行". A run stops at the first value it cannot use;
// the fields it reached before keep their new values and Error says why.
struct TTradeOutcome {
    bool Ran = false; // false: entry or stop blank, nothing changed
    QString Error;
    QString Distance;
    QString TakeProfit;
    QString Lots;
    QString StopExit;
    QString EntryTime;
    QString TimeExit;
    QString OrderText;
};

// The whole computation of "执行" on exact decimals.
TTradeOutcome RunTrade(const TTradeFields& fields, const QTime& now);

// "止损空间": |entry − stop| when both are numbers, else empty.
QString StopDistanceText(const QString& entry, const QString& stop);

// "hh:nn" for "h:n", "hh:nn" or "hh:nn:ss"; empty for anything else.
QString NormalisedEntryTime(const QString& text);

// Entry time plus a period of minutes, wrapping past midnight; empty when
// either is unusable.
QString TimeExitText(const QString& entryTime, const QString& periodMinutes);

// Whether the clock tick at `now` must show the time-exit reminder.
bool IsTimeExitDue(const QString& timeExit, const QString& entryTime, const QTime& now,
                   int remindersShown);

// The fixed messages of the computation.
namespace TradeMessages {
QString NotANumber(const QString& label, const QString& text);
QString NoUnit();
QString ZeroUnit();
QString ZeroDistance();
QString BadEntryTime();
QString OutOfRange(const QString& label);
QString TimeExitReminder();
QString EnterDigits();
QString ScaleTooLarge();
QString Scale2TooLarge();
QString Saved();
// "下单" with no trading account set: what is missing and where to set it.
QString NoAccount();
} // namespace TradeMessages
