#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// A trading instruction's fields as the composer collects them.
struct TTradeInstruction {
    QString GoodsCode;  // "交易品种代码"
    QString GoodsName;  // "交易品种"
    QString Unit;       // "交易单位"
    QString Contract;   // "合约"
    QString Entry;      // "进场点"
    QString Stop;       // "止损点"
    QString TakeProfit; // "止盈点"
};

// The hidden string that travels with the instruction: name=value pairs
// joined by ",", the three goods pairs always, the others when not blank.
QString ComposeHiddenString(const TTradeInstruction& instruction);

// The text every room member sees, ending in ",多" (entry above stop) or
// ",空" when both prices are given. Nothing when a given price is no number.
struct TVisibleText {
    QString Text;
    QString Error; // non-empty: no text
};
TVisibleText ComposeVisibleText(const TTradeInstruction& instruction);

// Items of a comma text: separated by commas and by blanks outside double
// quotes; a quoted item may hold commas, blanks and doubled quotes.
QStringList SplitCommaText(const QString& text);

// A hidden string as received from the network. Anything an expert's or an
// assistant's client sends arrives here, so it is checked before a window
// is opened for it: its size, its numbers, and the shape of codes and names.
struct TReceivedInstruction {
    std::optional<QString> GoodsCode;
    std::optional<QString> GoodsName;
    std::optional<QString> Unit;
    std::optional<QString> Contract;
    std::optional<QString> Entry;
    std::optional<QString> Stop;
    std::optional<QString> TakeProfit;
};
struct TReceivedParse {
    std::optional<TReceivedInstruction> Instruction; // nothing: refused
    QString Refusal;                                 // why, for the log
};
TReceivedParse ParseReceivedInstruction(const QString& hidden);

// How a received instruction is named to the user: goods, code and
// contract, entry and stop, as far as it has them.
QString ReceivedInstructionName(const TReceivedInstruction& in);
// The hint for an instruction the assistant did not open because
// `openWindows` instruction windows are open already; `earlier` held back
// before it while the previous hint was still up.
QString HeldBackInstructionText(const TReceivedInstruction& in, const QString& roomName,
                                int openWindows, int earlier);
inline QString HeldBackInstructionTitle() {
    return QStringLiteral("实盘交易");
}

inline constexpr int kMaxHiddenStringLength = 1024;
inline constexpr int kMaxHiddenStringItems = 32;
