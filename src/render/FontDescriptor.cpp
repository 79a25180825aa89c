#include "FontDescriptor.h"

#include "FontSetting.h"
#include "JsonObject.h"
#include "JsonWriter.h"
#include "MessageHtml.h"

TFontDescriptor TFontDescriptor::FromSetting(const TFontSetting& setting) {
    return {setting.Name, setting.Size, setting.Color, setting.Bold, setting.Italic,
            setting.Underline};
}

TFontSetting TFontDescriptor::ToSetting() const {
    TFontSetting setting;
    setting.Name = Name;
    setting.Size = Size;
    setting.Color = Color;
    setting.Bold = Bold;
    setting.Italic = Italic;
    setting.Underline = Underline;
    return setting;
}

QString FontToJson(const TFontDescriptor& font) {
    TJsonWriter w;
    w.AddString("name", font.Name)
        .AddInt("size", font.Size)
        .AddInt("color", font.Color)
        .AddBool("bold", font.Bold)
        .AddBool("italic", font.Italic)
        .AddBool("underline", font.Underline);
    return w.Text();
}

TFontDescriptor JsonToFont(const QString& json) {
    if (json.trimmed().isEmpty())
        throw TFontError("empty font text");
    TJsonDocument doc(json);
    if (!doc.IsObject())
        throw TFontError("font text is not a JSON object");
    const TJsonObject o = doc.Root();
    TFontDescriptor font;
    font.Name = o.S("name");
    font.Size = o.I32("size");
    font.Color = o.I32("color");
    font.Bold = o.B("bold");
    font.Italic = o.B("italic");
    font.Underline = o.B("underline");
    return font;
}

QString FontStyle(const TFontDescriptor& font) {
    QString style = QStringLiteral(";font-family:") + EscapeAttribute(font.Name) + QStringLiteral(";color:") +
                    ColorToHtml(font.Color) + QStringLiteral(";font-size:") +
                    QString::number(font.Size) + QStringLiteral("pt");
    if (font.Bold)
        style += QStringLiteral(";font-weight:bold");
    if (font.Italic)
        style += QStringLiteral(";font-style:italic");
    style += QStringLiteral(";text-decoration:");
    if (font.Underline)
        style += QStringLiteral(" underline ");
    return style;
}
