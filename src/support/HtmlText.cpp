/*
 * Turns plain text into HTML that displays it unchanged, and offers two scanning helpers for
 * reading HTML. The functions are independent and keep no state; the scanners report an index or a
 * length, by which the caller moves on.
 */
#include "HtmlText.h"

QString EscapeHtmlText(QStringView text, THtmlQuotes quotes) {
    QString out;
    out.reserve(text.size() + text.size() / 8);
    // A single pass over the input, so the ampersand of an entity just written is not escaped
    // again.
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += QStringLiteral("&amp;");
            break;
        case u'<':
            out += QStringLiteral("&lt;");
            break;
        case u'>':
            out += QStringLiteral("&gt;");
            break;
        case u'"':
            if (quotes != THtmlQuotes::None)
                out += QStringLiteral("&quot;");
            else
                out += c;
            break;
        case u'\'':
            if (quotes == THtmlQuotes::Both)
                out += QStringLiteral("&#39;");
            else
                out += c;
            break;
        default:
            out += c;
        }
    }
    return out;
}

// In <a b=">"> the > at index 6 is inside quotes and is skipped, so the result is 8. A quote that
// is never closed gives -1.
qsizetype HtmlTagEnd(QStringView html, qsizetype from) {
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

THtmlEntity HtmlEntityAt(QStringView html, qsizetype from) {
    constexpr qsizetype MaxLength = 12;
    const qsizetype end = html.indexOf(u';', from + 1);
    // The body may have 1 to 11 characters; the cap keeps a bare ampersand from pairing with a
    // distant semicolon.
    if (end < 0 || end - from > MaxLength || end == from + 1)
        return {};
    const QStringView body = html.mid(from + 1, end - from - 1);
    const qsizetype length = end - from + 1;
    if (body.startsWith(u'#')) {
        bool ok = false;
        const bool hex = body.size() > 1 && (body[1] == u'x' || body[1] == u'X');
        // &#x4E2D; has the body #x4E2D, read in base 16 from after the x, with length 8. A lone #
        // fails to convert and leaves the ampersand plain.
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
    // Names match case-sensitively; an unknown one returns length 0.
    for (const auto& n : named)
        if (body == QLatin1String(n.Name))
            return {n.Char, length};
    return {};
}
