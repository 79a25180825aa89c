#include "HistoryPlainText.h"

#include <HtmlText.h>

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
                const qsizetype end = HtmlTagEnd(html, i);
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
                    const qsizetype closeEnd = closeAt < 0 ? -1 : HtmlTagEnd(html, closeAt);
                    i = closeEnd < 0 ? n : closeEnd + 1;
                    out.Space();
                } else if (SeparatesWords(name)) {
                    out.Space();
                }
                continue;
            }
        }
        if (c == u'&') {
            const THtmlEntity entity = HtmlEntityAt(html, i);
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
