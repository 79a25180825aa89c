#pragma once

#include <QString>

// Texts of the room list page that are built from room names and user IDs.

// The red notice template with its "(*)" placeholder, wrapped by the hint
// pane's red block.
QString RedNoticeTemplate();
// The template with `text` (plain text: escaped here) in place of every
// "(*)", wrapped for the hint popup.
QString RedHintHtml(const QString& text);

// The user was put out of the room (title "警告").
QString KickedText(const QString& roomCaption);
// The user was made assistant while the room is open / not open (title
// "温馨提醒").
QString MadeAssistantOpenText(const QString& roomCaption);
QString MadeAssistantClosedText(const QString& roomName);
inline QString KickedTitle() {
    return QStringLiteral("警告");
}
inline QString MadeAssistantTitle() {
    return QStringLiteral("温馨提醒");
}

// Whether an ID sent with a trailing bar ("abc|") names this user.
bool IsOwnBarredId(const QString& userIdWithBar, const QString& myUserId);

QString DeleteRoomQuestion(const QString& roomName);

// The head of the instruction pane's menu of instructions to open in the
// real-trade assistant.
inline QString OpenInAssistantCaption() {
    return QStringLiteral("在实盘交易中打开");
}

// A tab caption shows a room name as it is: "&" would otherwise underline
// the next letter and make it a shortcut.
QString RoomTabCaption(const QString& roomName);

// A tooltip that shows a peer's text as it is: Qt renders a tooltip that
// looks like markup as rich text, so a room name could otherwise bring its
// own formatting or pictures along. Empty stays empty (no tooltip).
QString PlainTextToolTip(const QString& text);
