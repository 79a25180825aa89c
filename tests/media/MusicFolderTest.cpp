/*
 * Checks which files a music folder lists and which received names it turns into a path. The
 * fixture builds a real tree with traps in it: a folder named like music, a link that leads
 * outside, and two names that differ only in case. Resolve is then given good and bad names and
 * must return either the absolute path or an empty string, while List must return the whole tree
 * in a fixed order.
 */
#include "MusicFolder.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

bool Touch(const QString& fileName) {
    QFile f(fileName);
    return f.open(QIODevice::WriteOnly) && f.write("x", 1) == 1;
}

class MusicFolderTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FRoot.isValid());
        QDir root(FRoot.path());
        ASSERT_TRUE(root.mkpath(QStringLiteral("Musics/sub")));
        // A directory with a music extension, so that judging by the extension alone would accept
        // it.
        ASSERT_TRUE(root.mkpath(QStringLiteral("Musics/folder.wav")));
        ASSERT_TRUE(Touch(Music(QStringLiteral("rain.wav"))));
        ASSERT_TRUE(Touch(Music(QStringLiteral("晨曲.ogg"))));
        ASSERT_TRUE(Touch(Music(QStringLiteral("sub/deep.mp3"))));
        // This file and sub/twice.WAV differ only in case and lie in different folders, so both
        // can exist even on a file system that ignores case.
        ASSERT_TRUE(Touch(Music(QStringLiteral("Twice.wav"))));
        ASSERT_TRUE(Touch(Music(QStringLiteral("sub/twice.WAV"))));
        ASSERT_TRUE(Touch(FRoot.filePath(QStringLiteral("secret.wav"))));
        // The link lies inside Musics but its target lies beside that folder, so a check of the
        // name alone would let it through.
        ASSERT_TRUE(QFile::link(FRoot.filePath(QStringLiteral("secret.wav")),
                                Music(QStringLiteral("escape.wav"))));
    }
    QString Music(const QString& name) const {
        return FRoot.filePath(QStringLiteral("Musics/") + name);
    }
    TMusicFolder Folder() const { return TMusicFolder(FRoot.filePath(QStringLiteral("Musics"))); }

    QTemporaryDir FRoot;
};

TEST_F(MusicFolderTest, ReceivedNamesPickOnlyRegularFilesInsideTheFolder) {
    struct TCase {
        const char* name;
        QString expected; // relative to Musics/, empty: refused
    };
    const TCase cases[] = {
        {"rain.wav", QStringLiteral("rain.wav")},
        {"晨曲.ogg", QStringLiteral("晨曲.ogg")},
        // typed on a system that ignores case
        {"RAIN.WAV", QStringLiteral("rain.wav")},
        // shown in the list by its bare name
        {"deep.mp3", QStringLiteral("sub/deep.mp3")},
        // exact beats the case-insensitive search
        {"Twice.wav", QStringLiteral("Twice.wav")},
        // two candidates that differ in case only: none
        {"TWICE.wav", QString()},
        {"", QString()},
        {" ", QString()},
        {".", QString()},
        {"..", QString()},
        {"../secret.wav", QString()},
        {"..\\secret.wav", QString()},
        {"sub/deep.mp3", QString()},
        {"/etc/passwd", QString()},
        {"C:secret.wav", QString()},
        {"rain.wav\n", QString()},
        {"folder.wav", QString()}, // a folder, not a file
        {"escape.wav", QString()}, // a link out of the folder
        {"missing.wav", QString()},
    };
    const TMusicFolder folder = Folder();
    for (const TCase& c : cases) {
        // A refused name must stay empty here: Music() with an empty name would give the Musics
        // folder itself as the expected path.
        const QString expected =
            c.expected.isEmpty() ? QString() : QFileInfo(Music(c.expected)).absoluteFilePath();
        EXPECT_EQ(folder.Resolve(QString::fromUtf8(c.name)), expected) << c.name;
    }
    // This name cannot stand in the table, because a C string ends at the first NUL. A QString
    // carries its length, so the text after the NUL reaches Resolve.
    const QString withNul = QStringLiteral("rain.wav") + QChar(0) + QStringLiteral("x");
    EXPECT_EQ(folder.Resolve(withNul), QString());
}

TEST_F(MusicFolderTest, ListHoldsEveryFileOfTheTreeByNameAndNothingOutside) {
    QStringList names;
    for (const QString& file : Folder().List())
        names << QDir(FRoot.filePath(QStringLiteral("Musics"))).relativeFilePath(file);
    // The order goes by bare file name without regard to case, not by path: deep, rain, Twice,
    // twice, 晨曲. The directory folder.wav and the link escape.wav are left out.
    EXPECT_EQ(names, (QStringList{QStringLiteral("sub/deep.mp3"), QStringLiteral("rain.wav"),
                                  QStringLiteral("Twice.wav"), QStringLiteral("sub/twice.WAV"),
                                  QStringLiteral("晨曲.ogg")}));
}

TEST(MusicFolderMissingTest, MissingFolderListsNothingAndResolvesNothing) {
    QTemporaryDir dir;
    const TMusicFolder folder(dir.filePath(QStringLiteral("nope")));
    EXPECT_TRUE(folder.List().isEmpty());
    EXPECT_TRUE(folder.Resolve(QStringLiteral("a.wav")).isEmpty());
    // In Qt an empty directory path stands for the current directory, so an unset folder has to be
    // refused as well, not searched there.
    EXPECT_TRUE(TMusicFolder(QString()).Resolve(QStringLiteral("a.wav")).isEmpty());
}

} // namespace
