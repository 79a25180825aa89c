#include "JsonWriter.h"

#include <cstring>

TJsonWriter::TJsonWriter() {
    FText.reserve(1024);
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
    // Write through a pointer into room for the worst case (every character
    // escaped to six), copying runs of plain characters in bulk, then cut the
    // string to what was written; its capacity stays for the next member.
    const char16_t* p = value.utf16();
    const char16_t* const end = p + value.size();
    const qsizetype start = out.size();
    out.resize(start + value.size() * 6 + 2);
    char16_t* const base = reinterpret_cast<char16_t*>(out.data());
    char16_t* dst = base + start;
    *dst++ = u'"';
    const char16_t* run = p;
    auto flush = [&](const char16_t* upto) {
        const size_t n = static_cast<size_t>(upto - run);
        if (n == 0)
            return; // an empty view may have no data pointer at all
        std::memcpy(dst, run, n * sizeof(char16_t));
        dst += n;
    };
    for (; p != end; ++p) {
        const char16_t c = *p;
        if (c > u'\\' || (c != u'"' && c != u'\\' && c != u'/' && c != 0))
            continue;
        flush(p);
        *dst++ = u'\\';
        if (c == 0) {
            for (char16_t ch : {u'u', u'0', u'0', u'0', u'0'})
                *dst++ = ch;
        } else {
            *dst++ = c;
        }
        run = p + 1;
    }
    flush(p);
    *dst++ = u'"';
    out.truncate(dst - base);
}
