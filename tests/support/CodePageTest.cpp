#include "CodePage.h"

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {
// The reference conversion: the C library's iconv, run as a program.
QByteArray IconvGbk(const QString& text) {
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"), {"-f", "UTF-8", "-t", "GBK"});
    if (!iconv.waitForStarted())
        return "iconv did not start";
    iconv.write(text.toUtf8());
    iconv.closeWriteChannel();
    iconv.waitForFinished();
    return iconv.readAllStandardOutput();
}
} // namespace

TEST(CodePageTest, EncodesLikeIconv) {
    if (QStandardPaths::findExecutable(QStringLiteral("iconv")).isEmpty())
        GTEST_SKIP() << "no iconv program";
    const QString texts[] = {
        QStringLiteral("A€中文"),
        QStringLiteral("今天螺纹钢主力合约在3850附近做多，止损3820，目标3920。"),
        QStringLiteral("plain ascii 123"),
    };
    TCodePage gbk(QStringLiteral("GBK"));
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const QByteArray bytes = gbk.Encode(text);
        EXPECT_EQ(bytes, IconvGbk(text));
        EXPECT_EQ(gbk.Decode(bytes), text);
    }
}

TEST(CodePageTest, KnownBytes) {
    TCodePage gbk(QStringLiteral("GBK"));
    EXPECT_EQ(gbk.Encode(QStringLiteral("宋体")), QByteArray("\xCB\xCE\xCC\xE5"));
    EXPECT_EQ(gbk.Decode("\xCB\xCE\xCC\xE5"), QStringLiteral("宋体"));
    EXPECT_EQ(gbk.Encode(QString()), QByteArray());
    EXPECT_EQ(gbk.Decode(QByteArray()), QString());
}

TEST(CodePageTest, UnmappableCharactersBecomeQuestionMarks) {
    TCodePage gbk(QStringLiteral("GBK"));
    const std::pair<QString, QByteArray> cases[] = {
        {QStringLiteral("ก"), "?"},
        {QStringLiteral("😀"), "?"},
        {QStringLiteral("a😀b"), "a?b"},
        {QStringLiteral("中ก文"), "\xD6\xD0?\xCE\xC4"},
    };
    for (const auto& [text, bytes] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(gbk.Encode(text), bytes);
    }
}

TEST(CodePageTest, InvalidBytesDecodeToReplacementCharacter) {
    TCodePage gbk(QStringLiteral("GBK"));
    const QString bad(QChar::ReplacementCharacter);
    const std::pair<QByteArray, QString> cases[] = {
        {"\x81\x7F", bad + QChar(0x7F)}, // 0x7F is no trail byte
        {"a\x81\x20"
         "b",
         "a" + bad + " b"},
        {"\xD6", bad}, // lead byte cut off at the end
        {"\xD6\xD0\xD6", QStringLiteral("中") + bad},
        {"\xD6 ", bad + " "}, // the text's own last space stays
    };
    for (const auto& [bytes, text] : cases) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        EXPECT_EQ(gbk.Decode(bytes), text);
    }
    // State from one broken text does not leak into the next.
    EXPECT_EQ(gbk.Decode("\xD6"), bad);
    EXPECT_EQ(gbk.Decode("\xD0"), bad);
    EXPECT_EQ(gbk.Decode("\xD6\xD0"), QStringLiteral("中"));
}

// Windows' code page 936 has single-byte 0x80 (the euro sign). Bytes and
// codes it assigns no character (0xFF, GBK's unassigned and user-defined
// codes) come out of the converter as private-use characters that no font
// draws, so a text seemed to lose them: they read as U+FFFD, one for each.
TEST(CodePageTest, SingleHighBytesAndPlaceholdersDecode) {
    TCodePage gbk(QStringLiteral("GBK"));
    const QString bad(QChar::ReplacementCharacter);
    const std::pair<QByteArray, QString> cases[] = {
        {"\x80", QString(QChar(0x20AC))},
        {"\xFF", bad},
        {"g\xFF\xFE\x81", "g" + bad + bad}, // 0xFE81: no character in GBK
        {"\xAA\xA1x", bad + "x"},           // a user-defined code
        {"\xD6\xD0\xFF\xD6\xD0", QStringLiteral("中") + bad + QStringLiteral("中")},
    };
    for (const auto& [bytes, text] : cases) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        EXPECT_EQ(gbk.Decode(bytes), text);
    }
    // In UTF-8 a private-use character is a character like any other.
    TCodePage utf8(QStringLiteral("UTF-8"));
    EXPECT_EQ(utf8.Decode("\xEE\xA1\x85"), QString(QChar(0xE845)));
}

TEST(CodePageTest, UnknownNamesFallBackToGbk) {
    TCodePage unknown(QStringLiteral("no-such-code-page"));
    EXPECT_TRUE(unknown.IsValid());
    EXPECT_EQ(unknown.Name(), QStringLiteral("GBK"));
    EXPECT_EQ(unknown.Encode(QStringLiteral("中")), QByteArray("\xD6\xD0"));

    EXPECT_TRUE(TCodePage::IsKnown(QStringLiteral("Big5")));
    EXPECT_TRUE(TCodePage::IsKnown(QStringLiteral("utf-8")));
    EXPECT_FALSE(TCodePage::IsKnown(QString()));
    EXPECT_FALSE(TCodePage::IsKnown(QStringLiteral("no-such-code-page")));

    const QString before = TCodePage::SystemName();
    TCodePage::SetSystemName(QStringLiteral("Big5"));
    EXPECT_EQ(TCodePage::SystemName(), QStringLiteral("Big5"));
    EXPECT_EQ(TCodePage().Name(), QStringLiteral("Big5"));
    TCodePage::SetSystemName(QStringLiteral("no-such-code-page"));
    EXPECT_EQ(TCodePage::SystemName(), QStringLiteral("GBK"));
    TCodePage::SetSystemName(before);
}
