#pragma once

#include "NotificationSettings.h"

#include <QString>
#include <QStringView>
#include <functional>
#include <optional>

// What arrived.
enum class TNotifyKind {
    OneToOneMessage, // a contact's message
    Instruction,     // a trading instruction (in a room or from an expert)
    SmsReply,        // a mobile phone answered an SMS
    LeftRoom,        // asked to leave a room, or put out of it
};

struct TNotifyEvent {
    TNotifyKind Kind = TNotifyKind::OneToOneMessage;
    QString SenderId; // the contact's user ID: a one-to-one conversation
    QString Sender;   // the nickname shown
    QString RoomId;
    QString RoomName; // empty: "互动区 <RoomId>"
    QString Phone;    // SMS replies
    QString Html;     // the content as received (HTML); never shown as markup
};

// freedesktop urgency levels, sent as a byte.
enum class TNotifyUrgency : unsigned char { Low = 0, Normal = 1, Critical = 2 };

// One desktop notification, ready to show.
struct TNotification {
    // One per conversation: a newer notification with the same key replaces
    // the older one instead of stacking beside it.
    QString Key;
    QString Summary; // plain text, one line
    QString Body;    // plain text, cut to TNotificationPolicy::MaxBodyChars
    QString Category;
    TNotifyUrgency Urgency = TNotifyUrgency::Normal;

    // The body for servers that read it as markup.
    QString MarkupBody() const;
};

// Which conversation a notification stands for, read back from its key when
// the user clicks it.
struct TNotifyTarget {
    TNotifyKind Kind = TNotifyKind::OneToOneMessage;
    QString Id; // user ID, room ID or phone number
};

// Decides whether an event becomes a desktop notification and what it says.
// Nothing new is shown while the program's window is active (the user sees
// the message there) or when the user turned notifications off; but a
// conversation whose notification is still on the desktop has it updated,
// or it would go on showing an older message than the window. Received text is
// reduced to plain text: a nickname or message cannot add markup, links or
// pictures to the notification, and a private room's text never leaves the
// program.
class TNotificationPolicy {
public:
    static constexpr int MaxBodyChars = 200;
    static constexpr int MaxNameChars = 40;

    // onScreen tells whether the notification of a key is still shown.
    static std::optional<TNotification>
    Decide(const TNotifyEvent& event, bool windowActive, const TNotificationSettings& settings,
           const std::function<bool(const QString& key)>& onScreen = {});
    // The notification an event makes, regardless of window and setting.
    static TNotification Compose(const TNotifyEvent& event, const TNotificationSettings& settings);

    static QString KeyOf(TNotifyKind kind, const QString& id);
    static std::optional<TNotifyTarget> ParseKey(const QString& key);

    // Text of received HTML: tags dropped (script and style with their
    // content), pictures as "[图片]", line breaks at <br> and block ends,
    // entities decoded, blanks collapsed, control characters dropped. Stops
    // reading once maxChars characters are out (0: no limit).
    static QString PlainText(QStringView html, int maxChars = 0);
    // &, < and > as entities.
    static QString EscapeMarkup(QStringView text);
    // At most maxChars characters, "…" in place of the rest; never splits a
    // surrogate pair.
    static QString Cut(const QString& text, int maxChars);

    static QString RoomLabel(const QString& roomId, const QString& roomName);
    static const QString PrivateRoomBody;
};
