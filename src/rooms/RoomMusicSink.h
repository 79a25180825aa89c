#pragma once

#include <MusicItem.h>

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
