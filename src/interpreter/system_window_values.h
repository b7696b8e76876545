#pragma once
// The window's size and mode as system variables 137 and 138 read and set them, and
// the mouse cursor's display that follows system variable 74.

#include <cstdint>

class SystemValueKit;

// The window size rate in percent.
int32_t ReadWindowSizePercent(SystemValueKit& kit);
// Sizes the window to `percent` of the screen (at least 25), no larger than the
// desktop allows.
void WriteWindowSizePercent(int32_t percent, SystemValueKit& kit);
// 2 full screen, 1 a maximised window, 0 a window.
int32_t ReadWindowMode();
// Switches to one of the three modes; other values do nothing.
void WriteWindowMode(int32_t mode, SystemValueKit& kit);
// In window mode, while the pointer is over the game, the cursor shows as the game's
// setting says; otherwise it shows.
void ApplyCursorDisplay(SystemValueKit& kit);
