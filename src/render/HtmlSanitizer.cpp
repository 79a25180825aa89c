#include "HtmlSanitizer.h"

#include "ImageRef.h"

#include <QList>
#include <QVarLengthArray>
#include <array>

namespace {

bool IsLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool IsNameChar(QChar c) {
    return IsLetter(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u':' || c == u'_';
}
bool IsSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

template <std::size_t N>
bool OneOf(QStringView name, const std::array<QStringView, N>& list) {
    for (QStringView item : list) {
        if (name == item)
            return true;
    }
    return false;
}

constexpr std::array<QStringView, 23> KeptTags = {
    u"div", u"span", u"font", u"a", u"img", u"br", u"p", u"b", u"i", u"u", u"s", u"strong",
    u"em", u"center", u"hr", u"sub", u"sup", u"table", u"tbody", u"thead", u"tr", u"td", u"th"};
constexpr std::array<QStringView, 3> VoidTags = {u"img", u"br", u"hr"};
// Dropped together with everything inside them.
constexpr std::array<QStringView, 17> DroppedWithContent = {
    u"script", u"style", u"iframe", u"object", u"embed", u"applet", u"frame", u"frameset",
    u"noscript", u"template", u"textarea", u"select", u"title", u"head", u"svg", u"math", u"xml"};
// Their content is raw text up to the closing tag.
constexpr std::array<QStringView, 6> RawText = {u"script", u"style", u"textarea", u"title",
                                                u"noscript", u"xmp"};

bool AttributeAllowed(QStringView tag, QStringView attr) {
    if (attr == u"title" || attr == u"align")
        return true;
    if (attr == u"style")
        return tag != u"img";
    if (tag == u"font")
        return attr == u"color" || attr == u"face" || attr == u"size";
    if (tag == u"a")
        return attr == u"href" || attr == u"target";
    if (tag == u"img")
        return attr == u"src" || attr == u"id" || attr == u"border" || attr == u"width" ||
               attr == u"height" || attr == u"alt";
    if (tag == u"table")
        return attr == u"border" || attr == u"width" || attr == u"cellpadding" ||
               attr == u"cellspacing" || attr == u"bgcolor";
    if (tag == u"td" || tag == u"th")
        return attr == u"width" || attr == u"height" || attr == u"colspan" || attr == u"rowspan" ||
               attr == u"valign" || attr == u"bgcolor" || attr == u"nowrap";
    if (tag == u"tr")
        return attr == u"valign" || attr == u"bgcolor";
    if (tag == u"hr")
        return attr == u"width" || attr == u"size" || attr == u"color";
    return false;
}

// Sizes are bounded so a hostile fragment cannot ask for a picture or a
// table hundreds of thousands of pixels wide.
constexpr int MaxSize = 2000;
constexpr int MaxCssSize = 400;

bool IsSizeAttribute(QStringView attr) {
    return attr == u"width" || attr == u"height" || attr == u"border" || attr == u"size" ||
           attr == u"colspan" || attr == u"rowspan" || attr == u"cellpadding" ||
           attr == u"cellspacing";
}

bool SizeValueOk(QStringView value) {
    QStringView v = value.trimmed();
    if (v.endsWith(u'%'))
        v.chop(1);
    if (v.isEmpty() || v.size() > 6)
        return false;
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok && n >= 0 && n <= MaxSize;
}

QString DecodeEntities(QStringView text) {
    if (!text.contains(u'&'))
        return text.toString();
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        if (text[i] != u'&') {
            out += text[i++];
            continue;
        }
        const qsizetype found = text.mid(i, 12).indexOf(u';'); // entities are short
        const qsizetype semi = found < 0 ? -1 : i + found;
        if (semi < 0) {
            out += text[i++];
            continue;
        }
        const QStringView ent = text.mid(i + 1, semi - i - 1);
        char32_t code = 0;
        if (ent.startsWith(u'#')) {
            bool ok = false;
            const bool hex = ent.size() > 1 && (ent[1] == u'x' || ent[1] == u'X');
            code = hex ? ent.mid(2).toUInt(&ok, 16) : ent.mid(1).toUInt(&ok, 10);
            if (!ok || code == 0 || code > 0x10FFFF)
                code = 0xFFFD;
        } else if (ent == u"amp") {
            code = u'&';
        } else if (ent == u"lt") {
            code = u'<';
        } else if (ent == u"gt") {
            code = u'>';
        } else if (ent == u"quot") {
            code = u'"';
        } else if (ent == u"apos") {
            code = u'\'';
        } else if (ent == u"nbsp") {
            code = 0xA0;
        } else {
            out += text[i++];
            continue;
        }
        out += QString::fromUcs4(&code, 1);
        i = semi + 1;
    }
    return out;
}

void AppendAttributeValue(QString& out, QStringView value) {
    for (QChar c : value) {
        switch (c.unicode()) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'"': out += u"&quot;"; break;
        default: out += c;
        }
    }
}

