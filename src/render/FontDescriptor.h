#pragma once

#include <QString>
#include <stdexcept>

struct TFontSetting;

// The font that travels with every message and instruction (the "font" key)
// as a plain value; the GUI converts it to and from QFont.
struct TFontDescriptor {
    QString Name = QStringLiteral("宋体");
    int Size = 12;
    int Color = 0; // 0x00BBGGRR: red in the low byte, blue in the third
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;

    static TFontDescriptor FromSetting(const TFontSetting& setting);
    TFontSetting ToSetting() const;

    friend bool operator==(const TFontDescriptor&, const TFontDescriptor&) = default;
};

// An empty or malformed font text. The builders that take a font text let
// it through to their caller.
class TFontError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// {"name":..,"size":..,"color":..,"bold":..,"italic":..,"underline":..}
QString FontToJson(const TFontDescriptor& font);
// Family, size and colour from the text, each style set or cleared by its
// key. Throws TFontError when the text is empty or not a JSON object.
TFontDescriptor JsonToFont(const QString& json);

// The style declaration of a font inside the fragments, written without
// spaces: ";font-family:F;color:#RRGGBB;font-size:Npt[;font-weight:bold]
// [;font-style:italic];text-decoration:[ underline ]".
QString FontStyle(const TFontDescriptor& font);
