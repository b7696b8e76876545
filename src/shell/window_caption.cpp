#include "shell/window_caption.h"

#include <algorithm>

#include "base/file_utilities.h"
#include "base/shell_globals.h"
#include "catalogue/localize.h"
#include "data/game_settings.h"
#include "platform/system.h"

namespace {

constexpr int kGaugeMarks = 4;

// Each placeholder is replaced in one forward pass and the passes run in turn, so a
// title may itself name a later placeholder but can never make a pass run forever.
std::string TitleForm() {
  std::string caption = Localize("<TITLE><TITLE_PLUS>　 <SOFT>　 F4:画面変更 / F8:情報変更");
  caption = ReplaceAll(std::move(caption), "<TITLE>", Game_Settings::GetString(kSettingStringTitle));
  caption = ReplaceAll(std::move(caption), "<TITLE_PLUS>", Game_Settings::GetString(kSettingStringTitlePlus));
  return ReplaceAll(std::move(caption), "<SOFT>", "");
}

std::string Gauge(int done) {
  done = std::clamp(done, 0, kGaugeMarks);
  std::string gauge;
  for (int i = 0; i < done; ++i) gauge += Localize("■ ");
  for (int i = done; i < kGaugeMarks; ++i) gauge += Localize("□ ");
  return gauge;
}

std::string StartUpForm(int step) {
  std::string caption = Localize("起動中です、初期化処理を行っています");
  caption += " <GUAGE>  <SOFT>";
  caption = ReplaceAll(std::move(caption), "<GUAGE>", Gauge(step));
  return ReplaceAll(std::move(caption), "<SOFT>",
                    SoftModeFlag >= 1 ? Localize("【ソフトウェアモード】") : "");
}

}  // namespace

std::string ComposeWindowCaption(int step) { return step < 0 ? TitleForm() : StartUpForm(step); }

void UpdateWindowCaption(int step) {
  platform::SetWindowCaption(ComposeWindowCaption(step));
  if (step >= 0) platform::ProcessMessages();
}
