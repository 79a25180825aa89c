#include "NotificationPolicy.h"

#include <HtmlText.h>
#include <QHash>

const QString TNotificationPolicy::PrivateRoomBody = QStringLiteral("（私密互动区，内容不显示）");

namespace {

const QString kImage = QStringLiteral("[图片]");

bool IsNameChar(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// Tags whose content is not text for a reader.
bool DropsContent(const QString& tag) {
    static const QStringList names{
        QStringLiteral("script"),   QStringLiteral("style"),    QStringLiteral("head"),
        QStringLiteral("title"),    QStringLiteral("template"), QStringLiteral("noscript"),
        QStringLiteral("textarea"), QStringLiteral("svg"),      QStringLiteral("math"),
        QStringLiteral("iframe"),   QStringLiteral("object"),   QStringLiteral("select")};
    return names.contains(tag);
}

bool BreaksLine(const QString& tag) {
    static const QStringList names{
        QStringLiteral("br"),    QStringLiteral("p"),      QStringLiteral("div"),
        QStringLiteral("li"),    QStringLiteral("tr"),     QStringLiteral("hr"),
        QStringLiteral("h1"),    QStringLiteral("h2"),     QStringLiteral("h3"),
        QStringLiteral("h4"),    QStringLiteral("h5"),     QStringLiteral("h6"),
        QStringLiteral("table"), QStringLiteral("center"), QStringLiteral("blockquote")};
    return names.contains(tag);
}

// Decodes the entity at html[i] == '&'; returns the characters and advances i
// past it, or returns "&" for anything that is not a known entity.
QString DecodeEntity(QStringView html, qsizetype& i) {
    const THtmlEntity entity = HtmlEntityAt(html, i);
    if (entity.Length == 0) {
        ++i;
        return QStringLiteral("&");
    }
    i += entity.Length;
    if (entity.Char == 0xA0) // a blank like any other in a notification
        return QStringLiteral(" ");
    return QString::fromUcs4(&entity.Char, 1);
}

// Collects text with blanks collapsed: runs of spaces become one, line
// breaks one, none at the start or end.
class TTextCollector {
public:
    explicit TTextCollector(int maxChars) : FMax(maxChars) {}
    void Add(QStringView text) {
        for (QChar c : text) {
            if (Full())
                return;
            if (c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029)) {
                Break();
            } else if (c.isSpace()) {
                FPendingSpace = !FOut.isEmpty();
            } else if (c.category() == QChar::Other_Control ||
                       c.category() == QChar::Other_Format) {
                continue; // invisible, or reorders text (bidi overrides)
            } else {
                if (FPendingBreak)
                    FOut += u'\n';
                else if (FPendingSpace)
                    FOut += u' ';
                FPendingBreak = FPendingSpace = false;
                FOut += c;
            }
        }
    }
    void Break() {
        if (!FOut.isEmpty())
            FPendingBreak = true;
        FPendingSpace = false;
    }
    bool Full() const { return FMax > 0 && FOut.size() > FMax; }
    QString Text() const { return FOut; }

private:
    int FMax;
    QString FOut;
    bool FPendingSpace = false;
    bool FPendingBreak = false;
};

// Where the tag that starts at html[i] == '<' ends (the index after '>');
// html.size() when it never ends.
qsizetype TagEnd(QStringView html, qsizetype i) {
    const qsizetype end = HtmlTagEnd(html, i);
    return end < 0 ? html.size() : end + 1;
}

QString OneLine(const QString& text, int maxChars) {
    QString line = TNotificationPolicy::PlainText(text, maxChars);
    line.replace(u'\n', u' ');
    return TNotificationPolicy::Cut(line, maxChars);
}

QString IdKey(const QString& id) {
    QString key = id.trimmed().toLower();
    bool numeric = false;
    const qlonglong number = key.toLongLong(&numeric);
    return numeric ? QString::number(number) : key;
}

struct TKindName {
    TNotifyKind Kind;
    const char* Prefix;
};
constexpr TKindName kKindNames[] = {{TNotifyKind::OneToOneMessage, "im"},
                                    {TNotifyKind::Instruction, "cmd"},
                                    {TNotifyKind::SmsReply, "sms"},
                                    {TNotifyKind::LeftRoom, "left"}};

} // namespace

QString TNotification::MarkupBody() const {
    return TNotificationPolicy::EscapeMarkup(Body);
}

std::optional<TNotification>
TNotificationPolicy::Decide(const TNotifyEvent& event, bool windowActive,
                            const TNotificationSettings& settings,
                            const std::function<bool(const QString& key)>& onScreen) {
    if (!settings.Enabled)
        return std::nullopt;
    TNotification n = Compose(event, settings);
    if (windowActive && !(onScreen && onScreen(n.Key)))
        return std::nullopt;
    return n;
}

