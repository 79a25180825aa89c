/*
 * Works out a program root for shipped files and a data root for written ones, then builds the
 * other paths from these two. Each root comes from a set value, then an environment variable, then
 * detection, and is worked out again at each call. Folder() creates folders on demand and
 * remembers them. FLock guards the set values and that memory; it is released before calling
 * another method that takes it and before slow file system work.
 */
#include "PathInfo.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {
// 64 UTF-16 units take at most 192 bytes in UTF-8, under the usual limit of 255.
constexpr int kMaxPlainNameLength = 64; // keeps any UTF-8 form far below NAME_MAX
// With "_" and 16 hash digits, an escaped name has at most 57 characters.
constexpr int kEscapedPrefixLength = 40;

QString WithSlash(const QString& dir) {
    // cleanPath() drops a trailing slash except on the root "/", hence the test before adding one.
    // Callers append names directly and rely on exactly one slash.
    QString clean = QDir::cleanPath(QDir::fromNativeSeparators(dir));
    if (!clean.endsWith(QLatin1Char('/')))
        clean += QLatin1Char('/');
    return clean;
}

QString EnvDir(const char* name) {
    // An unset variable gives an empty string, which callers take as a cue to try the next source.
    return QDir::fromNativeSeparators(qEnvironmentVariable(name));
}

QString ExecutableDir() {
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // No application object (command-line tools, fuzzers): ask the kernel.
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    if (self.exists())
        return QFileInfo(self.symLinkTarget()).absolutePath();
    return QDir::currentPath();
}

// Characters that may not stand in a folder name on any system the client
// runs on, plus controls.
bool IsUnsafeChar(QChar c) {
    const char16_t u = c.unicode();
    // Both surrogate halves count, so a character outside the basic plane becomes two underscores
    // in a folder name.
    if (u < 0x20 || u == 0x7F || c.isSurrogate())
        return true;
    switch (u) {
    case u'/':
    case u'\\':
    case u':':
    case u'*':
    case u'?':
    case u'"':
    case u'<':
    case u'>':
    case u'|':
        return true;
    default:
        return false;
    }
}
} // namespace

void TPathInfo::SetProgramDir(const QString& dir) {
    QMutexLocker lock(&FLock);
    FProgramDir = dir;
    // Makes Folder() create its folders again on next use, under whichever root then applies.
    FKnownFolders.clear();
}

void TPathInfo::SetDataDir(const QString& dir) {
    QMutexLocker lock(&FLock);
    FDataDir = dir;
    FKnownFolders.clear();
}

void TPathInfo::SetExecutableDir(const QString& dir) {
    QMutexLocker lock(&FLock);
    FExecutableDir = dir;
    FKnownFolders.clear();
}

QString TPathInfo::InstalledDataDir(const QString& exeDir) {
    const QDir bin(QDir::cleanPath(QDir(exeDir).absolutePath()));
    // Only a folder named exactly "bin" counts as installed: "/usr/bin" leads to
    // "/usr/share/lumora", if that folder exists, and any other name gives an empty result.
    if (bin.dirName() != QLatin1String("bin"))
        return {};
    const QString share = QDir::cleanPath(bin.absoluteFilePath(QStringLiteral("../share/lumora")));
    return QFileInfo(share).isDir() ? share : QString();
}

QString TPathInfo::ExecutableFolder() const {
    {
        QMutexLocker lock(&FLock);
        if (!FExecutableDir.isEmpty())
            return FExecutableDir;
    }
    return ExecutableDir();
}

QString TPathInfo::ProgramRoot(bool* installed) const {
    *installed = false;
    // Copied under the lock so that the lookups below run without it.
    QString dir;
    {
        QMutexLocker lock(&FLock);
        dir = FProgramDir;
    }
    if (dir.isEmpty())
        dir = EnvDir("LUMORA_PROGRAM_DIR");
    if (dir.isEmpty()) {
        const QString exe = ExecutableFolder();
        // Only this branch can set *installed. A root that was set or came from the environment
        // leaves it false, even if it names the same folder, and DataDir() then goes by whether
        // the folder is writable.
        dir = InstalledDataDir(exe);
        *installed = !dir.isEmpty();
        if (dir.isEmpty())
            dir = exe;
    }
    // A relative folder is taken against the current directory at the time of the call.
    return QDir::cleanPath(QDir(dir).absolutePath());
}

