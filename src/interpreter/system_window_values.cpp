/*
 * Translates between script-facing numbers and the window's real state. Sizes go through the kit
 * as a rate, where 1.0 is 100 percent, while the mode is read from two global flags. A mode change
 * updates WindowModeFlag first, because the cursor rule reads it afterwards.
 */
#include "interpreter/system_window_values.h"

#include <algorithm>

#include "base/shell_globals.h"
#include "base/start_up_values.h"
#include "interpreter/system_value_kit.h"
#include "state/game_input.h"
#include "state/game_system_state.h"

namespace {
constexpr int32_t kSmallestWindowPercent = 25;
// A rate this small is no window size to go back to.
constexpr double kSmallestKeptRate = 0.01;
constexpr int32_t kModeWindow = 0;
constexpr int32_t kModeMaximised = 1;
constexpr int32_t kModeFullScreen = 2;

void EnterWindowMode(SystemValueKit& kit) {
  WindowModeFlag = 1;
  kit.SetWindowMode(true);
  kit.SetBackScreenAsTarget();
}
}  // namespace

int32_t ReadWindowSizePercent(SystemValueKit& kit) {
  // The small addition guards against truncation: a rate of 0.29 times 100 can come out just under
  // 29 and would read as 28.
  return static_cast<int32_t>((kit.WindowSizeRate() + 0.001) * 100);
}

void WriteWindowSizePercent(int32_t percent, SystemValueKit& kit) {
  int32_t desktop_w = 0, desktop_h = 0;
  kit.DesktopSize(&desktop_w, &desktop_h);
  const int64_t limit_w = int64_t{desktop_w} * 100 / std::max(ScreenWidth, 1);
  const int64_t limit_h = int64_t{desktop_h} * 100 / std::max(ScreenHeight, 1);
  // The desktop limit wins over the lower bound. With a 640x480 screen and a 1920x1040 desktop the
  // limits are 300 and 216, so 400 becomes 216 and 10 becomes 25.
  const int64_t p = std::min({limit_w, limit_h, int64_t{std::max(percent, kSmallestWindowPercent)}});
  kit.RestoreWindow();
  // The rate first goes a little past the target, so the window is laid out anew even
  // when the target equals the current size.
  kit.SetWindowSizeRate(static_cast<double>(p) / 100 + 0.01);
  kit.SetFramedWindowStyle();
  kit.SetWindowSizeRate(static_cast<double>(p) / 100);
}

int32_t ReadWindowMode() {
  // Full screen is tested first, so the maximised flag counts only in window mode.
  if (WindowModeFlag == 0) return kModeFullScreen;
  return WindowMaximised != 0 ? kModeMaximised : kModeWindow;
}

void WriteWindowMode(int32_t mode, SystemValueKit& kit) {
  // Taken before the switch, since EnterWindowMode sets WindowModeFlag to 1 and would hide that
  // the game was in full screen.
  const bool was_full_screen = WindowModeFlag == 0;
  const bool was_maximised = WindowMaximised != 0;
  switch (mode) {
    case kModeWindow: {
      EnterWindowMode(kit);
      kit.RestoreWindow();
      ApplyCursorDisplay(kit);
      if (was_full_screen) kit.RestoreGraphics();
      kit.SetFramedWindowStyle();
      const double rate = kit.WindowSizeRate();
      // A plain window at 1.5 stays at 1.5; coming from full screen or maximised, it starts at
      // 1.0.
      const bool fresh = rate <= kSmallestKeptRate || was_full_screen || was_maximised;
      kit.SetWindowSizeRate(fresh ? 1.0 : rate);
      break;
    }
    case kModeMaximised:
      EnterWindowMode(kit);
      kit.SetBorderlessWindowStyle();
      kit.MaximizeWindow();
      ApplyCursorDisplay(kit);
      if (was_full_screen) kit.RestoreGraphics();
      break;
    case kModeFullScreen:
      WindowModeFlag = 0;
      kit.SetWindowMode(false);
      kit.SetBackScreenAsTarget();
      kit.RestoreGraphics();
      ApplyCursorDisplay(kit);
      break;
    default:
      break;
  }
}

void ApplyCursorDisplay(SystemValueKit& kit) {
  // A negative raw Y shows the cursor whatever the setting says.
  const bool follows_setting = WindowModeFlag != 0 && Input.MouseRawY >= 0;
  kit.ShowMouseCursor(follows_setting ? SystemState.MouseCursorVisible != 0 : true);
}
