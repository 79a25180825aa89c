#pragma once

#include <QString>

struct TMeInfo;

// The fixed rules of an SMS: how long its text may be and how a phone number
// is shown to whom.
namespace SmsRules {

// The gateway takes 70 characters per message, counted in UTF-16 units like
// QString::size(): a Chinese character is one, as is a Latin letter.
inline constexpr int MessageLength = 70;

// What the client object puts in front of every text: NickName[UserId]:
QString Signature(const TMeInfo& sender);

// How many characters the user may type: 70 minus the signature, never
// below 0. At 0 there is no room for a text and sending is refused.
int ContentLimit(const TMeInfo& sender);

// Department and super administrators see whole numbers; everybody else the
// first four characters and seven stars. An empty number stays empty.
QString DisplayPhone(const QString& phone, int viewerUserType);

// The window's texts.
QString LimitText(int limit);
QString CountText(int length);
QString BalanceText(int balance);
QString ReceiversCaption(int rows);
// Sending is refused when the signature leaves no room for a text.
QString SignatureTooLongText();

} // namespace SmsRules