QString TPathInfo::ProgramDir() const {
    bool installed = false;
    return ProgramRoot(&installed);
}

QString TPathInfo::DataDir() const {
    QString dir;
    {
        QMutexLocker lock(&FLock);
        dir = FDataDir;
    }
    if (dir.isEmpty())
        dir = EnvDir("LUMORA_DATA_DIR");
    // A portable copy in a writable folder keeps its data beside the program. An installed or
    // read-only one uses the per-user location, which Qt derives from the application's name, so
    // that name must be set before the first call.
    if (dir.isEmpty()) {
        bool installed = false;
        const QString program = ProgramRoot(&installed);
        // Under /usr the package manager owns every file, whoever runs us.
        if (!installed && QFileInfo(program).isWritable())
            dir = program;
        else
            dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    }
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.lumoratrade");
    return QDir::cleanPath(QDir(dir).absolutePath());
}

QString TPathInfo::Folder(const QString& path) const {
    {
        QMutexLocker lock(&FLock);
        if (FKnownFolders.contains(path))
            return path;
    }
    // The lock is not held during mkpath(), so two threads may create the same folder at once;
    // that does no harm, as mkpath() also succeeds on an existing folder. A failure is not
    // remembered and is tried again next time. The path is returned either way, so callers learn
    // of a failure only when they open a file there.
    if (QDir().mkpath(path)) {
        QMutexLocker lock(&FLock);
        FKnownFolders.insert(path);
    }
    return path;
}

QString TPathInfo::ProgramFolder() const {
    return WithSlash(ProgramDir());
}
QString TPathInfo::DataFolder() const {
    return WithSlash(DataDir());
}

QString TPathInfo::BinPath() const {
    return ProgramFolder();
}
QString TPathInfo::ImagesPath() const {
    // In a read-only program folder a missing directory cannot be created, but the path still
    // comes back and serves for files already shipped there.
    return Folder(BinPath() + QStringLiteral("images/"));
}
QString TPathInfo::FacePath() const {
    return Folder(ImagesPath() + QStringLiteral("face/"));
}
QString TPathInfo::SoundPath() const {
    return Folder(BinPath() + QStringLiteral("Sound/"));
}
QString TPathInfo::DataPath() const {
    return Folder(BinPath() + QStringLiteral("Data/"));
}

// Screen captures and downloaded music are written, so they live under the
// data folder, laid out like the program folder.
QString TPathInfo::CutScreenPath() const {
    return Folder(DataFolder() + QStringLiteral("images/CutScreen/"));
}
QString TPathInfo::MusicPath() const {
    return Folder(DataFolder() + QStringLiteral("Musics/"));
}

QString TPathInfo::RecordDataFile() const {
    return DataPath() + QStringLiteral("Data.mdb");
}
QString TPathInfo::FaceHtmlFile() const {
    return FacePath() + QStringLiteral("Face.html");
}
QString TPathInfo::NoticeSoundFile() const {
    return SoundPath() + QStringLiteral("Notice.wav");
}
QString TPathInfo::MessageSoundFile() const {
    return SoundPath() + QStringLiteral("RoomMes.wav");
}
QString TPathInfo::PubMessageSoundFile() const {
    return SoundPath() + QStringLiteral("PubMes.wav");
}
QString TPathInfo::CmdSoundFile() const {
    return SoundPath() + QStringLiteral("CmdMes.wav");
}
QString TPathInfo::IMMessageSoundFile() const {
    return SoundPath() + QStringLiteral("IMMes.wav");
}
QString TPathInfo::ConfigFile() const {
    // Kept under the data root because options are written back. The folder is not created here;
    // TIniDocument::Save() does that when needed.
    return DataFolder() + QStringLiteral("LMOption.ini");
}
QString TPathInfo::WaitImgFile() const {
    return ImagesPath() + QStringLiteral("WaitImg.gif");
}
QString TPathInfo::ExpandFile() const {
    return ImagesPath() + QStringLiteral("Expand.bmp");
}
QString TPathInfo::CollapseFile() const {
    return ImagesPath() + QStringLiteral("Collapse.bmp");
}

