#include "TradeUiFixture.h"

#include <GoodsLookup.h>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <WineTerminalDriver.h>

namespace {

class TradeWindowTest : public TradeUiFixture {
protected:
    // A shown window on the standard settings.
    TfrmTrade* Window(const QString& modules = QStringLiteral("0,7,8,80,81"),
                      TTerminalDriver* terminal = nullptr) {
        auto* w = new TfrmTrade(Environment(modules, terminal));
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        return w;
    }
    void StandardSettings() {
        WriteSettings({{"AppNo", "880012"},
                       {"TypeEN", "rb"},
                       {"Type", "螺纹钢"},
                       {"Heyue", "2410"},
                       {"Unit", "10"},
                       {"Captial", "100000"},
                       {"Scale", "1"},
                       {"Scale2", "2"},
                       {"Time", "40"}});
    }
};

TEST_F(TradeWindowTest, SettingsFillTheFieldsAndAreSavedBack) {
    StandardSettings();
    WriteSettings({{"AppName", "终端"}});
    TfrmTrade* w = Window();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("实盘交易"));
    EXPECT_EQ(w->edCapital->text(), QStringLiteral("100000"));
    EXPECT_EQ(w->edScale->text(), QStringLiteral("1"));
    EXPECT_EQ(w->edScale2->text(), QStringLiteral("2"));
    EXPECT_EQ(w->edTime->text(), QStringLiteral("40"));
    EXPECT_EQ(w->dblcGoods->Code(), QStringLiteral("rb"));
    EXPECT_EQ(w->edGoods->text(), QStringLiteral("螺纹钢"));
    EXPECT_EQ(w->edHeyue->text(), QStringLiteral("2410"));
    EXPECT_EQ(w->edAppNo->text(), QStringLiteral("880012"));
    EXPECT_EQ(w->FUnit, QStringLiteral("10"));
    EXPECT_EQ(w->AppName(), QStringLiteral("终端"));

    // The user picks another goods and changes his capital.
    const int cu = w->dblcGoods->findText(QStringLiteral("cu"));
    w->dblcGoods->setCurrentIndex(cu);
    emit w->dblcGoods->activated(cu);
    EXPECT_EQ(w->edGoods->text(), QStringLiteral("铜"));
    EXPECT_EQ(w->FUnit, QStringLiteral("5"));
    w->edCapital->setText(QStringLiteral("250000"));
    w->btnSave->click();
    EXPECT_EQ(FBoxes, QStringList{QStringLiteral("提示|保存成功！")});
    const TIniFile ini(FOptions);
    const auto key = [&ini](const char* k) {
        return ini.ReadString(QStringLiteral("TradeParam"), QLatin1String(k), QString());
    };
    EXPECT_EQ(key("Captial"), QStringLiteral("250000"));
    EXPECT_EQ(key("TypeEN"), QStringLiteral("cu"));
    EXPECT_EQ(key("Type"), QStringLiteral("铜"));
    EXPECT_EQ(key("Unit"), QStringLiteral("5"));
    EXPECT_EQ(key("AppName"), QStringLiteral("终端"));
}

TEST_F(TradeWindowTest, NumberFieldsTakeDigitsAndThePointOnly) {
    TfrmTrade* w = Window();
    for (QLineEdit* e : {w->edCapital, w->edScale, w->edScale2, w->edTime, w->edGo, w->edGoQuit}) {
        e->clear();
        e->setFocus();
        FBoxes.clear();
        QTest::keyClicks(e, QStringLiteral("3a5 0.-5"));
        EXPECT_EQ(e->text(), QStringLiteral("350.5")) << e->objectName().toStdString();
        EXPECT_EQ(FBoxes.size(), 3) << e->objectName().toStdString();
        EXPECT_EQ(FBoxes.value(0), QStringLiteral("提示|请输入数字！"));
        QTest::keyClick(e, Qt::Key_Backspace);
        EXPECT_EQ(e->text(), QStringLiteral("350."));
    }
    // Other fields are free.
    QTest::keyClicks(w->edAppNo, QStringLiteral("A-88 0012"));
    EXPECT_EQ(w->edAppNo->text(), QStringLiteral("A-88 0012"));
}

