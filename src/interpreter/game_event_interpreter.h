#pragma once
// Game_EventInterpreter: the state of one running script.
//
// Only what the records of the runtime shell hold and call is here so far: an idle
// interpreter, its command list, its reset and run-state clear, and the per-frame
// update and string-input drawing, which do nothing yet. The command fetch, the
// commands and the auto-start common-event copies come with the interpreter itself.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "interpreter/game_event_command.h"

class Game_EventInterpreter {
 public:
  static constexpr int kBranchStateCount = 500;
  // The entries of the branch state that a run-state clear resets.
  static constexpr int kClearedBranchStates = 50;

  int32_t MapNumber = 0;
  // -1 while a common event runs the script.
  int32_t MapEventId = 0;
  int32_t CommonEventId = 0;
  // 0 is before the first command.
  int32_t CurrentLine = 0;
  int32_t Depth = 0;
  uint8_t TopLevel = 0;
  std::array<int32_t, kBranchStateCount> BranchState{};
  // None while the interpreter has nothing to run.
  const std::vector<Game_EventCommand>* CommandList = nullptr;

  Game_EventInterpreter() = default;

  // The first argument is not read. Stores the top-level flag, then clears the run
  // state; it never fails.
  void Reset(int32_t unused, int32_t top_level);
  void ClearRunState();
  // Runs commands for one frame.
  void Update() {}
  // Draws the fields of an open string input.
  void DrawStringInput() {}

  // Variable access for this script's commands: ids of the running map event's and
  // common event's own values are resolved, and self variables of map events are
  // those of this script's map. The writers also log watched variables.
  int32_t GetInt(int32_t id);
  void SetInt(int32_t id, int32_t value);
  std::string GetString(int32_t id);
  void SetString(int32_t id, std::string text);
};
