#pragma once

#include <MusicItem.h>

class QWidget;

// Where the room list page hands the rooms' music commands. The room music
// player plugs in here; until it does, the page logs the commands and plays
// nothing (the room window keeps its music button disabled meanwhile).
class TRoomMusicSink {
public:
    virtual ~TRoomMusicSink() = default;
    // A music command of a room (play, pause, resume, stop).
    virtual void MusicPlay(const TMusicItem& item) = 0;
    // The expert's player state for a member who has just entered.
    virtual void MusicPosition(const TMusicItem& item) = 0;
    // The room's expert left while the shared player played his music.
    virtual void StopSharedPlayer(int roomId) = 0;
};

// The music flags of an open room window.
class IRoomMusicWindow {
public:
    virtual ~IRoomMusicWindow() = default;
    // Commands of the room are followed only once this is set.
    virtual bool IsMusicReady() const = 0;
    virtual void SetIsMusicReady(bool ready) = 0;
    // The shared player plays this room's music.
    virtual bool IsPlayMusic() const = 0;
    virtual void SetIsPlayMusic(bool playing) = 0;
};

// Room music for experts during a course: the room window's music button.
class IRoomMusicControl {
public:
    virtual ~IRoomMusicControl() = default;
    virtual void OpenMusic(QWidget* parent, int roomId) = 0;
};