bool HasControl(QStringView text) {
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    }
    return false;
}

QStringView SchemeOf(QStringView url) {
    for (qsizetype i = 0; i < url.size(); ++i) {
        const QChar c = url[i];
        if (c == u':')
            return i > 0 ? url.left(i) : QStringView();
        if (!(IsLetter(c) || (i > 0 && ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' ||
                                        c == u'.'))))
            return {};
    }
    return {};
}

// One declaration of a style; false drops it.
bool DeclarationOk(QStringView decl) {
    static const QStringView Refused[] = {u"url(", u"expression", u"@import", u"behavior", u"\\",
                                          u"position"};
    // ASCII lower case once, then plain searches (a case-blind search per
    // word was most of the sanitiser's time).
    QVarLengthArray<char16_t, 128> lower(decl.size());
    for (qsizetype i = 0; i < decl.size(); ++i) {
        const char16_t c = decl[i].unicode();
        lower[i] = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    }
    const QStringView lowered(lower.constData(), lower.size());
    for (QStringView word : Refused) {
        if (lowered.contains(word))
            return false;
    }
    const qsizetype colon = decl.indexOf(u':');
    if (colon < 0)
        return true;
    const QStringView value = decl.mid(colon + 1);
    for (qsizetype i = 0; i < value.size();) {
        const QChar c = value[i];
        if (c == u'#' || IsLetter(c)) { // a colour or a word: not a size
            ++i;
            while (i < value.size() && (IsLetter(value[i]) || value[i].isDigit()))
                ++i;
            continue;
        }
        if (c.unicode() >= u'0' && c.unicode() <= u'9') {
            double number = 0;
            qsizetype digits = 0;
            while (i < value.size() && value[i].unicode() >= u'0' && value[i].unicode() <= u'9') {
                number = number * 10 + (value[i].unicode() - u'0');
                ++i;
                ++digits;
            }
            if (digits > 6 || number > MaxCssSize)
                return false;
            continue;
        }
        ++i;
    }
    return true;
}

// The pane's layout has no padding on a block; the fragments' padding
// becomes a margin there, which looks the same on a plain background.
QString CleanStyle(QStringView style, bool block) {
    QString out;
    for (QStringView decl : style.split(u';')) {
        const QStringView trimmed = decl.trimmed();
        if (trimmed.isEmpty() || !DeclarationOk(decl))
            continue;
        if (!out.isEmpty())
            out += u';';
        if (block && trimmed.startsWith(u"padding", Qt::CaseInsensitive)) {
            out += u"margin";
            out += trimmed.mid(7);
        } else {
            out += decl;
        }
    }
    return out;
}

struct TAttribute {
    QString Name;
    QString Value;
};

class TSanitizer {
public:
    TSanitizer(QStringView html, bool isPage, const QUrl& page)
        : FIn(html), FIsPage(isPage), FPage(page) {
        FOut.reserve(html.size() + 64);
    }

