#pragma once

#include <QString>

// The link to the server as the tray tells it.
enum class TConnectionState { Connected, Reconnecting, Disconnected };

struct TTrayStatus {
    static const QString ProgramName; // "朗川 启航版"

    static QString StateText(TConnectionState state);
    // "朗川 启航版", the state and the unread count, one per line.
    static QString ToolTip(TConnectionState state, int unread);
    // The count painted on the icon: "99+" past 99, nothing for none.
    static QString BadgeText(int unread);
};
