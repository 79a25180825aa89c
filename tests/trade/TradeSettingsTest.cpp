#include "TestSupport.h"

#include <IniFile.h>
#include <QFile>
#include <QTemporaryDir>
#include <TradeFieldRules.h>
#include <TradeSettings.h>
#include <gtest/gtest.h>

namespace {

TEST(TradeSettings, SavedKeysReadBackAndOtherLinesStay) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("LMOption.ini"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Server]\r\nhost=10.0.0.1\r\n[TradeParam]\r\nUser=cust01\r\nAppName=Terminal\r\n");
    f.close();

    TTradeSettings s = TTradeSettings::Load(file);
    EXPECT_EQ(s.AppName, QStringLiteral("Terminal"));
    EXPECT_EQ(s.Captial, QString());
    s.AppName = QStringLiteral("changed");
    s.AppNo = QStringLiteral("880012");
    s.TypeEN = QStringLiteral("rb");
    s.Type = QStringLiteral("螺纹钢");
    s.Heyue = QStringLiteral("2410");
    s.Unit = QStringLiteral("10");
    s.Captial = QStringLiteral("250000");
    s.Scale = QStringLiteral("1.5");
    s.Scale2 = QStringLiteral("2");
    s.Time = QStringLiteral("30");
    ASSERT_TRUE(s.Save(file));

    const TIniFile ini(file);
    // The key's spelling as existing option files have it.
    EXPECT_EQ(ini.ReadString(QStringLiteral("TradeParam"), QStringLiteral("Captial"), QString()),
              QStringLiteral("250000"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("TradeParam"), QStringLiteral("AppName"), QString()),
              QStringLiteral("Terminal"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("TradeParam"), QStringLiteral("User"), QString()),
              QStringLiteral("cust01"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Server"), QStringLiteral("host"), QString()),
              QStringLiteral("10.0.0.1"));
    const TTradeSettings back = TTradeSettings::Load(file);
    EXPECT_EQ(back.AppNo, s.AppNo);
    EXPECT_EQ(back.Type, s.Type);
    EXPECT_EQ(back.Heyue, s.Heyue);
    EXPECT_EQ(back.Unit, s.Unit);
    EXPECT_EQ(back.Scale, s.Scale);
    EXPECT_EQ(back.Scale2, s.Scale2);
    EXPECT_EQ(back.Time, s.Time);
}

TEST(TradeClientSettings, CalculatorAddressIsASettingWithAWebDefault) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("LMOption.ini"));
    TTradeClientSettings s = TTradeClientSettings::Load(file, QStringLiteral("10.1.2.3"), 82);
    EXPECT_EQ(s.CalculatorUrl.toString(),
              QStringLiteral("http://10.1.2.3:82/toolcase_futures/index.html#Menu=14_2"));
    EXPECT_EQ(s.WineProgram, QStringLiteral("wine"));
    EXPECT_TRUE(s.HelperProgram.endsWith(QStringLiteral("/lumora-terminal-helper.exe")));

    TIniFile ini(file);
    ini.WriteString(QStringLiteral("Client"), QStringLiteral("TradeCalcUrl"),
                    QStringLiteral("https://calc.example.com/f.html#m"));
    EXPECT_EQ(TTradeClientSettings::Load(file, QString(), 82).CalculatorUrl.toString(),
              QStringLiteral("https://calc.example.com/f.html#m"));
    // Only web addresses are opened.
    ini.WriteString(QStringLiteral("Client"), QStringLiteral("TradeCalcUrl"),
                    QStringLiteral("file:///etc/passwd"));
    EXPECT_TRUE(TTradeClientSettings::Load(file, QString(), 82).CalculatorUrl.isEmpty());
}

TEST(TradeFieldRules, KeysOfNumberFieldsAndPriceEdits) {
    const QString accepted = QStringLiteral("0123456789.");
    for (const QChar c : accepted)
        EXPECT_TRUE(IsTradeNumberKey(c)) << int(c.unicode());
    EXPECT_TRUE(IsTradeNumberKey(QChar(8)));
    for (const QChar c : QStringLiteral("a -,+eE。１"))
        EXPECT_FALSE(IsTradeNumberKey(c)) << int(c.unicode());
    for (const QChar c : QStringLiteral("0123456789"))
        EXPECT_TRUE(IsComposerPriceKey(c));
    EXPECT_TRUE(IsComposerPriceKey(QChar(8)));
    // A blank inside a price would split its pair at the receiver.
    for (const QChar c : QStringLiteral(" .a,="))
        EXPECT_FALSE(IsComposerPriceKey(c)) << int(c.unicode());
}

TEST(TradeFieldRules, DefaultsOnLeavingAField) {
    const struct {
        TTradeField Field;
        const char* In;
        const char* Out;
        const char* Message;
    } cases[] = {
        {TTradeField::Capital, "", "100000", ""},
        {TTradeField::Capital, "5000", "5000", ""},
        {TTradeField::Period, "", "40", ""},
        {TTradeField::Period, "0", "0", ""},
        {TTradeField::Scale, "", "1", ""},
        {TTradeField::Scale, "100", "100", ""},
        {TTradeField::Scale, "100.5", "1", "止损系数不能超过100%！"},
        {TTradeField::Scale, "1.2.3", "1.2.3", ""}, // refused when used
        {TTradeField::Scale2, "", "1", ""},
        {TTradeField::Scale2, "250", "1", "止盈系数不能超过100%！"},
        {TTradeField::Entry, "", "", ""},
    };
    for (const auto& c : cases) {
        const TLeaveResult r = ApplyLeaveDefault(c.Field, QString::fromUtf8(c.In));
        EXPECT_EQ(r.Text, QString::fromUtf8(c.Out)) << c.In;
        EXPECT_EQ(r.Message, QString::fromUtf8(c.Message)) << c.In;
    }
}

} // namespace
