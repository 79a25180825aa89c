/*
 * Pins down how options are read from and written to an INI file, mostly by comparing exact bytes
 * on disk. A test either writes through the class and reads the raw file, or lays down raw bytes
 * and asks the class for values. Both ways use one file in a temporary folder, so each new content
 * replaces the one before. The cases cover names in any case, quoting, line ends, code pages and
 * damaged input, and that a rewrite leaves foreign lines alone.
 */
#include "IniFile.h"

#include "TempPaths.h"

#include <QDir>
#include <QTemporaryDir>

namespace {
class IniFileTest : public ::testing::Test {
protected:
    QString File(const char* name = "test.ini") const { return FDir.filePath(QLatin1String(name)); }
    // Puts raw bytes under the one test file name and opens them as GBK. It uses EXPECT because
    // ASSERT cannot return from a function with a result.
    TIniFile IniWith(const QByteArray& bytes) {
        EXPECT_TRUE(WriteBytes(File(), bytes));
        return TIniFile(File(), QStringLiteral("GBK"));
    }
    QTemporaryDir FDir;
};

const QByteArray kSongTi("\xCB\xCE\xCC\xE5"); // "宋体" in GBK
} // namespace

TEST_F(IniFileTest, WritesTheLayoutOfAWindowsProfileFile) {
    TIniFile ini(File(), QStringLiteral("GBK"));
    EXPECT_TRUE(ini.WriteString("Server", "Host", "10.0.0.5"));
    EXPECT_TRUE(ini.WriteInteger("Server", "Port", 8821));
    EXPECT_TRUE(ini.WriteString("ImFont", "Name", QStringLiteral("宋体")));
    EXPECT_TRUE(ini.WriteBool("ImFont", "Bold", true));
    EXPECT_TRUE(ini.WriteBool("ImFont", "Italic", false));
    // The file is read while ini is still alive, so each write must reach the disk at once.
    // Sections are parted by one blank line, and booleans are stored as 1 and 0.
    EXPECT_EQ(ReadBytes(File()), QByteArray("[Server]\r\nHost=10.0.0.5\r\nPort=8821\r\n\r\n"
                                            "[ImFont]\r\nName=") +
                                     kSongTi + "\r\nBold=1\r\nItalic=0\r\n");

    // A new key goes to the end of its own section; an existing key's line
    // is replaced where it stands, keeping the file's spelling of the key.
    EXPECT_TRUE(ini.WriteString("SERVER", "Extra", "x"));
    EXPECT_TRUE(ini.WriteString("server", "HOST", "h2"));
    EXPECT_TRUE(ini.WriteInteger("imfont", "bold", 0));
    EXPECT_EQ(ReadBytes(File()), QByteArray("[Server]\r\nHost=h2\r\nPort=8821\r\nExtra=x\r\n\r\n"
                                            "[ImFont]\r\nName=") +
                                     kSongTi + "\r\nBold=0\r\nItalic=0\r\n");
}

TEST_F(IniFileTest, SectionAndKeyNamesIgnoreCase) {
    TIniFile ini(File(), QStringLiteral("GBK"));
    ASSERT_TRUE(ini.WriteString("ImFont", "Name", QStringLiteral("宋体")));
    ASSERT_TRUE(ini.WriteInteger("ImFont", "Size", 14));
    EXPECT_EQ(ini.ReadString("IMFont", "NAME", "x"), QStringLiteral("宋体"));
    EXPECT_EQ(ini.ReadInteger("imfont", "size", 0), 14);
    EXPECT_TRUE(ini.SectionExists("IMFONT"));
    EXPECT_TRUE(ini.ValueExists("IMFont", "sIzE"));
    // Writing through the other spelling keeps one section.
    ASSERT_TRUE(ini.WriteInteger("IMFont", "Color", 255));
    // The spelling that came first stays.
    EXPECT_EQ(ini.ReadSections(), QStringList{"ImFont"});
    EXPECT_EQ(ini.ReadSection("IMFONT"), QStringList({"Name", "Size", "Color"}));
}

