// lumora-server: the reference central server. Listens on 127.0.0.1:8821
// unless told otherwise and logs to stderr.

#include "CentralServer.h"
#include "ServerLog.h"
#include "ServerOptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QHostAddress>
#include <cstdio>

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
    const QString usersFile = options.UsersFile.isEmpty()
                                  ? QDir(QCoreApplication::applicationDirPath())
                                        .filePath(QStringLiteral("demo-users.json"))
                                  : options.UsersFile;

    TCentralServer server;
    if (!server.Directory().Load(usersFile, &error)) {
        qCCritical(lcServer).noquote() << "cannot load the data file:" << error;
        return 1;
    }
    server.SetLimits(options.Limits);
    server.SetCodePage(options.CodePage);
    server.SetMaxConnections(options.MaxConnections);
    const QHostAddress address(options.Host);
    if (!server.Listen(address, options.Port)) {
        qCCritical(lcServer).noquote()
            << "cannot listen on" << options.Host << options.Port << ":" << server.ErrorString();
        return 1;
    }
    if (!address.isLoopback())
        qCWarning(lcServer).noquote() << "listening beyond this machine: the accounts of"
                                      << usersFile << "are reachable from the network";
    qCInfo(lcServer).noquote()
        << QStringLiteral("listening on %1:%2 with %3 users and %4 rooms from %5, code page %6")
               .arg(server.Address().toString())
               .arg(server.Port())
               .arg(server.Directory().Users().size())
               .arg(server.Directory().Rooms().size())
               .arg(usersFile, options.CodePage);
    return QCoreApplication::exec();
}
