#include "TalkReceive.h"

#include <FontDescriptor.h>

bool IsOwnTalkMessage(const TMessageItem& item, const QString& ownUserId) {
    return !ownUserId.isEmpty() && item.FromUser.compare(ownUserId, Qt::CaseInsensitive) == 0;
}

QString TalkPartyOf(const TMessageItem& item, const QString& ownUserId) {
    return IsOwnTalkMessage(item, ownUserId) ? item.ToUser : item.FromUser;
}

bool PlaysTalkSound(const TMessageItem& item, const QString& ownUserId, bool soundOn) {
    return soundOn && !IsOwnTalkMessage(item, ownUserId);
}

QString UsableFontText(const QString& fontJson) {
    try {
        JsonToFont(fontJson);
        return fontJson;
    } catch (const TFontError&) {
        return FontToJson(TFontDescriptor{});
    }
}

TTalkReceived PrepareTalkMessage(const TMessageItem& item, const QString& waitImgFile,
                                 const QString& imageWebRoot, const QString& facePath) {
    TTalkReceived r;
    r.Content =
        PrepareMessageContent(item.Content, item.ImgData, waitImgFile, imageWebRoot, facePath);
    r.FontString = UsableFontText(item.FontString);
    return r;
}
