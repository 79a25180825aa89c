// The window's decisions on received and local data.

#include <FileShareRules.h>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(FileShareRules, IconByExtensionIgnoringCase) {
    struct {
        const char* Name;
        int Icon;
    } cases[] = {{"a.rar", 0},  {"a.ZIP", 0},   {"a.doc", 1},  {"a.wps", 1},     {"a.XLS", 2},
                 {"a.xlsl", 2}, {"a.xlsx", 10}, {"a.htm", 3},  {"a.Html", 3},    {"a.asp", 3},
                 {"a.bat", 4},  {"a.ini", 5},   {"a.inf", 5},  {"a.exe", 6},     {"a.com", 6},
                 {"a.txt", 7},  {"a.dll", 8},   {"a.jpg", 9},  {"a.JPEG", 9},    {"a.bmp", 9},
                 {"a.gif", 9},  {"a.png", 9},   {"noext", 10}, {"a.tar.gz", 10}, {"dir.zip/x", 10}};
    for (const auto& c : cases)
        EXPECT_EQ(FileShareRules::IconIndex(QString::fromLatin1(c.Name)), c.Icon) << c.Name;
}

TEST(FileShareRules, ListTextsOfAnyShapeNeverFail) {
    const auto items = FileShareRules::ParseList(QStringLiteral(
        R"([{"id":7,"userid":"u","filename":"a.txt","filesize":12345678901,"savename":"s",)"
        R"("date":"d","pwd":"p","mark":"m","isok":true}, 5, "x", {"id":"8"}])"));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].ID, 7);
    EXPECT_EQ(items[0].FileSize, 12345678901LL);
    EXPECT_EQ(items[0].Pwd, QStringLiteral("p"));
    EXPECT_TRUE(items[0].IsOk);
    EXPECT_TRUE(items[0].IsHavePwd);
    EXPECT_EQ(items[1].ID, 8);
    for (const char* text : {"", "{}", "{\"id\":1}", "null", "[", "[[[]]]", "\"[]\""})
        EXPECT_TRUE(FileShareRules::ParseList(QString::fromLatin1(text)).empty()) << text;
    EXPECT_TRUE(FileShareRules::ParseList(QString(100000, u'[')).empty());
}

TEST(FileShareRules, DownloadAddressTakesOnlyUploadNames) {
    const QString md5 = QStringLiteral("0123456789abcdef0123456789ABCDEF");
    struct {
        QString Root, Owner, Save, Url;
    } cases[] = {
        {"http://h:8000/ShareFiles/", "u1", md5 + ".pdf",
         "http://h:8000/ShareFiles/u1/" + md5 + ".pdf"},
        {"http://h/ShareFiles", "u1", md5, "http://h/ShareFiles/u1/" + md5},
        {"http://h/S/", "a b/..", md5 + ".x", "http://h/S/a%20b%2F../" + md5 + ".x"},
        {"http://h/S/", "u1", "../../etc/passwd", ""},
        {"http://h/S/", "u1", md5 + ".pdf?x=1", ""},
        {"http://h/S/", "u1", md5 + "/../a", ""},
        {"http://h/S/", "u1", "", ""},
        {"http://h/S/", "", md5, ""},
        {"file:///etc/", "u1", md5, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileShareRules::DownloadUrl(c.Root, c.Owner, c.Save).toString(QUrl::FullyEncoded),
                  c.Url)
            << c.Save.toStdString();
}

TEST(FileShareRules, ProposedNameIsBareAndClean) {
    struct {
        const char* Received;
        const char* Proposed;
    } cases[] = {{"report.pdf", "report.pdf"}, {"C:\\Users\\x\\report.pdf", "report.pdf"},
                 {"../../.bashrc", "bashrc"},  {"a\tb|c?.txt", "abc.txt"},
                 {"..", "fallback"},           {"  ", "fallback"},
                 {"/etc/", "fallback"}};
    for (const auto& c : cases)
        EXPECT_EQ(FileShareRules::ProposedSaveName(QString::fromLatin1(c.Received),
                                                   QStringLiteral("fallback")),
                  QString::fromLatin1(c.Proposed))
            << c.Received;
}

TEST(FileShareRules, SaveNameIsContentDigestWithExtensionAsWritten) {
    QTemporaryDir dir;
    struct {
        const char* Name;
        QByteArray Bytes;
        const char* SaveName;
    } cases[] = {{"x.TXT", "abc", "900150983cd24fb0d6963f7d28e17f72.TXT"},
                 {"empty", "", "d41d8cd98f00b204e9800998ecf8427e"},
                 {"a.b.zip", "abc", "900150983cd24fb0d6963f7d28e17f72.zip"}};
    for (const auto& c : cases) {
        QFile f(dir.filePath(QString::fromLatin1(c.Name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.Bytes);
        f.close();
        const auto hash = FileShareRules::HashFile(f.fileName());
        EXPECT_TRUE(hash.Ok);
        EXPECT_EQ(hash.Size, c.Bytes.size());
        EXPECT_EQ(hash.SaveName, QString::fromLatin1(c.SaveName));
    }
    EXPECT_FALSE(FileShareRules::HashFile(dir.filePath(QStringLiteral("missing"))).Ok);
}

} // namespace
