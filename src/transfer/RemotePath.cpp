#include "RemotePath.h"

#include <QStringList>
#include <QUrl>

bool IsSafePathPart(const QString& part) {
    if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
        return false;
    for (const QChar c : part)
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

namespace {

// Splits a folder path into its parts; an unsafe part fails the whole path.
bool AppendFolder(const QString& folder, QStringList* parts) {
    for (const QString& part : folder.split(u'/', Qt::SkipEmptyParts)) {
        if (!IsSafePathPart(part))
            return false;
        parts->append(part);
    }
    return true;
}

bool IsSafeHost(const QString& host) {
    if (host.isEmpty())
        return false;
    for (const QChar c : host)
        if (!(c.isLetterOrNumber() || c == u'.' || c == u'-' || c == u':' || c == u'_'))
            return false;
    return true;
}

} // namespace

std::optional<QByteArray> FtpUploadUrl(const QString& host, int port, const QString& rootDir,
                                       const QString& subFolder, const QString& fileName) {
    if (!IsSafeHost(host) || port < 1 || port > 65535 || !IsSafePathPart(fileName))
        return std::nullopt;
    QStringList parts;
    if (!AppendFolder(rootDir, &parts) || !AppendFolder(subFolder, &parts))
        return std::nullopt;
    parts.append(fileName);
    QByteArray url = "ftp://";
    // An IPv6 literal needs brackets in a URL.
    url += host.contains(u':') ? "[" + host.toLatin1() + "]" : host.toLatin1();
    url += ':' + QByteArray::number(port);
    // A root given from "/" is a path from the server's top, not from the
    // login folder: an account that is not locked into its home folder
    // starts elsewhere. libcurl takes an encoded "/" first as that top.
    if (rootDir.startsWith(u'/'))
        url += "/%2F";
    for (const QString& part : parts)
        url += '/' + QUrl::toPercentEncoding(part);
    return url;
}
