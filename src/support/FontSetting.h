#pragma once

#include <QString>

// A font as the option files keep it. Colour is a Windows COLORREF,
// 0x00BBGGRR; the default 8388736 (0x800080) is purple.
struct TFontSetting {
    QString Name = QStringLiteral("宋体");
    int Size = 12;
    int Color = 8388736;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;

    friend bool operator==(const TFontSetting&, const TFontSetting&) = default;
};
