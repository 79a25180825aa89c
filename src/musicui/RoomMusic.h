#pragma once

#include "frmMusic.h"

#include <MusicState.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <RoomMusicSink.h>
#include <functional>

class TMusicPlay;
class TZelAppClient;

// Makes this client follow the rooms' music: the room list page hands it
// every music command and every newcomer state, and the room windows' music
// button opens the music window through it. It also gives the client object
// the player's state to send to a member who enters late.
//
// The one player is shared by all rooms, so the player follows one room at a
// time: the room whose command last started it. Pause, resume and stop of a
// room whose music has since been replaced leave the other room's music
// alone, and only the followed room's window counts as playing music. A
// member entering a room late is sent the player's state only when the
// player follows that room.
class TRoomMusic : public QObject, public TRoomMusicSink, public IRoomMusicControl {
    Q_OBJECT
public:
    // Neither is owned; the player must outlive this object.
    TRoomMusic(TZelAppClient* client, TMusicPlay* player, QObject* parent = nullptr);
    ~TRoomMusic() override;

    // The open window of a room, or null (the room list page's FindRoomForm).
    using TFindWindow = std::function<IRoomMusicWindow*(int roomId)>;
    void SetRoomWindows(TFindWindow find) { FFind = std::move(find); }
    // The music folder; the program's (PathInfo) when not set.
    void SetMusicFolder(std::function<QString()> folder) { FFolder = std::move(folder); }

    // TRoomMusicSink
    void MusicPlay(const TMusicItem& item) override;
    void MusicPosition(const TMusicItem& item) override;
    void StopSharedPlayer(int roomId) override;
    // IRoomMusicControl: the music window for a room, over parent, not
    // waiting (the GUI keeps handling frames while it is open).
    void OpenMusic(QWidget* parent, int roomId) override;

    // The room the player follows, 0 for none.
    int FollowedRoom() const { return FRoom; }
    // What a newcomer to the room is sent: the player's state when it plays
    // that room's music, a stopped player otherwise.
    TMusicState StateFor(int roomId) const;
    TfrmMusic* MusicWindow() const { return FWindow; }

private:
    IRoomMusicWindow* Window(int roomId) const;
    QString MusicFolder() const;
    QString Resolve(const QString& receivedName) const;
    // The player now plays this room's music.
    void Follow(int roomId, IRoomMusicWindow* window);
    // The player no longer plays for any room.
    void Unfollow();

    QPointer<TZelAppClient> FClient;
    QPointer<TMusicPlay> FPlayer;
    TFindWindow FFind;
    std::function<QString()> FFolder;
    int FRoom = 0;
    QPointer<QObject> FRoomWindow; // the followed room's window
    QMetaObject::Connection FWindowGone;
    QPointer<TfrmMusic> FWindow;
};
