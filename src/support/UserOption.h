#pragma once

#include "FontSetting.h"
#include "IniFile.h"

#include <QString>

// The three font editors of a room window, each with its own keys.
enum class TRoomFontKind { Mes, Cmd, Notice };

// One user's option file, user.db (INI text despite the name): sound
// switches, the one-to-one font and the per-room fonts.
class TUserOption {
public:
    explicit TUserOption(const QString& userId); // PathInfo().GetUserConfigFile(userId)
    static TUserOption FromFile(const QString& fileName);

    QString FileName() const { return FIni.FileName(); }

    bool IsOpenRoomSound() const;
    bool SetIsOpenRoomSound(bool on);
    bool IsOpenImSound() const;
    bool SetIsOpenImSound(bool on);

    TFontSetting IMFont() const;
    bool SetIMFont(const TFontSetting& font);

    // Kept in the section named by the room ID in decimal.
    TFontSetting RoomFont(int roomId, TRoomFontKind kind) const;
    bool SetRoomFont(int roomId, TRoomFontKind kind, const TFontSetting& font);
    static TFontSetting DefaultRoomFont(TRoomFontKind kind);

    bool SendKeyIsEnter(int roomId) const;
    bool SetSendKeyIsEnter(int roomId, bool on);
    // The talk windows' send key, once for all contacts; default false.
    bool ImSendKeyIsEnter() const;
    bool SetImSendKeyIsEnter(bool on);

private:
    struct TFileTag {};
    TUserOption(TFileTag, const QString& fileName);

    TFontSetting ReadFont(const QString& section, const QString& prefix,
                          const TFontSetting& def) const;
    bool WriteFont(const QString& section, const QString& prefix, const TFontSetting& font);

    TIniFile FIni;
};
