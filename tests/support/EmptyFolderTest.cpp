/*
 * Checks that emptying a folder removes everything in it but never reaches through a link, and
 * that it is refused for folders too important to empty. The fixture builds a real tree with
 * hidden, read-only and linked entries beside a second folder that the links point to. Tests empty
 * the first and then compare the second with a listing taken beforehand. The home folder cases
 * redirect HOME for a while, so they must put it back.
 */
#include "EmptyFolder.h"

#include "TempPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

namespace {
constexpr QFileDevice::Permissions kReadOnlyFile = QFileDevice::ReadOwner;
// Without write permission on the folder, POSIX systems refuse to delete its entries, so it has to
// be made writable first.
constexpr QFileDevice::Permissions kReadOnlyDir = QFileDevice::ReadOwner | QFileDevice::ExeOwner;

// Paths are relative to the root and sorted, because the iterator promises no order. Links are
// listed but not entered, and the System filter is what makes Qt list broken ones.
QStringList Tree(const QString& root) {
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << it.next().mid(root.size());
    entries.sort();
    return entries;
}

class EmptyFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FRoot.isValid());
        FFolder = FRoot.filePath("CutScreen");
        FOutside = FRoot.filePath("outside");
        ASSERT_TRUE(QDir().mkpath(FFolder + "/sub/nested/deeper"));
        ASSERT_TRUE(QDir().mkpath(FFolder + "/locked"));
        ASSERT_TRUE(QDir().mkpath(FOutside + "/inner"));
        ASSERT_TRUE(WriteBytes(FOutside + "/keep.txt", "keep"));
        ASSERT_TRUE(WriteBytes(FOutside + "/inner/keep2.txt", "keep2"));
        ASSERT_TRUE(WriteBytes(FFolder + "/a.jpg", "a"));
        ASSERT_TRUE(WriteBytes(FFolder + "/.hidden", "h"));
        ASSERT_TRUE(WriteBytes(FFolder + "/readonly.jpg", "r"));
        ASSERT_TRUE(WriteBytes(FFolder + "/sub/nested/deeper/d.jpg", "d"));
        ASSERT_TRUE(WriteBytes(FFolder + "/locked/l.jpg", "l"));
        ASSERT_TRUE(QFile::setPermissions(FFolder + "/readonly.jpg", kReadOnlyFile));
        // Locked only after l.jpg is inside; the other order could not create the file.
        ASSERT_TRUE(QFile::setPermissions(FFolder + "/locked", kReadOnlyDir));
        ASSERT_TRUE(QFile::link(FOutside, FFolder + "/dirlink"));
        ASSERT_TRUE(QFile::link(FOutside + "/keep.txt", FFolder + "/filelink"));
        ASSERT_TRUE(QFile::link(FOutside, FFolder + "/sub/nestedlink"));
        ASSERT_TRUE(QFile::link(FRoot.filePath("nowhere"), FFolder + "/broken"));
        FOutsideTree = Tree(FOutside);
        // inner, inner/keep2.txt and keep.txt. An empty listing would make the later comparison
        // pass for nothing.
        ASSERT_EQ(FOutsideTree.size(), 3);
    }

    void ExpectOutsideUntouched() {
        EXPECT_EQ(Tree(FOutside), FOutsideTree);
        EXPECT_EQ(ReadBytes(FOutside + "/keep.txt"), "keep");
        EXPECT_EQ(ReadBytes(FOutside + "/inner/keep2.txt"), "keep2");
        // Changing permissions through filelink would hit this file.
        EXPECT_EQ(QFileInfo(FOutside + "/keep.txt").permissions() & QFileDevice::WriteOwner,
                  QFileDevice::WriteOwner);
    }

    QTemporaryDir FRoot;
    QString FFolder;
    QString FOutside;
    QStringList FOutsideTree;
};
} // namespace

TEST_F(EmptyFolderTest, DeletesEverythingInsideAndKeepsTheFolder) {
    EXPECT_TRUE(EmptyFolder(FFolder));
    EXPECT_TRUE(QFileInfo(FFolder).isDir());
    EXPECT_EQ(Tree(FFolder), QStringList());
    ExpectOutsideUntouched();
}

TEST_F(EmptyFolderTest, AcceptsATrailingSlash) {
    EXPECT_TRUE(EmptyFolder(FFolder + "/"));
    EXPECT_EQ(Tree(FFolder), QStringList());
    ExpectOutsideUntouched();
}

TEST_F(EmptyFolderTest, AFolderThatIsALinkIsLeftAlone) {
    const QString link = FRoot.filePath("linked");
    ASSERT_TRUE(QFile::link(FOutside, link));
    EXPECT_FALSE(EmptyFolder(link));
    // On POSIX a trailing slash resolves the link to its target, which could hide that it is one.
    EXPECT_FALSE(EmptyFolder(link + "/"));
    ExpectOutsideUntouched();
}

TEST_F(EmptyFolderTest, MissingFolderDoesNothing) {
    EXPECT_FALSE(EmptyFolder(FRoot.filePath("missing")));
    EXPECT_FALSE(QFileInfo::exists(FRoot.filePath("missing")));
}

TEST_F(EmptyFolderTest, HomeAndTheFoldersAboveItAreProtected) {
    const QByteArray previousHome = qgetenv("HOME");
    const QString home = FFolder + "/sub/nested";
    qputenv("HOME", home.toLocal8Bit());
    const QStringList before = Tree(FFolder);
    EXPECT_TRUE(IsProtectedFolder(home));
    EXPECT_TRUE(IsProtectedFolder(FFolder + "/sub"));
    EXPECT_FALSE(EmptyFolder(home));
    // The folder contains the home folder, so emptying it would take home along.
    EXPECT_FALSE(EmptyFolder(FFolder));
    EXPECT_EQ(Tree(FFolder), before);
    EXPECT_FALSE(IsProtectedFolder(FFolder + "/locked"));
    qputenv("HOME", previousHome);
}

// Never run EmptyFolder itself on these: the refusal is what is tested.
TEST_F(EmptyFolderTest, SystemRootAndEmptyNamesAreProtected) {
    // Several of these reach the root only once ".." or doubled slashes are resolved.
    for (const char* folder : {"/", "//", "/..", "/tmp/..", "\\", "", "  "}) {
        SCOPED_TRACE(folder);
        EXPECT_TRUE(IsProtectedFolder(QString::fromLatin1(folder)));
    }
    EXPECT_FALSE(IsProtectedFolder(FFolder));
}
