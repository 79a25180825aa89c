#pragma once

#include <QString>

// File names received from clients end up in web addresses and FTP paths on
// other clients' machines; only bare, well-formed names are passed on.
class TFileNames {
public:
    // The name after the last folder separator ("/" or "\"), trimmed; "."
    // and ".." give an empty name.
    static QString BareName(const QString& path);
    // A name under which a file was uploaded: 32 hexadecimal digits (the
    // content's MD5), optionally followed by a dot and a short extension.
    static bool IsUploadName(const QString& name);
};
