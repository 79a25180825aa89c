#pragma once

#include "RoomMusicSink.h"
#include "RoomWindowSend.h"

#include <QString>
#include <functional>

class QTextEdit;
class QWidget;

// Parts of the room window that come with later features. Each is one small
// interface the window calls; until one is installed its control stays
// visible but disabled with the later-feature tooltip.

// Uploads a sent message's pictures to the picture server.
class IRoomPictureUploader {
public:
    virtual ~IRoomPictureUploader() = default;
    virtual void StartUpload(int roomId, const TPictureUpload& upload) = 0;
};

// Lets the user pick a picture file, an emoticon or a screen area; each ends
// by handing a picture or an emoticon tag to the editor.
class IRoomPictureSource {
public:
    virtual ~IRoomPictureSource() = default;
    using TPicked = std::function<void(const TPendingPicture&)>;
    virtual void PickPicture(QWidget* anchor, TPicked picked) = 0;
};
class IRoomEmoticonPicker {
public:
    virtual ~IRoomEmoticonPicker() = default;
    virtual void PickEmoticon(QWidget* anchor, QTextEdit* editor) = 0;
};
class IRoomScreenCapture {
public:
    virtual ~IRoomScreenCapture() = default;
    virtual void Capture(bool hideMainWindow, IRoomPictureSource::TPicked picked) = 0;
};

// The instruction composer: a visible text and the hidden structured string.
class IRoomInstructionComposer {
public:
    virtual ~IRoomInstructionComposer() = default;
    using TComposed = std::function<void(const QString& text, const QString& hidden)>;
    virtual void Compose(QWidget* parent, TComposed composed) = 0;
};

// Posts to the service's and the teacher's microblog accounts.
class IRoomMicroblogPoster {
public:
    virtual ~IRoomMicroblogPoster() = default;
    virtual bool SendToOfficial(const QString& content, const QString& imageFile) = 0;
    virtual bool SendToTeacher(const QString& content, const QString& imageFile) = 0;
};

struct TRoomChatFeatures {
    IRoomPictureUploader* PictureUploader = nullptr;
    IRoomPictureSource* PictureSource = nullptr;
    IRoomEmoticonPicker* EmoticonPicker = nullptr;
    IRoomScreenCapture* ScreenCapture = nullptr;
    IRoomInstructionComposer* InstructionComposer = nullptr;
    IRoomMusicControl* MusicControl = nullptr;
    IRoomMicroblogPoster* MicroblogPoster = nullptr;
    QString WebSiteRoot; // the service's web site, for the microblog texts
};
