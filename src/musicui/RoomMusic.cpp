#include "RoomMusic.h"

#include "frmMusic.h"

#include <Log.h>
#include <MusicFolder.h>
#include <MusicPlay.h>
#include <PathInfo.h>
#include <ZelAppClient.h>

TRoomMusic::TRoomMusic(TZelAppClient* client, TMusicPlay* player, QObject* parent)
    : QObject(parent), FClient(client), FPlayer(player) {
    if (FClient)
        FClient->SetMusicStateProvider([this](int roomId) { return StateFor(roomId); });
}

TRoomMusic::~TRoomMusic() {
    QObject::disconnect(FWindowGone);
    if (FClient)
        FClient->SetMusicStateProvider(nullptr);
    delete FWindow.data();
}

TMusicState TRoomMusic::StateFor(int roomId) const {
    // The shared player may be playing another room's music: a newcomer to
    // this room hears nothing of it.
    if (!FPlayer || roomId == 0 || roomId != FRoom)
        return TMusicState();
    return FPlayer->State();
}

IRoomMusicWindow* TRoomMusic::Window(int roomId) const {
    return FFind ? FFind(roomId) : nullptr;
}

QString TRoomMusic::MusicFolder() const {
    return FFolder ? FFolder() : PathInfo().MusicPath();
}

QString TRoomMusic::Resolve(const QString& receivedName) const {
    const QString path = TMusicFolder(MusicFolder()).Resolve(receivedName);
    if (path.isEmpty())
        WriteLog(QStringLiteral("TRoomMusic"),
                 QStringLiteral("no music file for the name %1").arg(receivedName));
    return path;
}

void TRoomMusic::Follow(int roomId, IRoomMusicWindow* window) {
    if (FRoom != roomId)
        Unfollow();
    FRoom = roomId;
    window->SetIsPlayMusic(true);
    auto* object = dynamic_cast<QObject*>(window);
    if (object == FRoomWindow)
        return;
    QObject::disconnect(FWindowGone);
    FRoomWindow = object;
    if (!object)
        return;
    // The music of a room whose window goes ends with it (leaving the room,
    // a dropped connection, closing the program).
    FWindowGone = connect(object, &QObject::destroyed, this, [this] {
        FRoomWindow = nullptr;
        FRoom = 0;
        if (FPlayer)
            FPlayer->StopMusic();
    });
}

void TRoomMusic::Unfollow() {
    QObject::disconnect(FWindowGone);
    if (FRoom != 0)
        if (IRoomMusicWindow* old = Window(FRoom))
            old->SetIsPlayMusic(false);
    FRoom = 0;
    FRoomWindow = nullptr;
}

void TRoomMusic::MusicPlay(const TMusicItem& item) {
    IRoomMusicWindow* window = Window(item.RoomID);
    if (!window || !window->IsMusicReady() || !FPlayer)
        return;
    switch (item.PlayType) {
    case PT_Play: {
        FPlayer->SetPostion(0);
        FPlayer->SetIsLoop(item.IsLoop);
        const QString path = Resolve(item.FileName);
        if (!path.isEmpty() && FPlayer->PlayMusic(path)) {
            Follow(item.RoomID, window);
        } else if (FRoom == item.RoomID) {
            // The expert moved on to music this machine lacks: silence
            // rather than the room's previous music.
            FPlayer->StopMusic();
            Unfollow();
        }
        break;
    }
    case PT_Pause:
        if (FRoom != item.RoomID)
            return;
        FPlayer->PauseMusic();
        window->SetIsPlayMusic(true);
        break;
    case PT_Resume:
        if (FRoom != item.RoomID)
            return;
        FPlayer->ResumeMusic();
        window->SetIsPlayMusic(true);
        break;
    case PT_Stop:
        if (FRoom != item.RoomID)
            return;
        FPlayer->StopMusic();
        Unfollow();
        window->SetIsPlayMusic(false);
        break;
    }
}

void TRoomMusic::MusicPosition(const TMusicItem& item) {
    IRoomMusicWindow* window = Window(item.RoomID);
    if (!window || !FPlayer)
        return;
    FPlayer->SetPostion(item.Postion);
    FPlayer->SetIsLoop(item.IsLoop);
    switch (item.PlayType) {
    case PT_Play:
    case PT_Resume: {
        const QString path = Resolve(item.FileName);
        if (!path.isEmpty() && FPlayer->PlayMusic(path)) {
            FPlayer->SetPlayType(item.PlayType);
            Follow(item.RoomID, window);
        }
        break;
    }
    case PT_Pause: {
        // Loaded and standing at the expert's position, never sounding.
        const QString path = Resolve(item.FileName);
        if (!path.isEmpty() && FPlayer->LoadMusic(path))
            Follow(item.RoomID, window);
        break;
    }
    case PT_Stop:
        // Nothing to load; music of another room keeps playing.
        if (FRoom == item.RoomID) {
            FPlayer->StopMusic();
            Unfollow();
        }
        window->SetIsPlayMusic(false);
        break;
    }
    FPlayer->SetPostion(0);
    window->SetIsMusicReady(true);
}

void TRoomMusic::StopSharedPlayer(int roomId) {
    if (FRoom == roomId) {
        if (FPlayer)
            FPlayer->StopMusic();
        Unfollow();
    }
    if (IRoomMusicWindow* window = Window(roomId))
        window->SetIsPlayMusic(false);
}

void TRoomMusic::OpenMusic(QWidget* parent, int roomId) {
    if (FWindow) {
        FWindow->raise();
        FWindow->activateWindow();
        return;
    }
    auto* window = new TfrmMusic(FClient, FPlayer, MusicFolder(), parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->SetRoomID(roomId);
    FWindow = window;
    window->open();
}
