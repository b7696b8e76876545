#pragma once
// The test-play debug text window beside the game window: it shows the end of
// DebugText, closes by its close box and saves the whole text with its button.

#include <cstdint>
#include <string>

// The window's text, in the game's code page, each entry ending in CR LF. Error
// reports append to it whether the window is open or not; the other writers only
// while it is open.
extern std::string DebugText;
// 1 while the window exists, else 0.
extern int32_t DebugWindowOpen;

// Opens the window beside the game window and empties the text. When the window is
// already open only the text is emptied: there is never a second window.
void CreateDebugWindow();
// Marks the window closed, then closes it.
void DestroyDebugWindow();

// What the window's close box and save button do (the platform calls them from its
// message processing).
void OnDebugWindowCloseBox();
void OnDebugWindowSaveButton();