TEST_F(IniFileTest, MissingFileGivesDefaultsAndTheFirstWriteCreatesIt) {
    const QString missing = FDir.filePath("sub/dir/none.ini");
    TIniFile ini(missing);
    EXPECT_EQ(ini.ReadString("S", "K", "def"), "def");
    EXPECT_EQ(ini.ReadInteger("S", "K", 7), 7);
    // Asked with both defaults, so an answer that is simply fixed would fail one of the two.
    EXPECT_TRUE(ini.ReadBool("S", "K", true));
    EXPECT_FALSE(ini.ReadBool("S", "K", false));
    EXPECT_FALSE(ini.SectionExists("S"));
    EXPECT_FALSE(ini.ValueExists("S", "K"));
    EXPECT_TRUE(ini.ReadSections().isEmpty());
    EXPECT_TRUE(ini.ReadSection("S").isEmpty());
    // Removing from a missing file counts as success, since what should be gone is gone, and it
    // must not create the file.
    EXPECT_TRUE(ini.EraseSection("S"));
    EXPECT_TRUE(ini.DeleteKey("S", "K"));
    EXPECT_FALSE(QFileInfo::exists(missing));

    // The folders sub and dir do not exist either; the first write has to make them.
    EXPECT_TRUE(ini.WriteString("S", "K", "v"));
    EXPECT_EQ(ReadBytes(missing), QByteArray("[S]\r\nK=v\r\n"));
}

TEST_F(IniFileTest, ReadsTheFormsPeopleWrite) {
    struct TCase {
        const char* Why;
        QByteArray Bytes;
        const char* Section;
        const char* Key;
        QString Expected;
    };
    // "default" means the key was not found. A pair of quotes goes only if both ends match and
    // there are two of them, so a lone quote survives. A section that appears twice is searched in
    // both places. In the GBK name the bytes 81 5D are one character, so the header must be
    // decoded before its closing bracket is looked for.
    const TCase cases[] = {
        {"LF only", "[A]\nk=v\n", "A", "k", "v"},
        {"no newline at end", "[A]\r\nk=v", "A", "k", "v"},
        {"lone CR at end", "[A]\r\nk=v\r", "A", "k", "v"},
        {"blank lines and comments", "\r\n; top\r\n[A]\r\n\r\n;k=no\r\nk=v\r\n", "A", "k", "v"},
        {"comment is not a key", "[A]\r\n;k=no\r\n", "A", ";k", "default"},
        {"spaces around names and values", "  [ A ]  \r\n\t k \t=  v w \t\r\n", "A", "k", "v w"},
        {"double quotes dropped", "[A]\r\nk=\" padded \"\r\n", "A", "k", " padded "},
        {"single quotes dropped", "[A]\r\nk='x'\r\n", "A", "k", "x"},
        {"unmatched quotes kept", "[A]\r\nk=\"x'\r\n", "A", "k", "\"x'"},
        {"one quote kept", "[A]\r\nk=\"\r\n", "A", "k", "\""},
        {"only one pair dropped", "[A]\r\nk=\"\"x\"\"\r\n", "A", "k", "\"x\""},
        {"equals inside value", "[A]\r\nk=a=b\r\n", "A", "k", "a=b"},
        {"empty value", "[A]\r\nk=\r\n", "A", "k", ""},
        {"key before any section", "k=v\r\n[A]\r\n", "A", "k", "default"},
        {"first of duplicate keys", "[A]\r\nk=1\r\nk=2\r\n", "A", "k", "1"},
        {"repeated section counts", "[A]\r\na=1\r\n[B]\r\n[a]\r\nk=2\r\n", "A", "k", "2"},
        {"other section", "[A]\r\n[B]\r\nk=v\r\n", "A", "k", "default"},
        {"GBK value", "[A]\r\nk=" + kSongTi + "\r\n", "A", "k", QStringLiteral("宋体")},
        // The GBK form of this name ends in the byte of "]".
        {"GBK trail byte like ]", "[\x81\x5D]\r\nk=v\r\n", "\xE4\xB9\x9A", "k", "v"},
        {"header without ]", "[A\r\nk=v\r\n", "A", "k", "v"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Why);
        TIniFile ini = IniWith(c.Bytes);
        // The section name goes through fromUtf8 because one case spells a Chinese character as
        // UTF-8 bytes.
        EXPECT_EQ(ini.ReadString(QString::fromUtf8(c.Section), c.Key, "default"), c.Expected);
    }
}

