#include "RoomMessageContent.h"

TMessageContent PrepareRoomMessage(const TMessageItem& item, const QString& waitImgFile,
                                   const QString& imageWebRoot, const QString& facePath) {
    TMessageContent content =
        PrepareMessageContent(item.Content, item.ImgData, waitImgFile, imageWebRoot, facePath);
    if (item.IsHistory)
        content.Display = content.History;
    return content;
}
