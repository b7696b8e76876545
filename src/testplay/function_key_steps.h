#pragma once
// The steps of HandleFunctionKeys that deal with the window and with whole-game
// actions, one per key.

// F4: 1x, 2x, ... while the next size fits the work area, then a borderless maximised
// window, then 1x again; in full screen only the size rate goes back to 1.
void StepWindowSize();
// F11: a full screen or a maximised window becomes a 1x framed window, a framed window
// a borderless maximised one.
void SwitchWindowMode();
// F11 in test play: shows what is reloaded, then reloads the edited data files.
void ReloadEditedData();
// F12: back to the title.
void ResetToTitle();
// The window size after a Windows key left a full-screen game.
void RestoreAfterWindowsKey();
void ForgetWindowsKeyRestore();
// PrintScreen: saves the frame just drawn and tells the player where.
void TakeScreenshot();
