#include "TestSupport.h"

#include <TradeCalculation.h>
#include <TradeDecimal.h>
#include <cctype>
#include <gtest/gtest.h>

namespace {

struct TArithmeticCase {
    const char* Name;
    TTradeFields In;
    // Expected fields after the run.
    const char* TakeProfit;
    const char* Lots;
    const char* Error; // "" for none
    const char* OrderText;
};

TTradeFields Fields(const char* entry, const char* stop, const char* capital = "100000",
                    const char* scale = "1", const char* scale2 = "2", const char* unit = "10") {
    TTradeFields f;
    f.Capital = QString::fromUtf8(capital);
    f.Scale = QString::fromUtf8(scale);
    f.Scale2 = QString::fromUtf8(scale2);
    f.Period = QStringLiteral("40");
    f.Unit = QString::fromUtf8(unit);
    f.GoodsName = QStringLiteral("螺纹钢");
    f.GoodsCode = QStringLiteral("rb");
    f.Contract = QStringLiteral("2410");
    f.Entry = QString::fromUtf8(entry);
    f.Stop = QString::fromUtf8(stop);
    f.TakeProfit = QStringLiteral("旧值");
    f.Lots = QStringLiteral("旧手数");
    f.EntryTime = QStringLiteral("09:30");
    return f;
}

TTradeFields With(TTradeFields f, const std::function<void(TTradeFields&)>& change) {
    change(f);
    return f;
}

const TArithmeticCase kCases[] = {
    // Binary floating point gives 229.999… → 3829 here.
    {"coefficient 2.3 on distance 100", Fields("3600", "3500", "100000", "1", "2.3"), "3830", "1",
     "", "螺纹钢，rb2410，进场点：3600，止损点：3500，开仓手数：1"},
    // … and 9.999… → 9 lots here.
    {"risk 0.57 % on unit 1 distance 57", Fields("1057", "1000", "100000", "0.57", "1", "1"),
     "1114", "10", "", "螺纹钢，rb2410，进场点：1057，止损点：1000，开仓手数：10"},
    {"long trade", Fields("3500", "3480"), "3540", "5", "",
     "螺纹钢，rb2410，进场点：3500，止损点：3480，开仓手数：5"},
    {"short trade", Fields("3480", "3500"), "3440", "5", "",
     "螺纹钢，rb2410，进场点：3480，止损点：3500，开仓手数：5"},
    {"distance truncated to whole points", Fields("3515", "3500", "100000", "1", "1.5"), "3537",
     "6", "", "螺纹钢，rb2410，进场点：3515，止损点：3500，开仓手数：6"},
    {"lots truncated", Fields("3530", "3500"), "3590", "3", "",
     "螺纹钢，rb2410，进场点：3530，止损点：3500，开仓手数：3"},
    {"decimal prices", Fields("3500.5", "3480.25"), "3540.5", "4", "",
     "螺纹钢，rb2410，进场点：3500.5，止损点：3480.25，开仓手数：4"},
    {"received take-profit",
     With(Fields("3500", "3480"),
          [](TTradeFields& f) { f.ReceivedTakeProfit = QStringLiteral("止盈点：3540，"); }),
     "3540", "5", "", "螺纹钢，rb2410，进场点：3500，止损点：3480，止盈点：3540，开仓手数：5"},
    {"equal entry and stop", Fields("3500", "3500"), "旧值", "旧手数",
     "止损空间为0，无法计算开仓手数！", ""},
    {"unit 0", Fields("3500", "3480", "100000", "1", "2", "0"), "3540", "旧手数",
     "交易单位为0，无法计算开仓手数！", ""},
    {"no unit", Fields("3500", "3480", "100000", "1", "2", ""), "3540", "旧手数",
     "没有交易单位，请先选择交易品种！", ""},
    {"entry typed past the key filter", Fields("1.2.3", "3480"), "旧值", "旧手数",
     "“进场点”不是有效的数字：1.2.3", ""},
    {"lone point as stop", Fields("3500", "."), "旧值", "旧手数", "“止损点”不是有效的数字：.", ""},
    {"coefficient that is no number", Fields("3500", "3480", "100000", "1", "2..5"), "旧值",
     "旧手数", "“止盈系数”不是有效的数字：2..5", ""},
    {"capital blank: lots keep their value", Fields("3500", "3480", ""), "3540", "旧手数", "",
     "螺纹钢，rb2410，进场点：3500，止损点：3480，开仓手数：旧手数"},
    {"take-profit coefficient blank: level kept", Fields("3500", "3480", "100000", "1", ""), "旧值",
     "5", "", "螺纹钢，rb2410，进场点：3500，止损点：3480，开仓手数：5"},
    {"lots beyond any account", Fields("1.0001", "1", "1000000000", "100", "", "0.0001"), "旧值",
     "旧手数", "“开仓手数”超出可计算的范围！", ""},
    {"huge but exact", Fields("999999999", "1", "999999999", "100", "100", "1"), "旧值", "旧手数",
     "“按止盈系数止盈”超出可计算的范围！", ""},
};

class TradeArithmetic : public testing::TestWithParam<TArithmeticCase> {};

TEST_P(TradeArithmetic, RunsAsTheTableSays) {
    const TArithmeticCase& c = GetParam();
    const TTradeOutcome out = RunTrade(c.In, QTime(10, 0));
    EXPECT_TRUE(out.Ran);
    EXPECT_EQ(out.Error, QString::fromUtf8(c.Error));
    EXPECT_EQ(out.TakeProfit, QString::fromUtf8(c.TakeProfit));
    EXPECT_EQ(out.Lots, QString::fromUtf8(c.Lots));
    if (*c.Error == 0) {
        EXPECT_EQ(out.OrderText, QString::fromUtf8(c.OrderText));
        EXPECT_EQ(out.StopExit, c.In.Stop);
        EXPECT_EQ(out.TimeExit, QStringLiteral("10:10"));
    } else {
        // Stopped before the order text.
        EXPECT_EQ(out.OrderText, QString());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TradeArithmetic, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TArithmeticCase>& info) {
                             std::string n;
                             for (const char* p = info.param.Name; *p; ++p)
                                 n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return n;
                         });

TEST(TradeRun, NothingHappensWithoutEntryOrStop) {
    TTradeFields f = Fields("  ", "3480");
    const TTradeOutcome out = RunTrade(f, QTime(10, 0));
    EXPECT_FALSE(out.Ran);
    EXPECT_EQ(out.TakeProfit, f.TakeProfit);
    EXPECT_EQ(out.EntryTime, f.EntryTime);
}

TEST(TradeRun, EntryTimeIsNowWhenEmptyAndNormalisedOtherwise) {
    TTradeFields f = Fields("3500", "3480");
    f.EntryTime.clear();
    EXPECT_EQ(RunTrade(f, QTime(7, 5, 59)).EntryTime, QStringLiteral("07:05"));
    f.EntryTime = QStringLiteral("9:5");
    TTradeOutcome out = RunTrade(f, QTime(7, 5));
    EXPECT_EQ(out.EntryTime, QStringLiteral("09:05"));
    EXPECT_EQ(out.TimeExit, QStringLiteral("09:45"));
    f.EntryTime = QStringLiteral("25:00");
    out = RunTrade(f, QTime(7, 5));
    EXPECT_EQ(out.Error, QStringLiteral("进场时间格式不正确，请按hh:nn输入！"));
    EXPECT_EQ(out.OrderText, QString());
}

TEST(TradeRun, TimeExitWrapsPastMidnight) {
    TTradeFields f = Fields("3500", "3480");
    f.EntryTime = QStringLiteral("23:50");
    f.Period = QStringLiteral("40");
    EXPECT_EQ(RunTrade(f, QTime(23, 50)).TimeExit, QStringLiteral("00:30"));
    f.Period = QStringLiteral("1450"); // a day and ten minutes
    EXPECT_EQ(RunTrade(f, QTime(23, 50)).TimeExit, QStringLiteral("00:00"));
}

struct TReminderCase {
    const char* TimeExit;
    const char* EntryTime;
    QTime Now;
    int Shown;
    bool Due;
};

TEST(TradeReminder, IsDueOnceAtTheExitMinute) {
    const TReminderCase cases[] = {
        {"00:30", "23:50", QTime(0, 30, 0), 0, true},
        {"00:30", "23:50", QTime(0, 30, 59), 0, true},
        {"00:30", "23:50", QTime(0, 30, 5), 1, false}, // reminded already
        {"00:30", "23:50", QTime(0, 29, 59), 0, false},
        {"09:30", "09:30", QTime(9, 30), 0, false}, // period 0
        {"", "09:30", QTime(9, 30), 0, false},
    };
    for (const TReminderCase& c : cases)
        EXPECT_EQ(IsTimeExitDue(QString::fromUtf8(c.TimeExit), QString::fromUtf8(c.EntryTime),
                                c.Now, c.Shown),
                  c.Due)
            << c.TimeExit << " " << c.EntryTime << " " << c.Now.toString().toStdString();
}

TEST(TradeReminder, PeriodZeroGivesAnExitEqualToTheEntry) {
    TTradeFields f = Fields("3500", "3480");
    f.Period = QStringLiteral("0");
    const TTradeOutcome out = RunTrade(f, QTime(9, 30));
    EXPECT_EQ(out.TimeExit, out.EntryTime);
    EXPECT_FALSE(IsTimeExitDue(out.TimeExit, out.EntryTime, QTime(9, 30), 0));
}

TEST(TradeDistance, IsTheAbsoluteDifferenceOfTwoNumbers) {
    EXPECT_EQ(StopDistanceText(QStringLiteral("3480"), QStringLiteral("3500")),
              QStringLiteral("20"));
    EXPECT_EQ(StopDistanceText(QStringLiteral("3500.5"), QStringLiteral("3480.25")),
              QStringLiteral("20.25"));
    EXPECT_EQ(StopDistanceText(QStringLiteral("3500"), QStringLiteral("1.2.3")), QString());
}

struct TDecimalCase {
    const char* Text;
    bool Valid;
    const char* Shortest;
};

TEST(TradeDecimal, ParsesOnlyPlainDecimals) {
    const TDecimalCase cases[] = {
        {"3500", true, "3500"},
        {" 3500.50 ", true, "3500.5"},
        {".5", true, "0.5"},
        {"5.", true, "5"},
        {"0.00005", true, "0.0001"},
        {"0.00004", true, "0"},
        {"1.23456", true, "1.2346"},
        {"000120", true, "120"},
        {"1.2.3", false, ""},
        {".", false, ""},
        {"", false, ""},
        {"-5", false, ""},
        {"+5", false, ""},
        {"1e3", false, ""},
        {"35 00", false, ""},
        {"３５", false, ""},
        {"1000000000", true, "1000000000"},
        {"1000000001", false, ""},
        {"99999999999999999999999", false, ""},
    };
    for (const TDecimalCase& c : cases) {
        const auto v = TTradeDecimal::Parse(QString::fromUtf8(c.Text));
        EXPECT_EQ(v.has_value(), c.Valid) << c.Text;
        if (v && c.Valid) {
            EXPECT_EQ(v->ToString(), QString::fromUtf8(c.Shortest)) << c.Text;
        }
    }
}

} // namespace
