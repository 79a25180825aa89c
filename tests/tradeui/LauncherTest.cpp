#include "TradeUiFixture.h"

#include <GoodsLookup.h>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <TradeAssistantLauncher.h>
#include <frmHintNotice.h>

namespace {

class LauncherTest : public TradeUiFixture {
protected:
    void SetUp() override {
        TradeUiFixture::SetUp();
        WriteSettings({{"AppNo", "880012"},
                       {"TypeEN", "cu"},
                       {"Type", "铜"},
                       {"Heyue", "2409"},
                       {"Unit", "5"},
                       {"Captial", "100000"},
                       {"Scale", "1"},
                       {"Scale2", "2"},
                       {"Time", "40"}});
        FLauncher = std::make_unique<TTradeAssistantLauncher>([this] { return Environment(); });
    }
    void TearDown() override {
        FLauncher.reset();
        // The hints of instructions held back outlive the launcher.
        while (TfrmHintNotice* p = TfrmHintNotice::Current())
            p->close();
        TradeUiFixture::TearDown();
    }
    static int TradeWindows() {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += qobject_cast<TfrmTrade*>(w) && w->isVisible() ? 1 : 0;
        return n;
    }
    std::unique_ptr<TTradeAssistantLauncher> FLauncher;
};

TEST_F(LauncherTest, AnInstructionOpensAFilledAndComputedWindow) {
    TfrmTrade* w = FLauncher->ShowCmdStr(
        QStringLiteral("交易品种代码=rb,交易品种=螺纹钢,交易单位=999,合约=2410,进场点=3500,"
                       "止损点=3480,止盈点=3540"),
        QStringLiteral("王老师的互动区"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(FLauncher->LastWindow(), w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(
        w->windowTitle().startsWith(QStringLiteral("实盘交易  来自【王老师的互动区】的交易指令")))
        << w->windowTitle().toStdString();
    EXPECT_EQ(w->dblcGoods->Code(), QStringLiteral("rb"));
    // The dictionary's multiplier, not the sender's.
    EXPECT_EQ(w->FUnit, QStringLiteral("10"));
    EXPECT_EQ(w->edHeyue->text(), QStringLiteral("2410"));
    EXPECT_EQ(w->edSpace->text(), QStringLiteral("20"));
    EXPECT_EQ(w->edLots->text(), QStringLiteral("5"));
    EXPECT_EQ(w->edQuitProfit->text(), QStringLiteral("3540"));
    EXPECT_EQ(w->edOrder->text(), QStringLiteral("螺纹钢，rb2410，进场点：3500，止损点：3480，"
                                                 "止盈点：3540，开仓手数：5"));
    EXPECT_EQ(FBoxes, QStringList());
}

TEST_F(LauncherTest, MissingPairsLeaveTheSettingsAndAForeignCodeKeepsTheSendersUnit) {
    TfrmTrade* w = FLauncher->ShowCmdStr(
        QStringLiteral("交易品种代码=zz,交易品种=新品种,交易单位=20,进场点=100,止损点=90"),
        QStringLiteral("房间"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->edHeyue->text(), QStringLiteral("2409")); // no contract in the instruction
    EXPECT_EQ(w->dblcGoods->Code(), QStringLiteral("zz"));
    EXPECT_EQ(w->FUnit, QStringLiteral("20"));
    EXPECT_EQ(w->edLots->text(), QStringLiteral("5")); // 1000 / 20 / 10
    EXPECT_EQ(w->FZhiyin, QString());
}

TEST_F(LauncherTest, TwoInstructionsOpenTwoWindows) {
    TfrmTrade* a = FLauncher->ShowCmdStr(
        QStringLiteral("交易品种代码=cu,进场点=68000,止损点=67800"), QStringLiteral("甲"));
    TfrmTrade* b = FLauncher->ShowCmdStr(QStringLiteral("交易品种代码=SR,进场点=6400,止损点=6450"),
                                         QStringLiteral("乙"));
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a->windowTitle().contains(QStringLiteral("来自【甲】")));
    EXPECT_TRUE(b->windowTitle().contains(QStringLiteral("来自【乙】")));
    EXPECT_EQ(a->edLots->text(), QStringLiteral("1")); // 1000 / 5 / 200
    EXPECT_EQ(b->edQuitProfit->text(), QStringLiteral("6300"));
    EXPECT_EQ(FLauncher->LastWindow(), b);
    EXPECT_EQ(TradeWindows(), 2);
}

TEST_F(LauncherTest, HostileStringsOpenNothingAndCrashNothing) {
    const QString refused[] = {
        QStringLiteral("junk,,=,a=b,未知=1"),
        QStringLiteral("交易品种代码=cu,") + QString(100000, QLatin1Char('x')),
        QStringLiteral("交易品种代码=cu,进场点=NaN,止损点=1e400"),
        QStringLiteral("交易品种代码=cu,进场点=99999999999999999999999999,止损点=1"),
        QStringLiteral("交易品种=<script>alert(1)</script>"),
        QString(),
    };
    for (const QString& s : refused)
        EXPECT_EQ(FLauncher->ShowCmdStr(s, QStringLiteral("房间")), nullptr)
            << s.left(60).toStdString();
    EXPECT_EQ(TradeWindows(), 0);
    EXPECT_EQ(FBoxes, QStringList());
}

TEST_F(LauncherTest, AFloodOfInstructionsOpensAtMostTheCap) {
    for (int i = 0; i < 50; ++i)
        FLauncher->ShowCmdStr(
            QStringLiteral("交易品种代码=cu,进场点=%1,止损点=67800").arg(68000 + i),
            QStringLiteral("房间"));
    EXPECT_EQ(TradeWindows(), TTradeAssistantLauncher::kMaxInstructionWindows);
    EXPECT_EQ(FLauncher->OpenInstructionWindows(), TTradeAssistantLauncher::kMaxInstructionWindows);
    // Closing one makes room for the next.
    FLauncher->LastWindow()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_NE(FLauncher->ShowCmdStr(QStringLiteral("交易品种代码=cu,进场点=1,止损点=2"),
                                    QStringLiteral("房间")),
              nullptr);
    // The menu's window is not an instruction's and is never refused.
    EXPECT_NE(FLauncher->ShowTradeWindow(), nullptr);
}

// The instruction the cap holds back is named in a hint popup; a burst
// keeps one popup that counts the earlier ones.
TEST_F(LauncherTest, AnInstructionHeldBackByTheCapIsNamedInAHint) {
    TfrmHintNotice::SetIntervals(1, 60000);
    const auto instruction = [](int entry) {
        return QStringLiteral("交易品种代码=rb,交易品种=螺纹钢,合约=2410,进场点=%1,止损点=3500")
            .arg(entry);
    };
    for (int i = 0; i < TTradeAssistantLauncher::kMaxInstructionWindows; ++i)
        ASSERT_NE(FLauncher->ShowCmdStr(instruction(3600 + i), QStringLiteral("王老师的互动区")),
                  nullptr);
    EXPECT_EQ(FLauncher->HeldBackHint(), nullptr);

    EXPECT_EQ(FLauncher->ShowCmdStr(instruction(3650), QStringLiteral("王老师的<b>互动区</b>")),
              nullptr);
    auto* hint = qobject_cast<TfrmHintNotice*>(FLauncher->HeldBackHint());
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint, TfrmHintNotice::Current());
    EXPECT_EQ(hint->Title(), QStringLiteral("实盘交易"));
    const QString text = hint->Content()->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("【王老师的<b>互动区</b>】"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("螺纹钢 rb2410 进场点：3650 止损点：3500")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("点右键"))) << text.toStdString();

    // Another one while the popup is up: one popup, naming the newest.
    FLauncher->ShowCmdStr(instruction(3660), QStringLiteral("房间"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* second = qobject_cast<TfrmHintNotice*>(FLauncher->HeldBackHint());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, hint);
    EXPECT_TRUE(second->Content()->toPlainText().contains(QStringLiteral("进场点：3660")));
    EXPECT_TRUE(second->Content()->toPlainText().contains(QStringLiteral("连同之前的1条")));
    int popups = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        popups += qobject_cast<TfrmHintNotice*>(w) && w->isVisible() ? 1 : 0;
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(TradeWindows(), TTradeAssistantLauncher::kMaxInstructionWindows);
    TfrmHintNotice::SetIntervals(0, 0);
}

TEST_F(LauncherTest, TheMenuOpensAnEmptyWindowCaptionedWithTheTime) {
    TfrmTrade* w = FLauncher->ShowTradeWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->windowTitle().startsWith(QStringLiteral("实盘交易")));
    EXPECT_GT(w->windowTitle().size(), QStringLiteral("实盘交易").size() + 8);
    EXPECT_EQ(w->edGo->text(), QString());
    EXPECT_EQ(w->edOrder->text(), QString());
    EXPECT_EQ(w->edCapital->text(), QStringLiteral("100000"));
}

// A new window never hides the previous one exactly: each opens a title bar
// below and right of the newest open window, on the screen.
TEST_F(LauncherTest, EachNewWindowOpensBelowAndRightOfTheNewest) {
    TfrmTrade* first = FLauncher->ShowTradeWindow();
    TfrmTrade* second = FLauncher->ShowCmdStr(
        QStringLiteral("交易品种代码=cu,进场点=1,止损点=2"), QStringLiteral("房间"));
    TfrmTrade* third = FLauncher->ShowTradeWindow();
    ASSERT_TRUE(first && second && third);
    const QRect area = first->screen()->availableGeometry();
    EXPECT_EQ(first->frameGeometry().topLeft(), area.topLeft());
    const QList<TfrmTrade*> windows = {first, second, third};
    for (int i = 1; i < windows.size(); ++i) {
        const QPoint step =
            windows[i]->frameGeometry().topLeft() - windows[i - 1]->frameGeometry().topLeft();
        EXPECT_GT(step.x(), 0) << i;
        EXPECT_GT(step.y(), 0) << i;
    }
    // Closing the newest: the next one follows the newest still open.
    const QPoint thirdAt = third->frameGeometry().topLeft();
    third->close();
    TfrmTrade* fourth = FLauncher->ShowTradeWindow();
    EXPECT_EQ(fourth->frameGeometry().topLeft(), thirdAt);
}

TEST(LauncherCascade, StepsDownAndWrapsWithinTheFreeArea) {
    const QRect area(0, 20, 800, 580);
    const QSize frame(400, 300);
    struct Case {
        const char* What;
        QPoint Previous, Next;
    };
    const Case cases[] = {
        {"a step down and right", {0, 20}, {28, 48}},
        {"the bottom reached: back to the top, still to the right", {100, 290}, {128, 20}},
        {"the right edge reached: back to the left", {390, 100}, {0, 128}},
        {"both: back to the top-left corner", {390, 290}, {0, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(TTradeAssistantLauncher::CascadeFrom(QRect(c.Previous, frame), frame, area),
                  c.Next);
    }
}

TEST_F(LauncherTest, ItsWindowsGoWithTheLauncher) {
    QPointer<TfrmTrade> menu = FLauncher->ShowTradeWindow();
    QPointer<TfrmTrade> received = FLauncher->ShowCmdStr(
        QStringLiteral("交易品种代码=cu,进场点=1,止损点=2"), QStringLiteral("房间"));
    ASSERT_TRUE(menu && received);
    FLauncher.reset();
    EXPECT_FALSE(menu);
    EXPECT_FALSE(received);
}

} // namespace