TEST_F(TradeWindowTest, LeavingAFieldGivesItsDefault) {
    TfrmTrade* w = Window();
    const struct {
        QLineEdit* Field;
        const char* Typed;
        const char* After;
        const char* Box;
    } cases[] = {
        {w->edCapital, "", "100000", ""},
        {w->edTime, "", "40", ""},
        {w->edScale, "", "1", ""},
        {w->edScale, "150", "1", "提示|止损系数不能超过100%！"},
        {w->edScale, "100", "100", ""},
        {w->edScale2, "", "1", ""},
        {w->edScale2, "100.01", "1", "提示|止盈系数不能超过100%！"},
    };
    for (const auto& c : cases) {
        FBoxes.clear();
        c.Field->setText(QString::fromUtf8(c.Typed));
        c.Field->setFocus();
        w->edAppNo->setFocus();
        EXPECT_EQ(c.Field->text(), QString::fromUtf8(c.After)) << c.Typed;
        EXPECT_EQ(FBoxes.join(QLatin1Char(';')), QString::fromUtf8(c.Box)) << c.Typed;
    }
}

TEST_F(TradeWindowTest, RunComputesExactlyAndClearEmptiesTheTradeArea) {
    StandardSettings();
    TfrmTrade* w = Window();
    w->SetClock([] { return QTime(9, 31, 12); });
    w->edScale->setText(QStringLiteral("0.57"));
    w->edScale2->setText(QStringLiteral("2.3"));
    w->FUnit = QStringLiteral("1");
    QTest::keyClicks(w->edGo, QStringLiteral("1100"));
    QTest::keyClicks(w->edGoQuit, QStringLiteral("1043"));
    EXPECT_EQ(w->edSpace->text(), QStringLiteral("57")); // while typing
    w->btnRun->click();
    EXPECT_EQ(FBoxes, QStringList());
    EXPECT_EQ(w->edQuitProfit->text(), QStringLiteral("1231")); // 1100 + truncate(2.3 × 57)
    EXPECT_EQ(w->edLots->text(), QStringLiteral("10"));
    EXPECT_EQ(w->edQuitStop->text(), QStringLiteral("1043"));
    EXPECT_EQ(w->edGoTime->text(), QStringLiteral("09:31"));
    EXPECT_EQ(w->edQuitTime->text(), QStringLiteral("10:11"));
    EXPECT_EQ(w->edOrder->text(),
              QStringLiteral("螺纹钢，rb2410，进场点：1100，止损点：1043，开仓手数：10"));

    w->btnClear->click();
    for (QLineEdit* e : {w->edGo, w->edGoQuit, w->edSpace, w->edLots, w->edQuitStop,
                         w->edQuitProfit, w->edQuitTime, w->edGoTime, w->edOrder})
        EXPECT_EQ(e->text(), QString()) << e->objectName().toStdString();
    EXPECT_EQ(w->edCapital->text(), QStringLiteral("100000"));
    // Nothing to run on.
    w->btnRun->click();
    EXPECT_EQ(w->edOrder->text(), QString());
}

TEST_F(TradeWindowTest, AZeroDistanceOrUnitIsToldPlainly) {
    StandardSettings();
    TfrmTrade* w = Window();
    w->edGo->setText(QStringLiteral("3500"));
    w->edGoQuit->setText(QStringLiteral("3500"));
    w->btnRun->click();
    EXPECT_EQ(FBoxes, QStringList{QStringLiteral("提示|止损空间为0，无法计算开仓手数！")});
    EXPECT_EQ(w->edOrder->text(), QString());
    FBoxes.clear();
    w->FUnit = QStringLiteral("0");
    w->edGoQuit->setText(QStringLiteral("3480"));
    w->btnRun->click();
    EXPECT_EQ(FBoxes, QStringList{QStringLiteral("提示|交易单位为0，无法计算开仓手数！")});
    EXPECT_EQ(w->edQuitProfit->text(), QStringLiteral("3540")); // reached before the failure
    FBoxes.clear();
    // Pasted past the key filter.
    w->edGo->setText(QStringLiteral("1.2.3"));
    w->btnRun->click();
    EXPECT_EQ(FBoxes, QStringList{QStringLiteral("提示|“进场点”不是有效的数字：1.2.3")});
}

