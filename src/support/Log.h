#pragma once

#include <QLoggingCategory>
#include <QString>

// The client's diagnostics category, "lumora.log". Info and above are on by
// default; debug lines are off unless QT_LOGGING_RULES turns them on.
Q_DECLARE_LOGGING_CATEGORY(lcLumora)

// The program's log entry point: failures inside protocol handling, file
// writing and history storage are reported here and then ignored. It only
// emits a diagnostic line (stderr or the journal) and never stores anything,
// so callers must never pass secrets (passwords, keys, tokens).
void WriteLog(const QString& title, const QString& text);

// The text as it is emitted: line breaks and other controls shown escaped
// (a received text cannot forge further log lines), cut to MaxLogText.
QString LogSafeText(const QString& text);

inline constexpr int MaxLogText = 2000;
