// The text renderer over arbitrary escaped text: the first bytes pick the angle, the
// zooms, the data version, the text scale and the context's switches; the rest is the
// text. A layout pass and draw passes at several reveals run over it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/error_report.h"
#include "base/start_up_values.h"
#include "data/game_settings.h"
#include "data/graphic_cache.h"
#include "platform/fonts.h"
#include "platform/fonts_testing.h"
#include "platform/graphics.h"
#include "platform/system.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"
#include "support/image_files.h"
#include "support/memory_file_source.h"
#include "support/text_fonts.h"
#include "text/game_font_cache.h"
#include "text/game_text_context.h"

namespace {

constexpr size_t kHeaderBytes = 6;
constexpr int kVersions[] = {200, 202, 219, 220, 229, 230, 231};
// A small screen: zoomed and turned text is cut to it, so a full-size screen only
// made each draw cost more without reaching any further code.
constexpr int kScreenWidth = 160;
constexpr int kScreenHeight = 120;

// Every image name the text gives loads this small picture.
MemoryFileSource& Images() {
  static MemoryFileSource source;
  return source;
}

void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  const std::string png = test_support::PngFile(std::vector<uint32_t>(12, 0xFF208040u), 4, 3);
  Images().contents.assign(png.begin(), png.end());
  platform::InstallFileSource(&Images());
  test_support::UseOnlyTheProjectGothicFont();
  platform::SetScreenMode(kScreenWidth, kScreenHeight);
  ScreenWidth = kScreenWidth;
  ScreenHeight = kScreenHeight;
  Game_Settings::SetDefaults();
  test_support::GiveEveryFontSlotTheProjectGothic();
  // Icons 0 and 2, so that icon codes reach the drawing too.
  const int icon = platform::MakeScreen(8, 8, true);
  FontCache.IconHandles = {icon, 0, icon};
  FontCache.IconWidths.assign(10000, 8);
  FontCache.IconHeights.assign(10000, 8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeaderBytes) return 0;
  SetUpOnce();
  const double angle = static_cast<int8_t>(data[0]) * 0.05;
  const double zoom_x = 0.25 + data[1] / 64.0;
  const double zoom_y = 0.25 + data[2] / 64.0;
  Game_Settings::SetValue(kSettingValueDataVersion, static_cast<int16_t>(kVersions[data[3] % 7]));
  ScreenScale = data[4] & 1 ? 2 : 1;
  Screen.OldTextLayout = data[3] % 7 < 2 ? 1 : 0;
  Screen.ChoiceCount = data[5] & 15;
  FontCache.TextScale = data[4] & 2 ? kLargeTextScale : 100;
  SystemState.SystemValue23 = static_cast<int8_t>(data[5]);

  Game_TextContext c;
  c.sourceText.assign(reinterpret_cast<const char*>(data + kHeaderBytes), size - kHeaderBytes);
  c.choiceLayout = data[4] & 4 ? 1 : 0;
  c.filterMode = data[4] & 8 ? 1 : 0;
  c.originX = static_cast<float>(data[1] % 64);
  c.originY = static_cast<float>(data[2] % 64);
  c.Render(false, 0.0, 1.0, 1.0);
  for (const double revealed : {0.0, 7.0, 1e6}) {
    c.revealed = revealed;
    c.pauseFrames = 0;
    c.keyWait = 0;
    c.Render(true, angle, zoom_x, zoom_y);
  }
  int width = 0, height = 0;
  c.Measure(width, height);
  // Names and reports must not pile up from run to run.
  ClearGraphicCache();
  TakeReportedErrorsForTest();
  return 0;
}
