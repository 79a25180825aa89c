#include "MusicFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <algorithm>

TMusicFolder::TMusicFolder(QString folder) : FFolder(std::move(folder)) {}

bool TMusicFolder::IsBareName(const QString& name) {
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    if (name.trimmed().isEmpty())
        return false;
    for (const QChar c : name) {
        // Both separators: the name may come from a Windows machine, where a
        // backslash is a folder; a colon there names a drive.
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

bool TMusicFolder::Inside(const QString& path) const {
    const QString root = QFileInfo(FFolder).canonicalFilePath();
    const QString real = QFileInfo(path).canonicalFilePath();
    if (root.isEmpty() || real.isEmpty())
        return false;
    return real.startsWith(root + u'/');
}

QString TMusicFolder::Resolve(const QString& receivedName) const {
    if (!IsBareName(receivedName) || FFolder.isEmpty())
        return {};
    const QFileInfo direct(QDir(FFolder).filePath(receivedName));
    if (direct.isFile() && Inside(direct.filePath()))
        return direct.absoluteFilePath();
    QString found;
    QDirIterator it(FFolder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (it.fileName().compare(receivedName, Qt::CaseInsensitive) != 0 || !Inside(path))
            continue;
        if (!found.isEmpty())
            return {}; // ambiguous: better no music than the wrong one
        found = QFileInfo(path).absoluteFilePath();
    }
    return found;
}

QStringList TMusicFolder::List() const {
    QStringList files;
    if (FFolder.isEmpty())
        return files;
    QDirIterator it(FFolder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (Inside(path))
            files << QFileInfo(path).absoluteFilePath();
    }
    std::sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
        const int byName =
            QFileInfo(a).fileName().compare(QFileInfo(b).fileName(), Qt::CaseInsensitive);
        return byName != 0 ? byName < 0 : a < b;
    });
    return files;
}
