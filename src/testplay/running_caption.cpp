/*
 * Builds the window caption texts from the settings, the shared screen and system state and the
 * values passed in. The functions only return strings; setting the caption is left to the caller.
 */
#include "testplay/running_caption.h"

#include "base/shell_globals.h"
#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "data/game_settings.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"

namespace {

constexpr int kBarLines = 10;
constexpr int kSquaresUpTo = 25;
constexpr int kSquareEvery = 3;
constexpr int kStarEvery = 5;

// Only 1 counts as on; other nonzero values read OFF.
const char* OnOff(int32_t value) { return value == 1 ? "ON" : "OFF"; }

// Modes other than 0 and 1 take the last name, as they do in SkipName.
std::string FrameModeName(int32_t frame_mode) {
  if (frame_mode == 0) return Localize("高スペック用/なめらか");
  if (frame_mode == 1) return Localize("中スペック用/ノーマル");
  return Localize("低スペック用/ガクガク");
}

const char* SkipName(int32_t frame_mode) {
  if (frame_mode == 0) return "NoSkip";
  if (frame_mode == 1) return "Skipx2";
  return "Skipx3";
}

}  // namespace

std::string PlainCaption() {
  const std::string title = Game_Settings::GetString(kSettingStringTitle);
  const std::string addition = Game_Settings::GetString(kSettingStringTitlePlus);
  const std::string soft = SoftModeFlag >= 1 ? Localize("【ソフトウェアモード】") : "";
  // The F9 hint appears only where locking the cursor is allowed.
  if (Screen.CursorLockAllowed == 1) {
    return FormatText(Localize("%s%s 　%s　 F4:画面変更 / F8:情報変更 / F9:カーソルロック[%s]"), title,
                      addition, soft, OnOff(Screen.CursorLock));
  }
  return FormatText(Localize("%s%s 　%s　 F4:画面変更 / F8:情報変更"), title, addition, soft);
}

std::string RatesCaption(int32_t draw_rate, int32_t loop_rate) {
  const std::string mode = FrameModeName(SystemState.FrameMode);
  if (Screen.CursorLockAllowed == 1) {
    return FormatText(Localize("[描画FPS%d/内部FPS%d] [%s(F5で変更)]　 F8:情報変更 / F9:カーソルロック[%s]"),
                      draw_rate, loop_rate, mode, OnOff(Screen.CursorLock));
  }
  return FormatText(Localize("[描画FPS%d/内部FPS%d] [%s(F5で変更)]　 F8:情報変更"), draw_rate, loop_rate, mode);
}

std::string UpdateTimeText(int64_t us) {
  // The decimal is cut, not rounded: 28390 gives 28.3ms.
  std::string text = FormatText("%I64d.%I64d", us / 1000, us % 1000 / 100) + "ms";
  int symbols = 0;
  // 28 ms gives ten bars and squares at 12, 15, 18, 21 and 24, so 15 symbols. Stars begin at 30,
  // and the one at 55 is the 21st symbol, which ends the loop however long the update took.
  for (int64_t i = 0; i < us / 1000 && symbols < kUpdateBarMostSymbols; ++i) {
    if (i < kBarLines) {
      text += "|";
    } else if (i <= kSquaresUpTo) {
      // A skipped millisecond jumps past the count below, so only symbols really added use up the
      // limit.
      if (i % kSquareEvery != 0) continue;
      text += Localize("■");
    } else {
      if (i % kStarEvery != 0) continue;
      text += Localize("★");
    }
    ++symbols;
  }
  return text;
}

std::string TestPlayCaption(const TestPlayCaptionValues& v) {
  // Commands are shown in thousands with one cut decimal: 12345 becomes 12.3k. The draw time is
  // split the same way, from microseconds to milliseconds.
  return FormatText(Localize("FPS[描画%d=%I64d.%I64dms<%s>/内部%d]ﾏｳｽX%d Y%d/ｽﾌﾟﾗｲﾄ%d枚 [(%d.%dk)Ev処理]=%s"),
                    v.draw_rate, v.last_draw_us / 1000, v.last_draw_us % 1000 / 100, SkipName(v.frame_mode),
                    v.loop_rate, v.mouse_x, v.mouse_y, v.image_count, v.most_commands / 1000,
                    v.most_commands % 1000 / 100, UpdateTimeText(v.slowest_update_us));
}