QString TPathInfo::GetUserPath(const QString& userId) const {
    const QString users = Folder(DataFolder() + QStringLiteral("Users/"));
    // Even asking for a path creates the user's folder. The result ends in a slash, as the file
    // getters below append bare names.
    return Folder(users + UserFolderName(userId) + QLatin1Char('/'));
}
QString TPathInfo::GetUserDataFile(const QString& userId) const {
    return GetUserPath(userId) + QStringLiteral("Data.mdb");
}
QString TPathInfo::GetUserConfigFile(const QString& userId) const {
    return GetUserPath(userId) + QStringLiteral("user.db");
}
QString TPathInfo::GetSysNoticeFile(const QString& userId) const {
    return GetUserPath(userId) + QStringLiteral("SysNotice.html");
}
QString TPathInfo::GetDeptNoticeFile(const QString& userId) const {
    return GetUserPath(userId) + QStringLiteral("DeptNotice.html");
}
QString TPathInfo::GetRoomNoticeFile(const QString& userId) const {
    return GetUserPath(userId) + QStringLiteral("RoomNotice.html");
}

QString TPathInfo::GetWomanHeadFile(bool online) const {
    return ImagesPath() + (online ? QStringLiteral("WoMan.Png") : QStringLiteral("WoMan_.Png"));
}
QString TPathInfo::GetManHeadFile(bool online) const {
    return ImagesPath() + (online ? QStringLiteral("Man.Png") : QStringLiteral("Man_.Png"));
}
QString TPathInfo::GetHeadFile(int sex, bool online) const {
    // Any value but 0 selects the woman's picture.
    return sex != 0 ? GetWomanHeadFile(online) : GetManHeadFile(online);
}

// User IDs come from the server and the login field, so they are never
// trusted as path text: an ID that is not already a plain, safe name becomes
// "<cleaned prefix>_<hash>", the hash taken over the whole lower-cased ID.
// Plain names never end in "_" + 16 hex digits (such IDs are escaped too),
// so a plain ID and an escaped one can never meet in the same folder, and
// no ID can leave Users/.
QString TPathInfo::UserFolderName(const QString& userId) {
    static const QRegularExpression escapedShape(QStringLiteral("_[0-9a-f]{16}$"));
    const QString lower = userId.toLower();

    bool plain = !lower.isEmpty() && lower.size() <= kMaxPlainNameLength &&
                 !lower.startsWith(QLatin1Char('.')) && !lower.endsWith(QLatin1Char('.')) &&
                 !lower.endsWith(QLatin1Char(' ')) && !escapedShape.match(lower).hasMatch();
    QString cleaned;
    cleaned.reserve(lower.size());
    // Runs to the end even once plain is false, because the escaped form needs the whole cleaned
    // text.
    for (QChar c : lower) {
        if (IsUnsafeChar(c)) {
            plain = false;
            cleaned += QLatin1Char('_');
        } else {
            cleaned += c;
        }
    }
    // "Ann" and "ann" both give "ann", so spellings that differ only in case share one folder.
    if (plain)
        return lower;

    // Leading dots are replaced so that ".." becomes "__" plus the hash suffix and no folder is
    // hidden. Dots or spaces at the end need no such step, since the suffix follows them.
    for (qsizetype i = 0; i < cleaned.size() && cleaned.at(i) == QLatin1Char('.'); ++i)
        cleaned[i] = QLatin1Char('_');
    cleaned.truncate(kEscapedPrefixLength);
    // Hashes the ID before cleaning: "a/b" and "a:b" both clean to "a_b" and differ only in this
    // hash. It covers the UTF-16 units as they lie in memory; changing the encoding or the
    // lower-casing would give existing users new folders.
    const QByteArray units(reinterpret_cast<const char*>(lower.utf16()),
                           lower.size() * qsizetype(sizeof(char16_t)));
    const QByteArray hash = QCryptographicHash::hash(units, QCryptographicHash::Sha256).toHex();
    return cleaned + QLatin1Char('_') + QString::fromLatin1(hash.left(16));
}

TPathInfo& PathInfo() {
    // Built on first use and shared by the whole process, so a folder set through it affects all
    // later callers.
    static TPathInfo instance;
    return instance;
}
