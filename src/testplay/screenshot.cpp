// PrintScreen: the frame just drawn saved as a PNG file in the game folder, then a band
// that names the file until the player presses something.
#include <cmath>
#include <cstdint>
#include <string>

#include "base/shell_globals.h"
#include "base/start_up_values.h"
#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "platform/clock.h"
#include "platform/fonts.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/system.h"
#include "state/game_screen.h"
#include "testplay/function_key_steps.h"

namespace {

constexpr int kMessageFontSize = 12;
constexpr int kBandAlpha = 180;
constexpr double kBandTop = 0.4;
constexpr double kBandBottom = 0.6;
constexpr double kFirstLineDivisor = 2.1;
constexpr double kSecondLineDivisor = 1.9;
// Small tiles make small games: the lines move up a little.
constexpr int kSmallTileSize = 16;
constexpr int kSmallTileLift = -10;

std::string ScreenshotName() {
  const platform::LocalDateTime t = platform::GetLocalDateTime();
  return FormatText("ScreenShot_%d_%02d%02d_%02d_%02d_%02d.png", t.year, t.month, t.day, t.hour, t.minute,
                    t.second);
}

// The back screen as it stands, the frame without the band.
bool SaveFrame(const std::string& path) {
  const int previous = platform::GetDrawTarget();
  platform::SetDrawTarget(platform::kBackScreen);
  const bool saved = platform::SaveScreenPng(0, 0, ScreenWidth, ScreenHeight, path) == 0;
  platform::SetDrawTarget(previous);
  return saved;
}

void DrawBand(int32_t s, int32_t ws, int32_t hs) {
  platform::SetBlendMode(platform::kBlendAlpha, kBandAlpha);
  platform::DrawBox(0, static_cast<int>(std::trunc(hs * kBandTop * s)), ws * s,
                    static_cast<int>(std::trunc(hs * kBandBottom * s)), platform::ColorOf(0, 90, 0), true);
  platform::SetBlendMode(platform::kBlendNone, 255);
}

void DrawCentred(const std::string& text, int y, int font, int32_t s, int32_t ws) {
  const int width = platform::GetFontStringWidth(text, font);
  platform::DrawFontString(ws / 2 * s - width / 2, y, text, platform::ColorOf(255, 255, 255), font);
}

// A failed save says so and names no file: the player would look for it in vain.
void DrawMessage(bool saved, const std::string& name) {
  const int32_t s = ScreenScale < 1 ? 1 : ScreenScale;
  const int32_t hs = ScreenHeight / s, ws = ScreenWidth / s;
  const int font = platform::CreateFontHandle(platform::GetDefaultFontName(), kMessageFontSize, -1,
                                              platform::kFontTypeNormal);
  DrawBand(s, ws, hs);
  const int lift = TileSize == kSmallTileSize ? kSmallTileLift * s : 0;
  const std::string first =
      Localize(saved ? "スクリーンショットを撮影しました" : "スクリーンショットを保存できませんでした");
  DrawCentred(first, lift + static_cast<int>(std::trunc(hs / kFirstLineDivisor)) * s, font, s, ws);
  if (saved) DrawCentred(name, lift + static_cast<int>(std::trunc(hs / kSecondLineDivisor)) * s, font, s, ws);
  platform::DeleteFontHandle(font);
}

}  // namespace

void TakeScreenshot() {
  platform::SetWindowCaption(Localize("スクリーンショット撮影中です、しばらくお待ち下さい"));
  const std::string name = ScreenshotName();
  const bool saved = SaveFrame(GameFolder + name);
  DrawMessage(saved, name);
  platform::ScreenFlip();
  platform::WaitForAnyInput();
  Screen.InfoMode = kInfoModeRebuildPlain;
}
