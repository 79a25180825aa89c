#include "EmptyFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
constexpr QFileDevice::Permissions kOwnerAll =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

bool IsRefused(const QString& folder) {
    const QString trimmed = folder.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String("\\"))
        return true;
    // A folder that is itself a link would hand us someone else's folder.
    if (QFileInfo(QDir::cleanPath(trimmed)).isSymLink())
        return true;
    const QString canonical = QFileInfo(trimmed).canonicalFilePath();
    if (canonical.isEmpty()) // missing: nothing to do
        return true;
    return QDir(canonical).isRoot() ||
           canonical == QFileInfo(QDir::homePath()).canonicalFilePath();
}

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
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    bool ok = true;
    for (const QFileInfo& entry : entries)
        ok = RemoveEntry(entry) && ok;
    return ok;
}
} // namespace

bool EmptyFolder(const QString& folder) {
    if (IsRefused(folder))
        return false;
    const QString canonical = QFileInfo(folder.trimmed()).canonicalFilePath();
    if (!QFileInfo(canonical).isDir())
        return false;
    return RemoveEntries(canonical) && QDir(canonical).isEmpty(QDir::AllEntries | QDir::Hidden |
                                                              QDir::System |
                                                              QDir::NoDotAndDotDot);
}
