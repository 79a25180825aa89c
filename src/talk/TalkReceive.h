#pragma once

#include <MessageHtml.h>
#include <MessageItem.h>
#include <QString>

// What the main window does with a received one-to-one message.

// The contact whose window shows the message: for the echo of one's own
// message its addressee, otherwise its sender.
QString TalkPartyOf(const TMessageItem& item, const QString& ownUserId);
bool IsOwnTalkMessage(const TMessageItem& item, const QString& ownUserId);
// The one-to-one sound plays for other people's messages when switched on.
bool PlaysTalkSound(const TMessageItem& item, const QString& ownUserId, bool soundOn);

// The font text a message is shown and stored with: the sender's, or the
// default font when the sender's is empty or malformed (the message itself
// is never dropped for its font).
QString UsableFontText(const QString& fontJson);

// The message made ready: Display for the talk window (waiting pictures),
// History for the local history (pictures at their web addresses), and the
// font text fixed as above.
struct TTalkReceived {
    TMessageContent Content;
    QString FontString;
};
TTalkReceived PrepareTalkMessage(const TMessageItem& item, const QString& waitImgFile,
                                 const QString& imageWebRoot, const QString& facePath);
