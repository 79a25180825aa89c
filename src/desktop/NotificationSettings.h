#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// The user's choices about desktop notifications, kept in LMOption.ini,
// section "Notify":
//   Enabled=1          0 turns desktop notifications off (the menu item
//                      "桌面通知" writes it)
//   PrivateRooms=3,17  rooms whose message text never appears in a
//                      notification (other people may see the screen)
// A missing file or key reads as notifications on and no private rooms.
struct TNotificationSettings {
    bool Enabled = true;
    QStringList PrivateRooms; // trimmed, never empty entries

    static TNotificationSettings Load(); // PathInfo().LMOptionFile()
    static TNotificationSettings Load(const QString& lmOptionFile);
    // Writes the enabled flag only; the private rooms are the installer's or
    // administrator's and stay as written by hand.
    bool SaveEnabled(const QString& lmOptionFile) const;
    bool SaveEnabled() const;

    bool IsPrivateRoom(QStringView roomId) const;

    // Room IDs as the list reads them: separated by commas (ASCII or the
    // full-width "，"), blanks around them ignored.
    static QStringList ParseRoomList(const QString& value);
};
