#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Builds the ftp:// address of an upload from values that partly come from
// the network (the root folder from the login answer, a share owner's ID),
// so every part is checked and percent-encoded: no part may climb out of
// its folder or smuggle a command through a control character.

// True for a name that can stand as one path part: not empty, not "." or
// "..", no "/" or "\", no control character.
bool IsSafePathPart(const QString& part);

// "ftp://host:port/<root parts>/<folder parts>/<file>", each part encoded;
// none when the host is empty, the port out of range or a part unsafe.
// rootDir and subFolder may be empty or end with "/"; a rootDir that starts
// with "/" stays absolute (from the server's top, not the login folder).
std::optional<QByteArray> FtpUploadUrl(const QString& host, int port, const QString& rootDir,
                                       const QString& subFolder, const QString& fileName);