TEST_F(TradeWindowTest, TheTimeExitRemindsOnceAndNeverForPeriodZero) {
    StandardSettings();
    TfrmTrade* w = Window();
    QTime now(23, 50, 5);
    w->SetClock([&now] { return now; });
    w->edGo->setText(QStringLiteral("3500"));
    w->edGoQuit->setText(QStringLiteral("3480"));
    w->btnRun->click();
    EXPECT_EQ(w->edGoTime->text(), QStringLiteral("23:50"));
    EXPECT_EQ(w->edQuitTime->text(), QStringLiteral("00:30"));
    w->ClockTick();
    EXPECT_EQ(w->lblClock->text(), QStringLiteral("23:50:05"));
    EXPECT_EQ(FBoxes, QStringList());
    now = QTime(0, 30, 0);
    w->ClockTick();
    w->ClockTick();
    now = QTime(0, 30, 1);
    w->ClockTick();
    EXPECT_EQ(FBoxes, QStringList{QStringLiteral("提示|止盈时间已到，请尽快平仓止盈！")});
    EXPECT_EQ(w->TimePrompts(), 1);

    // Period 0: the exit is the entry time and no reminder comes.
    FBoxes.clear();
    auto* zero = Window();
    zero->SetClock([&now] { return now; });
    zero->edTime->setText(QStringLiteral("0"));
    zero->edGoTime->setText(QStringLiteral("00:30"));
    zero->edGo->setText(QStringLiteral("3500"));
    zero->edGoQuit->setText(QStringLiteral("3480"));
    zero->btnRun->click();
    EXPECT_EQ(zero->edQuitTime->text(), QStringLiteral("00:30"));
    zero->ClockTick();
    EXPECT_EQ(FBoxes, QStringList());
}

TEST_F(TradeWindowTest, OrderButtonFollowsModule81AndTheWindowSitsTopLeft) {
    TfrmTrade* with = Window(QStringLiteral("0,7,80,81"));
    EXPECT_TRUE(with->btnOrder->isEnabled());
    EXPECT_EQ(with->pos(), with->screen()->availableGeometry().topLeft());
    EXPECT_TRUE(with->edGo->hasFocus() || !with->isActiveWindow());
    TfrmTrade* without = Window(QStringLiteral("0,7,80,810"));
    EXPECT_FALSE(without->btnOrder->isEnabled());
}

TEST_F(TradeWindowTest, OrderWithoutATerminalSaysSo) {
    StandardSettings();
    TfrmTrade* w = Window();
    w->btnOrder->click();
    EXPECT_EQ(FBoxes, QStringList{QStringLiteral("提示|没有找到交易终端，无法下单！")});
}

// The terminal driver on a stand-in helper that reports its exit code.
QString ScriptHelper(const QTemporaryDir& dir, int exitCode) {
    const QString file = dir.filePath(QStringLiteral("helper%1.sh").arg(exitCode));
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("#!/bin/sh\nprintf '%s|' \"$@\" > '%1.args'\nexit %2\n")
                .arg(file)
                .arg(exitCode)
                .toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return file;
}

TEST_F(TradeWindowTest, OrderFillsTheTerminalAndTellsTheUserToConfirmThere) {
    StandardSettings();
    const QString helper = ScriptHelper(FDir, 0);
    TWineTerminalDriver driver(QString(), QString(), helper);
    TfrmTrade* w = Window(QStringLiteral("81"), &driver);
    w->edGo->setText(QStringLiteral("3480"));
    w->edGoQuit->setText(QStringLiteral("3500"));
    w->btnRun->click();
    w->btnOrder->click();
    ASSERT_TRUE(WaitUntil([&] { return !FBoxes.isEmpty(); }));
    EXPECT_EQ(FBoxes, QStringList{QStringLiteral(
                          "提示|[880012]账号下单准备中，请激活该账号点击确认后正式下单！")});
    QFile args(helper + QStringLiteral(".args"));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(args.readAll()),
              QStringLiteral("--account|880012|--goods|rb2410|--price|3480|--lots|5|--short|"));
    EXPECT_TRUE(w->btnOrder->isEnabled());
}

TEST_F(TradeWindowTest, OrderNeedsReadablePrices) {
    StandardSettings();
    const QString helper = ScriptHelper(FDir, 0);
    TWineTerminalDriver driver(QString(), QString(), helper);
    TfrmTrade* w = Window(QStringLiteral("81"), &driver);
    w->edGo->setText(QStringLiteral("3500"));
    w->edGoQuit->setText(QStringLiteral("34.8.0"));
    w->btnOrder->click();
    EXPECT_EQ(FBoxes, QStringList{QStringLiteral("提示|“止损点”不是有效的数字：34.8.0")});
    WaitUntil([] { return false; }, 300);
    EXPECT_FALSE(QFile::exists(helper + QStringLiteral(".args")));
}

