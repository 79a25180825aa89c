#include "PyServer.h"

#include <QProcessEnvironment>

QString TransferScriptsDir() {
    return QStringLiteral(LUMORA_TRANSFER_SCRIPTS);
}

bool TPyServer::Start(const QString& script, const QStringList& args, const QString& ftpUser,
                      const QString& ftpPassword) {
    QProcessEnvironment env;
    env.insert(QStringLiteral("LUMORA_TEST_FTP_USER"), ftpUser);
    env.insert(QStringLiteral("LUMORA_TEST_FTP_PASSWORD"), ftpPassword);
    return FServer.Start(TransferScriptsDir() + u'/' + script, args, env);
}
