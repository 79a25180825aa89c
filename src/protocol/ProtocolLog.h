#pragma once

#include <QLoggingCategory>

// Diagnostics of the protocol layer. Frame texts are logged at debug level
// only, which is off unless QT_LOGGING_RULES turns it on.
Q_DECLARE_LOGGING_CATEGORY(lcProtocol)
