#include "TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

bool WaitUntil(const std::function<bool()>& pred, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        if (deadline.hasExpired())
            return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

QString SourceDir() {
    const QByteArray env = qgetenv("LUMORA_SOURCE_DIR");
    return env.isEmpty() ? QStringLiteral(LUMORA_TEST_SOURCE_DIR) : QString::fromLocal8Bit(env);
}