TEST_F(IniFileTest, IntegersAndBooleans) {
    struct TCase {
        const char* Value;
        int Integer; // with default -99
        bool Bool;   // with default false
    };
    // A boolean is the integer compared with zero, and text that is no integer gives the default.
    // $FFFFFFFF fills 32 bits and wraps to -1, while 99999999999 does not fit and counts as no
    // number. A prefix without digits, or with a sign behind it, is no number either.
    const TCase cases[] = {
        {"42", 42, true},        {"-7", -7, true},           {"+7", 7, true},
        {"0", 0, false},         {"0x1F", 31, true},         {"$FF", 255, true},
        {"$FFFFFFFF", -1, true}, {"8388736", 8388736, true}, {"abc", -99, false},
        {"12abc", -99, false},   {"", -99, false},           {"99999999999", -99, false},
        {" 5 ", 5, true},        {"0x", -99, false},         {"$-1", -99, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Value);
        TIniFile ini = IniWith(QByteArray("[A]\r\nk=") + c.Value + "\r\n");
        EXPECT_EQ(ini.ReadInteger("A", "k", -99), c.Integer);
        // For "abc" the integer is the nonzero -99 but the boolean stays false, so the boolean
        // must fall back to its own default.
        EXPECT_EQ(ini.ReadBool("A", "k", false), c.Bool);
    }
    // A value that is no number keeps a true default.
    TIniFile ini = IniWith("[A]\r\nk=yes\r\n");
    EXPECT_TRUE(ini.ReadBool("A", "k", true));
}

TEST_F(IniFileTest, EveryValueReadsBackAsWritten) {
    // Values that a plain write would lose: blanks at the ends are trimmed on reading and an outer
    // pair of quotes is dropped, so such values need an extra pair around them in the file.
    const QStringList values = {
        QString(),
        QStringLiteral(" padded "),
        QStringLiteral("\"quoted\""),
        QStringLiteral("'x'"),
        QStringLiteral("a=b"),
        QStringLiteral("; not a comment"),
        QStringLiteral("[not a section]"),
        QStringLiteral("宋体 12"),
        QStringLiteral("\""),
    };
    TIniFile ini(File(), QStringLiteral("GBK"));
    for (const QString& value : values) {
        SCOPED_TRACE(value.toStdString());
        ASSERT_TRUE(ini.WriteString("A", "k", value));
        EXPECT_EQ(ini.ReadString("A", "k", "default"), value);
        // The value in brackets must not turn up as a second section.
        EXPECT_EQ(ini.ReadSections(), QStringList{"A"});
    }
}

TEST_F(IniFileTest, SeveralKeysInOneWrite) {
    TIniFile ini = IniWith("[A]\r\nb=old\r\n");
    // B replaces the old b where it stands; c and D are added behind it. The blanks around 4 force
    // quotes, the other values go in bare.
    ASSERT_TRUE(ini.WriteStrings("a", {{"B", "new"}, {"c", "3"}, {"D", " 4 "}}));
    EXPECT_EQ(ReadBytes(File()), QByteArray("[A]\r\nb=new\r\nc=3\r\nD=\" 4 \"\r\n"));
    // One refused name and nothing is written.
    EXPECT_FALSE(ini.WriteStrings("A", {{"e", "5"}, {"f=g", "6"}}));
    // e is a valid name and comes before the bad one, so all names must be checked before the
    // first is written.
    EXPECT_FALSE(ini.ValueExists("A", "e"));
}

TEST_F(IniFileTest, LineBreaksInAValueCannotAddLines) {
    TIniFile ini(File(), QStringLiteral("GBK"));
    ASSERT_TRUE(ini.WriteString("A", "k", "x\r\n[Server]\r\nHost=evil"));
    // CR and LF each become a blank, so one line break gives two.
    EXPECT_EQ(ini.ReadString("A", "k", ""), "x  [Server]  Host=evil");
    EXPECT_FALSE(ini.SectionExists("Server"));
}

TEST_F(IniFileTest, RefusesNamesThatCannotStandInTheFile) {
    struct TCase {
        const char* Section;
        const char* Key;
    };
    // A name is refused if reading would not find it again: a bracket ends a header early, an
    // equals sign splits the key, and a leading semicolon or bracket turns the line into a comment
    // or a header.
    const TCase cases[] = {
        {"a]b", "k"}, {"", "k"},     {"  ", "k"}, {"a\nb", "k"}, {"A", "a=b"},
        {"A", ""},    {"A", "x\ny"}, {"A", ";c"}, {"A", "[c"},
    };
    TIniFile ini(File());
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Section << "/" << c.Key);
        EXPECT_FALSE(ini.WriteString(c.Section, c.Key, "v"));
    }
    // The refusal comes before the file is created.
    EXPECT_FALSE(QFileInfo::exists(File()));
}

