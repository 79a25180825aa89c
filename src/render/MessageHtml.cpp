#include "MessageHtml.h"

#include "JsonObject.h"
#include "PathInfo.h"

#include <HtmlText.h>

namespace {

const QString HeaderStyle =
    QStringLiteral("padding-bottom:0px; padding-left:5px; padding-top:6px;font-size:10pt;");
const QString BodyStyle =
    QStringLiteral("line-height:100%;padding-left:10px; padding-bottom:0px;padding-top:2px;");
const QString Placeholder = QStringLiteral("(*#?$*)");

QString Div(const QString& style, const QString& content) {
    return QStringLiteral("<DIV style=\"") + style + QStringLiteral("\">") + content +
           QStringLiteral("</DIV>");
}

QString Body(const QString& content, const QString& fontJson) {
    return Div(BodyStyle + FontStyle(JsonToFont(fontJson)),
               QStringLiteral("<span style=\"line-height:130%;\">") + content +
                   QStringLiteral("</span>"));
}

QString BlackHeader(const QString& name, const QString& time) {
    return Div(HeaderStyle + QStringLiteral("color:#000000"),
               EscapeHtml(name) + QStringLiteral("&nbsp;&nbsp;") + EscapeHtml(time));
}

} // namespace

QString ColorToHtml(int color) {
    const auto c = static_cast<quint32>(color);
    return QStringLiteral("#%1%2%3")
        .arg(c & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((c >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((c >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

QString EscapeHtml(const QString& text, bool quote) {
    return EscapeHtmlText(text, quote ? THtmlQuotes::Double : THtmlQuotes::None);
}

QString EscapeAttribute(const QString& text) {
    return EscapeHtml(text, true);
}

QString TextToHtml(const QString& text, bool link) {
    QString html = text;
    html.replace(u'&', QStringLiteral("&amp;"));
    html.replace(u'<', QStringLiteral("&lt;"));
    html.replace(u'>', QStringLiteral("&gt;"));
    // A line break is CR LF from Windows clients and a lone LF from this
    // one; both become "&nbsp;<br>" with the line feed kept after it. A lone
    // CR is exactly "&nbsp;<br>": other clients build the same text from it,
    // and an added line feed would make the copies differ.
    QString breaks;
    breaks.reserve(html.size());
    for (qsizetype i = 0; i < html.size(); ++i) {
        const QChar c = html.at(i);
        if (c == u'\r') {
            breaks += QStringLiteral("&nbsp;<br>");
            if (i + 1 < html.size() && html.at(i + 1) == u'\n') {
                breaks += u'\n';
                ++i;
            }
        } else if (c == u'\n') {
            breaks += QStringLiteral("&nbsp;<br>\n");
        } else {
            breaks += c;
        }
    }
    html = std::move(breaks);
    html.replace(u' ', QStringLiteral("&nbsp;"));
    if (!link)
        return html;

    static const QString Http = QStringLiteral("http://");
    static const QString Nbsp = QStringLiteral("&nbsp;");
    QString out;
    out.reserve(html.size() + 64);
    qsizetype pos = 0;
    while (true) {
        const qsizetype start = html.indexOf(Http, pos, Qt::CaseInsensitive);
        if (start < 0)
            break;
        out += QStringView(html).mid(pos, start - pos);
        qsizetype end = html.indexOf(Nbsp, start, Qt::CaseInsensitive);
        if (end < 0)
            end = html.size();
        const QString address = html.mid(start, end - start);
        // A double quote inside the address must not end the attribute.
        QString href = address;
        href.replace(u'"', QStringLiteral("&quot;"));
        out += QStringLiteral("<a href=\"") + href +
               QStringLiteral("\" target=\"_blank\"><font color=\"#0000ff\">") + address +
               QStringLiteral("</font></a>");
        pos = end;
    }
    out += QStringView(html).mid(pos);
    return out;
}

QString MakeMessageHtml(int userType, bool ibTeach, const QString& name, const QString& time,
                        const QString& content, const QString& fontJson) {
    const QString body = Body(content, fontJson);
    const QString shownName = EscapeHtml(name);
    const QString shownTime = EscapeHtml(time);
    QString header;
    if (userType == 2 || (userType == 4 && ibTeach)) {
        header = Div(HeaderStyle + QStringLiteral("font-weight:bold;color:#0000ff"),
                     QStringLiteral("【") + shownName + QStringLiteral("】专家&nbsp;&nbsp;") +
                         shownTime);
    } else if (userType == 4) {
        header =
            Div(HeaderStyle + QStringLiteral("font-weight:bold;color:#ff0000"),
                QStringLiteral("【") + shownName + QStringLiteral("】&nbsp;&nbsp;") + shownTime);
    } else {
        header = BlackHeader(name, time);
    }
    return header + body;
}

QString MakeHistoryHtml(const QString& name, const QString& content, const QString& fontJson,
                        const QString& time) {
    const QString body = Body(content, fontJson);
    return BlackHeader(name, time) + body;
}

QString MakeSystemMessageHtml(const QString& title, const QString& text) {
    QString html = Div(QStringLiteral("padding:10px;font-size:14px;color:#ff0000"),
                       Placeholder + QStringLiteral("&nbsp;&nbsp;") + text);
    html.replace(Placeholder, title, Qt::CaseInsensitive);
    return html;
}

QString MakeHintHtml(const QString& text) {
    return Div(QStringLiteral("padding-bottom:2px; padding-top:2px;font-size:11pt;color:#ff0000"),
               text);
}

QString MakeRoomNoticeHtml(const QString& text, const TFontDescriptor& font) {
    return Div(QStringLiteral("line-height:20px;padding:5px 5px 5px 5px;") + FontStyle(font),
               TextToHtml(text, true) + u' ');
}

QString MakeRoomNoticeHtml(const QString& text, const QString& fontJson) {
    return MakeRoomNoticeHtml(text, JsonToFont(fontJson));
}

QString MakeNoticeHtml(const QString& text, const TFontDescriptor& font) {
    return Div(QStringLiteral("line-height:150%;padding:5px 0px 5px 5px;") + FontStyle(font),
               TextToHtml(text, true) + u' ');
}

QString MakeNoticeHtml(const QString& text, const QString& fontJson) {
    return MakeNoticeHtml(text, JsonToFont(fontJson));
}

QString MakeImageHtml(const QString& id, const QString& src) {
    return QStringLiteral("<img id=\"") + EscapeAttribute(id) +
           QStringLiteral("\" border=\"0\" src=\"") + EscapeAttribute(src) +
           QStringLiteral("\" onerror=\"this.src='errorimg.gif'\">");
}

QString FaceName(int n) {
    return QStringLiteral("%1.Gif").arg(n, 2, 10, QLatin1Char('0'));
}

QString FaceTag(const QString& pictureName) {
    return (QStringLiteral("[Face:") + pictureName + u']').toLower();
}

QString ImgTag(const QString& md5) {
    return (QStringLiteral("[Img:") + md5 + u']').toLower();
}

QString ReplaceFaceTags(const QString& text, const QString& facePath) {
    // One pass over the text: each "[face:" is read as a tag of emoticon 1 to
    // 120 (the name as FaceName writes it), any case, or left alone.
    static const QString Open = QStringLiteral("[face:");
    static const QString Suffix = QStringLiteral(".gif]");
    qsizetype at = text.indexOf(Open, 0, Qt::CaseInsensitive);
    if (at < 0)
        return text;
    const QString folder = EscapeAttribute(facePath);
    QString out;
    out.reserve(text.size() + 128);
    qsizetype done = 0;
    while (at >= 0) {
        qsizetype p = at + Open.size();
        qsizetype digits = 0;
        int n = 0;
        while (p + digits < text.size() && digits < 3 && text[p + digits].isDigit() &&
               text[p + digits].unicode() < 128) {
            n = n * 10 + (text[p + digits].unicode() - u'0');
            ++digits;
        }
        const bool named =
            n >= 1 && n <= 120 && digits == (n >= 100 ? 3 : 2) &&
            QStringView(text).mid(p + digits, Suffix.size()).compare(Suffix, Qt::CaseInsensitive) ==
                0;
        if (named) {
            out += QStringView(text).mid(done, at - done);
            out += QStringLiteral("<img border=\"0\" src=\"") + folder + FaceName(n) +
                   QStringLiteral("\" width=\"24\" height=\"24\">");
            done = p + digits + Suffix.size();
            at = text.indexOf(Open, done, Qt::CaseInsensitive);
        } else {
            at = text.indexOf(Open, at + 1, Qt::CaseInsensitive);
        }
    }
    out += QStringView(text).mid(done);
    return out;
}

QString ReplaceFaceTags(const QString& text) {
    return ReplaceFaceTags(text, PathInfo().FacePath());
}

QStringList PictureFileNames(const QString& imgData) {
    QStringList names;
    if (imgData.trimmed().isEmpty())
        return names;
    TJsonDocument doc(imgData);
    if (!doc.IsObject())
        return names;
    for (const TJsonObject& entry : doc.Root().Objects("imagelist")) {
        const QString name = entry.S("filename").trimmed();
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

QString PictureId(const QString& savedName) {
    const qsizetype dot = savedName.lastIndexOf(u'.');
    return dot < 0 ? savedName : savedName.left(dot);
}

TMessageContent PrepareMessageContent(const QString& content, const QString& imgData,
                                      const QString& waitImgFile, const QString& imageWebRoot,
                                      const QString& facePath) {
    TMessageContent result;
    result.Display = ReplaceFaceTags(content, facePath);
    result.History = result.Display;
    for (const QString& name : PictureFileNames(imgData)) {
        const QString id = PictureId(name);
        if (id.isEmpty())
            continue;
        const QString tag = ImgTag(id);
        result.Display.replace(tag, MakeImageHtml(id, waitImgFile), Qt::CaseInsensitive);
        result.History.replace(tag, MakeImageHtml(id, imageWebRoot + name), Qt::CaseInsensitive);
    }
    return result;
}

TMessageContent PrepareMessageContent(const QString& content, const QString& imgData,
                                      const QString& imageWebRoot) {
    return PrepareMessageContent(content, imgData, PathInfo().WaitImgFile(), imageWebRoot,
                                 PathInfo().FacePath());
}

QString MakePictureListJson(const QStringList& saveNames) {
    QString json = QStringLiteral("{\"imagelist\":[");
    for (qsizetype i = 0; i < saveNames.size(); ++i) {
        if (i)
            json += QLatin1Char(',');
        QString name = saveNames[i];
        name.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('"'), QStringLiteral("\\\""));
        json += QStringLiteral("{\"filename\":\"") + name + QStringLiteral("\"}");
    }
    return json + QStringLiteral("]}");
}
