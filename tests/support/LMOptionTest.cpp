/*
 * Checks how TLMOption reads and writes its ini file, using real files in the test's data folder.
 * The [Server] tests write raw bytes, open a TLMOption on them and compare the result with the
 * value given or with the built-in default. The [TradeParam] test goes both ways: it sets values
 * through TLMOption and inspects them with a separate TIniFile, then changes them there and reads
 * them back through TLMOption.
 */
#include "LMOption.h"

#include "IniFile.h"
#include "TempPaths.h"

namespace {
class LMOptionTest : public TempPathsTest {
protected:
    // Puts the given text under a [Server] header and opens the options on that file. Each call
    // replaces the file, so table tests can call it once per case. EXPECT is used because gtest's
    // ASSERT macros only compile in functions returning void.
    TLMOption WithServer(const QByteArray& lines) {
        EXPECT_TRUE(WriteBytes(File(), "[Server]\r\n" + lines));
        return TLMOption(File());
    }
    // This is also the file a default-constructed TLMOption opens, so tests may write here and
    // then use TLMOption().
    QString File() const { return Data() + "LMOption.ini"; }
};
} // namespace

TEST_F(LMOptionTest, UsesTheProgramOptionFile) {
    EXPECT_EQ(TLMOption().FileName(), PathInfo().LMOptionFile());
}

// The file exists but has no [Server] section. Host() falls back to the local address, while
// Host(fallback) returns the caller's own fallback, here a null string.
TEST_F(LMOptionTest, WithoutServerSectionConnectsToLocalDefaults) {
    ASSERT_TRUE(WriteBytes(File(), "[TradeParam]\r\nUser=zs\r\n"));
    TLMOption option;
    EXPECT_EQ(option.Host(), "127.0.0.1");
    EXPECT_EQ(option.Port(), 8821);
    EXPECT_EQ(option.CodePageName(), "GBK");
    EXPECT_EQ(option.MaxFrameBytes(), 16777216);
    // The login dialog's reading of the same key.
    EXPECT_EQ(option.Host(QString()), QString());
}

TEST_F(LMOptionTest, MissingFileGivesDefaults) {
    TLMOption option;
    EXPECT_EQ(option.Host(), "127.0.0.1");
    EXPECT_EQ(option.Port(), 8821);
    EXPECT_EQ(option.User(), QString());
}

// The keys are written as "host" and "PORT" on purpose: lookup must ignore case.
TEST_F(LMOptionTest, ServerAddress) {
    TLMOption option = WithServer("host=quotes.example\r\nPORT=9001\r\n");
    EXPECT_EQ(option.Host(), "quotes.example");
    EXPECT_EQ(option.Port(), 9001);
}

// Both ends of 1 to 65535 are accepted. Anything outside, or not a number, gives 8821 and is not
// clamped: 65536 becomes 8821, not 65535.
TEST_F(LMOptionTest, PortOutsideTheRangeOfPortsGivesTheDefault) {
    const std::pair<const char*, int> cases[] = {
        {"1", 1}, {"65535", 65535}, {"0", 8821}, {"-1", 8821}, {"65536", 8821}, {"x", 8821},
    };
    for (const auto& [value, port] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(WithServer(QByteArray("Port=") + value).Port(), port);
    }
}

// The limit is inclusive: 1024 is kept, but 1023 jumps to the default 16777216 (16 * 1024 * 1024)
// instead of being raised to 1024. Empty and non-numeric values take the same default.
TEST_F(LMOptionTest, MaxFrameBytesBelow1024GivesTheDefault) {
    const std::pair<const char*, int> cases[] = {
        {"1024", 1024},   {"65536", 65536},  {"1023", 16777216},
        {"-5", 16777216}, {"big", 16777216}, {"", 16777216},
    };
    for (const auto& [value, bytes] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(WithServer(QByteArray("MaxFrameBytes=") + value).MaxFrameBytes(), bytes);
    }
}

// An accepted name comes back spelled as in the file, so "gb18030" stays in lower case. Unknown,
// non-ASCII and empty names give GBK.
TEST_F(LMOptionTest, CodePageNameMustBeAKnownAsciiName) {
    const std::pair<QByteArray, QString> cases[] = {
        {"GBK", "GBK"},
        {"Big5", "Big5"},
        {"UTF-8", "UTF-8"},
        {"gb18030", "gb18030"},
        {"NoSuchCodePage", "GBK"},
        {"\xD6\xD0\xCE\xC4", "GBK"}, // "中文" in GBK
        {"", "GBK"},
    };
    for (const auto& [value, name] : cases) {
        SCOPED_TRACE(value.toStdString());
        EXPECT_EQ(WithServer("CodePage=" + value).CodePageName(), name);
    }
}

TEST_F(LMOptionTest, TradeParamKeysHaveTheirExactNames) {
    using TGet = QString (TLMOption::*)() const;
    using TSet = bool (TLMOption::*)(const QString&);
    // Pairs a key with its getter and setter as member pointers, so one loop can test them all.
    struct TCase {
        const char* Key;
        TGet Get;
        TSet Set;
    };
    const TCase cases[] = {
        {"User", &TLMOption::User, &TLMOption::SetUser},
        {"Tmpid", &TLMOption::Tmpid, &TLMOption::SetTmpid},
        {"AppName", &TLMOption::AppName, &TLMOption::SetAppName},
        {"AppNo", &TLMOption::AppNo, &TLMOption::SetAppNo},
        {"TypeEN", &TLMOption::TypeEN, &TLMOption::SetTypeEN},
        {"Type", &TLMOption::Type, &TLMOption::SetType},
        {"Heyue", &TLMOption::Heyue, &TLMOption::SetHeyue},
        {"Unit", &TLMOption::Unit, &TLMOption::SetUnit},
        {"Captial", &TLMOption::Captial, &TLMOption::SetCaptial},
        {"Scale", &TLMOption::Scale, &TLMOption::SetScale},
        {"Scale2", &TLMOption::Scale2, &TLMOption::SetScale2},
        {"Time", &TLMOption::Time, &TLMOption::SetTime},
    };
    TLMOption option;
    // A second reader and writer on the same file. The getter must return "other" after this
    // object writes it, so TLMOption may not keep serving the value it set itself.
    TIniFile ini(File());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Key);
        // Also shows that keys are matched whole: when Type has its turn, TypeEN already holds
        // "other", yet Type must still be empty.
        EXPECT_EQ((option.*c.Get)(), QString());
        const QString written = QStringLiteral("值-") + c.Key;
        ASSERT_TRUE((option.*c.Set)(written));
        // Stored under the exact key, and read back through the accessor.
        EXPECT_EQ(ini.ReadSection("TradeParam").last(), QLatin1String(c.Key));
        EXPECT_EQ(ini.ReadString("TradeParam", c.Key, ""), written);
        ASSERT_TRUE(ini.WriteString("TradeParam", c.Key, QStringLiteral("other")));
        EXPECT_EQ((option.*c.Get)(), "other");
    }
    // A setter that also wrote some extra key would make the section longer than the table.
    EXPECT_EQ(ini.ReadSection("TradeParam").size(), std::size(cases));
}
