#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// A Python test server run by /usr/bin/python3 (the interpreter that sees
// Debian's pyftpdlib and oauthlib). The script listens on a port the system
// picks and prints "PORT <n>", so parallel tests never collide; the process
// is killed with this object.
class TScriptServer {
public:
    // Starts the script with extra environment values and waits for its
    // port; false on failure. stderrFile empty: the script's errors go nowhere.
    bool Start(const QString& scriptPath, const QStringList& args,
               const QProcessEnvironment& extraEnv = {}, const QString& stderrFile = {});
    int Port() const { return FPort; }
    ~TScriptServer();

private:
    QProcess FProcess;
    int FPort = 0;
};
