#pragma once
// Process-wide values that start-up sets once from Game.dat and Game.ini; until then
// they hold the values the program image gives them. The screen and system state
// read them.

#include <cstdint>

// The kit's screen in pixels (a 320 x 240 game counts as 640 x 480).
extern int32_t ScreenWidth;
extern int32_t ScreenHeight;
// 2 when a 320 x 240 game is shown at 640 x 480, else 1.
extern int32_t ScreenScale;
// 16, 32, 40 or 48.
extern int32_t TileSize;
// The frame step: 60 divided by the game's frame rate, at least 1.
extern int32_t FrameFactor;
// The player's frame mode from Game.ini; it outlives title starts.
extern int32_t FrameModeSetting;
