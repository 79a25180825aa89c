#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Starts the external programs named by settings (updater, calculator,
// microphone test) as detached processes. Never through a shell: the name
// and the arguments are passed as they are. A relative name is looked for
// in the program folder first, then on the search path. Tests replace the
// final start to see what would run; finding the program stays real.
class TProgramLauncher {
public:
    enum class TResult { Started, NotFound, Failed };
    using TStarter = std::function<bool(const QString& program, const QStringList& args)>;

    static TResult Start(const QString& program, const QStringList& args = {});
    // The program's path: the program folder's file when it exists, else
    // the name as the system's search finds it (may be empty).
    static QString Resolve(const QString& program);
    static bool Exists(const QString& program) { return !Resolve(program).isEmpty(); }
    static void SetStarter(TStarter starter);
};
