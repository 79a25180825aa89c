#pragma once

#include "frmTrade.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <TradeInstruction.h>
#include <functional>

// Opens the real-trade assistant: from the menu ("实盘交易", F9) and for the
// live instructions of rooms whose "关联实盘交易" box is ticked (ShowCmdStr).
// Instructions come from other users' clients, so a received hidden string
// is checked first, and the windows instructions keep open at once are
// capped: a flood of instructions cannot bury the desktop in windows. An
// instruction held back by the cap is named in a hint popup; its room keeps
// it at hand for later.
class TTradeAssistantLauncher : public QObject {
    Q_OBJECT
public:
    // environment: read anew for every window (settings, modules and the
    // terminal may change between logins).
    explicit TTradeAssistantLauncher(std::function<TTradeEnvironment()> environment,
                                     QObject* parent = nullptr);
    ~TTradeAssistantLauncher() override;

    // A new empty window captioned "实盘交易" and the date and time, shown
    // and brought to the front.
    TfrmTrade* ShowTradeWindow();

    // A received instruction: a new window captioned with the room, filled
    // from the hidden string, computed and shown. Nothing (and a log line)
    // for a refused string; nothing and a hint naming the instruction when
    // the cap is reached.
    TfrmTrade* ShowCmdStr(const QString& cmdStr, const QString& cmdFrom);

    // The most recently created window, or nullptr once it is closed.
    TfrmTrade* LastWindow() const { return FLast; }
    // Windows opened by instructions and still open.
    int OpenInstructionWindows() const;

    static constexpr int kMaxInstructionWindows = 8;

    // The caption's date and time, "2026-12-18 08:12:31", after a blank.
    static QString NowText();

    // Where a new window's frame goes when previous is the frame of the
    // newest open one: a title bar lower and to the right, so each window's
    // caption stays in sight; back to the top (then to the left) of the
    // free area where the next step would leave it.
    static QPoint CascadeFrom(const QRect& previous, const QSize& frame, const QRect& available);

    // The hint about instructions held back by the cap, while it is up.
    QWidget* HeldBackHint() const { return FHeldBackHint; }

private:
    TfrmTrade* NewWindow();
    // The newest window still open.
    TfrmTrade* NewestOpen() const;
    void TellHeldBack(const TReceivedInstruction& in, const QString& cmdFrom);

    std::function<TTradeEnvironment()> FEnvironment;
    QPointer<TfrmTrade> FLast;
    // Every window this launcher made; they go with it (their terminal
    // driver belongs to the launcher's owner).
    QList<QPointer<TfrmTrade>> FWindows;
    QList<QPointer<TfrmTrade>> FInstructionWindows;
    QPointer<QWidget> FHeldBackHint;
    int FHeldBackCount = 0;
};
