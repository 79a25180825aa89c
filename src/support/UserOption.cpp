#include "UserOption.h"

#include "PathInfo.h"

namespace {
const QString kPublic = QStringLiteral("Public");
const QString kSendKey = QStringLiteral("SendKeyIsEnter");

QString RoomSection(int roomId) {
    return QString::number(roomId);
}

QString Prefix(TRoomFontKind kind) {
    switch (kind) {
    case TRoomFontKind::Mes:
        return QStringLiteral("Mes");
    case TRoomFontKind::Cmd:
        return QStringLiteral("Cmd");
    case TRoomFontKind::Notice:
        return QStringLiteral("Notice");
    }
    return {};
}
} // namespace

TUserOption::TUserOption(const QString& userId) : FIni(PathInfo().GetUserConfigFile(userId)) {}

TUserOption::TUserOption(TFileTag, const QString& fileName) : FIni(fileName) {}

TUserOption TUserOption::FromFile(const QString& fileName) {
    return {TFileTag{}, fileName};
}

bool TUserOption::IsOpenRoomSound() const {
    return FIni.ReadBool(kPublic, QStringLiteral("IsOpenRoomSound"), true);
}
bool TUserOption::SetIsOpenRoomSound(bool on) {
    return FIni.WriteBool(kPublic, QStringLiteral("IsOpenRoomSound"), on);
}
bool TUserOption::IsOpenImSound() const {
    return FIni.ReadBool(kPublic, QStringLiteral("IsOpenImSound"), true);
}
bool TUserOption::SetIsOpenImSound(bool on) {
    return FIni.WriteBool(kPublic, QStringLiteral("IsOpenImSound"), on);
}

// The main window has always written this section as "ImFont"; names are
// case-insensitive, so both spellings are one section.
TFontSetting TUserOption::IMFont() const {
    return ReadFont(QStringLiteral("IMFont"), QString(), TFontSetting{});
}
bool TUserOption::SetIMFont(const TFontSetting& font) {
    return WriteFont(QStringLiteral("ImFont"), QString(), font);
}

TFontSetting TUserOption::DefaultRoomFont(TRoomFontKind kind) {
    TFontSetting font;
    font.Bold = kind == TRoomFontKind::Cmd; // instructions stand out
    return font;
}

TFontSetting TUserOption::RoomFont(int roomId, TRoomFontKind kind) const {
    return ReadFont(RoomSection(roomId), Prefix(kind) + QStringLiteral("Font"),
                    DefaultRoomFont(kind));
}
bool TUserOption::SetRoomFont(int roomId, TRoomFontKind kind, const TFontSetting& font) {
    return WriteFont(RoomSection(roomId), Prefix(kind) + QStringLiteral("Font"), font);
}

// Send-on-Enter is kept per room, in the room's section, where the room
// window writes it. A room that has no value yet takes the one older
// installations kept once for all rooms in section "Message"; default false.
bool TUserOption::SendKeyIsEnter(int roomId) const {
    const bool shared = FIni.ReadBool(QStringLiteral("Message"), kSendKey, false);
    return FIni.ReadBool(RoomSection(roomId), kSendKey, shared);
}
bool TUserOption::SetSendKeyIsEnter(int roomId, bool on) {
    return FIni.WriteBool(RoomSection(roomId), kSendKey, on);
}

bool TUserOption::ImSendKeyIsEnter() const {
    return FIni.ReadBool(QStringLiteral("ImFont"), kSendKey, false);
}
bool TUserOption::SetImSendKeyIsEnter(bool on) {
    return FIni.WriteBool(QStringLiteral("ImFont"), kSendKey, on);
}

// An empty name or a size below 1 cannot make a font; the default stands in.
TFontSetting TUserOption::ReadFont(const QString& section, const QString& prefix,
                                   const TFontSetting& def) const {
    TFontSetting font;
    font.Name = FIni.ReadString(section, prefix + QStringLiteral("Name"), def.Name);
    if (font.Name.trimmed().isEmpty())
        font.Name = def.Name;
    font.Size = FIni.ReadInteger(section, prefix + QStringLiteral("Size"), def.Size);
    if (font.Size < 1)
        font.Size = def.Size;
    font.Color = FIni.ReadInteger(section, prefix + QStringLiteral("Color"), def.Color);
    font.Bold = FIni.ReadBool(section, prefix + QStringLiteral("Bold"), def.Bold);
    font.Italic = FIni.ReadBool(section, prefix + QStringLiteral("Italic"), def.Italic);
    font.Underline = FIni.ReadBool(section, prefix + QStringLiteral("Underline"), def.Underline);
    return font;
}

bool TUserOption::WriteFont(const QString& section, const QString& prefix,
                            const TFontSetting& font) {
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    return FIni.WriteStrings(section,
                             {
                                 {prefix + QStringLiteral("Name"), font.Name},
                                 {prefix + QStringLiteral("Size"), QString::number(font.Size)},
                                 {prefix + QStringLiteral("Color"), QString::number(font.Color)},
                                 {prefix + QStringLiteral("Bold"), flag(font.Bold)},
                                 {prefix + QStringLiteral("Italic"), flag(font.Italic)},
                                 {prefix + QStringLiteral("Underline"), flag(font.Underline)},
                             });
}
