// F4, F11 and the Windows-key restore: the window's size and mode.
//
// The game's own icon needs no setting again after a style change here: the platform
// keeps the window's icon through every change.
#include <cstdint>

#include "base/shell_globals.h"
#include "base/start_up_values.h"
#include "pictures/graphics_restore.h"
#include "platform/graphics.h"
#include "platform/system.h"
#include "state/game_input.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"
#include "testplay/function_key_steps.h"

namespace {

// The next size must fit the work area with a 1 % margin.
constexpr double kFitMargin = 0.01;
// Guards the size rate's integer part against a rate stored a hair below a whole number.
constexpr double kRateRounding = 0.01;

// Set when a Windows key went down; the restore waits for the next call.
int32_t restore_pending = 0;

bool InWindowMode() { return WindowModeFlag == 1; }

void ShowMouseAsSet() { platform::SetMouseVisible(SystemState.MouseCursorVisible != 0); }

// A title bar pushed above the desktop cannot be grabbed any more.
void KeepWindowTopOnScreen() {
  int x = 0, y = 0;
  platform::GetWindowPosition(&x, &y);
  if (y < 0) platform::SetWindowPosition(x, 0);
}

// The platform lays the window out anew even for an unchanged rate, so one setting
// does what a second, slightly different one would force elsewhere.
void FramedAt(double rate) {
  platform::SetWindowStyle(platform::WindowStyle::kFramed);
  platform::SetWindowSizeRate(rate);
}

void BorderlessMaximised() {
  platform::SetWindowStyle(platform::WindowStyle::kBorderless);
  platform::MaximizeWindow();
}

bool NextSizeFits(int n) {
  int work_w = 0, work_h = 0;
  platform::GetWorkAreaSize(&work_w, &work_h);
  const double factor = n + 1 + kFitMargin;
  return work_w >= ScreenWidth * factor && work_h >= ScreenHeight * factor;
}

// The window steps; false when it became the borderless maximised window.
bool StepFramedWindow() {
  const int n = static_cast<int>(platform::GetWindowSizeRate() + kRateRounding);
  if (WindowMaximised == 1) {
    platform::RestoreWindow();
    FramedAt(1.0);
  } else if (NextSizeFits(n)) {
    platform::RestoreWindow();
    FramedAt(n + 1.0);
  } else {
    BorderlessMaximised();
    return false;
  }
  KeepWindowTopOnScreen();
  return true;
}

}  // namespace

void StepWindowSize() {
  if (!InWindowMode()) {
    platform::SetWindowSizeRate(1.0);
    KeepWindowTopOnScreen();
  } else {
    StepFramedWindow();
    ShowMouseAsSet();
  }
  Screen.ClipCursor(-1);
}

void SwitchWindowMode() {
  if (WindowModeFlag <= 0) {
    platform::SetWindowMode(true);
    platform::SetDrawTarget(platform::kBackScreen);
    RestoreGraphics();
    ShowMouseAsSet();
  } else if (WindowMaximised == 1) {
    platform::RestoreWindow();
  } else {
    BorderlessMaximised();
    WindowModeFlag = 1;
    return;
  }
  FramedAt(1.0);
  WindowModeFlag = 1;
}

void RestoreAfterWindowsKey() {
  if (restore_pending == 1 && platform::IsWindowActive() && WindowModeFlag == 0) {
    platform::SetWindowSizeRate(1.0);
    RestoreGraphics();
    ShowMouseAsSet();
    restore_pending = 0;
  }
  if (Input.WindowsKeyPressed) restore_pending = 1;
}

void ForgetWindowsKeyRestore() { restore_pending = 0; }
