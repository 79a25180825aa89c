/*
 * Checks where TPathInfo places each folder and file, and which of them it creates on request. The
 * PathInfoTest cases use temporary program and data folders, partly through the shared PathInfo()
 * and partly through fresh objects when the choice of roots is itself under test. The
 * InstalledPathInfoTest cases build a bin and share layout and derive both roots from the
 * executable's folder. Tests that change the environment, permissions or Qt's test mode must undo
 * it, since that state outlives the objects they create.
 */
#include "PathInfo.h"

#include "TempPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <functional>

namespace {
using TGetter = std::function<QString()>;

// One getter and the path it must return. Get is a deferred call, so a test can look at the disk
// before the getter has had a chance to create anything.
struct TFolderCase {
    const char* Name;
    TGetter Get;
    bool InData; // under the data root rather than the program root
    const char* Relative;
};

// Lists everything below root, hidden entries included, as full paths. QDirIterator promises no
// order, so the list is sorted to make comparisons stable.
QStringList Tree(const QString& root) {
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << it.next();
    entries.sort();
    return entries;
}
} // namespace

class PathInfoTest : public TempPathsTest {};

TEST_F(PathInfoTest, FolderPropertiesCreateTheirFolder) {
    TPathInfo& p = PathInfo();
    // The order matters: FacePath also creates its parent images/, so ImagesPath has to come first
    // or its check that the folder does not exist yet would fail. CutScreenPath has an images/ of
    // its own under the data root.
    const TFolderCase cases[] = {
        {"ImagesPath", [&] { return p.ImagesPath(); }, false, "images/"},
        {"FacePath", [&] { return p.FacePath(); }, false, "images/face/"},
        {"SoundPath", [&] { return p.SoundPath(); }, false, "Sound/"},
        {"DataPath", [&] { return p.DataPath(); }, false, "Data/"},
        {"CutScreenPath", [&] { return p.CutScreenPath(); }, true, "images/CutScreen/"},
        {"MusicPath", [&] { return p.MusicPath(); }, true, "Musics/"},
        {"GetUserPath", [&] { return p.GetUserPath(QStringLiteral("Alice")); }, true,
         "Users/alice/"},
    };
    for (const TFolderCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Program() and Data() end in a slash, so the relative part is simply appended.
        const QString expected = (c.InData ? Data() : Program()) + QLatin1String(c.Relative);
        ASSERT_FALSE(QFileInfo::exists(expected));
        EXPECT_EQ(c.Get(), expected);
        EXPECT_TRUE(QFileInfo(expected).isDir());
    }
    EXPECT_EQ(p.BinPath(), Program());
}

// Only the file itself must be absent. A getter may still create the folders leading to it, as
// FaceHtmlFile does. ConfigFile and LMOptionFile name the same file.
TEST_F(PathInfoTest, FilePropertiesNameTheFileAndCreateNoFile) {
    TPathInfo& p = PathInfo();
    const TFolderCase cases[] = {
        {"RecordDataFile", [&] { return p.RecordDataFile(); }, false, "Data/Data.mdb"},
        {"FaceHtmlFile", [&] { return p.FaceHtmlFile(); }, false, "images/face/Face.html"},
        {"NoticeSoundFile", [&] { return p.NoticeSoundFile(); }, false, "Sound/Notice.wav"},
        {"MessageSoundFile", [&] { return p.MessageSoundFile(); }, false, "Sound/RoomMes.wav"},
        {"PubMessageSoundFile", [&] { return p.PubMessageSoundFile(); }, false, "Sound/PubMes.wav"},
        {"CmdSoundFile", [&] { return p.CmdSoundFile(); }, false, "Sound/CmdMes.wav"},
        {"IMMessageSoundFile", [&] { return p.IMMessageSoundFile(); }, false, "Sound/IMMes.wav"},
        {"ConfigFile", [&] { return p.ConfigFile(); }, true, "LMOption.ini"},
        {"LMOptionFile", [&] { return p.LMOptionFile(); }, true, "LMOption.ini"},
        {"WaitImgFile", [&] { return p.WaitImgFile(); }, false, "images/WaitImg.gif"},
        {"ExpandFile", [&] { return p.ExpandFile(); }, false, "images/Expand.bmp"},
        {"CollapseFile", [&] { return p.CollapseFile(); }, false, "images/Collapse.bmp"},
        {"GetUserDataFile", [&] { return p.GetUserDataFile(QStringLiteral("Bob")); }, true,
         "Users/bob/Data.mdb"},
        {"GetUserConfigFile", [&] { return p.GetUserConfigFile(QStringLiteral("Bob")); }, true,
         "Users/bob/user.db"},
        {"GetSysNoticeFile", [&] { return p.GetSysNoticeFile(QStringLiteral("Bob")); }, true,
         "Users/bob/SysNotice.html"},
        {"GetDeptNoticeFile", [&] { return p.GetDeptNoticeFile(QStringLiteral("Bob")); }, true,
         "Users/bob/DeptNotice.html"},
        {"GetRoomNoticeFile", [&] { return p.GetRoomNoticeFile(QStringLiteral("Bob")); }, true,
         "Users/bob/RoomNotice.html"},
    };
    for (const TFolderCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString expected = (c.InData ? Data() : Program()) + QLatin1String(c.Relative);
        EXPECT_EQ(c.Get(), expected);
        EXPECT_FALSE(QFileInfo::exists(expected));
    }
}

