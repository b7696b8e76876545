#pragma once
// The test-play debug text window beside the game window: it shows the end of
// DebugText, closes by its close box and saves the whole text with its button.

#include <string>
#include <string_view>

#include "base/debug_text.h"

// The window shows at most this many bytes from the end of DebugText.
inline constexpr size_t kDebugTextShownBytes = 2000;

// Opens the window beside the game window and empties the text. When the window is
// already open only the text is emptied: there is never a second window.
void CreateDebugWindow();
// Marks the window closed, then closes it.
void DestroyDebugWindow();

// What the window's close box and save button do (the platform calls them from its
// message processing).
void OnDebugWindowCloseBox();
void OnDebugWindowSaveButton();

// The UTF-8 text the window shows for `text`: its last 2,000 bytes, cut at the first
// NUL, backslash codes written out, converted from the game's code page.
std::string DebugWindowTextOf(std::string_view text);
// Shows DebugWindowTextOf(DebugText) when the window is open; clears DebugTextChanged
// in every case.
void RefreshDebugWindow();
