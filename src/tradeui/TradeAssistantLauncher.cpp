#include "TradeAssistantLauncher.h"

#include "GoodsLookup.h"

#include <Log.h>
#include <MessageHtml.h>
#include <ProgramLocale.h>
#include <QDateTime>
#include <QLineEdit>
#include <QScreen>
#include <TradeInstruction.h>
#include <frmHintNotice.h>

TTradeAssistantLauncher::TTradeAssistantLauncher(std::function<TTradeEnvironment()> environment,
                                                 QObject* parent)
    : QObject(parent), FEnvironment(std::move(environment)) {}

TTradeAssistantLauncher::~TTradeAssistantLauncher() {
    for (const QPointer<TfrmTrade>& w : FWindows)
        delete w.data();
}

TfrmTrade* TTradeAssistantLauncher::NewestOpen() const {
    for (auto it = FWindows.crbegin(); it != FWindows.crend(); ++it)
        if (*it && (*it)->isVisible())
            return it->data();
    return nullptr;
}

QPoint TTradeAssistantLauncher::CascadeFrom(const QRect& previous, const QSize& frame,
                                            const QRect& available) {
    // About one title bar.
    constexpr int kStep = 28;
    QPoint at = previous.topLeft() + QPoint(kStep, kStep);
    const auto fitsAcross = [&](const QPoint& p) {
        return p.x() + frame.width() <= available.left() + available.width();
    };
    if (at.y() + frame.height() > available.top() + available.height())
        at.setY(available.top());
    if (!fitsAcross(at))
        at.setX(available.left());
    return at;
}

TfrmTrade* TTradeAssistantLauncher::NewWindow() {
    FWindows.removeAll(QPointer<TfrmTrade>());
    TfrmTrade* previous = NewestOpen();
    auto* w = new TfrmTrade(FEnvironment());
    // Each new window a step below and right of the newest open one, not
    // exactly over it; the first at the top-left of the screen.
    if (previous) {
        const QRect frame = previous->frameGeometry();
        const QSize margins = frame.size() - previous->size();
        if (QScreen* s = previous->screen())
            w->move(CascadeFrom(frame, w->size() + margins, s->availableGeometry()));
    }
    FWindows.append(w);
    FLast = w;
    return w;
}

QString TTradeAssistantLauncher::NowText() {
    return ProgramLocale::DateTimeText(QDateTime::currentDateTime());
}

int TTradeAssistantLauncher::OpenInstructionWindows() const {
    int open = 0;
    for (const QPointer<TfrmTrade>& w : FInstructionWindows)
        open += w ? 1 : 0;
    return open;
}

void TTradeAssistantLauncher::TellHeldBack(const TReceivedInstruction& in, const QString& cmdFrom) {
    // One popup at a time: a burst of instructions replaces it and is
    // counted in it.
    const bool up = FHeldBackHint && FHeldBackHint->isVisible();
    const int earlier = up ? FHeldBackCount : 0;
    if (up)
        FHeldBackHint->close();
    FHeldBackCount = earlier + 1;
    // Names come from other users: shown as text.
    const QString text =
        HeldBackInstructionText(in, cmdFrom.left(100), kMaxInstructionWindows, earlier);
    FHeldBackHint =
        TfrmHintNotice::ShowHint(HeldBackInstructionTitle(), MakeHintHtml(EscapeHtml(text)));
}

TfrmTrade* TTradeAssistantLauncher::ShowTradeWindow() {
    TfrmTrade* w = NewWindow();
    w->setWindowTitle(w->windowTitle() + QLatin1Char(' ') + NowText());
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

TfrmTrade* TTradeAssistantLauncher::ShowCmdStr(const QString& cmdStr, const QString& cmdFrom) {
    const TReceivedParse parsed = ParseReceivedInstruction(cmdStr);
    if (!parsed.Instruction) {
        WriteLog(QStringLiteral("trade"), QStringLiteral("instruction from ") + cmdFrom +
                                              QStringLiteral(" not opened: ") + parsed.Refusal);
        return nullptr;
    }
    FInstructionWindows.removeAll(QPointer<TfrmTrade>());
    if (OpenInstructionWindows() >= kMaxInstructionWindows) {
        WriteLog(QStringLiteral("trade"),
                 QStringLiteral("instruction from ") + cmdFrom +
                     QStringLiteral(" not opened: %1 assistant windows are open already")
                         .arg(kMaxInstructionWindows));
        TellHeldBack(*parsed.Instruction, cmdFrom);
        return nullptr;
    }
    const TReceivedInstruction& in = *parsed.Instruction;
    TfrmTrade* w = NewWindow();
    FInstructionWindows.append(w);
    w->setWindowTitle(w->windowTitle() + QStringLiteral("  来自【") + cmdFrom.left(100) +
                      QStringLiteral("】的交易指令 ") + NowText());
    if (in.GoodsCode)
        w->dblcGoods->SetCode(*in.GoodsCode);
    if (in.Unit)
        w->FUnit = *in.Unit;
    // The sender's unit may be stale or wrong; the dictionary knows the
    // goods' real multiplier.
    if (in.GoodsCode && w->dblcGoods->Dictionary())
        if (const TGoodsRow* row = w->dblcGoods->Dictionary()->FindByCode(*in.GoodsCode))
            w->FUnit = row->Unit;
    if (in.GoodsName)
        w->edGoods->setText(*in.GoodsName);
    if (in.Entry)
        w->edGo->setText(*in.Entry);
    if (in.Stop)
        w->edGoQuit->setText(*in.Stop);
    if (in.TakeProfit)
        w->FZhiyin = QStringLiteral("止盈点：") + *in.TakeProfit + QStringLiteral("，");
    if (in.Contract)
        w->edHeyue->setText(*in.Contract);
    w->show();
    w->btnRunClick();
    return w;
}
