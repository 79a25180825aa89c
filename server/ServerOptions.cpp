#include "ServerOptions.h"

#include <CodePage.h>
#include <QCommandLineParser>
#include <QHostAddress>

namespace {

const QCommandLineOption HostOption(QStringLiteral("host"),
                                    QStringLiteral("Address to listen on (default 127.0.0.1)."),
                                    QStringLiteral("address"));
const QCommandLineOption PortOption(QStringLiteral("port"),
                                    QStringLiteral("TCP port (default 8821; 0 picks a free one)."),
                                    QStringLiteral("port"));
const QCommandLineOption UsersOption(
    QStringLiteral("users"),
    QStringLiteral("Data file of accounts and rooms (default demo-users.json beside the program)."),
    QStringLiteral("file"));
const QCommandLineOption CodePageOption(QStringLiteral("codepage"),
                                        QStringLiteral("Code page of the wire (default GBK)."),
                                        QStringLiteral("name"));
const QCommandLineOption MaxFrameOption(QStringLiteral("max-frame-bytes"),
                                        QStringLiteral("Largest frame accepted (default 1048576)."),
                                        QStringLiteral("bytes"));
const QCommandLineOption LoginTimeoutOption(
    QStringLiteral("login-timeout"),
    QStringLiteral("Seconds a connection may stay without login (default 60; 0: no limit)."),
    QStringLiteral("seconds"));
const QCommandLineOption IdleTimeoutOption(
    QStringLiteral("idle-timeout"),
    QStringLiteral("Seconds of silence before a connection is closed (default 120; 0: no limit)."),
    QStringLiteral("seconds"));
const QCommandLineOption
    MaxConnectionsOption(QStringLiteral("max-connections"),
                         QStringLiteral("Connections served at once (default 1000)."),
                         QStringLiteral("count"));

const QCommandLineOption MaxFailedPerAddressOption(
    QStringLiteral("max-failed-logins-per-address"),
    QStringLiteral("Failed logins from one address within a minute after which its logins are "
                   "refused unchecked for the rest of that minute (default 20; 0: no limit)."),
    QStringLiteral("count"));

const QCommandLineOption
    DbOption(QStringLiteral("db"),
             QStringLiteral("Run from this SQLite database (see --init-demo)."),
             QStringLiteral("file"));
const QCommandLineOption
    InitDemoOption(QStringLiteral("init-demo"),
                   QStringLiteral("Make a new database from the data file (--users) and stop."),
                   QStringLiteral("file"));
const QCommandLineOption SqlDirOption(
    QStringLiteral("sql-dir"),
    QStringLiteral(
        "Folder of crm-schema.sql and server-schema.sql (default sql/ beside the program)."),
    QStringLiteral("folder"));
const QCommandLineOption
    SmsLogOption(QStringLiteral("sms-log"),
                 QStringLiteral("File where the simulated SMS gateway writes what it sends."),
                 QStringLiteral("file"));
const QCommandLineOption SmsInboxOption(
    QStringLiteral("sms-inbox"),
    QStringLiteral("File of simulated replies from phones: each line \"phone<TAB>text\" appended "
                   "to it goes to the online user who last sent an SMS to that phone."),
    QStringLiteral("file"));
const QCommandLineOption FtpHostOption(QStringLiteral("ftp-host"),
                                       QStringLiteral("FTP host told to clients for uploads."),
                                       QStringLiteral("address"));
const QCommandLineOption FtpPortOption(QStringLiteral("ftp-port"),
                                       QStringLiteral("FTP port told to clients for uploads."),
                                       QStringLiteral("port"));
const QCommandLineOption WebRootOption(
    QStringLiteral("web-root"),
    QStringLiteral("HTTP address of the FTP root; clients fetch images/, ShareFiles/ and Heads/ "
                   "under it."),
    QStringLiteral("url"));
const QCommandLineOption ShareDirOption(
    QStringLiteral("share-dir"),
    QStringLiteral("The FTP root folder, when it is on this machine: a finished upload must lie "
                   "there under ShareFiles/ with its registered size, and a deleted file's bytes "
                   "go when no record uses them."),
    QStringLiteral("folder"));
const QCommandLineOption RefuseSecondLoginOption(
    QStringLiteral("refuse-second-login"),
    QStringLiteral("Answer \"already logged in\" (errorid 1) to a login of an account that is "
                   "online, instead of taking the account over."));

const QCommandLineOption TlsCertOption(
    QStringLiteral("tls-cert"),
    QStringLiteral("Serve TLS (only) with this PEM certificate, the server's own first and any "
                   "chain after it; needs --tls-key."),
    QStringLiteral("pem"));
const QCommandLineOption TlsKeyOption(QStringLiteral("tls-key"),
                                      QStringLiteral("The unencrypted PEM private key of "
                                                     "--tls-cert."),
                                      QStringLiteral("pem"));
const QCommandLineOption TlsHandshakeTimeoutOption(
    QStringLiteral("tls-handshake-timeout"),
    QStringLiteral("Seconds a new connection has to finish its TLS handshake (default 10)."),
    QStringLiteral("seconds"));

void AddOptions(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        QStringLiteral("LumoraTrade reference central server (demo and integration tests)."));
    parser.addHelpOption();
    for (const QCommandLineOption& option :
         {HostOption, PortOption, UsersOption, CodePageOption, MaxFrameOption, LoginTimeoutOption,
          IdleTimeoutOption, MaxConnectionsOption, MaxFailedPerAddressOption, DbOption,
          InitDemoOption, SqlDirOption, SmsLogOption, SmsInboxOption, FtpHostOption, FtpPortOption,
          WebRootOption, ShareDirOption, RefuseSecondLoginOption})
        parser.addOption(option);
    for (const QCommandLineOption& option :
         {TlsCertOption, TlsKeyOption, TlsHandshakeTimeoutOption})
        parser.addOption(option);
}