TEST_F(TradeWindowTest, OrderWithNoTerminalWindowSaysSo) {
    StandardSettings();
    TWineTerminalDriver driver(QString(), QString(), ScriptHelper(FDir, 2));
    TfrmTrade* w = Window(QStringLiteral("81"), &driver);
    w->edGo->setText(QStringLiteral("3500"));
    w->edGoQuit->setText(QStringLiteral("3480"));
    w->btnOrder->click();
    ASSERT_TRUE(WaitUntil([&] { return !FBoxes.isEmpty(); }));
    EXPECT_EQ(FBoxes,
              QStringList{QStringLiteral("提示|没有找到交易账号[880012]的交易终端，无法下单！")});
}

// Without a trading account no terminal can be found: the user is told
// that the account is missing and where to set it, and no terminal is
// searched for (blanks count as no account).
TEST_F(TradeWindowTest, OrderWithoutAnAccountSaysWhereToSetIt) {
    StandardSettings();
    WriteSettings({{"AppNo", "  "}});
    const QString helper = ScriptHelper(FDir, 2);
    TWineTerminalDriver driver(QString(), QString(), helper);
    TfrmTrade* w = Window(QStringLiteral("81"), &driver);
    w->edGo->setText(QStringLiteral("3500"));
    w->edGoQuit->setText(QStringLiteral("3480"));
    w->btnOrder->click();
    EXPECT_EQ(FBoxes, QStringList{QStringLiteral("提示|") + TradeMessages::NoAccount()});
    EXPECT_TRUE(TradeMessages::NoAccount().contains(QStringLiteral("交易账号")));
    EXPECT_TRUE(w->edAppNo->hasFocus());
    WaitUntil([] { return false; }, 300);
    EXPECT_FALSE(QFile::exists(helper + QStringLiteral(".args")));

    // Once an account is typed, "下单" looks for its terminal.
    FBoxes.clear();
    w->edAppNo->setText(QStringLiteral("880012"));
    w->btnOrder->click();
    ASSERT_TRUE(WaitUntil([&] { return !FBoxes.isEmpty(); }));
    EXPECT_EQ(FBoxes,
              QStringList{QStringLiteral("提示|没有找到交易账号[880012]的交易终端，无法下单！")});
}

// The order text's field names itself in its tool tip and stays empty
// until "执行" writes the order; the goods list's columns are 5, 10, 3 and
// 30 characters wide, wider only where a value would be cut.
TEST_F(TradeWindowTest, OrderFieldHintAndGoodsColumns) {
    TfrmTrade* w = Window();
    EXPECT_EQ(w->edOrder->toolTip(), QStringLiteral("您的交易指令"));
    EXPECT_TRUE(w->edOrder->placeholderText().isEmpty());

    QTableView* table = w->dblcGoods->Table();
    const QFontMetrics metrics = table->fontMetrics();
    const int ch = metrics.horizontalAdvance(QLatin1Char('0'));
    const int margins =
        2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1);
    const int chars[] = {5, 10, 3, 30};
    QAbstractItemModel* model = table->model();
    ASSERT_EQ(model->rowCount(), 4);
    for (int column = 0; column < 4; ++column) {
        SCOPED_TRACE(column);
        int widest = 0;
        for (int row = 0; row < model->rowCount(); ++row)
            widest = qMax(widest,
                          metrics.horizontalAdvance(model->index(row, column).data().toString()));
        const int width = table->columnWidth(column);
        // No value is cut; the last column stretches over what the list
        // leaves.
        EXPECT_GE(width, widest + margins);
        if (column < 3)
            EXPECT_EQ(width, qMax(chars[column] * ch, widest) + margins);
    }
    // The dictionary's codes and units fit their listed widths; the unit's
    // title does not, and its tool tip holds it.
    EXPECT_EQ(table->columnWidth(0), 5 * ch + margins);
    EXPECT_EQ(table->columnWidth(2), 3 * ch + margins);
    EXPECT_EQ(model->headerData(2, Qt::Horizontal, Qt::ToolTipRole).toString(),
              QStringLiteral("交易单位"));
}

} // namespace
