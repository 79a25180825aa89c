#pragma once

#include <QChar>
#include <QString>

// Key and leave rules of the assistant's number fields and the composer's
// price edits.
enum class TTradeField { Capital, Scale, Scale2, Period, Entry, Stop };

// The assistant's number fields take digits, the point and backspace.
bool IsTradeNumberKey(QChar c);
// The composer's price edits take digits and backspace only: a blank inside
// a price would cut the hidden string's pair in two at the receiver.
bool IsComposerPriceKey(QChar c);

// A field's text after the user leaves it, and the message to show (empty:
// none). Empty capital, period and coefficients get their defaults; a
// coefficient above 100 is refused with its message and becomes 1. Values
// that are no number stay as typed and are refused when used.
struct TLeaveResult {
    QString Text;
    QString Message;
};
TLeaveResult ApplyLeaveDefault(TTradeField field, const QString& text);
