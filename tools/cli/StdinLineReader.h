#pragma once

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>

// Reads standard input (or any file descriptor) without blocking the event
// loop and hands it on line by line (UTF-8, CR LF or LF).
class TStdinLineReader : public QObject {
    Q_OBJECT

public:
    explicit TStdinLineReader(int fd = 0, QObject* parent = nullptr);

    // Starts reading; lines arrive from the event loop.
    void Start();

signals:
    void LineRead(const QString& line);
    void Finished(); // end of input

private:
    void ReadAvailable();

    int FFd;
    QSocketNotifier* FNotifier = nullptr;
    QByteArray FPartial;
};
