#pragma once

#include <QString>
#include <functional>

// What "下单" puts into the trading terminal's order form.
struct TTerminalOrder {
    QString Account; // the terminal window whose caption holds it as a word
    QString Goods;   // goods code followed by the contract
    QString Price;   // entry price
    QString Lots;
    bool Long = true; // entry above stop
};

enum class TTerminalFillStatus {
    Filled,        // at least one terminal window's order form was filled
    NoTerminal,    // no terminal window of the account (or no way to reach one)
    LayoutDiffers, // the account's window has no order form this program knows
    Failed,        // the helper did not run to its end
};

struct TTerminalFillResult {
    TTerminalFillStatus Status = TTerminalFillStatus::NoTerminal;
    int Windows = 0; // forms filled
    QString Detail;  // for the log
};

// Fills the order form of an external trading terminal on the same desktop.
// The order is never confirmed here: the user checks it in the terminal and
// presses its own "确认". Reaching another program's windows may take a
// while (a helper process), so the answer comes back later, on the thread
// that asked.
class TTerminalDriver {
public:
    virtual ~TTerminalDriver() = default;
    using TDone = std::function<void(const TTerminalFillResult&)>;
    virtual void FillOrder(const TTerminalOrder& order, TDone done) = 0;
};
