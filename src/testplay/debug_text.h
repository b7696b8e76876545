#pragma once
// Showing the debug window's text (DebugText, in debug_window.h).

#include "testplay/debug_window.h"

// Set when DebugText changed; the frame shows the text again and clears it.
extern bool DebugTextChanged;

// Shows the last 2,000 bytes of DebugText when the debug window is open.
void RefreshDebugWindow();
