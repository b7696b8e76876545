#include "map/game_event.h"

#include <utility>

int32_t KeepEventLooks = 0;

Game_Event::Game_Event(int32_t map_number, Game_MapEventData definition)
    : MapNumber(map_number), Definition(std::move(definition)) {
  Id = Definition.Id;
  MoveTo(Definition.X, Definition.Y, 0);
}
