#pragma once
// The debug window of test play: a second window beside the main one that shows the
// end of a text, with a save button and a close box. Presses reach the registered
// callbacks from inside ProcessMessages, never from inside another platform call.
// Headless, the window exists as state only: tests read its text and press its button.

#include <functional>
#include <string>
#include <string_view>

namespace platform {

struct DebugWindowTexts {
  std::string title;        // the window caption
  std::string hint;         // the line beside the button
  std::string save_button;  // the button's label
};

// Opens the window (an open one stays as it is, with its text). False when a window
// cannot be made; the state then stays closed.
bool OpenDebugWindow(const DebugWindowTexts& texts);
// Closes the window; no callback runs.
void CloseDebugWindow();
bool IsDebugWindowOpen();

// The UTF-8 text the window shows; it is scrolled to its last line.
void SetDebugWindowText(std::string_view text);
std::string DebugWindowText();
// The lines that fit the window, from the end of the text.
std::string DebugWindowVisibleText();

// Called when the save button is pressed.
void SetDebugWindowSaveCallback(std::function<void()> on_save);
// Called after the close box has closed the window.
void SetDebugWindowCloseCallback(std::function<void()> on_close);

}  // namespace platform
