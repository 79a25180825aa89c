#pragma once

#include "ScriptServer.h"

#include <QString>
#include <QStringList>

// A Python test server from this folder (ftp_server.py, http_server.py) run
// by /usr/bin/python3, the interpreter that sees Debian's pyftpdlib. It
// listens on a port the system picks, so parallel tests never collide.
class TPyServer {
public:
    static constexpr const char* FtpUser = "uploader";
    static constexpr const char* FtpPassword = "t3st-pw";

    // Starts the script and waits for its "PORT <n>" line; false on failure.
    bool Start(const QString& script, const QStringList& args,
               const QString& ftpUser = QString::fromLatin1(FtpUser),
               const QString& ftpPassword = QString::fromLatin1(FtpPassword));
    int Port() const { return FServer.Port(); }

private:
    TScriptServer FServer;
};

// The folder holding the scripts.
QString TransferScriptsDir();