TEST_F(IniFileTest, RewriteKeepsEveryOtherLineAsItWas) {
    // Mixed line ends, a line without equals, bytes that are no text and a last line without an
    // end: what a hand-edited file may hold.
    const QByteArray before = "; LumoraTrade options\n"
                              "\n"
                              "[Server]  \n"
                              "Host = 10.1.1.1   ; no comment here\n"
                              "odd line without equals\r\n"
                              "\n"
                              "; trade settings follow\n"
                              "[TradeParam]\n"
                              "User=\"zs\"\n"
                              "\xFF\xFE binary =\x01\n"
                              "Tail=1";
    TIniFile ini = IniWith(before);
    // A semicolon starts a comment only at the beginning of a line; further on it belongs to the
    // value.
    EXPECT_EQ(ini.ReadString("Server", "Host", ""), "10.1.1.1   ; no comment here");
    // The new key lands behind Host, the last key line of its section, and so before the odd line
    // and the blank one.
    ASSERT_TRUE(ini.WriteString("Server", "Port", "9000"));
    // Only the value changes: the line keeps its spelling User and its bare LF, and the quotes go
    // because ls does not need them.
    ASSERT_TRUE(ini.WriteString("TradeParam", "user", "ls"));
    // Tail=1 has no line end, so it gets CRLF first; otherwise the new key would be glued to its
    // value.
    ASSERT_TRUE(ini.WriteString("TradeParam", "Heyue", "IF"));
    ASSERT_TRUE(ini.WriteString("New", "K", "1"));
    EXPECT_EQ(ReadBytes(File()), QByteArray("; LumoraTrade options\n"
                                            "\n"
                                            "[Server]  \n"
                                            "Host = 10.1.1.1   ; no comment here\n"
                                            "Port=9000\r\n"
                                            "odd line without equals\r\n"
                                            "\n"
                                            "; trade settings follow\n"
                                            "[TradeParam]\n"
                                            "User=ls\n"
                                            "\xFF\xFE binary =\x01\n"
                                            "Tail=1\r\n"
                                            "Heyue=IF\r\n"
                                            "\r\n"
                                            "[New]\r\n"
                                            "K=1\r\n"));
}

TEST_F(IniFileTest, EraseSectionAndDeleteKey) {
    TIniFile ini = IniWith("[A]\r\na=1\r\n\r\n[B]\r\nb=1\r\nb2=2\r\n\r\n[C]\r\nc=1\r\n"
                           "\r\n[b]\r\nb=3\r\n");
    // The later [b] is the same section as [B] and is not listed again.
    EXPECT_EQ(ini.ReadSections(), QStringList({"A", "B", "C"}));
    EXPECT_EQ(ini.ReadSection("b"), QStringList({"b", "b2"}));

    ASSERT_TRUE(ini.DeleteKey("B", "B"));
    // The key stood in both parts of the section. Removing only the first would bring the 3 of the
    // later part to light.
    EXPECT_FALSE(ini.ValueExists("B", "b"));
    EXPECT_EQ(ini.ReadString("B", "b2", ""), "2");

    ASSERT_TRUE(ini.EraseSection("b"));
    // Both parts are gone together with their blank lines, so A and C are one blank line apart and
    // none is left at the end.
    EXPECT_EQ(ReadBytes(File()), QByteArray("[A]\r\na=1\r\n\r\n[C]\r\nc=1\r\n"));
    ASSERT_TRUE(ini.EraseSection("C"));
    // The blank line before the erased last section goes too, so adding D below gives one blank
    // line again and not two.
    EXPECT_EQ(ReadBytes(File()), QByteArray("[A]\r\na=1\r\n"));
    ASSERT_TRUE(ini.WriteString("D", "d", "1"));
    EXPECT_EQ(ReadBytes(File()), QByteArray("[A]\r\na=1\r\n\r\n[D]\r\nd=1\r\n"));

    // Erasing what is not there leaves the file as it was.
    const QByteArray now = ReadBytes(File());
    EXPECT_TRUE(ini.EraseSection("none"));
    EXPECT_TRUE(ini.DeleteKey("A", "none"));
    // Both calls report success, but the bytes must stay the same.
    EXPECT_EQ(ReadBytes(File()), now);
}