    QString Run() {
        while (FPos < FIn.size()) {
            const qsizetype lt = FIn.indexOf(u'<', FPos);
            if (lt < 0) {
                Text(FIn.mid(FPos));
                break;
            }
            Text(FIn.mid(FPos, lt - FPos));
            FPos = lt;
            Tag();
        }
        while (!FOpen.isEmpty())
            CloseTop();
        return FOut;
    }

private:
    // Text goes out as it came, with two changes for the layout: the last
    // "&nbsp;" of a run becomes a plain space, so a line can wrap there (the
    // run keeps its width), and a run of MaxUnbroken characters without any
    // break gets an invisible break opportunity: breaking one very long
    // word costs the layout time that grows with its square.
    void Text(QStringView text) {
        if (!FSkip.isEmpty())
            return;
        static const QStringView Nbsp = u"&nbsp;";
        qsizetype i = 0;
        while (i < text.size()) {
            const QChar c = text[i];
            if (c == u'&') {
                if (text.mid(i).startsWith(Nbsp, Qt::CaseInsensitive)) {
                    qsizetype run = 0;
                    while (text.mid(i).startsWith(Nbsp, Qt::CaseInsensitive)) {
                        ++run;
                        i += Nbsp.size();
                    }
                    for (qsizetype k = 1; k < run; ++k)
                        FOut += Nbsp;
                    FOut += u' ';
                    FUnbroken = 0;
                    continue;
                }
                // another entity stays whole
                const qsizetype semi = text.mid(i, 11).indexOf(u';');
                const qsizetype end = semi > 0 ? i + semi + 1 : i + 1;
                Unbroken();
                FOut += text.mid(i, end - i);
                i = end;
                continue;
            }
            // a run of plain characters goes out in one piece
            qsizetype j = i;
            while (j < text.size() && text[j] != u'&') {
                const QChar d = text[j];
                if (IsSpace(d) || d.unicode() >= 0x2E80) { // CJK text breaks between characters
                    FUnbroken = 0;
                } else if (!d.isLowSurrogate() && ++FUnbroken > THtmlSanitizer::MaxUnbroken) {
                    FOut += text.mid(i, j - i);
                    FOut += u"&#8203;";
                    FUnbroken = 1;
                    i = j;
                }
                ++j;
            }
            FOut += text.mid(i, j - i);
            i = j;
        }
    }

    void Unbroken() {
        if (++FUnbroken > THtmlSanitizer::MaxUnbroken) {
            FOut += u"&#8203;";
            FUnbroken = 1;
        }
    }

    void Tag() {
        const QStringView rest = FIn.mid(FPos);
        if (rest.startsWith(u"<!--")) {
            const qsizetype end = FIn.indexOf(u"-->", FPos + 4);
            FPos = end < 0 ? FIn.size() : end + 3;
            return;
        }
        if (rest.size() >= 2 && (rest[1] == u'!' || rest[1] == u'?')) {
            const qsizetype end = FIn.indexOf(u'>', FPos);
            FPos = end < 0 ? FIn.size() : end + 1;
            return;
        }
        const bool closing = rest.size() >= 2 && rest[1] == u'/';
        const qsizetype nameStart = FPos + (closing ? 2 : 1);
        if (nameStart >= FIn.size() || !IsLetter(FIn[nameStart])) {
            if (FSkip.isEmpty())
                FOut += u"&lt;";
            ++FPos;
            return;
        }
        qsizetype i = nameStart;
        while (i < FIn.size() && IsNameChar(FIn[i]))
            ++i;
        const QString name = FIn.mid(nameStart, i - nameStart).toString().toLower();
        QVarLengthArray<TAttribute, 8> attributes;
        bool selfClosing = false;
        if (!ReadAttributes(i, attributes, selfClosing)) {
            FPos = FIn.size(); // an unterminated tag swallows the rest
            return;
        }
        FPos = i;
        if (closing)
            EndTag(name);
        else
            StartTag(name, attributes, selfClosing);
    }

    // Reads up to and including '>'; false when the input ends first.
    bool ReadAttributes(qsizetype& i, QVarLengthArray<TAttribute, 8>& attributes, bool& selfClosing) {
        while (i < FIn.size()) {
            const QChar c = FIn[i];
            if (IsSpace(c)) {
                ++i;
                continue;
            }
            if (c == u'>') {
                ++i;
                return true;
            }
            if (c == u'/') {
                selfClosing = true;
                ++i;
                continue;
            }
            selfClosing = false;
            const qsizetype start = i;
            while (i < FIn.size() && !IsSpace(FIn[i]) && FIn[i] != u'=' && FIn[i] != u'>' &&
                   (FIn[i] != u'/' || i == start))
                ++i;
            TAttribute attribute;
            attribute.Name = FIn.mid(start, i - start).toString().toLower();
            while (i < FIn.size() && IsSpace(FIn[i]))
                ++i;
            if (i < FIn.size() && FIn[i] == u'=') {
                ++i;
                while (i < FIn.size() && IsSpace(FIn[i]))
                    ++i;
                if (i >= FIn.size())
                    return false;
                const QChar quote = FIn[i];
                if (quote == u'"' || quote == u'\'') {
                    const qsizetype end = FIn.indexOf(quote, i + 1);
                    if (end < 0)
                        return false;
                    attribute.Value = DecodeEntities(FIn.mid(i + 1, end - i - 1));
                    i = end + 1;
                } else {
                    const qsizetype vstart = i;
                    while (i < FIn.size() && !IsSpace(FIn[i]) && FIn[i] != u'>')
                        ++i;
                    attribute.Value = DecodeEntities(FIn.mid(vstart, i - vstart));
                }
            }
            if (attributes.size() < 32)
                attributes.append(std::move(attribute));
        }
        return false;
    }

