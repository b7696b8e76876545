#pragma once
// The function keys of the running game: F2 copies the pointed-at text, F4 steps the
// window size, F5 the frame mode, F8 the caption, F9 the cursor lock, F11 switches the
// window, F12 returns to the title, PrintScreen saves a screenshot; in test play F3
// toggles the debug window, F7 and F9 show the picture and variable lists and F11
// without Shift reloads the edited data. Each key can be switched off by the game's
// setting bytes and some by the player's Game.ini.

#include <cstdint>

// Setting bytes of Game.dat that switch keys off (0) or on.
inline constexpr int kSettingByteWindowSizeKey = 22;
inline constexpr int kSettingByteFrameModeKey = 23;
inline constexpr int kSettingByteInfoModeKey = 24;
inline constexpr int kSettingByteFullScreenKey = 25;
inline constexpr int kSettingByteResetKey = 26;
inline constexpr int kSettingByteScreenshotKey = 27;

// Carries out the keys that went down in the last input step and those noted at error
// panels since the last call, in a fixed order; a later key sees what an earlier one
// changed. Always -1.
int32_t HandleFunctionKeys();

// At an error panel whose wait F11 or F12 ends: the keys that went down in the panel's
// last input step are kept for the frame loop's next HandleFunctionKeys. The report is
// made from inside a command, a loader or a walk over the pictures; a reload or a return
// to the title there would destroy what that code stands in. When the keys will reset
// the game, the reset-pending flag is set at once, so that the scripts stop for the
// frame and later reports stay silent.
void NoteFunctionKeysAtPanel();
// True while noted keys wait for HandleFunctionKeys.
bool FunctionKeysNotedAtPanel();

// F2: the choice line under the cursor, else the text of the topmost string picture
// under the mouse, as plain text onto the clipboard.
void CopySelectedTextToClipboard();

// Forgets a pending Windows-key restore and keys noted at panels (tests).
void ResetFunctionKeys();
