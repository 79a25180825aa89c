#pragma once

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTimer>

class TServerContext;

// Simulated replies from phones. Each line appended to the inbox file,
// "phone<TAB>text", is delivered as a reply (10024) to the online user who
// last sent an SMS to that phone, then forgotten. Lines already in the file
// when watching starts are not replies to anything sent since, and are
// skipped. A demo or a test appends lines; nothing else is written.
class TSmsInbox : public QObject {
    Q_OBJECT

public:
    static constexpr int PollIntervalMs = 200;
    // A longer line is not an SMS; it is dropped.
    static constexpr int MaxLineBytes = 4096;

    explicit TSmsInbox(TServerContext& context, QObject* parent = nullptr);

    // Starts watching the file; an empty name stops.
    void SetFile(const QString& fileName);
    QString File() const { return FFile; }

    // Reads what was appended since the last look and delivers it.
    void Poll();
    int DeliveredCount() const { return FDelivered; }

private:
    void Deliver(const QByteArray& line);
    // Whether the file still holds what was read up to the offset: a file
    // cut and written again may have grown past it.
    bool StillAppended(QFile& inbox) const;

    TServerContext& FContext;
    QString FFile;
    qint64 FOffset = 0;
    QByteArray FTail; // the last bytes before the offset
    QTimer FTimer;
    int FDelivered = 0;
};
