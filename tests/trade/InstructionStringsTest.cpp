/*
 * Checks both directions of the instruction text: composing the hidden and visible strings from a
 * TTradeInstruction, and parsing a hidden string that was received. One table drives the composing
 * test and the round trip, so a new row is covered by both. The parsing tests then go from the
 * splitter, SplitCommaText, up to ParseReceivedInstruction, which gives either an instruction or a
 * refusal text. The last test feeds the parser random strings and checks the fields of whatever it
 * accepts.
 */
#include "TestSupport.h"

#include <QRandomGenerator>
#include <TradeDecimal.h>
#include <TradeInstruction.h>
#include <gtest/gtest.h>

namespace {

// Name only labels failures. Hidden and Visible are the exact expected texts, in UTF-8.
struct TStringsCase {
    const char* Name;
    TTradeInstruction In;
    const char* Hidden;
    const char* Visible;
};

// Fixes the goods code, name and unit, so that a table row shows just the four fields that vary.
TTradeInstruction Rb(const char* contract, const char* entry, const char* stop,
                     const char* takeProfit) {
    return {QStringLiteral("rb"),         QStringLiteral("螺纹钢"), QStringLiteral("10"),
            QString::fromUtf8(contract),  QString::fromUtf8(entry), QString::fromUtf8(stop),
            QString::fromUtf8(takeProfit)};
}

// Fields left empty or blank drop out of both texts together with their names. The visible text
// ends in a direction only when entry and stop are both present: 多 when the entry is above the
// stop, 空 when it is below or equal. The pair 10000 and 9000 shows why the values are compared as
// numbers: as text, "10000" sorts before "9000" and the direction would flip to 空.
const TStringsCase kStrings[] = {
    {"all fields", Rb("2410", "3500", "3450", "3600"),
     "交易品种代码=rb,交易品种=螺纹钢,交易单位=10,合约=2410,进场点=3500,止损点=3450,止盈点=3600",
     "螺纹钢,合约:2410,进场点:3500,止损点:3450,止盈点:3600,多"},
    {"goods only", Rb("", "", "", ""), "交易品种代码=rb,交易品种=螺纹钢,交易单位=10", "螺纹钢"},
    {"blank fields count as empty", Rb("  ", " ", "\t", " "),
     "交易品种代码=rb,交易品种=螺纹钢,交易单位=10", "螺纹钢"},
    {"entry without stop", Rb("2410", "3500", "", ""),
     "交易品种代码=rb,交易品种=螺纹钢,交易单位=10,合约=2410,进场点=3500",
     "螺纹钢,合约:2410,进场点:3500"},
    {"reversed", Rb("", "3450", "3500", ""),
     "交易品种代码=rb,交易品种=螺纹钢,交易单位=10,进场点=3450,止损点=3500",
     "螺纹钢,进场点:3450,止损点:3500,空"},
    {"equal", Rb("", "3500", "3500", ""),
     "交易品种代码=rb,交易品种=螺纹钢,交易单位=10,进场点=3500,止损点=3500",
     "螺纹钢,进场点:3500,止损点:3500,空"},
    {"compared as numbers, not as text", Rb("", "10000", "9000", ""),
     "交易品种代码=rb,交易品种=螺纹钢,交易单位=10,进场点=10000,止损点=9000",
     "螺纹钢,进场点:10000,止损点:9000,多"},
    {"values trimmed", Rb(" 2410 ", " 3500", "3450 ", ""),
     "交易品种代码=rb,交易品种=螺纹钢,交易单位=10,合约=2410,进场点=3500,止损点=3450",
     "螺纹钢,合约:2410,进场点:3500,止损点:3450,多"},
};

TEST(InstructionStrings, HiddenAndVisibleAsTheTableSays) {
    for (const TStringsCase& c : kStrings) {
        EXPECT_EQ(ComposeHiddenString(c.In), QString::fromUtf8(c.Hidden)) << c.Name;
        const TVisibleText v = ComposeVisibleText(c.In);
        EXPECT_EQ(v.Error, QString()) << c.Name;
        EXPECT_EQ(v.Text, QString::fromUtf8(c.Visible)) << c.Name;
    }
}

TEST(InstructionStrings, AComposedStringComesBackWhole) {
    for (const TStringsCase& c : kStrings) {
        const TReceivedParse p = ParseReceivedInstruction(ComposeHiddenString(c.In));
        ASSERT_TRUE(p.Instruction) << c.Name << p.Refusal.toStdString();
        const TReceivedInstruction& r = *p.Instruction;
        // A field that was blank when composed is absent after parsing. value_or turns that into
        // an empty string, which equals the trimmed blank input, so one comparison covers both
        // cases.
        EXPECT_EQ(r.GoodsCode.value_or(QString()), c.In.GoodsCode.trimmed()) << c.Name;
        EXPECT_EQ(r.GoodsName.value_or(QString()), c.In.GoodsName.trimmed()) << c.Name;
        EXPECT_EQ(r.Unit.value_or(QString()), c.In.Unit.trimmed()) << c.Name;
        EXPECT_EQ(r.Contract.value_or(QString()), c.In.Contract.trimmed()) << c.Name;
        EXPECT_EQ(r.Entry.value_or(QString()), c.In.Entry.trimmed()) << c.Name;
        EXPECT_EQ(r.Stop.value_or(QString()), c.In.Stop.trimmed()) << c.Name;
        EXPECT_EQ(r.TakeProfit.value_or(QString()), c.In.TakeProfit.trimmed()) << c.Name;
    }
}

TEST(InstructionStrings, AVisibleTextNeedsNumbersToTellTheDirection) {
    // Trimming does not remove the blank inside "35 00", so the entry is not a number. Composing
    // then gives no text at all, not a text without a direction, and the error names the field and
    // quotes its value.
    const TVisibleText v = ComposeVisibleText(Rb("", "35 00", "3450", ""));
    EXPECT_EQ(v.Text, QString());
    EXPECT_EQ(v.Error, QStringLiteral("“进场点”不是有效的数字：35 00"));
}

TEST(CommaText, SplitsAtCommasAndBlanksOutsideQuotes) {
    // A run of blanks around a comma makes one separator, but two commas enclose an empty item and
    // a trailing comma adds one at the end. Inside quotes blanks are kept and a doubled quote
    // stands for one. Text that is empty or blank has no items, not one empty item.
    const struct {
        const char* Text;
        QStringList Items;
    } cases[] = {
        {"a=1,b=2", {"a=1", "b=2"}},
        {"a=1 b=2", {"a=1", "b=2"}},
        {"a=1, b=2 ,c", {"a=1", "b=2", "c"}},
        {"\"a=1 2\",b", {"a=1 2", "b"}},
        {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},
        {"", {}},
        {"   ", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitCommaText(QString::fromUtf8(c.Text)), c.Items) << c.Text;
}

TEST(ReceivedInstruction, IgnoresJunkPairsAndUnknownNames) {
    // The skipped items are a word without "=", a pair without a name, an empty item, an unknown
    // name, a quoted empty item and a pair with two "=". None of them spoils the two known fields
    // among them.
    const TReceivedParse p = ParseReceivedInstruction(
        QStringLiteral("junk,=x,,未知=1,交易品种代码=cu,\"\",进场点=68000,a=b=c"));
    ASSERT_TRUE(p.Instruction);
    EXPECT_EQ(p.Instruction->GoodsCode, QStringLiteral("cu"));
    EXPECT_EQ(p.Instruction->Entry, QStringLiteral("68000"));
    EXPECT_FALSE(p.Instruction->Stop);
    EXPECT_FALSE(p.Instruction->Contract);
}

TEST(ReceivedInstruction, AnEmptyValueLeavesTheFieldAlone) {
    const TReceivedParse p =
        ParseReceivedInstruction(QStringLiteral("交易品种代码=cu,合约=,进场点=1"));
    ASSERT_TRUE(p.Instruction);
    EXPECT_FALSE(p.Instruction->Contract);
}

TEST(ReceivedInstruction, RefusesWhatCannotBeAnInstruction) {
    // The x's contain no "=", so as an item they would merely be ignored as junk. It is the length
    // that has to cause the refusal, although a valid code stands in front.
    const QString huge = QStringLiteral("交易品种代码=cu,") + QString(5000, QLatin1Char('x'));
    QString manyItems;
    // Each pair would be acceptable alone; it is their repetition that must be refused.
    for (int i = 0; i < 40; ++i)
        manyItems += QStringLiteral("进场点=1,");
    // Most rows start with a valid code, so the refusal must come from the other field: one bad
    // value rejects the whole string and is not just left out. The contract has 11 characters, one
    // more than the 10 that the random test below allows.
    const struct {
        const char* Why;
        QString Hidden;
    } refused[] = {
        {"huge", huge},
        {"many items", manyItems},
        {"entry not a number", QStringLiteral("交易品种代码=cu,进场点=abc")},
        {"stop with a sign", QStringLiteral("交易品种代码=cu,止损点=-5")},
        {"unit in exponent form", QStringLiteral("交易品种代码=cu,交易单位=1e9")},
        {"take-profit beyond any price", QStringLiteral("交易品种代码=cu,止盈点=99999999999999")},
        {"code with markup", QStringLiteral("交易品种代码=<b>cu</b>")},
        {"contract too long", QStringLiteral("交易品种代码=cu,合约=12345678901")},
        {"name with a direction override", QStringLiteral("交易品种=铜\u202E")},
        {"only junk", QStringLiteral("hello,world=1,=")},
        {"empty", QString()},
    };
    for (const auto& r : refused) {
        const TReceivedParse p = ParseReceivedInstruction(r.Hidden);
        EXPECT_FALSE(p.Instruction) << r.Why;
        EXPECT_FALSE(p.Refusal.isEmpty()) << r.Why;
    }
}

// Random strings made of the pieces that matter: whatever comes back as an
// instruction carries only plain numbers and short codes.
TEST(ReceivedInstruction, AcceptsOnlyCheckedValuesFromRandomStrings) {
    // "=" and "," are listed twice to be drawn twice as often, which makes well-formed pairs more
    // likely.
    const QStringList pieces = {"交易品种代码",
                                "交易品种",
                                "交易单位",
                                "合约",
                                "进场点",
                                "止损点",
                                "止盈点",
                                "=",
                                "=",
                                ",",
                                ",",
                                "\"",
                                " ",
                                "1",
                                "35",
                                "0",
                                ".",
                                "-",
                                "e",
                                "rb",
                                "SR",
                                "<",
                                "\u202E",
                                "铜",
                                "x"};
    // The fixed seed gives the same strings on every run, so a failure can be repeated.
    QRandomGenerator random(20241215);
    int accepted = 0;
    for (int i = 0; i < 20000; ++i) {
        QString s;
        // The upper bound is exclusive: a string has 1 to 39 pieces.
        const int n = random.bounded(1, 40);
        for (int k = 0; k < n; ++k)
            s += pieces[random.bounded(pieces.size())];
        const TReceivedParse p = ParseReceivedInstruction(s);
        if (!p.Instruction) {
            EXPECT_FALSE(p.Refusal.isEmpty());
            continue;
        }
        ++accepted;
        const TReceivedInstruction& r = *p.Instruction;
        for (const auto* number : {&r.Unit, &r.Entry, &r.Stop, &r.TakeProfit})
            if (*number)
                EXPECT_TRUE(TTradeDecimal::Parse(**number)) << s.toStdString();
        for (const auto* code : {&r.GoodsCode, &r.Contract})
            if (*code)
                EXPECT_LE((*code)->size(), 10) << s.toStdString();
        if (r.GoodsName)
            EXPECT_FALSE(r.GoodsName->contains(QLatin1Char('<'))) << s.toStdString();
    }
    // Without this the test would also pass if the parser refused every string and the checks in
    // the loop never ran.
    EXPECT_GT(accepted, 0);
}

} // namespace
