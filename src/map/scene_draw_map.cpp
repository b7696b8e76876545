// Game_Scene::DrawMap: the map layers of a drawn frame.
//
// Until the full drawing order lands, tiles come first and the characters are drawn
// over them in list order: the map events, the party, then the hero, each with the
// darkening brightness of the colour tone.
#include "shell/game_scene.h"
#include "shell/game_screen.h"
#include "shell/game_system_state.h"
#include "platform/graphics.h"

namespace {

void DrawSprite(Game_CharacterSprite& sprite, const int* brightness) {
  platform::SetDrawBrightness(brightness[0], brightness[1], brightness[2]);
  sprite.Draw();
}

}  // namespace

void Game_Scene::DrawMap() {
  int brightness[3] = {255, 255, 255};
  SystemState.DrawTone(false, false, brightness);
  DrawOrder.Lower.clear();
  DrawOrder.Middle.clear();
  DrawOrder.Upper.clear();
  Screen.MapDrawCache[0] = Game_ScreenRecord::kMapDrawCacheInvalid;
  Tilemap.Draw();
  for (Game_CharacterSprite& sprite : EventSprites) DrawSprite(sprite, brightness);
  for (Game_CharacterSprite& sprite : PartySprites) DrawSprite(sprite, brightness);
  DrawSprite(HeroSprite, brightness);
}
