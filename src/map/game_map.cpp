#include "map/game_map.h"

#include "interpreter/common_events.h"
#include "shell/game_screen.h"

void Game_Map::Update() {
  Screen.CommandCounter = 0;
  if (SaveLoadedByEvent) return;
  if (RefreshFlag) RefreshEvents();
}

void Game_Map::RefreshEvents() {
  RefreshFlag = 0;
  for (Game_Event& event : Events) event.Refresh();
}

Game_Event* Game_Map::EventById(int32_t id) {
  for (Game_Event& event : Events) {
    if (event.Id == id) return &event;
  }
  return nullptr;
}

void Game_Map::LoadMap(int32_t map_number) {
  CurrentMapNumber = map_number;
  Events.clear();
}
