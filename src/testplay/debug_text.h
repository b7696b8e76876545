#pragma once
// Showing the debug window's text (DebugText, in debug_window.h).

#include <string>
#include <string_view>

#include "testplay/debug_window.h"

// The window shows at most this many bytes from the end of DebugText.
inline constexpr size_t kDebugTextShownBytes = 2000;

// Set when DebugText changed; the frame shows the text again and clears it.
extern bool DebugTextChanged;

// The UTF-8 text the window shows for `text`: its last 2,000 bytes, cut at the first
// NUL, backslash codes written out, converted from the game's code page.
std::string DebugWindowTextOf(std::string_view text);
// Shows DebugWindowTextOf(DebugText) when the window is open; clears DebugTextChanged
// in every case.
void RefreshDebugWindow();
