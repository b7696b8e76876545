#include "map/game_map.h"

#include "interpreter/common_events.h"
#include "shell/game_screen.h"

void Game_Map::Update() {
  Screen.CommandCounter = 0;
  if (SaveLoadedByEvent) return;
  if (RefreshFlag) {
    RefreshFlag = 0;
    for (Game_Event& event : Events) event.Refresh();
  }
}

void Game_Map::LoadMap(int32_t map_number) {
  CurrentMapNumber = map_number;
  Events.clear();
}
