#include "StdinLineReader.h"

#include <QString>
#include <cerrno>
#include <unistd.h>

TStdinLineReader::TStdinLineReader(int fd, QObject* parent) : QObject(parent), FFd(fd) {}

void TStdinLineReader::Start() {
    if (FNotifier)
        return;
    FNotifier = new QSocketNotifier(FFd, QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &TStdinLineReader::ReadAvailable);
}

void TStdinLineReader::ReadAvailable() {
    char buffer[16 * 1024];
    const ssize_t n = ::read(FFd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    if (n <= 0) {
        FNotifier->setEnabled(false);
        if (!FPartial.isEmpty())
            emit LineRead(QString::fromUtf8(std::exchange(FPartial, QByteArray())));
        emit Finished();
        return;
    }
    FPartial.append(buffer, n);
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = FPartial.indexOf('\n', start);
        if (end < 0)
            break;
        QByteArray line = FPartial.mid(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        start = end + 1;
        emit LineRead(QString::fromUtf8(line));
    }
    FPartial.remove(0, start);
}
