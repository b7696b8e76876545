// Game_Scene::DrawMap: the map layers of a drawn frame.
//
// Until the map drawing order lands there are no characters, panorama or fog to draw:
// the darkening part of the colour tone is set, the draw lists start empty and the
// tile passes are drawn in turn, every visible row of pass 1 between them.
#include "map/game_map.h"
#include "shell/game_scene.h"
#include "shell/game_screen.h"
#include "shell/game_system_state.h"
#include "shell/start_up_values.h"

void Game_Scene::DrawMap() {
  int brightness[3] = {255, 255, 255};
  SystemState.DrawTone(false, false, brightness);
  DrawOrder.Lower.clear();
  DrawOrder.Middle.clear();
  DrawOrder.Upper.clear();
  Screen.MapDrawCache[0] = Game_ScreenRecord::kMapDrawCacheInvalid;
  Tilemap.Draw(0, -1);
  // Pass 1 takes map rows: the screen rows of the visible range from the scroll pass
  // 0 has settled.
  if (TileSize > 0) {
    const int64_t top = Tilemap.TilemapViewY / TileSize;
    for (int64_t r = Screen.MapDrawCache[2]; r < Screen.MapDrawCache[3]; ++r) {
      Tilemap.Draw(1, static_cast<int32_t>(top + r));
    }
  }
  Tilemap.Draw(2, -1);
}