    void StartTag(const QString& name, const QVarLengthArray<TAttribute, 8>& attributes,
                  bool selfClosing) {
        if (!FSkip.isEmpty()) {
            if (name == FSkip && !selfClosing)
                ++FSkipDepth;
            return;
        }
        if (OneOf(name, DroppedWithContent) && !(IsPage() && name == u"head")) {
            if (selfClosing)
                return;
            if (OneOf(name, RawText)) {
                SkipRawText(name);
                return;
            }
            FSkip = name;
            FSkipDepth = 1;
            return;
        }
        if (OneOf(name, RawText)) { // xmp
            SkipRawText(name);
            return;
        }
        if (!OneOf(name, KeptTags))
            return;
        const bool isVoid = OneOf(name, VoidTags);
        if (!isVoid && FOpen.size() >= THtmlSanitizer::MaxDepth)
            return;
        // Laying out a table lays out its cells more than once, so the cost
        // of nested tables doubles with each level.
        if (name == u"table") {
            if (FTables >= THtmlSanitizer::MaxTableDepth)
                return;
            ++FTables;
        }
        FOut += u'<';
        FOut += name;
        if (name == u"img")
            WriteImageAttributes(attributes);
        else
            WriteAttributes(name, attributes);
        FOut += u'>';
        if (!isVoid)
            FOpen.append(name);
        if (name != u"span" && name != u"font" && name != u"a" && name != u"b" && name != u"i" &&
            name != u"u" && name != u"s" && name != u"strong" && name != u"em" && name != u"sub" &&
            name != u"sup" && name != u"img")
            FUnbroken = 0; // a new line or cell
    }

    void WriteAttributes(const QString& tag, const QVarLengthArray<TAttribute, 8>& attributes) {
        for (const TAttribute& a : attributes) {
            if (!AttributeAllowed(tag, a.Name))
                continue;
            QString value = a.Value;
            if (a.Name == u"href") {
                if (IsPage())
                    value = Resolved(value);
                if (!THtmlSanitizer::IsSafeLink(value))
                    continue;
                value = value.trimmed();
            } else if (a.Name == u"style") {
                if (HasControl(value))
                    continue;
                value = CleanStyle(value, tag == u"div" || tag == u"p");
                if (value.isEmpty())
                    continue;
            } else if (IsSizeAttribute(a.Name) && !SizeValueOk(value)) {
                continue;
            } else if (HasControl(value)) {
                continue;
            }
            FOut += u' ';
            FOut += a.Name;
            FOut += u"=\"";
            AppendAttributeValue(FOut, value);
            FOut += u'"';
        }
    }

    void WriteImageAttributes(const QVarLengthArray<TAttribute, 8>& attributes) {
        QString id, src;
        for (const TAttribute& a : attributes) {
            if (a.Name == u"id")
                id = a.Value;
            else if (a.Name == u"src")
                src = a.Value.trimmed();
        }
        if (IsPage()) {
            // A page's pictures come from the web, never from this machine.
            src = Resolved(src);
            if (!THtmlSanitizer::IsSafeLink(src))
                src.clear();
        }
        // A refused source shows the error picture, like a broken one.
        if (!THtmlSanitizer::IsSafeImageSource(src))
            src.clear();
        FOut += u" src=\"";
        AppendAttributeValue(FOut, ImageRef::Encode(id, src));
        FOut += u'"';
        for (const TAttribute& a : attributes) {
            if (a.Name == u"id" || a.Name == u"src" || !AttributeAllowed(u"img", a.Name))
                continue;
            if (IsSizeAttribute(a.Name) ? !SizeValueOk(a.Value) : HasControl(a.Value))
                continue;
            FOut += u' ';
            FOut += a.Name;
            FOut += u"=\"";
            AppendAttributeValue(FOut, a.Value);
            FOut += u'"';
        }
    }

