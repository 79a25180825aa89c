#pragma once

#include <PlayType.h>
#include <QString>

// What the music window enables, which command "播放" sends and what its two
// status lines read. Kept apart from the window so every case is checked
// without one.

// Which row of the music list is selected, against the shared player.
enum class TMusicSelection { None, Loaded, Other };

struct TMusicButtons {
    bool Loop = false;
    bool Play = false;
    bool Pause = false;
    bool Stop = false;
    // The loop box takes the player's flag (only with the loaded music).
    bool LoopFromPlayer = false;
};

TMusicButtons MusicButtonsFor(TMusicSelection selection, TPlayType playerType, bool playerHasFile);

// The type "播放" sends. Only the paused music itself resumes: another row
// starts that file from its beginning, or members would resume the old music
// while the expert's window shows the new one.
TPlayType PlayCommandType(TMusicSelection selection, TPlayType playerType);

// "当前音乐：" + name, "当前音乐：无" when empty.
QString NowMusicText(const QString& name);
// "状态：播放中", "状态：暂停中" or "状态：停止中".
QString PlayStateText(TPlayType type);
