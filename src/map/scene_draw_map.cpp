// Game_Scene::DrawMap: the map layers of a drawn frame.
//
// Until the map drawing lands there are no tiles, characters, panorama or fog to draw:
// the darkening part of the colour tone is set, the draw lists start empty and the
// tilemap is published, as a map draw does before it draws.
#include "shell/game_scene.h"
#include "shell/game_screen.h"
#include "shell/game_system_state.h"

void Game_Scene::DrawMap() {
  int brightness[3] = {255, 255, 255};
  SystemState.DrawTone(false, false, brightness);
  DrawOrder.Lower.clear();
  DrawOrder.Middle.clear();
  DrawOrder.Upper.clear();
  Screen.MapDrawCache[0] = Game_ScreenRecord::kMapDrawCacheInvalid;
  Tilemap.Draw();
}
