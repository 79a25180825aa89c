#pragma once

#include <QLoggingCategory>
#include <QString>

// The server's diagnostics, "lumora.server": one line per connection, login
// and refused or malformed input. Never passwords, never message contents.
Q_DECLARE_LOGGING_CATEGORY(lcServer)

// A text received from the network, made safe for one log line.
QString LogText(const QString& text);