TEST_F(IniFileTest, KeyAddedAfterALastLineWithoutLineEnd) {
    // A lone CR is not taken for a line end: it is kept as it was and CRLF follows it, which gives
    // two CRs in a row.
    const std::pair<QByteArray, QByteArray> cases[] = {
        {"[A]", "[A]\r\nk=v\r\n"},
        {"[A]\r", "[A]\r\r\nk=v\r\n"},
        {"[A]\r\nx=1", "[A]\r\nx=1\r\nk=v\r\n"},
    };
    for (const auto& [before, after] : cases) {
        SCOPED_TRACE(before.toHex().toStdString());
        TIniFile ini = IniWith(before);
        ASSERT_TRUE(ini.WriteString("A", "k", "v"));
        EXPECT_EQ(ReadBytes(File()), after);
        EXPECT_EQ(ini.ReadString("A", "k", ""), "v");
    }
}

TEST_F(IniFileTest, HostileFilesNeverCrash) {
    // The size is passed along below because the text holds zero bytes; minus one leaves out the
    // terminator. The array is static as fromRawData does not copy it.
    static const char kNuls[] = "\0\0[A]\0\r\nk\0=v\0";
    QByteArray garbage;
    // 7919 is odd, so its multiples run through all 256 byte values before they repeat, 16 times
    // in 4096 bytes.
    for (int i = 0; i < 4096; ++i)
        garbage += char((i * 7919) & 0xFF);
    const QByteArray inputs[] = {
        garbage,
        QByteArray(1 << 20, '['),
        QByteArray(1 << 20, '=') + "\r\n",
        "[" + QByteArray(1 << 20, 'x') + "]\r\nk=" + QByteArray(1 << 20, '\x81'),
        QByteArray::fromRawData(kNuls, sizeof(kNuls) - 1),
        QByteArray("\r\r\r\n\n\n"),
    };
    for (const QByteArray& input : inputs) {
        TIniFile ini = IniWith(input);
        for (const QString& section : ini.ReadSections()) {
            // The values do not matter here; reading each key that is listed only has to end
            // without a crash.
            for (const QString& key : ini.ReadSection(section))
                ini.ReadString(section, key, QString());
        }
        EXPECT_TRUE(ini.WriteString("After", "k", "v"));
        EXPECT_EQ(ini.ReadString("After", "k", ""), "v");
        // However broken the content is, the new section goes behind it and no earlier byte
        // changes.
        EXPECT_TRUE(ReadBytes(File()).startsWith(input));
    }
}

TEST_F(IniFileTest, OversizedFilesAreNeitherReadNorReplaced) {
    // Ten bytes of valid section and key in front, then filler of the full limit, so the file is
    // ten bytes too big. Since k=v is there to be found, getting the default shows that nothing
    // was read.
    QByteArray big = "[A]\r\nk=v\r\n";
    big += QByteArray(TIniFile::MaxFileBytes, ';');
    TIniFile ini = IniWith(big);
    EXPECT_EQ(ini.ReadString("A", "k", "default"), "default");
    EXPECT_FALSE(ini.WriteString("A", "k", "w"));
    // A write that went ahead without the unread content would have shrunk the file.
    EXPECT_EQ(QFileInfo(File()).size(), big.size());
}

TEST_F(IniFileTest, AFolderInPlaceOfTheFileIsNotAnOptionFile) {
    // Takes the very name the option file would have, so opening it as a file must fail.
    ASSERT_TRUE(QDir(FDir.path()).mkdir("test.ini"));
    TIniFile ini(File());
    EXPECT_EQ(ini.ReadString("A", "k", "default"), "default");
    EXPECT_FALSE(ini.WriteString("A", "k", "v"));
    EXPECT_TRUE(QFileInfo(File()).isDir());
}

TEST_F(IniFileTest, CodePageOfTheFile) {
    // Called only to write the bytes; the GBK object it returns is dropped and the file is opened
    // again as UTF-8.
    IniWith(QByteArray("[A]\r\nk=") + QStringLiteral("宋体").toUtf8() + "\r\n");
    TIniFile asUtf8(File(), QStringLiteral("UTF-8"));
    EXPECT_EQ(asUtf8.ReadString("A", "k", ""), QStringLiteral("宋体"));
    // The process-wide code page is taken when none is named.
    IniWith(QByteArray("[A]\r\nk=") + kSongTi + "\r\n");
    // Holds only while the process-wide code page is GBK, so a test in the same program that
    // changes it has to set it back.
    EXPECT_EQ(TIniFile(File()).ReadString("A", "k", ""), QStringLiteral("宋体"));
}
