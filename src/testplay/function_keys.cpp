#include "testplay/function_keys.h"

#include <algorithm>
#include <utility>

#include "base/shell_globals.h"
#include "base/start_up_values.h"
#include "base/test_play_mode.h"
#include "data/game_settings.h"
#include "platform/input.h"
#include "platform/system.h"
#include "state/game_input.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"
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

// The keys that went down in one input step, and whether Shift was held with them.
struct KeyPresses {
  bool f2 = false, f3 = false, f4 = false, f5 = false, f7 = false, f8 = false, f9 = false, f11 = false, f12 = false;
  bool shift = false;

  bool Any() const { return f2 || f3 || f4 || f5 || f7 || f8 || f9 || f11 || f12; }
};

KeyPresses PressedNow() {
  return {Input.F2Pressed != 0, Input.F3Pressed != 0, Input.F4Pressed != 0, Input.F5Pressed != 0,
          Input.F7Pressed != 0, Input.F8Pressed != 0, Input.F9Pressed != 0, Input.F11Pressed != 0,
          Input.F12Pressed != 0, Input.ShiftHeld != 0};
}

// A key noted at a panel and the same press still in the input record count once.
// Shift goes with the later F11.
KeyPresses Combined(const KeyPresses& earlier, const KeyPresses& later) {
  const KeyPresses& a = earlier;
  const KeyPresses& b = later;
  return {a.f2 || b.f2, a.f3 || b.f3, a.f4 || b.f4,    a.f5 || b.f5,    a.f7 || b.f7,
          a.f8 || b.f8, a.f9 || b.f9, a.f11 || b.f11, a.f12 || b.f12, b.f11 ? b.shift : a.shift};
}

bool ReloadsData(const KeyPresses& keys) { return keys.f11 && TestPlayMode != 0 && !keys.shift; }
bool ReturnsToTitle(const KeyPresses& keys) {
  return keys.f12 && F12_Reset != 0 && KeyEnabled(kSettingByteResetKey);
}

// Keys pressed at error panels since the last function-key step.
struct NotedKeys {
  bool waiting = false;
  KeyPresses keys;
  // The note set the reset-pending flag itself, to stop the scripts until the key runs.
  bool stopped_scripts = false;
};
NotedKeys noted;

NotedKeys TakeNotedKeys() { return std::exchange(noted, NotedKeys()); }

// In the order of the key table; a later key sees what an earlier one changed.
void HandleKeys(const KeyPresses& keys) {
  const bool test_play = TestPlayMode != 0;
  if (keys.f2 && SelectedText_to_ClipBoard_F2 == 1) CopySelectedTextToClipboard();
  if (keys.f3 && test_play) ToggleDebugWindow();
  if (keys.f4 && KeyEnabled(kSettingByteWindowSizeKey)) StepWindowSize();
  if (keys.f5 && KeyEnabled(kSettingByteFrameModeKey)) NextFrameMode();
  if (keys.f8 && KeyEnabled(kSettingByteInfoModeKey)) NextInfoMode();
  if (keys.f7 && test_play) ShowPictureList();
  if (keys.f9 && Screen.CursorLockAllowed != 0) ToggleCursorLock();
  if (keys.f9 && test_play) ShowVariableList(true);
  if (ReloadsData(keys)) {
    ReloadEditedData();
  } else if (keys.f11 && (test_play || KeyEnabled(kSettingByteFullScreenKey))) {
    SwitchWindowMode();
  }
  if (ReturnsToTitle(keys)) ResetToTitle();
}

// The reload and the return to the title set the flag again when they are done; until
// then their own reports must show, as for a key pressed in play.
void HandleNotedKeys(const KeyPresses& now) {
  const NotedKeys at_panel = TakeNotedKeys();
  if (at_panel.stopped_scripts) Screen.ResetPending = 0;
  HandleKeys(Combined(at_panel.keys, now));
}

}  // namespace

int32_t HandleFunctionKeys() {
  HandleNotedKeys(PressedNow());
  // A step above may itself have reported (a reload that finds a damaged file): keys
  // pressed at that panel run now, before any script runs again. Each turn needs a new
  // press of the player's.
  while (noted.waiting) HandleNotedKeys(KeyPresses());
  RestoreAfterWindowsKey();
  if (platform::IsWindowActive() && ScreenShotFlag != 0 && KeyEnabled(kSettingByteScreenshotKey) &&
      ScreenshotKeyHeld()) {
    TakeScreenshot();
  }
  return -1;
}

void NoteFunctionKeysAtPanel() {
  const KeyPresses keys = PressedNow();
  if (!keys.Any()) return;
  noted.keys = noted.waiting ? Combined(noted.keys, keys) : keys;
  noted.waiting = true;
  // The scripts stop for this frame and later reports stay silent, as they did when
  // the reset began at the panel.
  if ((ReloadsData(keys) || ReturnsToTitle(keys)) && !Screen.ResetPending) {
    Screen.ResetPending = 1;
    noted.stopped_scripts = true;
  }
}

bool FunctionKeysNotedAtPanel() { return noted.waiting; }

void ResetFunctionKeys() {
  ForgetWindowsKeyRestore();
  noted = NotedKeys();
}
