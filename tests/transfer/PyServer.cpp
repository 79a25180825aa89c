#include "PyServer.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>

QString TransferScriptsDir() {
    return QStringLiteral(LUMORA_TRANSFER_SCRIPTS);
}

bool TPyServer::Start(const QString& script, const QStringList& args, const QString& ftpUser,
                      const QString& ftpPassword) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LUMORA_TEST_FTP_USER"), ftpUser);
    env.insert(QStringLiteral("LUMORA_TEST_FTP_PASSWORD"), ftpPassword);
    FProcess.setProcessEnvironment(env);
    FProcess.setProcessChannelMode(QProcess::SeparateChannels);
    FProcess.setStandardErrorFile(QProcess::nullDevice());
    FProcess.start(QStringLiteral("/usr/bin/python3"),
                   QStringList{TransferScriptsDir() + u'/' + script} + args);
    QDeadlineTimer deadline(30000); // python starts slowly on a busy machine
    QByteArray out;
    while (!deadline.hasExpired()) {
        if (!FProcess.waitForReadyRead(
                static_cast<int>(std::max<qint64>(1, deadline.remainingTime()))))
            return false;
        out += FProcess.readAllStandardOutput();
        const int at = out.indexOf("PORT ");
        const int end = out.indexOf('\n', at);
        if (at >= 0 && end > at) {
            FPort = out.mid(at + 5, end - at - 5).trimmed().toInt();
            return FPort > 0;
        }
    }
    return false;
}

TPyServer::~TPyServer() {
    if (FProcess.state() != QProcess::NotRunning) {
        FProcess.kill();
        FProcess.waitForFinished(5000);
    }
}
