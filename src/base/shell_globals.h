#pragma once
// Process-wide values that start-up fills and the rest of the program reads for the
// whole run. The screen size, tile size and frame step live in start_up_values.h, the
// data folder's name in data_folder.h, the message language in the catalogue.

#include <cstdint>
#include <string>
#include <vector>

// The command line as given (tokens joined by single spaces); a restart passes it on.
extern std::string CommandLineText;
// 1 when the command line holds "Test_Of_Main".
extern int32_t TestPlayMode;
// The game folder with its trailing "/"; the current folder whenever no step has made
// another one current.
extern std::string GameFolder;
// GameFolder followed by the data folder's name.
extern std::string DataFolderPath;
// Bit 0: the position check of the variable command is off (test play only). Bit 1:
// the check has made its one report of the run.
extern int32_t PositionCheckOff;
// The extension of archives that stand for folders, with its ".".
extern std::string ArchiveExtension;
// The key text handed to the archive layer; never longer than 63 bytes.
extern std::string ArchiveKeyText;
// 0 when the MIDI player could not be bound.
extern int32_t MidiAllowed;
// Fonts registered for this process at start, each as it was registered.
extern std::vector<std::string> PrivateFontList;
// Archives read into memory at start, released at exit.
extern std::vector<std::string> PreloadedArchiveList;
// 1 after the window was maximised, 0 after it was restored.
extern int32_t WindowMaximised;

struct MonitorRectangle {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};
// The monitor nearest to the mouse cursor at start; all zero when not recorded.
extern MonitorRectangle MonitorRect;

// The player's settings from "Game.ini" (the frame mode is FrameModeSetting).
extern int32_t SoftModeFlag;
extern int32_t WindowModeFlag;
extern int32_t SEandBGM;
extern std::string Proxy;
extern std::string ProxyPort;
extern int32_t ScreenShotFlag;
extern int32_t F12_Reset;
extern int32_t Display_Number;
extern int32_t Old_DirectX_Use;
extern int32_t ClipBoard_Use;
extern int32_t MainText_to_ClipBoard;
extern int32_t SelectedText_to_ClipBoard_F2;
// Set once "Game.ini" has been read; until then the values above are start values,
// which must never be written over the player's file.
extern bool GameIniWasRead;

// Puts every value above back to its start value (for tests that run start-up twice).
void ResetShellGlobals();

// Copies of two Game.dat setting bytes, set at each title start (so not by the reset
// above); the drawing and the debug window read them.
extern uint8_t SmoothScaling;
extern uint8_t KeepRunningInactive;
