#include "testplay/debug_overlay.h"

#include <string>

#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "data/game_settings.h"
#include "platform/clock.h"
#include "platform/system.h"
#include "shell/game_screen.h"
#include "shell/game_system_state.h"
#include "shell/shell_globals.h"

namespace {

bool started = false;
int32_t second_start_ms = 0;
int32_t draw_count = 0;
int32_t draw_rate = 0;
int32_t last_info_mode = -1;

std::string PlainCaption() {
  const std::string title = Game_Settings::GetString(kSettingStringTitle);
  const std::string addition = Game_Settings::GetString(kSettingStringTitlePlus);
  const std::string soft = SoftModeFlag >= 1 ? Localize("【ソフトウェアモード】") : "";
  if (Screen.CursorLockAllowed == 1) {
    return FormatText(Localize("%s%s 　%s　 F4:画面変更 / F8:情報変更 / F9:カーソルロック[%s]"), title,
                      addition, soft, Screen.CursorLock == 1 ? "ON" : "OFF");
  }
  return FormatText(Localize("%s%s 　%s　 F4:画面変更 / F8:情報変更"), title, addition, soft);
}

}  // namespace

void ResetDebugOverlay() {
  started = false;
  draw_count = 0;
  draw_rate = 0;
  last_info_mode = -1;
}

void DrawDebugOverlay() {
  const int32_t now = platform::GetNowCount();
  if (!started) {
    started = true;
    second_start_ms = now;
  }
  ++draw_count;
  if (now - second_start_ms >= 1000) {
    draw_rate = draw_count;
    draw_count = 0;
    second_start_ms = now;
  }
  const int32_t mode = Screen.InfoMode;
  if (mode == kInfoModeRebuildPlain || (mode == kInfoModePlain && last_info_mode != kInfoModePlain)) {
    platform::SetWindowCaption(PlainCaption());
    Screen.InfoMode = kInfoModePlain;
  }
  SystemState.DrawFps = draw_rate;
  last_info_mode = Screen.InfoMode;
}
