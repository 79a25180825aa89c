#pragma once

// State of a room's background music; the ordinal travels as "musicplaytype".
enum TPlayType : int { PT_Play = 0, PT_Pause = 1, PT_Resume = 2, PT_Stop = 3 };