TEST_F(PathInfoTest, FaceHtmlFileCreatesTheFoldersButNotThePage) {
    const QString page = PathInfo().FaceHtmlFile();
    EXPECT_TRUE(QFileInfo(Program() + "images").isDir());
    EXPECT_TRUE(QFileInfo(Program() + "images/face").isDir());
    // Comparing the whole tree also rules out any other folder made along the way.
    EXPECT_EQ(Tree(Program()), QStringList({Program() + "images", Program() + "images/face"}));
    EXPECT_FALSE(QFileInfo::exists(page));
}

// Asking for the option file's name must not create anything, unlike the folder getters.
TEST_F(PathInfoTest, ConfigFileLeavesTheDataFolderUntouched) {
    PathInfo().ConfigFile();
    PathInfo().LMOptionFile();
    EXPECT_TRUE(Tree(Data()).isEmpty());
}

TEST_F(PathInfoTest, HeadPictures) {
    struct TCase {
        int Sex;
        bool Online;
        const char* File;
    };
    // Only sex 0 gives the man's picture; every other value tried, 2 and -1 included, gives the
    // woman's. The underscore marks the offline version. The capital P in ".Png" counts on file
    // systems that distinguish case.
    const TCase cases[] = {
        {0, true, "Man.Png"},     {0, false, "Man_.Png"}, {1, true, "WoMan.Png"},
        {1, false, "WoMan_.Png"}, {2, true, "WoMan.Png"}, {-1, false, "WoMan_.Png"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Sex << " " << c.Online);
        EXPECT_EQ(PathInfo().GetHeadFile(c.Sex, c.Online), Program() + "images/" + c.File);
    }
    EXPECT_EQ(PathInfo().GetWomanHeadFile(true), Program() + "images/WoMan.Png");
    EXPECT_EQ(PathInfo().GetManHeadFile(false), Program() + "images/Man_.Png");
}

// Ids are folded to lower case, so "ABC" and "abc" share one folder. Dots inside the name, hyphens
// and Chinese characters are kept as they are.
TEST_F(PathInfoTest, UserIdsCompareWithoutCase) {
    EXPECT_EQ(PathInfo().GetUserPath(QStringLiteral("ABC")),
              PathInfo().GetUserPath(QStringLiteral("abc")));
    EXPECT_EQ(TPathInfo::UserFolderName(QStringLiteral("Zhang.San-01")),
              QStringLiteral("zhang.san-01"));
    EXPECT_EQ(TPathInfo::UserFolderName(QStringLiteral("张三")), QStringLiteral("张三"));
}

