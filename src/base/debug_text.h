#pragma once
// The test-play debug text that every subsystem writes to and the debug window
// (debug_window.h) shows, with the pictures and variables whose changes it lists.

#include <cstdint>
#include <set>
#include <string>

// The window's text, in the game's code page, each entry ending in CR LF. Error
// reports append to it whether the window is open or not; the other writers only
// while it is open.
extern std::string DebugText;
// 1 while the window exists, else 0.
extern int32_t DebugWindowOpen;

// Set when DebugText changed; the frame shows the text again and clears it.
extern bool DebugTextChanged;

// Picture numbers and variable ids named by "PictureWatch:" and "ValWatch:" debug texts.
extern std::set<int32_t> PictureWatchSet;
extern std::set<int32_t> ValWatchSet;
