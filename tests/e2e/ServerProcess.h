#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

// A real lumora-server process (the program built beside the tests) on a
// loopback port it picks itself, with a database of its own, for tests that need the
// server to die and come back: KillHard() is SIGKILL, Restart() starts it
// again on the same port and database.
class TServerProcess {
public:
    // The program beside the test executable.
    static QString Program();
    // Makes a fresh database from the demo data (demo-users.json beside the
    // program); false when lumora-server fails.
    static bool MakeDemoDatabase(const QString& fileName, QString* error = nullptr);
    // A fresh demo database "demo.db" in `folder` and a server started on it;
    // null, with the reason in `error`, when a step fails.
    static std::unique_ptr<TServerProcess> StartDemo(const QString& folder, QString* error,
                                                     const QStringList& extraArguments = {});
    // A loopback port nobody listens on right now (another process may take
    // it before it is used: servers under test pick their own).
    static quint16 FreePort();

    TServerProcess(QString database, QStringList extraArguments = {});
    ~TServerProcess();
    TServerProcess(const TServerProcess&) = delete;
    TServerProcess& operator=(const TServerProcess&) = delete;

    // Starts the server and waits until it accepts connections (10 s at most).
    bool Start();
    void KillHard();
    bool Restart() { return Start(); }
    // Sends SIGTERM and waits for the end.
    void Stop();
    bool IsRunning() const { return FProcess.state() != QProcess::NotRunning; }

    quint16 Port() const { return FPort; }
    QString Database() const { return FDatabase; }
    QString SmsLog() const { return FDatabase + QStringLiteral(".sms.log"); }
    // Lines "phone<TAB>text" appended here reach the client as replies.
    QString SmsInbox() const { return FDatabase + QStringLiteral(".sms-inbox.txt"); }
    // What the server wrote to stderr so far (its log).
    QString Log();

    // Points the client objects of this process at the server: writes the
    // option file of the current data folder.
    bool WriteClientOptions() const;

private:
    QString FDatabase;
    QStringList FExtra;
    quint16 FPort = 0;
    QProcess FProcess;
    QString FLog;
};
