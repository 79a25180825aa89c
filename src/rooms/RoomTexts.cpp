#include "RoomTexts.h"

#include <MessageHtml.h>

QString RedNoticeTemplate() {
    return QStringLiteral("<DIV style=\"\"line-height:100%;padding-left:10px; padding-bottom:0px;"
                          "padding-top:6px;;font-family:宋体;color:#FF0000;font-size:12pt;"
                          "text-decoration:\"\">(*)</DIV>");
}

QString RedHintHtml(const QString& text) {
    QString html = RedNoticeTemplate();
    html.replace(QStringLiteral("(*)"), EscapeHtml(text), Qt::CaseInsensitive);
    return MakeHintHtml(html);
}

QString KickedText(const QString& roomCaption) {
    return QStringLiteral("您被请出了互动区【") + roomCaption + QStringLiteral("】！");
}

QString MadeAssistantOpenText(const QString& roomCaption) {
    return QStringLiteral("您已经成为互动区【") + roomCaption +
           QStringLiteral("】的助理了！重新进入该互动区即可使用助理权限！");
}

QString MadeAssistantClosedText(const QString& roomName) {
    return QStringLiteral("您已经成为互动区【") + roomName + QStringLiteral("】的助理了！");
}

bool IsOwnBarredId(const QString& userIdWithBar, const QString& myUserId) {
    return userIdWithBar.compare(myUserId + u'|', Qt::CaseInsensitive) == 0;
}

QString DeleteRoomQuestion(const QString& roomName) {
    return QStringLiteral("确定要删除互动区[") + roomName + QStringLiteral("]吗？");
}

QString RoomTabCaption(const QString& roomName) {
    QString caption = roomName;
    caption.replace(u'&', QStringLiteral("&&"));
    return caption;
}

QString PlainTextToolTip(const QString& text) {
    if (text.isEmpty())
        return text;
    return QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}
