#pragma once
// "Game.ini" in the game folder: the player's own settings (window or full screen,
// software drawing, sounds, frame mode, proxy, display, clipboard switches) and the
// start flag by which the next start notices that a start failed.

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr const char* kGameIniFileName = "Game.ini";

// The settings as the reader finds them in a text; keys missing from it keep the
// defaults given here.
struct GameIniValues {
  int32_t Start = 0;
  int32_t SoftModeFlag = 0;
  int32_t WindowModeFlag = 1;
  int32_t SEandBGM = 3;
  int32_t FrameSkip = 0;
  std::string Proxy;
  std::string ProxyPort;
  int32_t ScreenShotFlag = 1;
  int32_t F12_Reset = 1;
  int32_t Display_Number = 0;
  int32_t Old_DirectX_Use = 0;
  int32_t ClipBoard_Use = 1;
  int32_t MainText_to_ClipBoard = 0;
  int32_t SelectedText_to_ClipBoard_F2 = 0;
};

// The reader's rules on a file's bytes: the text ends at the first zero byte, every
// space is removed, and each key is the first "Name=" anywhere in the text.
GameIniValues ParseGameIni(std::string_view bytes);

// Reads "Game.ini" through the file layer. The first five values go to the caller;
// the other nine to their process-wide values. A missing or empty file gives the
// defaults. Always true.
bool ReadGameIni(int32_t* start, int32_t* soft_mode, int32_t* window_mode, int32_t* sound_mode,
                 int32_t* frame_mode);

// The file's text for the current settings with these start flag and frame mode, in
// the current message language, with LF line ends.
std::string FormatGameIni(int32_t start, int32_t frame_mode);

// Writes "Game.ini" (CR LF line ends, no signature bytes). On failure the player is
// told in a message box and the result is false; the game goes on. A link in the
// file's place is replaced by the file, never written through; that is said on
// standard error at once and in the error log (LogHeldGameIniNote).
bool WriteGameIni(int32_t start, int32_t frame_mode);

// This run's error log has begun (start-up deleted the last run's): a note on a
// replaced link goes into it now, and later ones at once. The exit calls it too, for a
// start that stopped before the log began.
void LogHeldGameIniNote();
