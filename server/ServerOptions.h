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
    QString Database;           // run from this SQLite database
    QString InitDemo;           // make this database from the data file, then stop
    QString SqlDir;             // empty: sql/ next to the program
    QString SmsLog;             // the simulated SMS gateway's log
    QString SmsInbox;           // simulated replies from phones, "phone<TAB>text" lines
    QString FtpHost;            // these four replace the stored login-answer settings
    int FtpPort = 0;
    QString WebRoot;  // the HTTP root of the uploads: images/, ShareFiles/, Heads/
    QString ShareDir; // the FTP root on this machine, for checking shared files
    bool RefuseSecondLogin = false;
    QString TlsCert; // both set: the port serves TLS only
    QString TlsKey;
    int TlsHandshakeTimeoutMs = 10000;
    QString CodePage = QStringLiteral("GBK");
    int MaxConnections = 1000;
    TSessionLimits Limits;
    bool HelpRequested = false;

    // Reads the arguments (the program name first). On a mistake returns
    // false and error says which option is wrong.
    bool Parse(const QStringList& arguments, QString* error);
    static QString HelpText();
};
