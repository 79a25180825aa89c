#pragma once

#include "JsonKey.h"

#include <QString>
#include <QStringView>

// Writes one flat JSON object the way the server expects it: members are
// strings, 64-bit integers or booleans; inside strings only the double quote,
// the backslash, the slash and NUL are escaped; every other character,
// line breaks and non-ASCII included, is written as it is. No whitespace
// between tokens.
class TJsonWriter {
public:
    TJsonWriter();

    TJsonWriter& AddString(TJsonKey key, QStringView value);
    TJsonWriter& AddInt(TJsonKey key, qint64 value);
    TJsonWriter& AddBool(TJsonKey key, bool value);

    // The object's text; the writer can go on adding members afterwards.
    const QString& Text() const;

    // Appends value as a JSON string literal (quotes included) to out.
    static void AppendQuoted(QString& out, QStringView value);

private:
    void AppendKey(TJsonKey key);

    QString FText;
};
