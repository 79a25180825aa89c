/*
 * Maps a notice kind to a page in the user's folder and replaces that page with the encoded text.
 * Looking up the path already creates the user's folder, so the file can be opened straight away.
 */
#include "NoticePage.h"

#include "CodePage.h"
#include "PathInfo.h"

#include <QSaveFile>

namespace {
QString NoticeFile(int kind, const QString& userId) {
    switch (kind) {
    case nkSystem:
        return PathInfo().GetSysNoticeFile(userId);
    case nkDepartment:
        return PathInfo().GetDeptNoticeFile(userId);
    case nkRoom:
        return PathInfo().GetRoomNoticeFile(userId);
    default:
        // An empty path tells WriteNoticePage() to write nothing.
        return {};
    }
}
} // namespace

QString WriteNoticePage(int kind, const QString& text, const QString& userId) {
    const QString fileName = NoticeFile(kind, userId);
    if (fileName.isEmpty())
        return {};
    const QByteArray bytes = TCodePage().Encode(text);
    QSaveFile file(fileName);
    // QSaveFile writes to a temporary file and touches the real page only in commit(), so a failed
    // open or a short write leaves the previous page in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return {};
    }
    return file.commit() ? fileName : QString();
}
