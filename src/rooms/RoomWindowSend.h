#pragma once

#include "FontDescriptor.h"
#include "MessageItem.h"
#include "OrderItem.h"
#include "PictureList.h"

#include <QString>
#include <optional>
#include <vector>

// What a room window sends, built without widgets so every rule is checked
// before anything leaves.

struct TRoomSender {
    QString UserId;
    int UserType = 0;
    bool IBTeach = false;
};

struct TRoomRecipient {
    QString UserId;
    int UserType = 0;
};

// A picture put into the message editor and not sent yet.
struct TPendingPicture {
    QString LocalFile;
    QString Md5; // lower-case hexadecimal digest of the file's contents
};

struct TRoomMessageDraft {
    int RoomID = 0;
    QString Deptid;
    TRoomSender From;
    QString Text; // as typed
    TFontDescriptor Font;
    std::optional<TRoomRecipient> To; // none: everybody
    TPictureList Pictures;            // inserted since the last send
};

enum class TRoomSendRefusal { None, EmptyText, ToSelf };

struct TRoomMessageOutcome {
    TRoomSendRefusal Refusal = TRoomSendRefusal::None;
    TMessageItem Item;
    std::vector<TPictureUpload> Uploads;
};

// Refuses an empty text and a one-to-one message to oneself before anything
// is built; otherwise the message with its picture list ({"imagelist":[]}
// when there are no pictures) and the uploads it needs: pictures whose file
// is gone or whose tag was deleted from the text are left out, and a picture
// inserted twice goes once.
TRoomMessageOutcome BuildRoomMessage(const TRoomMessageDraft& draft);
QString RefusalText(TRoomSendRefusal refusal);

// An instruction; none when the trimmed text is empty.
std::optional<TOrderItem> BuildRoomOrder(int roomId, const QString& deptId, const QString& text,
                                         const TFontDescriptor& font, const QString& hideString);

// The room notice fragment; none when the trimmed text is empty. The text
// goes in untrimmed.
std::optional<QString> BuildRoomNotice(const QString& text, const TFontDescriptor& font);
constexpr int RoomNoticeType = 2;
QString EmptyNoticeText();

// The microblog posts that go with a message or an instruction: first to the
// service's account (with the sender's nickname), then to the teacher's.
struct TMicroblogTexts {
    QString Official;
    QString Teacher;
};
TMicroblogTexts MessageMicroblogTexts(const QString& nickName, const QString& webSiteRoot,
                                      const QString& userId, const QString& text);
TMicroblogTexts InstructionMicroblogTexts(const QString& nickName, const QString& text);
