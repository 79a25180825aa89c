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

// The scene graph the web pages are drawn with: the software one unless
// the user chose another (QT_QUICK_BACKEND). Drawn through OpenGL, the pages
// make the whole main window compose through OpenGL, and every repaint of
// the clock in the status bar then redraws all of it, which costs a few
// per cent of a core every second on a machine without a graphics card.
// With the software scene graph a repaint costs only its own area; the
// pages are text and pictures, which the software path draws well.
QByteArray QuickBackend(const QByteArray& userValue);

// Before the application object exists: the engine reads its flags when it
// starts, and the rules must hold from the first line on.
void QuietDiagnostics();

// Right after the application object exists: names and Qt's own Chinese
// texts for its standard buttons and dialogs (whatever the system's
// language), with the file kinds Qt's catalogue lacks. No application
// display name: Qt would append it to every window title. Returns whether
// the Chinese translation was found.
bool SetUpApplication(QApplication& app);

} // namespace ProgramSetup
