// lumora-server: the reference central server. Listens on 127.0.0.1:8821
// unless told otherwise and logs to stderr.
//
//   lumora-server --init-demo demo.db            make the demo database
//   lumora-server --db demo.db [--sms-log f] [--sms-inbox f]   run from it
//   lumora-server --users demo-users.json        run from a data file (memory only)
//   ... --tls-cert server.pem --tls-key server.key   the same over TLS

#include "CentralServer.h"
#include "ServerLog.h"
#include "ServerOptions.h"
#include "SmsInbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <cstdio>

namespace {

// The login-answer settings given on the command line.
QMap<QString, QString> CommandLineSettings(const TServerOptions& options) {
    QMap<QString, QString> settings;
    if (!options.FtpHost.isEmpty())
        settings.insert(QStringLiteral("ftphost"), options.FtpHost);
    if (options.FtpPort > 0)
        settings.insert(QStringLiteral("ftpport"), QString::number(options.FtpPort));
    if (!options.WebRoot.isEmpty()) {
        settings.insert(QStringLiteral("imagewebroot"),
                        options.WebRoot + QStringLiteral("images/"));
        settings.insert(QStringLiteral("filewebroot"),
                        options.WebRoot + QStringLiteral("ShareFiles/"));
        settings.insert(QStringLiteral("friendlistwebroot"),
                        options.WebRoot + QStringLiteral("Heads/"));
    }
    return settings;
}

void ApplySettings(TServiceSettings& service, const QMap<QString, QString>& settings) {
    if (settings.contains(QStringLiteral("ftphost")))
        service.FtpHost = settings.value(QStringLiteral("ftphost"));
    if (settings.contains(QStringLiteral("ftpport")))
        service.FtpPort = settings.value(QStringLiteral("ftpport")).toInt();
    if (settings.contains(QStringLiteral("imagewebroot"))) {
        service.ImageWebRoot = settings.value(QStringLiteral("imagewebroot"));
        service.FileWebRoot = settings.value(QStringLiteral("filewebroot"));
        service.FriendListWebRoot = settings.value(QStringLiteral("friendlistwebroot"));
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lumora-server"));
    qSetMessagePattern(QStringLiteral("%{time yyyy-MM-dd hh:mm:ss} %{message}"));

    TServerOptions options;
    QString error;
    if (!options.Parse(QCoreApplication::arguments(), &error)) {
        std::fprintf(stderr, "lumora-server: %s\n\n%s", qPrintable(error),
                     qPrintable(TServerOptions::HelpText()));
        return 2;
    }
    if (options.HelpRequested) {
        std::fputs(qPrintable(TServerOptions::HelpText()), stdout);
        return 0;
    }
    const QDir programDir(QCoreApplication::applicationDirPath());
    const QString usersFile = options.UsersFile.isEmpty()
                                  ? programDir.filePath(QStringLiteral("demo-users.json"))
                                  : options.UsersFile;

    TCentralServer server;
    if (!options.InitDemo.isEmpty()) {
        QFile data(usersFile);
        if (!data.open(QIODevice::ReadOnly)) {
            qCCritical(lcServer).noquote()
                << "cannot read" << usersFile << ":" << data.errorString();
            return 1;
        }
        const QString sqlDir =
            options.SqlDir.isEmpty() ? programDir.filePath(QStringLiteral("sql")) : options.SqlDir;
        if (!server.Store().CreateFromData(options.InitDemo, sqlDir, data.readAll(), &error)) {
            qCCritical(lcServer).noquote() << "cannot make the database:" << error;
            return 1;
        }
        server.Store().SaveSettings(CommandLineSettings(options));
        qCInfo(lcServer).noquote() << "made" << options.InitDemo << "from" << usersFile;
        return 0;
    }

    QString source = usersFile;
    if (!options.Database.isEmpty()) {
        source = options.Database;
        if (!server.OpenStore(options.Database, &error)) {
            qCCritical(lcServer).noquote() << "cannot load the database:" << error;
            return 1;
        }
        server.Store().SaveSettings(CommandLineSettings(options));
    } else if (!server.Directory().Load(usersFile, &error)) {
        qCCritical(lcServer).noquote() << "cannot load the data file:" << error;
        return 1;
    }
    ApplySettings(server.Directory().Service(), CommandLineSettings(options));
    server.Sms().SetLogFile(options.SmsLog);
    TSmsInbox smsInbox(server.Context());
    smsInbox.SetFile(options.SmsInbox);
    server.FileShare().SetShareDir(options.ShareDir);
    server.SetLimits(options.Limits);
    server.SetCodePage(options.CodePage);
    server.SetMaxConnections(options.MaxConnections);
    server.SetRefuseSecondLogin(options.RefuseSecondLogin);
    if (!options.TlsCert.isEmpty()) {
        if (!server.SetTls(options.TlsCert, options.TlsKey, &error)) {
            qCCritical(lcServer).noquote() << "cannot serve TLS:" << error;
            return 1;
        }
        server.SetTlsHandshakeTimeoutMs(options.TlsHandshakeTimeoutMs);
    }
    const QHostAddress address(options.Host);
    if (!server.Listen(address, options.Port)) {
        qCCritical(lcServer).noquote()
            << "cannot listen on" << options.Host << options.Port << ":" << server.ErrorString();
        return 1;
    }
    if (!address.isLoopback())
        qCWarning(lcServer).noquote() << "listening beyond this machine: the accounts of" << source
                                      << "are reachable from the network";
    qCInfo(lcServer).noquote()
        << QStringLiteral("listening on %1:%2 with %3 users and %4 rooms from %5, code page %6")
                   .arg(server.Address().toString())
                   .arg(server.Port())
                   .arg(server.Directory().Users().size())
                   .arg(server.Directory().Rooms().size())
                   .arg(source, options.CodePage) +
               (server.Tls() ? QStringLiteral(", TLS only, certificate SHA-256 %1")
                                   .arg(server.TlsCertificateSha256())
                             : QStringLiteral(", plain TCP"));
    return QCoreApplication::exec();
}