    bool IsPage() const { return FIsPage; }

    // An address of the page made absolute; empty when it cannot be (also a
    // relative one when the page has no web address of its own).
    QString Resolved(const QString& address) const {
        const QString a = address.trimmed();
        if (a.isEmpty() || HasControl(a))
            return {};
        const QUrl url(a);
        if (!url.isValid() || (url.isRelative() && !FPage.isValid()))
            return {};
        return (FPage.isValid() ? FPage.resolved(url) : url).toString(QUrl::FullyEncoded);
    }

    void SkipRawText(const QString& name) {
        const QString closer = QStringLiteral("</") + name;
        qsizetype at = FPos;
        while (true) {
            at = FIn.indexOf(closer, at, Qt::CaseInsensitive);
            if (at < 0) {
                FPos = FIn.size();
                return;
            }
            const qsizetype after = at + closer.size();
            if (after >= FIn.size() || !IsNameChar(FIn[after]))
                break;
            at = after;
        }
        const qsizetype end = FIn.indexOf(u'>', at);
        FPos = end < 0 ? FIn.size() : end + 1;
    }

    void EndTag(const QString& name) {
        if (!FSkip.isEmpty()) {
            if (name == FSkip && --FSkipDepth == 0)
                FSkip.clear();
            return;
        }
        for (qsizetype k = FOpen.size() - 1; k >= 0; --k) {
            if (FOpen[k] == name) {
                while (FOpen.size() > k)
                    CloseTop();
                return;
            }
        }
    }

    void CloseTop() {
        FOut += u"</";
        if (FOpen.last() == u"table")
            --FTables;
        FOut += FOpen.takeLast();
        FOut += u'>';
    }

    QStringView FIn;
    bool FIsPage = false;
    QUrl FPage; // a page's own web address, or none
    qsizetype FPos = 0;
    QString FOut;
    QList<QString> FOpen;
    QString FSkip;
    int FSkipDepth = 0;
    int FTables = 0;
    int FUnbroken = 0; // characters since the last break opportunity
};

} // namespace

QString THtmlSanitizer::Sanitize(QStringView html) {
    if (html.size() > MaxInput)
        html = html.left(MaxInput);
    return TSanitizer(html, false, QUrl()).Run();
}

QString THtmlSanitizer::SanitizePage(QStringView html, const QUrl& pageAddress) {
    if (html.size() > MaxInput)
        html = html.left(MaxInput);
    // Only a web address can be a base; without one every relative address
    // is refused.
    const bool web = IsSafeLink(pageAddress.toString(QUrl::FullyEncoded));
    return TSanitizer(html, true, web ? pageAddress : QUrl()).Run();
}

bool THtmlSanitizer::IsSafeLink(QStringView href) {
    const QStringView h = href.trimmed();
    if (h.isEmpty() || HasControl(h))
        return false;
    const QStringView scheme = SchemeOf(h);
    if (scheme.compare(u"http", Qt::CaseInsensitive) != 0 &&
        scheme.compare(u"https", Qt::CaseInsensitive) != 0)
        return false;
    // "//" and a host must follow the scheme.
    const QStringView rest = h.mid(scheme.size() + 1);
    if (!rest.startsWith(u"//") || rest.size() < 3)
        return false;
    const QChar first = rest[2];
    return first != u'/' && first != u'?' && first != u'#' && first != u'\\' && first != u'@' &&
           first != u':' && !first.isSpace();
}

bool THtmlSanitizer::IsSafeImageSource(QStringView src) {
    const QStringView s = src.trimmed();
    if (s.isEmpty() || HasControl(s))
        return false;
    const QStringView scheme = SchemeOf(s);
    if (scheme.isEmpty())
        return true; // a path or a bare file name; the pane checks the folder
    return scheme.compare(u"http", Qt::CaseInsensitive) == 0 ||
           scheme.compare(u"https", Qt::CaseInsensitive) == 0 ||
           scheme.compare(u"file", Qt::CaseInsensitive) == 0;
}
