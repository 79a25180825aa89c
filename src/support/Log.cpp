/*
 * Turns each title and text into a single escaped, shortened piece and emits both as one info line
 * of the category.
 */
#include "Log.h"

Q_LOGGING_CATEGORY(lcLumora, "lumora.log", QtInfoMsg)

QString LogSafeText(const QString& text) {
    QString out;
    // The cut comes before the escaping, so the output can exceed MaxLogText: one control
    // character such as 0x1B grows to the four characters "\x1b".
    const QStringView shown = QStringView(text).left(MaxLogText);
    out.reserve(shown.size());
    for (QChar c : shown) {
        const char16_t u = c.unicode();
        if (u == u'\n')
            out += QLatin1String("\\n");
        else if (u == u'\r')
            out += QLatin1String("\\r");
        else if (u < 0x20 || u == 0x7F)
            out += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    // Tests the full input, so a text of 2001 characters loses its last one and ends in "...(2001
    // characters)".
    if (text.size() > MaxLogText)
        out += QStringLiteral("...(%1 characters)").arg(text.size());
    return out;
}

void WriteLog(const QString& title, const QString& text) {
    // Without noquote() QDebug would add quotes and escape the backslashes a second time.
    qCInfo(lcLumora).noquote() << LogSafeText(title) + QLatin1String(": ") + LogSafeText(text);
}
