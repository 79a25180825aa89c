#pragma once

#include <PhoneMesItem.h>
#include <QDateTime>
#include <QString>

class TSmsReceiverList;

// What "发送" decides, in this order: a signature that leaves no room, an
// empty text, no receiver with a number, a balance below the number of rows
// (rows, not numbers: the server charges what the list shows), a text over
// the limit; otherwise the SMS to send.
class TSmsSendCheck {
public:
    enum class TVerdict { Send, SignatureTooLong, EmptyContent, NoReceiver, OverBalance, TooLong };

    struct TInput {
        QString Content;
        const TSmsReceiverList* Receivers = nullptr;
        int Balance = 0;
        int Limit = 0;
        QDateTime SendDate;
        bool IsOnTime = false;
    };

    static TSmsSendCheck Check(const TInput& input);

    TVerdict Verdict() const { return FVerdict; }
    bool MaySend() const { return FVerdict == TVerdict::Send; }
    // The box text of a refusal; empty when the window only focuses a
    // control (an empty text) or sends.
    QString Text() const { return FText; }
    // Filled when the verdict is Send.
    const TPhoneMesItem& Item() const { return FItem; }

private:
    TVerdict FVerdict = TVerdict::EmptyContent;
    QString FText;
    TPhoneMesItem FItem;
};
