#include "NotificationSettings.h"

#include <IniFile.h>
#include <PathInfo.h>
#include <QRegularExpression>

namespace {
const QString kSection = QStringLiteral("Notify");
const QString kEnabled = QStringLiteral("Enabled");
const QString kPrivateRooms = QStringLiteral("PrivateRooms");

// "03" and "3" name the same room; other IDs compare as written, ignoring case.
QString RoomKey(QStringView id) {
    const QStringView trimmed = id.trimmed();
    bool numeric = false;
    const qlonglong number = trimmed.toLongLong(&numeric);
    return numeric ? QString::number(number) : trimmed.toString().toLower();
}
} // namespace

TNotificationSettings TNotificationSettings::Load() {
    return Load(PathInfo().LMOptionFile());
}

TNotificationSettings TNotificationSettings::Load(const QString& lmOptionFile) {
    const TIniFile ini(lmOptionFile);
    TNotificationSettings settings;
    settings.Enabled = ini.ReadBool(kSection, kEnabled, true);
    settings.PrivateRooms = ParseRoomList(ini.ReadString(kSection, kPrivateRooms, QString()));
    return settings;
}

bool TNotificationSettings::SaveEnabled(const QString& lmOptionFile) const {
    TIniFile ini(lmOptionFile);
    return ini.WriteBool(kSection, kEnabled, Enabled);
}

bool TNotificationSettings::SaveEnabled() const {
    return SaveEnabled(PathInfo().LMOptionFile());
}

bool TNotificationSettings::IsPrivateRoom(QStringView roomId) const {
    if (roomId.trimmed().isEmpty())
        return false;
    const QString key = RoomKey(roomId);
    for (const QString& room : PrivateRooms) {
        if (RoomKey(room) == key)
            return true;
    }
    return false;
}

QStringList TNotificationSettings::ParseRoomList(const QString& value) {
    static const QRegularExpression separators(QStringLiteral("[,，]"));
    QStringList rooms;
    for (const QString& part : value.split(separators, Qt::SkipEmptyParts)) {
        const QString room = part.trimmed();
        if (!room.isEmpty())
            rooms << room;
    }
    return rooms;
}
