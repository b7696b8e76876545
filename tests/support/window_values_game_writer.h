#pragma once
// A game for watching the window from outside: the demo game with parallel common
// events that write system variables 111 (window mode), 137 (window size), 138
// (window, maximised or full screen), 71 and 72 (the mouse in game pixels), the
// four-way direction held (8, 2, 4, 6 or 0), the presses of Right and of Z so far, the
// frames run so far, and whether Space, Left Shift, Left Ctrl and Keypad 6 are held with
// their presses so far to a file every few frames, and that write 137 or 138 when a
// number key is pressed, as a game's own menu would. The hero does not walk: the
// directions reach the scripts only.

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// The file in the game folder: "<111> <137> <138> <71> <72> <direction> <Right presses>
// <Z presses> <frames>" and, for Space, Left Shift, Left Ctrl and Keypad 6 in turn,
// " <held (1 or 0)> <presses>", then "\n", written anew every few frames.
inline constexpr const char* kWindowValuesFile = "window_values.txt";

// A number key (its kit key code) that writes `value` into system variable `variable`.
struct WindowValueKey {
  int32_t key_code;
  int32_t variable;
  int32_t value;
};
// 1: 138 = 0, 2: 138 = 1, 3: 138 = 2, 4: 137 = 200.
const std::vector<WindowValueKey>& WindowValueKeys();

// Writes the game into `game_folder` (with its trailing "/"); false on failure.
bool WriteWindowValuesGame(const std::string& game_folder);

}  // namespace testsupport
