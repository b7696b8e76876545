#pragma once
// The debug window of test play: a second window beside the main one that shows the
// end of a text, with a save button and a close box. Presses reach the registered
// callbacks from inside ProcessMessages, never from inside another platform call.
// The window never keeps the keyboard: the game window keeps it, so that the game's
// keys (the one that closes this window among them) go on working. Its text scrolls
// sideways with the mouse: by its scroll bar, a tilted wheel, or the wheel with Shift.
// Headless, the window exists as state only: tests read its text and press its button.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system.h"

namespace platform {

struct DebugWindowTexts {
  std::string title;        // the window caption
  std::string hint;         // the line beside the button
  std::string save_button;  // the button's label
};

// The window keeps this far from the monitor's right edge, so that it stays on the
// monitor when the game window reaches that edge.
inline constexpr int kDebugWindowRightReserve = 200;

struct DebugWindowPlace {
  int x = 0, y = 0;
};
// Where the window's outer frame goes beside a game window whose outer frame (title
// bar and borders included) is `game_frame`: 2 pixels right of its right edge, at its
// top, but no further right than `monitor_right` - kDebugWindowRightReserve, nor than
// keeps its own outer frame, `own_width` wide, on the monitor.
DebugWindowPlace PlaceDebugWindow(const DisplayRect& game_frame, int monitor_right,
                                  int own_width = kDebugWindowRightReserve);

// Opens the window beside the game window (an open one stays as it is, with its text)
// and leaves the keyboard with the game window. `monitor_right` is the right edge of
// the monitor chosen at start; without it, that of the display the game window is on.
// A desktop that places windows itself may put it elsewhere. False when a window
// cannot be made; the state then stays closed.
bool OpenDebugWindow(const DebugWindowTexts& texts, std::optional<int> monitor_right = std::nullopt);
// Closes the window; no callback runs.
void CloseDebugWindow();
bool IsDebugWindowOpen();

// The UTF-8 text the window shows; it is scrolled to its last line and keeps its
// sideways position while that still fits the text.
void SetDebugWindowText(std::string_view text);
std::string DebugWindowText();
// The lines that fit the window, from the end of the text.
std::string DebugWindowVisibleText();
// How far the text is scrolled sideways, in pixels (0: the lines' starts in view), and
// the furthest it can go (0: every line fits).
int DebugWindowScrollPosition();
int DebugWindowScrollRange();

// Called when the save button is pressed.
void SetDebugWindowSaveCallback(std::function<void()> on_save);
// Called after the close box has closed the window.
void SetDebugWindowCloseCallback(std::function<void()> on_close);

}  // namespace platform
