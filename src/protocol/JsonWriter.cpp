#include "JsonWriter.h"

// The text is kept closed ("{...}") so Text() hands it out without a copy;
// each member goes in before the closing brace.
TJsonWriter::TJsonWriter() {
    FText.reserve(1024);
    FText.append(QLatin1String("{}"));
}

void TJsonWriter::AppendKey(TJsonKey key) {
    FText.chop(1); // the closing brace, put back by Close()
    if (FText.size() > 1)
        FText.append(QLatin1Char(','));
    // Keys are the protocol's own lower-case identifiers: nothing to escape.
    FText.append(QLatin1Char('"'));
    FText.append(key.View);
    FText.append(QLatin1String("\":"));
}

TJsonWriter& TJsonWriter::AddString(TJsonKey key, QStringView value) {
    AppendKey(key);
    AppendQuoted(FText, value);
    FText.append(QLatin1Char('}'));
    return *this;
}

TJsonWriter& TJsonWriter::AddInt(TJsonKey key, qint64 value) {
    AppendKey(key);
    FText.append(QString::number(value));
    FText.append(QLatin1Char('}'));
    return *this;
}

TJsonWriter& TJsonWriter::AddBool(TJsonKey key, bool value) {
    AppendKey(key);
    FText.append(value ? QLatin1String("true") : QLatin1String("false"));
    FText.append(QLatin1Char('}'));
    return *this;
}

const QString& TJsonWriter::Text() const {
    return FText;
}

void TJsonWriter::AppendQuoted(QString& out, QStringView value) {
    // Write through a pointer into room for the worst case (every character
    // escaped to six), then cut the string to what was written; its capacity
    // stays for the next member. Only four characters, all at or below '\',
    // need escaping, so one comparison settles most characters.
    const char16_t* p = value.utf16();
    const char16_t* const end = p + value.size();
    const qsizetype start = out.size();
    out.resize(start + value.size() * 6 + 2);
    char16_t* const base = reinterpret_cast<char16_t*>(out.data());
    char16_t* dst = base + start;
    *dst++ = u'"';
    for (; p != end; ++p) {
        const char16_t c = *p;
        if (c > u'\\' || (c != u'"' && c != u'\\' && c != u'/' && c != 0)) {
            *dst++ = c;
            continue;
        }
        *dst++ = u'\\';
        if (c == 0) {
            for (char16_t ch : {u'u', u'0', u'0', u'0', u'0'})
                *dst++ = ch;
        } else {
            *dst++ = c;
        }
    }
    *dst++ = u'"';
    out.truncate(dst - base);
}
