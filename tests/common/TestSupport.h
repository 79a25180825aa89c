#pragma once

#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <ostream>

// Runs the event loop until pred() holds or timeoutMs passes; returns pred().
bool WaitUntil(const std::function<bool()>& pred, int timeoutMs = 5000);

// Source tree root (for data files used by tests).
QString SourceDir();

// Readable QString values in GoogleTest failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
