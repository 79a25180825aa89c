#pragma once

#include <QByteArray>

class QApplication;

// What the program sets up around its windows, apart from them.
namespace ProgramSetup {

// The browser engine's flags with its own logging kept to fatal errors,
// unless the user's flags already say how it should log.
QByteArray QuietChromiumFlags(const QByteArray& userFlags);

// Logging rules that keep Qt's and the engine's informational output off the
// terminal. Rules from QT_LOGGING_RULES (or a logging configuration file)
// still decide, since Qt applies them after these.
QByteArray QuietLoggingRules();

// Before the application object exists: the engine reads its flags when it
// starts, and the rules must hold from the first line on.
void QuietDiagnostics();

// Right after the application object exists: names and Qt's own Chinese
// texts for its standard buttons and dialogs. No application display name:
// Qt would append it to every window title. Returns whether the Chinese
// translation was found.
bool SetUpApplication(QApplication& app);

} // namespace ProgramSetup
