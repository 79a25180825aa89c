#include "UserData.h"

#include "PathInfo.h"

#include <QFile>
#include <QFileInfo>

bool PrepareUserData(const QString& userId) {
    const QString target = PathInfo().GetUserDataFile(userId);
    if (QFileInfo::exists(target))
        return true;
    const QString source = PathInfo().RecordDataFile();
    if (!QFileInfo(source).isFile())
        return false;
    // QFile::copy never replaces an existing file and goes through a
    // temporary file, so a failed copy leaves no half database behind.
    if (!QFile::copy(source, target))
        return QFileInfo::exists(target);
    // The template may be installed read-only; the user's copy is written.
    QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::ReadOwner |
                                      QFileDevice::WriteOwner);
    return true;
}
