#include "ScriptServer.h"

#include <QDeadlineTimer>

bool TScriptServer::Start(const QString& scriptPath, const QStringList& args,
                          const QProcessEnvironment& extraEnv, const QString& stderrFile) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(extraEnv);
    FProcess.setProcessEnvironment(env);
    FProcess.setProcessChannelMode(QProcess::SeparateChannels);
    FProcess.setStandardErrorFile(stderrFile.isEmpty() ? QProcess::nullDevice() : stderrFile);
    FProcess.start(QStringLiteral("/usr/bin/python3"), QStringList{scriptPath} + args);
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

TScriptServer::~TScriptServer() {
    if (FProcess.state() != QProcess::NotRunning) {
        FProcess.kill();
        FProcess.waitForFinished(5000);
    }
}
