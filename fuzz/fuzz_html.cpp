// libFuzzer target for the HTML sanitiser every pane fragment passes, and
// the builders that read text from other people. Invariants: the sanitiser
// emits only kept tags with quoted attributes, no handler, no script link,
// and never more open elements than its bound; the builders either build or
// throw TFontError.
#include "HtmlSanitizer.h"
#include "MessageHtml.h"

#include <QRegularExpression>
#include <QString>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString out = THtmlSanitizer::Sanitize(input);

    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    static const QRegularExpression allowed(QStringLiteral(
        "^</?(div|span|font|a|img|br|p|b|i|u|s|strong|em|center|hr|sub|sup|table|tbody|thead|tr|td|th)"
        "( [a-z]+=\"[^\"<>]*\")*>$"));
    int depth = 0;
    auto it = tag.globalMatch(out);
    while (it.hasNext()) {
        const QString t = it.next().captured();
        if (!allowed.match(t).hasMatch())
            abort();
        static const QRegularExpression attribute(QStringLiteral(" ([a-z]+)=\"([^\"]*)\""));
        auto a = attribute.globalMatch(t);
        while (a.hasNext()) {
            const auto m = a.next();
            if (m.captured(1).startsWith(QStringLiteral("on")))
                abort();
            if (m.captured(1) == QStringLiteral("href") && !THtmlSanitizer::IsSafeLink(m.captured(2)))
                abort();
        }
        const bool isVoid = t.startsWith(QStringLiteral("<img")) || t.startsWith(QStringLiteral("<br")) ||
                            t.startsWith(QStringLiteral("<hr"));
        if (t.startsWith(QStringLiteral("</")))
            --depth;
        else if (!isVoid)
            ++depth;
        if (depth < 0 || depth > THtmlSanitizer::MaxDepth)
            abort();
    }
    // no '<' outside a tag
    QString rest = out;
    rest.remove(tag);
    if (rest.contains(u'<') || depth != 0)
        abort();

    const QString html = TextToHtml(input, true);
    if (html.contains(u'<') && !html.contains(QStringLiteral("<a href=")) && !html.contains(QStringLiteral("<br>")))
        abort();
    ReplaceFaceTags(input, QStringLiteral("/p/"));
    try {
        MakeMessageHtml(2, false, input, input, input, input);
    } catch (const TFontError&) {
    }
    return 0;
}
