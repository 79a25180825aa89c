#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QMediaPlayer;
class QTimer;

// Asks the media framework for the lengths of files whose headers told
// nothing (formats the header reader does not know), one file at a time and
// without waiting: each is opened, its length taken once known, and closed.
// A file that cannot be opened, or gives no length within a few seconds,
// counts as 0.
class TMusicLengthProbe : public QObject {
    Q_OBJECT
public:
    explicit TMusicLengthProbe(QObject* parent = nullptr);
    ~TMusicLengthProbe() override;

    void Add(const QString& file);
    bool IsIdle() const { return FCurrent.isEmpty() && FQueue.isEmpty(); }

signals:
    void Measured(const QString& file, qint64 ms);
    // The queue has run empty.
    void Idle();

private:
    void Next();
    void Done(qint64 ms);

    QMediaPlayer* FPlayer = nullptr;
    QTimer* FTimeout = nullptr;
    QStringList FQueue;
    QString FCurrent;
};