TEST_F(PathInfoTest, HostileUserIdsStayInsideUsersAndNeverCollide) {
    // The folder name made for "a/b" is used below as an id of its own. It must get a different
    // folder, or a user with that literal id would share the files of "a/b".
    const QString escapedLookalike = TPathInfo::UserFolderName(QStringLiteral("a/b"));
    // No two ids here may differ only in case, since those are meant to share a folder and would
    // be reported as a collision.
    const QStringList ids = {
        QStringLiteral("../x"),
        QStringLiteral(".."),
        QStringLiteral("."),
        QString(),
        QStringLiteral("a/b"),
        QStringLiteral("a\\b"),
        QStringLiteral("a_b"),
        QStringLiteral("/etc"),
        QStringLiteral("..\\..\\x"),
        QStringLiteral("..."),
        QStringLiteral(".hidden"),
        QStringLiteral("x "),
        QStringLiteral("a:b"),
        QStringLiteral("a\nb"),
        QString(QStringLiteral("a")) + QChar(0) + "b",
        QString(300, QLatin1Char('x')),
        escapedLookalike,
        QStringLiteral("abc"),
    };
    QSet<QString> folders;
    for (const QString& id : ids) {
        SCOPED_TRACE(id.toStdString());
        const QString name = TPathInfo::UserFolderName(id);
        EXPECT_FALSE(name.isEmpty());
        EXPECT_NE(name, QStringLiteral("."));
        EXPECT_NE(name, QStringLiteral(".."));
        // Forbidding a leading dot rules out "." and ".." and also keeps user folders from being
        // hidden on Unix.
        EXPECT_FALSE(name.startsWith(QLatin1Char('.')));
        EXPECT_FALSE(name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
                     name.contains(QChar(0)) || name.contains(QLatin1Char('\n')));
        // The 300-character id has to be shortened to fit, and must still not collide with another
        // name.
        EXPECT_LE(name.size(), 64);

        const QString path = PathInfo().GetUserPath(id);
        // Checked first because canonicalFilePath() returns an empty string for a path that does
        // not exist.
        EXPECT_TRUE(QFileInfo(path).isDir());
        // The user's folder must be a direct child of Users. canonicalFilePath() drops the
        // trailing slash, so path() then gives the parent. Both sides are resolved because the
        // temporary folder may itself be reached through a symbolic link.
        EXPECT_EQ(QFileInfo(QFileInfo(path).canonicalFilePath()).path(),
                  QFileInfo(Data() + "Users").canonicalFilePath());
        EXPECT_FALSE(folders.contains(name)) << "collides: " << name.toStdString();
        folders.insert(name);
    }
    // Nothing appeared outside Users/.
    EXPECT_EQ(QDir(Data()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Users")});
    // Counts the folders on disk: 18 ids must give 18 folders. This also catches names that differ
    // as strings but that the file system treats as one.
    EXPECT_EQ(QDir(Data() + "Users").entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(),
              ids.size());
}

// Takes one object through two levels: the environment supplies both folders at first, then the
// setters replace them although the variables are still set.
TEST_F(PathInfoTest, SettersBeatTheEnvironmentWhichBeatsTheDefault) {
    QTemporaryDir envProgram;
    QTemporaryDir envData;
    qputenv("LUMORA_PROGRAM_DIR", envProgram.path().toLocal8Bit());
    qputenv("LUMORA_DATA_DIR", envData.path().toLocal8Bit());
    // A separate object, so the shared PathInfo() keeps the folders the fixture gave it.
    TPathInfo fresh;
    EXPECT_EQ(fresh.ProgramDir(), envProgram.path());
    EXPECT_EQ(fresh.DataDir(), envData.path());
    EXPECT_EQ(fresh.ConfigFile(), envData.path() + "/LMOption.ini");
    fresh.SetProgramDir(FProgram.path());
    fresh.SetDataDir(FData.path());
    EXPECT_EQ(fresh.BinPath(), Program());
    EXPECT_EQ(fresh.ConfigFile(), Data() + "LMOption.ini");
    // The variables belong to the whole process. Left set, they would point later TPathInfo
    // objects at folders deleted when this test ends. The checks above use EXPECT so that a
    // failure still reaches these calls.
    qunsetenv("LUMORA_PROGRAM_DIR");
    qunsetenv("LUMORA_DATA_DIR");
}

// With no data folder chosen and a program folder that can be written, both roots are the same
// folder. The variable must be unset because it would take precedence.
TEST_F(PathInfoTest, WritableProgramFolderHoldsTheData) {
    ASSERT_FALSE(qEnvironmentVariableIsSet("LUMORA_DATA_DIR"));
    TPathInfo fresh;
    fresh.SetProgramDir(FProgram.path());
    EXPECT_EQ(fresh.DataDir(), FProgram.path());
    EXPECT_EQ(fresh.GetUserPath(QStringLiteral("u1")), Program() + "Users/u1/");
}

TEST_F(PathInfoTest, ReadOnlyProgramFolderSendsDataElsewhere) {
    // The execute right stays, since without it a Unix folder cannot be entered. Only writing is
    // taken away.
    QFile::setPermissions(FProgram.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Root can write despite the permissions, so the read-only case cannot be produced there. The
    // rights are put back before skipping.
    if (QFileInfo(FProgram.path()).isWritable()) {
        QFile::setPermissions(FProgram.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner);
        GTEST_SKIP() << "running with rights that write anywhere";
    }
    // In test mode Qt's standard locations point to separate test folders, away from the real
    // user's data.
    QStandardPaths::setTestModeEnabled(true);
    TPathInfo fresh;
    fresh.SetProgramDir(FProgram.path());
    EXPECT_NE(fresh.DataDir(), FProgram.path());
    EXPECT_FALSE(fresh.DataDir().isEmpty());
    QStandardPaths::setTestModeEnabled(false);
    // Write access is needed again so that the temporary folder's contents can be deleted.
    QFile::setPermissions(FProgram.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// An installed program: <prefix>/bin/lumora beside <prefix>/share/lumora.
class InstalledPathInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FPrefix.isValid());
        // Either variable would override the folders derived from the executable, so the tests
        // would no longer check that derivation.
        ASSERT_FALSE(qEnvironmentVariableIsSet("LUMORA_PROGRAM_DIR"));
        ASSERT_FALSE(qEnvironmentVariableIsSet("LUMORA_DATA_DIR"));
        // Only bin is made here. Whether share/lumora exists is what tells an installed program
        // from a portable one, so each test creates it when needed.
        ASSERT_TRUE(QDir().mkpath(Bin()));
        QStandardPaths::setTestModeEnabled(true);
    }
    void TearDown() override { QStandardPaths::setTestModeEnabled(false); }

    // A stand-alone /usr below the temporary folder, so the real one is never touched.
    QString Prefix() const { return FPrefix.path() + QStringLiteral("/usr"); }
    QString Bin() const { return Prefix() + QStringLiteral("/bin"); }
    QString Share() const { return Prefix() + QStringLiteral("/share/lumora"); }

    QTemporaryDir FPrefix;
};

TEST_F(InstalledPathInfoTest, ReadOnlyDataComesFromTheSharedFolder) {
    ASSERT_TRUE(QDir().mkpath(Share() + "/images"));
    TPathInfo installed;
    // Stands in for the folder of the running program. From <prefix>/bin the lookup goes to
    // <prefix>/share/lumora, which becomes the program root because it exists.
    installed.SetExecutableDir(Bin());
    EXPECT_EQ(installed.ProgramDir(), Share());
    EXPECT_EQ(installed.ImagesPath(), Share() + "/images/");
    EXPECT_EQ(installed.RecordDataFile(), Share() + "/Data/Data.mdb");
    EXPECT_EQ(installed.NoticeSoundFile(), Share() + "/Sound/Notice.wav");
}

// The prefix is writable here (a temporary folder, maybe root): the user's
// files must still stay out of it, or root would write into /usr.
TEST_F(InstalledPathInfoTest, WritableDataNeverLandsUnderThePrefix) {
    ASSERT_TRUE(QDir().mkpath(Share()));
    TPathInfo installed;
    installed.SetExecutableDir(Bin());
    // Computed under the test mode switched on in SetUp, just like the value inside TPathInfo, so
    // both name the same test location.
    const QString expected = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(installed.DataDir(), QDir::cleanPath(expected));
    // Compared with the whole temporary folder, not just its usr part, so a file placed beside the
    // prefix would fail too.
    EXPECT_FALSE(installed.ConfigFile().startsWith(FPrefix.path()));
}

// The variable moves only the writable data; the read-only files still come from the shared
// folder.
TEST_F(InstalledPathInfoTest, TheEnvironmentStillChoosesTheDataFolder) {
    ASSERT_TRUE(QDir().mkpath(Share()));
    QTemporaryDir data;
    qputenv("LUMORA_DATA_DIR", data.path().toLocal8Bit());
    TPathInfo installed;
    installed.SetExecutableDir(Bin());
    EXPECT_EQ(installed.ConfigFile(), data.path() + "/LMOption.ini");
    EXPECT_EQ(installed.ProgramDir(), Share());
    qunsetenv("LUMORA_DATA_DIR");
}

// A build tree or a portable folder keeps running in place.
TEST_F(InstalledPathInfoTest, WithoutTheSharedFolderTheProgramFolderServes) {
    struct TCase {
        const char* Name;
        const char* ExeFolder; // below the temporary folder
        const char* Share;     // made below the temporary folder, or null
    };
    // Each case breaks one condition of an installed layout: no share folder at all, an executable
    // folder not named bin, or a share folder belonging to another name.
    const TCase cases[] = {
        {"bin without share/lumora", "usr/bin", nullptr},
        {"share/lumora beside a folder not named bin", "opt/lumora", "opt/share/lumora"},
        {"share of another program", "usr/bin", "usr/share/other"},
    };
    for (const TCase& c : cases) {
        // A new root for each case, because two cases use usr/bin and folders left by one could
        // change the result of the other.
        QTemporaryDir root;
        const QString exe = root.path() + "/" + c.ExeFolder;
        ASSERT_TRUE(QDir().mkpath(exe));
        if (c.Share) {
            ASSERT_TRUE(QDir().mkpath(root.path() + "/" + c.Share));
        }
        // An empty result means "not installed".
        EXPECT_TRUE(TPathInfo::InstalledDataDir(exe).isEmpty()) << c.Name;
        TPathInfo portable;
        portable.SetExecutableDir(exe);
        EXPECT_EQ(portable.ProgramDir(), exe) << c.Name;
        // The executable's folder is writable here, so it serves as the data root as well.
        EXPECT_EQ(portable.DataDir(), exe) << c.Name;
    }
}
