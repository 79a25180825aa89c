#pragma once

#include <FontDescriptor.h>
#include <ImageItem.h>
#include <MeInfo.h>
#include <MessageItem.h>
#include <PictureList.h>
#include <QString>
#include <optional>
#include <vector>

// What a talk window sends, decided without widgets.

// Why a message does not leave, in the order the checks run.
enum class TTalkRefusal { None, Empty, NoContact, Offline, NoDisturb };

// The checks before anything is built: a blank text, then a contact that is
// not online (or not in the contact list at all: the window keeps only the
// contact's ID, and a record that is gone reads as offline), then a
// customer writing to someone who asked not to be disturbed.
TTalkRefusal CheckTalkSend(const QString& text, const TMeInfo* contact, int ownUserType);
// The box text of a refusal; empty for none and for a blank text (that one
// only puts the caret back into the input box).
QString TalkRefusalText(TTalkRefusal refusal);

// The pictures of the message being composed (shared with the room window).
using TTalkUpload = TPictureUpload;
using TTalkPictureList = TPictureList;

// {"imagelist":[{"filename":...},...]}; an empty array without pictures.
QString TalkPictureListText(const std::vector<TTalkUpload>& uploads);

struct TTalkDraft {
    TMeInfo From;     // the signed-in user
    QString ToUserID; // the contact, as the window knows it
    QString ToDeptid;
    QString Text; // as typed
    TFontDescriptor Font;
};

struct TTalkOutcome {
    TMessageItem Item;
    std::vector<TTalkUpload> Uploads;
};

// The message and its uploads; call after CheckTalkSend said None.
TTalkOutcome BuildTalkMessage(const TTalkDraft& draft, const TTalkPictureList& pictures);

// A picture file as an inserted picture: its path and the digest of its
// content; none when the file cannot be read.
std::optional<TImageItem> MakeImageItem(const QString& fileName);
