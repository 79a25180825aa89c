#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The simulated SMS gateway: what would go to the operator's gateway is
// appended to a log file instead, one line per message and recipient list
// ("time<TAB>sender<TAB>numbers<TAB>text"), so demos and tests can see what
// was sent. Without a log file the messages are only counted.
class TSmsGateway {
public:
    void SetLogFile(const QString& fileName) { FLogFile = fileName; }
    QString LogFile() const { return FLogFile; }

    // Returns false when the log cannot be written: the sender is then not
    // charged.
    bool Send(const QString& senderId, const QStringList& numbers, const QString& text,
              const QString& when);
    int SentCount() const { return FSent; }
    // The user who last sent an SMS to the number (empty when nobody did
    // since the start): a reply from that phone is his.
    QString LastSenderTo(const QString& number) const { return FLastSender.value(number); }

private:
    QString FLogFile;
    int FSent = 0;
    QHash<QString, QString> FLastSender; // number -> sender's user ID
};
