/*
 * Holds the start values of process-wide settings and a reset that assigns them again. Apart from
 * the two title-start bytes, a value written at its definition here is repeated in
 * ResetShellGlobals, so both places must change together or a second start-up begins differently.
 */
#include "base/shell_globals.h"

// The texts and lists among these are built with the other process-wide objects, in
// their order (global_objects.cpp).

int32_t TestPlayMode = 0;
int32_t PositionCheckOff = 0;
std::string ArchiveKeyText;
int32_t MidiAllowed = 0;
int32_t WindowMaximised = 0;
MonitorRectangle MonitorRect;

int32_t SoftModeFlag = 0;
int32_t WindowModeFlag = 1;
int32_t SEandBGM = 3;
int32_t ScreenShotFlag = 1;
int32_t F12_Reset = 1;
int32_t Display_Number = 0;
int32_t Old_DirectX_Use = 0;
int32_t ClipBoard_Use = 1;
int32_t MainText_to_ClipBoard = 0;
int32_t SelectedText_to_ClipBoard_F2 = 0;
bool GameIniWasRead = false;
uint8_t SmoothScaling = 0;
uint8_t KeepRunningInactive = 0;

void ResetShellGlobals() {
  CommandLineText.clear();
  TestPlayMode = 0;
  GameFolder.clear();
  DataFolderPath.clear();
  PositionCheckOff = 0;
  ArchiveExtension = ".zelt";
  ArchiveKeyText.clear();
  MidiAllowed = 0;
  PrivateFontList.clear();
  PreloadedArchiveList.clear();
  WindowMaximised = 0;
  MonitorRect = {};
  SoftModeFlag = 0;
  WindowModeFlag = 1;
  SEandBGM = 3;
  Proxy.clear();
  ProxyPort.clear();
  ScreenShotFlag = 1;
  F12_Reset = 1;
  Display_Number = 0;
  Old_DirectX_Use = 0;
  ClipBoard_Use = 1;
  MainText_to_ClipBoard = 0;
  SelectedText_to_ClipBoard_F2 = 0;
  // Goes back together with the settings: they are start values again, so the flag may not claim
  // they came from the player's file.
  GameIniWasRead = false;
}
