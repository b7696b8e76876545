#include "testplay/function_keys.h"

#include <algorithm>

#include "data/game_settings.h"
#include "platform/input.h"
#include "platform/system.h"
#include "shell/game_input.h"
#include "shell/game_screen.h"
#include "shell/game_system_state.h"
#include "shell/shell_globals.h"
#include "shell/start_up_values.h"
#include "shell/test_play_mode.h"
#include "testplay/debug_window.h"
#include "testplay/function_key_steps.h"
#include "testplay/picture_list.h"
#include "testplay/variable_list.h"

namespace {

constexpr int kFrameModeCount = 3;
constexpr float kDrawRateFactors[kFrameModeCount] = {1.0f, 0.5f, 0.25f};
constexpr int kInfoModeCount = 2;

// Read at every call: a title start reads Game.dat again.
bool KeyEnabled(int setting_byte) { return Game_Settings::GetByte(setting_byte) != 0; }

void ToggleDebugWindow() {
  if (DebugWindowOpen == 1) {
    DestroyDebugWindow();
  } else {
    CreateDebugWindow();
  }
}

void NextFrameMode() {
  const int32_t mode = std::clamp((SystemState.FrameMode + 1) % kFrameModeCount, 0, kFrameModeCount - 1);
  SystemState.FrameMode = mode;
  FrameModeSetting = mode;
  SystemState.DrawRateFactor = kDrawRateFactors[mode];
}

// The remainder keeps the dividend's sign: -10 goes to -1, then 0.
void NextInfoMode() { Screen.InfoMode = (Screen.InfoMode + 1) % kInfoModeCount; }

void ToggleCursorLock() {
  Screen.ClipCursor(1 - Screen.CursorLock);
  Screen.InfoMode = kInfoModeRebuildPlain;  // the caption shows the new lock state
}

bool ScreenshotKeyHeld() {
  if (Input.PrintScreenHeld) return true;
  return platform::IsKeyHeld(kit_key::kPrintScreen) && Input.KeyEnabled[kit_key::kPrintScreen] != 0;
}

}  // namespace

int32_t HandleFunctionKeys() {
  const bool test_play = TestPlayMode != 0;
  if (Input.F2Pressed && SelectedText_to_ClipBoard_F2 == 1) CopySelectedTextToClipboard();
  if (Input.F3Pressed && test_play) ToggleDebugWindow();
  if (Input.F4Pressed && KeyEnabled(kSettingByteWindowSizeKey)) StepWindowSize();
  if (Input.F5Pressed && KeyEnabled(kSettingByteFrameModeKey)) NextFrameMode();
  if (Input.F8Pressed && KeyEnabled(kSettingByteInfoModeKey)) NextInfoMode();
  if (Input.F7Pressed && test_play) ShowPictureList();
  if (Input.F9Pressed && Screen.CursorLockAllowed != 0) ToggleCursorLock();
  if (Input.F9Pressed && test_play) ShowVariableList(true);
  if (Input.F11Pressed) {
    if (test_play && !Input.ShiftHeld) {
      ReloadEditedData();
    } else if (test_play || KeyEnabled(kSettingByteFullScreenKey)) {
      SwitchWindowMode();
    }
  }
  if (Input.F12Pressed && F12_Reset != 0 && KeyEnabled(kSettingByteResetKey)) ResetToTitle();
  RestoreAfterWindowsKey();
  if (platform::IsWindowActive() && ScreenShotFlag != 0 && KeyEnabled(kSettingByteScreenshotKey) &&
      ScreenshotKeyHeld()) {
    TakeScreenshot();
  }
  return -1;
}

void ResetFunctionKeys() { ForgetWindowsKeyRestore(); }
