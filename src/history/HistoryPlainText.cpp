#include "HistoryPlainText.h"

namespace {

bool IsAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsSpace(char32_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == 0xA0 ||
           c == 0x3000;
}

// Tags after which the next words stand apart from the previous ones.
bool SeparatesWords(QStringView name) {
    static const char* const names[] = {
        "br", "p",  "div", "tr",     "td",  "th", "li", "hr", "table", "h1",         "h2", "h3",
        "h4", "h5", "h6",  "center", "img", "ul", "ol", "dd", "dt",    "blockquote", "pre"};
    for (const char* n : names)
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The end of a tag starting at `from` ('<'): the index of its '>' (quoted
// attribute values may hold '>'), or -1 when the text ends first.
qsizetype TagEnd(QStringView html, qsizetype from) {
    QChar quote;
    for (qsizetype i = from + 1; i < html.size(); ++i) {
        const QChar c = html[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'>') {
            return i;
        }
    }
    return -1;
}

// The entity at `from` ('&'): its character and length, or length 0 when
// the '&' is a plain character.
struct TEntity {
    char32_t Char = 0;
    qsizetype Length = 0;
};

TEntity EntityAt(QStringView html, qsizetype from) {
    constexpr qsizetype MaxLength = 12;
    const qsizetype end = html.indexOf(u';', from + 1);
    if (end < 0 || end - from > MaxLength || end == from + 1)
        return {};
    const QStringView body = html.mid(from + 1, end - from - 1);
    const qsizetype length = end - from + 1;
    if (body.startsWith(u'#')) {
        bool ok = false;
        const bool hex = body.size() > 1 && (body[1] == u'x' || body[1] == u'X');
        const uint code = hex ? body.mid(2).toUInt(&ok, 16) : body.mid(1).toUInt(&ok, 10);
        if (!ok)
            return {};
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return {0xFFFD, length};
        return {char32_t(code), length};
    }
    static const struct {
        const char* Name;
        char32_t Char;
    } named[] = {{"amp", u'&'},     {"lt", u'<'},      {"gt", u'>'},       {"quot", u'"'},
                 {"apos", u'\''},   {"nbsp", 0xA0},    {"copy", 0xA9},     {"reg", 0xAE},
                 {"middot", 0xB7},  {"times", 0xD7},   {"hellip", 0x2026}, {"ldquo", 0x201C},
                 {"rdquo", 0x201D}, {"lsquo", 0x2018}, {"rsquo", 0x2019},  {"mdash", 0x2014},
                 {"ndash", 0x2013}, {"yen", 0xA5}};
    for (const auto& n : named)
        if (body == QLatin1String(n.Name))
            return {n.Char, length};
    return {};
}

class TPlainWriter {
public:
    explicit TPlainWriter(qsizetype capacity) { FText.reserve(capacity); }

    void Char(char32_t c) {
        if (IsSpace(c)) {
            Space();
            return;
        }
        if (c == 0x200B) // a break opportunity, not a character
            return;
        if (FSpace && !FText.isEmpty())
            FText += u' ';
        FSpace = false;
        if (QChar::requiresSurrogates(c)) {
            FText += QChar(QChar::highSurrogate(c));
            FText += QChar(QChar::lowSurrogate(c));
        } else {
            FText += QChar(char16_t(c));
        }
    }
    void Space() { FSpace = true; }
    QString Take() { return std::move(FText); }

private:
    QString FText;
    bool FSpace = false;
};

} // namespace

QString HistoryPlainText(QStringView html) {
    TPlainWriter out(html.size());
    qsizetype i = 0;
    const qsizetype n = html.size();
    while (i < n) {
        const QChar c = html[i];
        if (c == u'<' && i + 1 < n) {
            const QChar next = html[i + 1];
            if (html.mid(i).startsWith(u"<!--")) {
                const qsizetype end = html.indexOf(u"-->", i + 4);
                i = end < 0 ? n : end + 3;
                continue;
            }
            const bool closing = next == u'/';
            const qsizetype nameFrom = i + (closing ? 2 : 1);
            if (next == u'!' || next == u'?' || (nameFrom < n && IsAsciiLetter(html[nameFrom]))) {
                const qsizetype end = TagEnd(html, i);
                if (end < 0)
                    break; // an unfinished tag shows nothing
                qsizetype nameEnd = nameFrom;
                while (nameEnd < end && (html[nameEnd].isLetterOrNumber()))
                    ++nameEnd;
                const QStringView name = html.mid(nameFrom, nameEnd - nameFrom);
                i = end + 1;
                if (!closing && (name.compare(u"script", Qt::CaseInsensitive) == 0 ||
                                 name.compare(u"style", Qt::CaseInsensitive) == 0)) {
                    // Their content is no text; it ends at the matching closing tag.
                    const QString close = QStringLiteral("</") + name.toString();
                    const qsizetype closeAt = html.indexOf(close, i, Qt::CaseInsensitive);
                    const qsizetype closeEnd = closeAt < 0 ? -1 : TagEnd(html, closeAt);
                    i = closeEnd < 0 ? n : closeEnd + 1;
                    out.Space();
                } else if (SeparatesWords(name)) {
                    out.Space();
                }
                continue;
            }
        }
        if (c == u'&') {
            const TEntity entity = EntityAt(html, i);
            if (entity.Length > 0) {
                out.Char(entity.Char);
                i += entity.Length;
                continue;
            }
        }
        if (c.isHighSurrogate() && i + 1 < n && html[i + 1].isLowSurrogate()) {
            out.Char(QChar::surrogateToUcs4(c, html[i + 1]));
            i += 2;
            continue;
        }
        out.Char(c.unicode());
        ++i;
    }
    return out.Take();
}
