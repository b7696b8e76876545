#pragma once
// Game_ParallelCommonEventSlot: one common event that runs beside everything else,
// with the interpreter it runs on while its condition holds. Copies copy the
// interpreter: save snapshots hold the map with its slots.

#include <cstdint>
#include <memory>

#include "interpreter/game_event_interpreter.h"

struct Game_ParallelCommonEventSlot {
  Game_ParallelCommonEventSlot() = default;
  Game_ParallelCommonEventSlot(const Game_ParallelCommonEventSlot& other) { *this = other; }
  Game_ParallelCommonEventSlot(Game_ParallelCommonEventSlot&&) = default;
  Game_ParallelCommonEventSlot& operator=(const Game_ParallelCommonEventSlot& other);
  Game_ParallelCommonEventSlot& operator=(Game_ParallelCommonEventSlot&&) = default;

  // Tests the common event's start condition: an interpreter is made when it holds and
  // none runs, and the one running is dropped when it does not. Only map refreshes
  // call it, so a condition that turns false mid-run lets the run go on until then.
  void Refresh();
  // The slot's share of a frame: an idle interpreter starts its common event again
  // from the first line, then runs once.
  void RunFrame();
  // The interpreter this frame runs, restarted when idle; none while the slot sleeps.
  Game_EventInterpreter* PrepareFrame();

  int32_t CommonEventNumber = 0;
  // None while the common event does not run.
  std::unique_ptr<Game_EventInterpreter> Interpreter;
};
