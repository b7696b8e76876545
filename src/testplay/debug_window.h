#pragma once
// The test-play debug text window. Until the test-play tools draw it, opening it only
// marks it open and empties its text.

#include <string>

// The window's text, in the game's code page; it grows whether the window is open.
extern std::string DebugText;

void CreateDebugWindow();
void DestroyDebugWindow();
bool DebugWindowIsOpen();
