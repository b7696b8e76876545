/*
 * Holds the drawing and input steps that the test-play lists share. A list calls ListLoopTurn once
 * per turn before it reads Input, and stops looping when that returns false.
 */
#include "testplay/list_screen.h"

#include "base/start_up_values.h"
#include "catalogue/localize.h"
#include "platform/fonts.h"
#include "platform/graphics.h"
#include "platform/system.h"
#include "state/game_input.h"
#include "state/game_screen.h"

namespace {
constexpr int kListFontSize = 11;
constexpr int kListFontThickness = 5;
}  // namespace

void UseListFont() {
  platform::SetDrawBrightness(255, 255, 255);
  platform::SetDefaultFont(Localize("Meiryo"), platform::kCharSetDefault);
  platform::SetDefaultFontSize(kListFontSize);
  platform::SetDefaultFontType(platform::kFontTypeAntialiasing);
  platform::SetDefaultFontThickness(kListFontThickness);
}

void DimWholeScreen() {
  platform::SetBlendMode(platform::kBlendAlpha, kListDimAlpha);
  platform::DrawBox(0, 0, ScreenWidth, ScreenHeight, platform::ColorOf(0, 0, 0), true);
  // Blending is switched off again so the list's text and lines aren't drawn translucent like the
  // box.
  platform::SetBlendMode(platform::kBlendNone, 255);
}

bool ListLoopTurn() {
  // A nonzero result ends the turn before the tick and the input step run.
  if (platform::ProcessMessages() != 0) {
    Screen.SceneState = -1;
    return false;
  }
  platform::ModalTick();
  Game_Input::Update();
  return true;
}
