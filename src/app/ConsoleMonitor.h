#pragma once

#include <QObject>
#include <QString>
#include <QTextStream>

class TZelAppClient;

// Drives one client session from the console: logs in, signs on to the room
// service, enters the first room it is offered, greets it, and prints every
// event of the client object as one line.
class TConsoleMonitor : public QObject {
    Q_OBJECT

public:
    TConsoleMonitor(TZelAppClient& client, QTextStream& out, QObject* parent = nullptr);

    void Start(const QString& userId, const QString& password, const QString& greeting);

signals:
    // The session ended (login refused, connection lost); code is the exit code.
    void Finished(int code);

private:
    void Wire();
    void Print(const QString& line);

    TZelAppClient& FClient;
    QTextStream& FOut;
    QString FGreeting;
    bool FEnteredRoom = false;
};
