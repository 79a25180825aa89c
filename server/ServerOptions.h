#pragma once

#include "SessionLimits.h"

#include <QString>
#include <QStringList>

// The command line of lumora-server.
class TServerOptions {
public:
    static constexpr quint16 DefaultPort = 8821;

    QString Host = QStringLiteral("127.0.0.1");
    quint16 Port = DefaultPort; // 0: any free port (the log names it)
    QString UsersFile;          // empty: demo-users.json next to the program
    QString CodePage = QStringLiteral("GBK");
    int MaxConnections = 1000;
    TSessionLimits Limits;
    bool HelpRequested = false;

    // Reads the arguments (the program name first). On a mistake returns
    // false and error says which option is wrong.
    bool Parse(const QStringList& arguments, QString* error);
    static QString HelpText();
};
