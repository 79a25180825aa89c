#include "JsonWriter.h"

TJsonWriter::TJsonWriter() {
    FText.reserve(256);
    FText.append(QLatin1Char('{'));
}

void TJsonWriter::AppendKey(QLatin1StringView key) {
    if (FText.size() > 1)
        FText.append(QLatin1Char(','));
    // Keys are the protocol's own lower-case identifiers: nothing to escape.
    FText.append(QLatin1Char('"'));
    FText.append(key);
    FText.append(QLatin1String("\":"));
}

TJsonWriter& TJsonWriter::AddString(QLatin1StringView key, QStringView value) {
    AppendKey(key);
    AppendQuoted(FText, value);
    return *this;
}

TJsonWriter& TJsonWriter::AddInt(QLatin1StringView key, qint64 value) {
    AppendKey(key);
    FText.append(QString::number(value));
    return *this;
}

TJsonWriter& TJsonWriter::AddBool(QLatin1StringView key, bool value) {
    AppendKey(key);
    FText.append(value ? QLatin1String("true") : QLatin1String("false"));
    return *this;
}

QString TJsonWriter::Text() const {
    return FText + QLatin1Char('}');
}

void TJsonWriter::AppendQuoted(QString& out, QStringView value) {
    // Worst case every character becomes six ("\u0000"); reserve for the
    // common case and let QString grow for the rest.
    const qsizetype start = out.size();
    out.resize(start + value.size() * 2 + 2);
    QChar* dst = out.data() + start;
    QChar* end = out.data() + out.size();
    *dst++ = QLatin1Char('"');
    for (const QChar c : value) {
        if (end - dst < 8) {
            const qsizetype used = dst - out.data();
            out.resize(out.size() * 2 + 16);
            dst = out.data() + used;
            end = out.data() + out.size();
        }
        switch (c.unicode()) {
        case u'"':
            *dst++ = QLatin1Char('\\');
            *dst++ = QLatin1Char('"');
            break;
        case u'\\':
            *dst++ = QLatin1Char('\\');
            *dst++ = QLatin1Char('\\');
            break;
        case u'/':
            *dst++ = QLatin1Char('\\');
            *dst++ = QLatin1Char('/');
            break;
        case 0:
            for (const char ch : {'\\', 'u', '0', '0', '0', '0'})
                *dst++ = QLatin1Char(ch);
            break;
        default:
            *dst++ = c;
        }
    }
    *dst++ = QLatin1Char('"');
    out.truncate(dst - out.data());
}
