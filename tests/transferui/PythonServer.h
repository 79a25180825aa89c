#pragma once

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

// A Python server that prints the port it took on its first lines.
class TPythonServer {
public:
    bool Start(const QStringList& args, const QRegularExpression& portLine,
               const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
        FProcess.setProcessEnvironment(env);
        FProcess.setProcessChannelMode(QProcess::MergedChannels);
        FProcess.start(QStringLiteral("/usr/bin/python3"), args);
        QByteArray out;
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            FProcess.waitForReadyRead(500);
            out += FProcess.readAll();
            const QRegularExpressionMatch m = portLine.match(QString::fromUtf8(out));
            if (m.hasMatch()) {
                FPort = m.captured(1).toInt();
                return FPort > 0;
            }
            if (FProcess.state() == QProcess::NotRunning)
                return false;
        }
        return false;
    }
    int Port() const { return FPort; }
    // Ends the server at once, as a crash would.
    void Kill() {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished(5000);
        }
    }
    ~TPythonServer() { Kill(); }

private:
    QProcess FProcess;
    int FPort = 0;
};