TNotification TNotificationPolicy::Compose(const TNotifyEvent& event,
                                           const TNotificationSettings& settings) {
    TNotification n;
    const bool inRoom = !event.RoomId.trimmed().isEmpty();
    const QString sender =
        OneLine(event.Sender.isEmpty() ? event.SenderId : event.Sender, MaxNameChars);
    const QString room = RoomLabel(event.RoomId, event.RoomName);
    QString text = Cut(PlainText(event.Html, MaxBodyChars + 1), MaxBodyChars);
    if (inRoom && settings.IsPrivateRoom(event.RoomId))
        text = PrivateRoomBody;

    switch (event.Kind) {
    case TNotifyKind::OneToOneMessage:
        n.Summary =
            QStringLiteral("%1 发来消息").arg(sender.isEmpty() ? QStringLiteral("联系人") : sender);
        n.Key = KeyOf(event.Kind, event.SenderId.isEmpty() ? event.Sender : event.SenderId);
        n.Category = QStringLiteral("im.received");
        break;
    case TNotifyKind::Instruction:
        if (inRoom)
            n.Summary = QStringLiteral("交易指令 · %1").arg(room);
        else if (!sender.isEmpty())
            n.Summary = QStringLiteral("交易指令 · %1").arg(sender);
        else
            n.Summary = QStringLiteral("交易指令");
        n.Key = KeyOf(event.Kind, inRoom ? event.RoomId : QLatin1Char('@') + event.SenderId);
        n.Category = QStringLiteral("im.received");
        // An instruction is acted on within minutes: it stays until seen.
        n.Urgency = TNotifyUrgency::Critical;
        break;
    case TNotifyKind::SmsReply: {
        const QString phone = OneLine(event.Phone, MaxNameChars);
        n.Summary = QStringLiteral("手机 %1 回复短信").arg(phone);
        n.Key = KeyOf(event.Kind, event.Phone);
        n.Category = QStringLiteral("im.received");
        break;
    }
    case TNotifyKind::LeftRoom:
        n.Summary = QStringLiteral("你已被请出%1").arg(room);
        n.Key = KeyOf(event.Kind, event.RoomId);
        n.Category = QStringLiteral("im");
        break;
    }
    n.Body = text;
    return n;
}

QString TNotificationPolicy::RoomLabel(const QString& roomId, const QString& roomName) {
    const QString name = OneLine(roomName, MaxNameChars);
    if (!name.isEmpty())
        return name;
    return QStringLiteral("互动区 %1").arg(OneLine(roomId, MaxNameChars));
}

QString TNotificationPolicy::KeyOf(TNotifyKind kind, const QString& id) {
    for (const TKindName& k : kKindNames) {
        if (k.Kind == kind)
            return QLatin1String(k.Prefix) + QLatin1Char(':') + IdKey(id);
    }
    return QString();
}

std::optional<TNotifyTarget> TNotificationPolicy::ParseKey(const QString& key) {
    const qsizetype colon = key.indexOf(u':');
    if (colon < 0)
        return std::nullopt;
    const QStringView prefix = QStringView(key).left(colon);
    for (const TKindName& k : kKindNames) {
        if (prefix == QLatin1String(k.Prefix))
            return TNotifyTarget{k.Kind, key.mid(colon + 1)};
    }
    return std::nullopt;
}

QString TNotificationPolicy::PlainText(QStringView html, int maxChars) {
    TTextCollector out(maxChars);
    qsizetype i = 0;
    while (i < html.size() && !out.Full()) {
        const QChar c = html[i];
        if (c == u'&') {
            out.Add(DecodeEntity(html, i));
            continue;
        }
        if (c != u'<') {
            const qsizetype next = [&] {
                for (qsizetype j = i; j < html.size(); ++j) {
                    if (html[j] == u'<' || html[j] == u'&')
                        return j;
                }
                return html.size();
            }();
            out.Add(html.mid(i, next - i));
            i = next;
            continue;
        }
        // A comment or a declaration.
        if (html.mid(i, 4) == QLatin1String("<!--")) {
            const qsizetype end = html.indexOf(QLatin1String("-->"), i + 4);
            i = end < 0 ? html.size() : end + 3;
            continue;
        }
        const bool closing = i + 1 < html.size() && html[i + 1] == u'/';
        const qsizetype nameStart = i + (closing ? 2 : 1);
        const QChar first = nameStart < html.size() ? html[nameStart] : QChar();
        const bool startsTag = (IsNameChar(first) && !first.isDigit()) ||
                               (!closing && (first == u'!' || first == u'?'));
        if (!startsTag) {
            out.Add(u"<"); // a lone "<" is text ("1<2")
            ++i;
            continue;
        }
        qsizetype nameEnd = nameStart;
        while (nameEnd < html.size() && IsNameChar(html[nameEnd]))
            ++nameEnd;
        const QString tag = html.mid(nameStart, nameEnd - nameStart).toString().toLower();
        i = TagEnd(html, i);
        if (closing) {
            if (BreaksLine(tag))
                out.Break();
            continue;
        }
        if (DropsContent(tag)) {
            // Everything up to the matching end tag (or the end) is skipped.
            const QString endTag = QStringLiteral("</") + tag;
            const qsizetype end = html.indexOf(endTag, i, Qt::CaseInsensitive);
            i = end < 0 ? html.size() : TagEnd(html, end);
            continue;
        }
        if (tag == u"img")
            out.Add(kImage);
        else if (BreaksLine(tag))
            out.Break();
    }
    return out.Text();
}

QString TNotificationPolicy::EscapeMarkup(QStringView text) {
    return EscapeHtmlText(text);
}

QString TNotificationPolicy::Cut(const QString& text, int maxChars) {
    if (maxChars <= 0 || text.size() <= maxChars)
        return text;
    qsizetype end = maxChars - 1; // room for "…"
    if (end > 0 && text[end - 1].isHighSurrogate())
        --end;
    return QStringView(text).left(end).trimmed().toString() + QStringLiteral("…");
}
