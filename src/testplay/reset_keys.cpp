// F11 in test play and F12: the reload of edited data and the return to the title.
#include <cstdint>

#include "base/start_up_values.h"
#include "catalogue/localize.h"
#include "data/graphic_cache.h"
#include "interpreter/game_variable_store.h"
#include "interpreter/reload_game_data.h"
#include "net/game_download.h"
#include "pictures/game_picture_list.h"
#include "platform/fonts.h"
#include "platform/graphics.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"
#include "testplay/function_key_steps.h"
#include "text/game_font_cache.h"

namespace {

constexpr int kReloadDimAlpha = 180;
constexpr int kReloadFontSize = 10;
constexpr int kReloadTextX = 50;
// How the game last returned to the title, in system variable 120.
constexpr int32_t kTitleReturnVariable = 120;
// Told apart from other ways back by the value 1.
constexpr int32_t kTitleReturnByResetKey = 1;

// The height on the screen and the text that is passed through Localize when drawn.
struct ReloadLine {
  int y;
  const char* text;
};
constexpr ReloadLine kReloadLines[] = {
    {150, "【注意】テストプレイ時はShiftを押しながらF11で全画面化になります（【非テストプレイ時】ならF11だけで全画面化です！）"},
    {168, "・マップファイル"},
    {186, "・タイルセット設定"},
    {204, "・ユーザデータベース・システムデータベース"},
    {222, "・コモンイベント"},
    {249, "以上のファイルを最新版に更新しています。"},
    {294, "※可変データベースは更新されませんのでご注意下さい。"},
};

// The screen rounded down to whole game pixels.
void FillScreenBlack() {
  // The division drops the remainder: a width of 645 at scale 2 gives 644.
  const int32_t width = ScreenWidth / ScreenScale * ScreenScale;
  const int32_t height = ScreenHeight / ScreenScale * ScreenScale;
  platform::DrawBox(0, 0, width, height, platform::ColorOf(0, 0, 0), true);
}

}  // namespace

// Shows the notice, reloads, and leaves the actual reset to whoever reads the two flags in Screen.
void ReloadEditedData() {
  platform::SetBlendMode(platform::kBlendAlpha, kReloadDimAlpha);
  platform::SetDefaultFontSize(kReloadFontSize);
  FillScreenBlack();
  // The box was translucent; full alpha makes the notice opaque.
  platform::SetBlendMode(platform::kBlendAlpha, 255);
  for (const ReloadLine& line : kReloadLines) {
    platform::DrawDefaultString(kReloadTextX, line.y, Localize(line.text), platform::ColorOf(200, 200, 255), 0);
  }
  // Flipped before the reload, so the notice is on screen while ReloadGameData runs.
  platform::ScreenFlip();
  ReloadGameData();
  Screen.ResetPending = 1;
  Screen.ClearAfterReset = 1;
  // Undoes the small size set for the notice.
  platform::SetDefaultFontSize(SystemState.SystemFontSize);
}

// Shows a black frame first, so the old picture is gone while the download and the caches are
// dropped. Unlike the reload, it doesn't set ClearAfterReset.
void ResetToTitle() {
  VariableStore.SetSystemVariable(kTitleReturnVariable, kTitleReturnByResetKey);
  FillScreenBlack();
  platform::ScreenFlip();
  Download.Abort();
  ClearGraphicCache();
  FontCache.Clear();
  PictureList.Clear(true);
  // Must follow FontCache.Clear, which would otherwise come after the icons were loaded.
  FontCache.LoadIcons();
  Screen.SceneState = 0;
  Screen.ResetPending = 1;
}
