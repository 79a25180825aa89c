#pragma once

#include <PhoneMesItem.h>
#include <QQueue>
#include <QString>

// The texts sent and not yet answered. The compose window closes as soon as
// it sends, so without this a text the server refuses would be lost: the
// server answers every SMS request in order, so each answer belongs to the
// oldest text still waiting. A refused text becomes the draft the next
// compose window starts with.
class TSmsOutbox {
public:
    // What the program does with a send result.
    struct TResult {
        bool RefreshBalance = false; // re-show the balance the client stored
        QString HintTitle;
        QString HintText; // plain text, for the hint popup
    };

    void Sent(const QString& content) { FWaiting.enqueue(content); }
    TResult Answered(const TPhoneMesItem& result);

    // A refused text waiting to be composed again, the oldest first; taking
    // it forgets it.
    bool HasDraft() const { return !FDrafts.isEmpty(); }
    QString TakeDraft();
    int WaitingCount() const { return static_cast<int>(FWaiting.size()); }
    // A lost link takes the answers with it: the waiting texts are kept as
    // the draft rather than dropped.
    void ConnectionLost();

private:
    void KeepAsDraft(const QString& content);

    QQueue<QString> FWaiting;
    QQueue<QString> FDrafts;
};
