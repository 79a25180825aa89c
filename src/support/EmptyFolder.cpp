#include "EmptyFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
constexpr QFileDevice::Permissions kOwnerAll =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

bool RemoveEntries(const QString& folder);

// Each entry is looked at without following links: a link (also one to a
// folder) is unlinked, never descended into and never made writable, since
// changing permissions through a link would change its target.
bool RemoveEntry(const QFileInfo& entry) {
    const QString path = entry.absoluteFilePath();
    if (entry.isSymLink() || entry.isJunction())
        return QFile::remove(path);
    if (entry.isDir()) {
        QFile::setPermissions(path, entry.permissions() | kOwnerAll);
        const bool emptied = RemoveEntries(path);
        return QDir().rmdir(path) && emptied;
    }
    QFile::setPermissions(path, entry.permissions() | QFileDevice::WriteOwner);
    return QFile::remove(path);
}

bool RemoveEntries(const QString& folder) {
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                             QDir::System | QDir::NoDotAndDotDot);
    bool ok = true;
    for (const QFileInfo& entry : entries)
        ok = RemoveEntry(entry) && ok;
    return ok;
}
} // namespace

bool IsProtectedFolder(const QString& folder) {
    const QString trimmed = folder.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String("\\"))
        return true;
    // A folder that is itself a link would hand us someone else's folder.
    if (QFileInfo(QDir::cleanPath(folder)).isSymLink())
        return true;
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty())
        return false; // missing, so nothing to protect
    // The home folder and every folder above it.
    const QString home = QFileInfo(QDir::homePath()).canonicalFilePath();
    return QDir(canonical).isRoot() || canonical == home ||
           home.startsWith(canonical + QLatin1Char('/'));
}

bool EmptyFolder(const QString& folder) {
    if (IsProtectedFolder(folder))
        return false;
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || !QFileInfo(canonical).isDir())
        return false;
    return RemoveEntries(canonical) && QDir(canonical).isEmpty(QDir::AllEntries | QDir::Hidden |
                                                               QDir::System | QDir::NoDotAndDotDot);
}
