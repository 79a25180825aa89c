#pragma once

#include <MessageHtml.h>
#include <MessageItem.h>

// The two versions of a received room message's content: Display for the
// pane, History for the local history (pictures at their web addresses).
// A live message shows waiting pictures that the upload-end message swaps
// for the real ones; a replayed message's upload ended long ago and no
// upload-end message will come, so it shows the web addresses at once.
TMessageContent PrepareRoomMessage(const TMessageItem& item, const QString& waitImgFile,
                                   const QString& imageWebRoot, const QString& facePath);
