/*
 * Checks the goods CSV of the source tree, the parser that reads it and the dictionary file that
 * carries the same rows. ReadGoodsCsv yields either rows or an error text, and the tests look at
 * both results. TGoodsDictionary is exercised in memory for lookups and through
 * WriteGoodsDictionary and Open for files. The test of the built file compares it with the CSV, so
 * the build must already have put Data/Dict.mdb beside the test program.
 */
#include "TestSupport.h"

#include <GoodsDictionary.h>
#include <PathInfo.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray RepositoryCsv() {
    QFile f(SourceDir() + QStringLiteral("/data/goods/futures-goods.csv"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

TEST(GoodsData, ListsEveryExchangeWithCodesInTheExchangesCase) {
    QString error;
    const auto rows = ReadGoodsCsv(RepositoryCsv(), &error);
    ASSERT_TRUE(rows) << error.toStdString();
    QSet<QString> exchanges;
    for (const TGoodsRow& r : *rows) {
        exchanges.insert(r.Belong);
        // Each flag compares the whole code, so a mixed-case code such as Cu is neither upper nor
        // lower and fails for either kind of exchange.
        const bool upper = r.TypeEN == r.TypeEN.toUpper();
        const bool lower = r.TypeEN == r.TypeEN.toLower();
        if (r.Belong == QStringLiteral("郑州商品交易所") ||
            r.Belong == QStringLiteral("中国金融期货交易所"))
            EXPECT_TRUE(upper) << r.TypeEN.toStdString();
        else
            EXPECT_TRUE(lower) << r.TypeEN.toStdString();
    }
    // Compared as sets: a missing exchange fails just as a misspelt or additional one does, while
    // row order and repeats do not matter. The outer parentheses keep the commas inside the braces
    // from splitting the macro's arguments.
    EXPECT_EQ(
        exchanges,
        (QSet<QString>{QStringLiteral("上海期货交易所"), QStringLiteral("大连商品交易所"),
                       QStringLiteral("郑州商品交易所"), QStringLiteral("上海国际能源交易中心"),
                       QStringLiteral("广州期货交易所"), QStringLiteral("中国金融期货交易所")}));
}

TEST(GoodsData, MalformedLinesAreRefusedWithTheirLine) {
    const struct {
        const char* Csv;
        const char* Error;
    } cases[] = {
        {"TypeEN,Type,Unit,Belong\ncu,铜,5\n", "line 2: expected 4 columns"},
        {"TypeEN,Type,Unit,Belong\ncu,铜,five,上海期货交易所\n", "line 2: empty field or a unit"},
        {"TypeEN,Type,Unit,Belong\ncu,铜,0,上海期货交易所\n", "line 2: empty field or a unit"},
        {"# c\nTypeEN,Type,Unit,Belong\ncu,铜,5,x\ncu,铜,5,x\n", "line 4: code cu listed twice"},
        {"cu,铜,5,x\n", "line 1: expected the header"},
        {"# only a comment\n", "no header line"},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(ReadGoodsCsv(QByteArray(c.Csv), &error)) << c.Csv;
        // Only the start of the message is fixed here, so the parser may add details after it.
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.Error))) << error.toStdString();
    }
}

TEST(GoodsDictionaryFile, TheBuildPutsItInTheProgramsDataFolder) {
    // The build step's output beside the test programs.
    const QString file = QCoreApplication::applicationDirPath() + QStringLiteral("/Data/Dict.mdb");
    QString error;
    const auto dict = TGoodsDictionary::Open(file, &error);
    ASSERT_TRUE(dict) << error.toStdString();
    const auto csv = ReadGoodsCsv(RepositoryCsv());
    ASSERT_TRUE(csv);
    // Equal counts show that no row was dropped or doubled on the way from the CSV into the
    // dictionary file.
    EXPECT_EQ(dict->Rows().size(), csv->size());
    // Ordered by exchange, as the lookup list shows them.
    for (qsizetype i = 1; i < dict->Rows().size(); ++i)
        EXPECT_LE(dict->Rows()[i - 1].Belong, dict->Rows()[i].Belong);
    const TGoodsRow* sr = dict->FindByCode(QStringLiteral("SR"));
    ASSERT_TRUE(sr);
    EXPECT_EQ(sr->Type, QStringLiteral("白糖"));
    EXPECT_EQ(sr->Unit, QStringLiteral("10"));
    EXPECT_EQ(dict->FindByCode(QStringLiteral("IF"))->Unit, QStringLiteral("300"));
    EXPECT_EQ(dict->FindByCode(QStringLiteral("au"))->Unit, QStringLiteral("1000"));
}

TEST(GoodsDictionaryFile, FindsCodesExactlyFirstThenWithoutCase) {
    // Two codes differ only in case, so the lookup has to prefer the exact one: CU gives unit 7
    // and cu gives 5. There is no exact sr, so that lookup falls back to SR.
    TGoodsDictionary d({{"cu", "铜", "5", "上海期货交易所"},
                        {"CU", "假", "7", "x"},
                        {"SR", "白糖", "10", "郑州商品交易所"}});
    EXPECT_EQ(d.FindByCode(QStringLiteral("CU"))->Unit, QStringLiteral("7"));
    EXPECT_EQ(d.FindByCode(QStringLiteral("cu"))->Unit, QStringLiteral("5"));
    EXPECT_EQ(d.FindByCode(QStringLiteral("sr"))->Type, QStringLiteral("白糖"));
    EXPECT_EQ(d.FindByCode(QStringLiteral("zz")), nullptr);
    EXPECT_EQ(d.FindByCode(QString()), nullptr);
}

TEST(GoodsDictionaryFile, AChangedFileIsReadAgain) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Dict.mdb"));
    ASSERT_TRUE(WriteGoodsDictionary({{"cu", "铜", "5", "上海期货交易所"}}, file));
    const auto first = TGoodsDictionary::Open(file);
    ASSERT_TRUE(first);
    EXPECT_EQ(TGoodsDictionary::Open(file), first); // shared while unchanged
    // Same path, one more row: a dictionary kept from the first Open would still show one row
    // instead of two.
    ASSERT_TRUE(WriteGoodsDictionary(
        {{"cu", "铜", "5", "上海期货交易所"}, {"al", "铝", "5", "上海期货交易所"}}, file));
    const auto second = TGoodsDictionary::Open(file);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->Rows().size(), 2);
}

TEST(GoodsDictionaryFile, MissingOrForeignFilesAreReported) {
    QTemporaryDir dir;
    QString error;
    EXPECT_FALSE(TGoodsDictionary::Open(dir.filePath(QStringLiteral("none.mdb")), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("找不到交易品种字典"))) << error.toStdString();

    const QString junk = dir.filePath(QStringLiteral("junk.mdb"));
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a database at all, just text that is long enough to be looked at");
    f.close();
    // Cleared so that the message about the missing file cannot satisfy the check after the second
    // Open.
    error.clear();
    EXPECT_FALSE(TGoodsDictionary::Open(junk, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(GoodsDictionaryFile, DefaultFileIsInTheDataFolder) {
    QTemporaryDir dir;
    PathInfo().SetProgramDir(dir.path());
    EXPECT_EQ(TGoodsDictionary::DefaultFile(), dir.path() + QStringLiteral("/Data/Dict.mdb"));
    // The folder set through PathInfo() outlives this test. Left in place, it would point later
    // tests of this process at a temporary folder that is deleted when dir goes out of scope.
    PathInfo().SetProgramDir(QString());
}

} // namespace
