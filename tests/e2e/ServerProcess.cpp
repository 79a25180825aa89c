#include "ServerProcess.h"

#include <PathInfo.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

QString TServerProcess::Program() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("lumora-server"));
}

bool TServerProcess::MakeDemoDatabase(const QString& fileName, QString* error) {
    QProcess make;
    make.start(Program(), {QStringLiteral("--init-demo"), fileName});
    const bool ok = make.waitForFinished(30000) && make.exitStatus() == QProcess::NormalExit &&
                    make.exitCode() == 0;
    if (!ok && error)
        *error = QString::fromUtf8(make.readAllStandardError()) + make.errorString();
    return ok;
}

std::unique_ptr<TServerProcess> TServerProcess::StartDemo(const QString& folder, QString* error,
                                                          const QStringList& extraArguments) {
    const QString database = QDir(folder).filePath(QStringLiteral("demo.db"));
    if (!MakeDemoDatabase(database, error))
        return nullptr;
    auto server = std::make_unique<TServerProcess>(database, extraArguments);
    if (!server->Start()) {
        if (error)
            *error = server->Log();
        return nullptr;
    }
    return server;
}

quint16 TServerProcess::FreePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

TServerProcess::TServerProcess(QString database, QStringList extraArguments)
    : FDatabase(std::move(database)), FExtra(std::move(extraArguments)) {}

TServerProcess::~TServerProcess() {
    Stop();
}

bool TServerProcess::Start() {
    if (IsRunning())
        return true;
    // The first start lets the server pick a free port and reads it from
    // its log: a port probed here and bound later could be taken by a test
    // running beside this one. A restart comes back on the same port.
    QStringList arguments{QStringLiteral("--host"),      QStringLiteral("127.0.0.1"),
                          QStringLiteral("--port"),      QString::number(FPort),
                          QStringLiteral("--db"),        FDatabase,
                          QStringLiteral("--sms-log"),   SmsLog(),
                          QStringLiteral("--sms-inbox"), SmsInbox()};
    arguments += FExtra;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("lumora.server.info=true"));
    FProcess.setProcessEnvironment(env);
    FProcess.start(Program(), arguments);
    if (!FProcess.waitForStarted(10000))
        return false;
    QElapsedTimer clock;
    clock.start();
    if (FPort == 0) {
        static const QRegularExpression listening(
            QStringLiteral(R"(listening on 127\.0\.0\.1:(\d+))"));
        while (FPort == 0 && clock.elapsed() < 10000 && IsRunning()) {
            FProcess.waitForReadyRead(200);
            const QRegularExpressionMatch m = listening.match(Log());
            if (m.hasMatch())
                FPort = static_cast<quint16>(m.captured(1).toUInt());
        }
        if (FPort == 0)
            return false;
    }
    while (clock.elapsed() < 10000 && IsRunning()) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, FPort);
        if (socket.waitForConnected(200)) {
            socket.disconnectFromHost();
            return true;
        }
        QThread::msleep(50);
    }
    return false;
}

void TServerProcess::KillHard() {
    if (!IsRunning())
        return;
    FProcess.kill();
    FProcess.waitForFinished(10000);
    Log();
}

void TServerProcess::Stop() {
    if (!IsRunning())
        return;
    FProcess.terminate();
    if (!FProcess.waitForFinished(10000)) {
        FProcess.kill();
        FProcess.waitForFinished(10000);
    }
}

QString TServerProcess::Log() {
    FLog += QString::fromUtf8(FProcess.readAllStandardError());
    return FLog;
}

bool TServerProcess::WriteClientOptions() const {
    QFile ini(PathInfo().ConfigFile());
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    ini.write(QStringLiteral("[Server]\r\nHost=127.0.0.1\r\nPort=%1\r\n").arg(FPort).toLatin1());
    return true;
}
