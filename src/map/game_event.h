#pragma once
// Game_Event: a map event.
//
// Only what the runtime shell, the game map and the main interpreter reach is here so
// far: construction from a definition (kept, with the event placed at its tile), the
// event's own interpreters, whose string-input fields the frame draws, the page refresh
// and per-frame update, which do nothing yet, and the start type, start request, erase
// state and running command list that the main interpreter reads when it picks an
// event. Pages, triggers and movement come with the map events.

#include <cstdint>
#include <vector>

#include "interpreter/game_event_command.h"

#include "interpreter/game_event_interpreter.h"
#include "map/game_character.h"
#include "map/game_map_data.h"

// 1 while the scene reset's one map update runs: events pick their page but keep the
// looks and movement settings that a loaded save gave them.
extern int32_t KeepEventLooks;

class Game_Event : public Game_Character {
 public:
  Game_Event() = default;
  Game_Event(int32_t map_number, Game_MapEventData definition);

  // Picks the active page; pages come with the map events.
  void Refresh() override {}
  // The per-frame update; it comes with the map events.
  void Update() {}

  int32_t MapNumber = 0;
  // The interpreters of a parallel page; the first one holds its string input.
  std::vector<Game_EventInterpreter> Interpreters;
  // 0 decide key, 1 automatic, 2 parallel, 3 hero contact, 4 contact and range.
  int32_t StartType = 0;
  uint8_t StartRequest = 0;
  // The commands of the active page, which every interpreter runs for this event.
  std::vector<Game_EventCommand> RunningCommands;
  // -1 while no erase is under way.
  int32_t EraseDuration = -1;
  Game_MapEventData Definition;
};
