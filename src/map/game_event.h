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

  // The event's own steps, which its movement and page route take instead of the
  // plain ones. Until the contact check comes with the map events they are the plain
  // steps.
  void MoveDown(bool turn);
  void MoveLeft(bool turn);
  void MoveRight(bool turn);
  void MoveUp(bool turn);
  void MoveDownLeft(bool turn);
  void MoveDownRight(bool turn);
  void MoveUpLeft(bool turn);
  void MoveUpRight(bool turn);
  void StepInDirection(int32_t direction, bool turn);
  // A random step and a step toward the hero (as the character's, with the event's own
  // steps), and a step the way it faces without turning (5 none).
  void MoveRandom();
  void MoveTowardPlayer();
  void MoveForward();
  // Runs the page route: as the character's runner, but it always waits for a step or
  // jump and takes the event's own moves.
  void UpdateMoveRoute();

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
