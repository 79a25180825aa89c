#include "ServerLog.h"

#include <Log.h>

Q_LOGGING_CATEGORY(lcServer, "lumora.server", QtInfoMsg)

QString LogText(const QString& text) {
    // User IDs and names are short; anything long is cut well below the
    // general limit so one hostile frame cannot flood the log.
    constexpr int maxShown = 64;
    const QString shown =
        text.size() > maxShown ? text.left(maxShown) + QStringLiteral("...") : text;
    return LogSafeText(shown);
}
