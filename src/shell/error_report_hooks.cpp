/*
 * Gives the error report a table of function pointers through which it reads and changes the
 * shared game records. Screen.SceneState links several of them: QuitGame sets it to -1, which
 * makes GameEnding true and ScreenSilent true as well.
 */
#include "shell/error_report_hooks.h"

#include "base/error_report.h"
#include "save/game_save_manager.h"
#include "state/game_input.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"
#include "testplay/debug_window.h"
#include "testplay/function_keys.h"

namespace {

// A pending reset silences reports even while SceneState is above 0.
bool ScreenSilent() { return Screen.ResetPending || Screen.SceneState <= 0; }

bool GameEnding() { return Screen.SceneState == -1; }

void QuitGame() {
  Screen.CommandCounter = kErrorQuitCommandCount;
  Screen.SceneState = -1;
}

void KeepErrorText(const std::string& text) { Screen.ErrorText = text; }

int SystemFontSize() { return SystemState.SystemFontSize; }

ErrorPanelInput ReadPanelInput() {
  ErrorPanelInput input;
  input.function_key_held = Input.F12Held || Input.F11Held;
  // The left mouse button counts as the decide button, both here for the press and below for the
  // hold.
  input.decide_pressed = Input.ButtonsPressed[kButtonDecide] || Input.MouseButtonsPressed[kMouseIndexLeft];
  input.decide_held = Input.Buttons[kButtonDecide] || Input.MouseButtons[kMouseIndexLeft];
  return input;
}

void FlushPendingSaves() { SaveManager.FlushPending(); }

}  // namespace

void InstallErrorReportHooks() {
  ErrorReportHooks hooks;
  hooks.ScreenSilent = &ScreenSilent;
  hooks.GameEnding = &GameEnding;
  hooks.QuitGame = &QuitGame;
  hooks.KeepErrorText = &KeepErrorText;
  hooks.SystemFontSize = &SystemFontSize;
  hooks.ReadPanelInput = &ReadPanelInput;
  hooks.NoteFunctionKeysAtPanel = &NoteFunctionKeysAtPanel;
  hooks.RefreshDebugWindow = &RefreshDebugWindow;
  hooks.FlushPendingSaves = &FlushPendingSaves;
  hooks.UpdateInput = &Game_Input::Update;
  SetErrorReportHooks(hooks);
}