// A whole number within [low, high], or false.
bool ReadNumber(const QCommandLineParser& parser, const QCommandLineOption& option, qint64 low,
                qint64 high, qint64* value, QString* error) {
    if (!parser.isSet(option))
        return true;
    bool ok = false;
    const qint64 n = parser.value(option).toLongLong(&ok);
    if (!ok || n < low || n > high) {
        *error = QStringLiteral("--%1 must be a number from %2 to %3")
                     .arg(option.names().constFirst())
                     .arg(low)
                     .arg(high);
        return false;
    }
    *value = n;
    return true;
}

} // namespace

bool TServerOptions::Parse(const QStringList& arguments, QString* error) {
    QCommandLineParser parser;
    AddOptions(parser);
    QString ignored;
    if (!error)
        error = &ignored;
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return false;
    }
    if (!parser.positionalArguments().isEmpty()) {
        *error =
            QStringLiteral("unexpected argument: ") + parser.positionalArguments().constFirst();
        return false;
    }
    HelpRequested = parser.isSet(QStringLiteral("help"));
    if (parser.isSet(HostOption)) {
        Host = parser.value(HostOption);
        if (QHostAddress(Host).isNull()) {
            *error = QStringLiteral("--host must be a numeric address, not \"%1\"").arg(Host);
            return false;
        }
    }
    if (parser.isSet(UsersOption))
        UsersFile = parser.value(UsersOption);
    Database = parser.value(DbOption);
    InitDemo = parser.value(InitDemoOption);
    SqlDir = parser.value(SqlDirOption);
    SmsLog = parser.value(SmsLogOption);
    SmsInbox = parser.value(SmsInboxOption);
    FtpHost = parser.value(FtpHostOption);
    WebRoot = parser.value(WebRootOption);
    ShareDir = parser.value(ShareDirOption);
    RefuseSecondLogin = parser.isSet(RefuseSecondLoginOption);
    TlsCert = parser.value(TlsCertOption);
    TlsKey = parser.value(TlsKeyOption);
    if (TlsCert.isEmpty() != TlsKey.isEmpty()) {
        *error = QStringLiteral("--tls-cert and --tls-key go together");
        return false;
    }
    if (!Database.isEmpty() && parser.isSet(UsersOption)) {
        *error = QStringLiteral("--db and --users exclude each other");
        return false;
    }
    if (!WebRoot.isEmpty() && !WebRoot.endsWith(QLatin1Char('/')))
        WebRoot += QLatin1Char('/');
    if (parser.isSet(CodePageOption)) {
        CodePage = parser.value(CodePageOption);
        if (!TCodePage::IsKnown(CodePage)) {
            *error = QStringLiteral("--codepage: unknown code page \"%1\"").arg(CodePage);
            return false;
        }
    }
    qint64 port = Port;
    qint64 maxFrame = Limits.MaxFrameBytes;
    qint64 loginTimeout = Limits.LoginTimeoutMs / 1000;
    qint64 idleTimeout = Limits.IdleTimeoutMs / 1000;
    qint64 failedPerAddress = Limits.MaxFailedLoginsPerAddress;
    qint64 maxConnections = MaxConnections;
    qint64 ftpPort = FtpPort;
    qint64 tlsHandshakeTimeout = TlsHandshakeTimeoutMs / 1000;
    constexpr qint64 day = 24 * 3600;
    if (!ReadNumber(parser, PortOption, 0, 65535, &port, error) ||
        !ReadNumber(parser, MaxFrameOption, 1024, 256 * 1024 * 1024, &maxFrame, error) ||
        !ReadNumber(parser, LoginTimeoutOption, 0, day, &loginTimeout, error) ||
        !ReadNumber(parser, IdleTimeoutOption, 0, day, &idleTimeout, error) ||
        !ReadNumber(parser, MaxConnectionsOption, 1, 100000, &maxConnections, error) ||
        !ReadNumber(parser, MaxFailedPerAddressOption, 0, 100000, &failedPerAddress, error) ||
        !ReadNumber(parser, FtpPortOption, 1, 65535, &ftpPort, error) ||
        !ReadNumber(parser, TlsHandshakeTimeoutOption, 1, 600, &tlsHandshakeTimeout, error))
        return false;
    Port = static_cast<quint16>(port);
    Limits.MaxFrameBytes = maxFrame;
    Limits.LoginTimeoutMs = static_cast<int>(loginTimeout * 1000);
    Limits.IdleTimeoutMs = static_cast<int>(idleTimeout * 1000);
    Limits.MaxFailedLoginsPerAddress = static_cast<int>(failedPerAddress);
    MaxConnections = static_cast<int>(maxConnections);
    FtpPort = static_cast<int>(ftpPort);
    TlsHandshakeTimeoutMs = static_cast<int>(tlsHandshakeTimeout * 1000);
    return true;
}

QString TServerOptions::HelpText() {
    QCommandLineParser parser;
    AddOptions(parser);
    return parser.helpText();
}
