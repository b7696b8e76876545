#include "testplay/debug_window.h"

#include "platform/debug_window.h"
#include "platform/system.h"
#include "shell/shell_globals.h"
#include "testplay/debug_log.h"
#include "testplay/debug_text.h"

int32_t DebugWindowOpen = 0;

namespace {

// Set while the save button's work (and the report it waits on) runs: a second press
// meanwhile would save again inside the first and stack another report.
bool saving = false;

// The dialog's own texts, the same in every language.
platform::DebugWindowTexts WindowTexts() { return {"デバッグウィンドウ", " F3:デバッグウィンドウ切換", "ログ保存"}; }

}  // namespace

void CreateDebugWindow() {
  platform::SetDebugWindowSaveCallback(OnDebugWindowSaveButton);
  platform::SetDebugWindowCloseCallback(OnDebugWindowCloseBox);
  // The platform places it beside the game window, on that window's monitor, and
  // leaves the focus with the game; an open window is only raised.
  platform::OpenDebugWindow(WindowTexts());
  DebugText.clear();
  DebugTextChanged = true;
  DebugWindowOpen = 1;
}

void DestroyDebugWindow() {
  DebugWindowOpen = 0;
  platform::CloseDebugWindow();
}

void OnDebugWindowCloseBox() {
  // The platform has closed the window already.
  DebugWindowOpen = 0;
}

void OnDebugWindowSaveButton() {
  if (saving) return;
  saving = true;
  // The desktop's text viewer takes the focus; the game keeps running meanwhile.
  platform::SetRunWhileInactive(true);
  SaveDebugLog();
  platform::SetRunWhileInactive(KeepRunningInactive != 0);
  saving = false;
}
