#pragma once
// DebugText: the test-play debug window's text, in the game's code page. It grows by
// appends whether the window is open or not.

#include <string>

extern std::string DebugText;
// Set when DebugText changed; the frame shows the text again and clears it.
extern bool DebugTextChanged;

// Shows the last 2,000 bytes of DebugText when the debug window is open.
void RefreshDebugWindow();
