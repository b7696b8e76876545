#include "interpreter/game_parallel_common_event_slot.h"

#include "interpreter/common_events.h"

Game_ParallelCommonEventSlot& Game_ParallelCommonEventSlot::operator=(
    const Game_ParallelCommonEventSlot& other) {
  if (this == &other) return *this;
  CommonEventNumber = other.CommonEventNumber;
  Interpreter = other.Interpreter ? std::make_unique<Game_EventInterpreter>(*other.Interpreter) : nullptr;
  return *this;
}

void Game_ParallelCommonEventSlot::Refresh() {
  bool holds = false;
  if (CommonEventNumber >= 0 && static_cast<size_t>(CommonEventNumber) < CommonEventTable.size()) {
    const Game_CommonEvent& common_event = CommonEventTable[static_cast<size_t>(CommonEventNumber)];
    const int type = common_event.StartType();
    holds = type == Game_CommonEvent::kStartParallelAlways ||
            (type == Game_CommonEvent::kStartParallelWhile && common_event.StartConditionHolds());
  }
  if (!holds) {
    Interpreter.reset();
    return;
  }
  if (Interpreter) return;
  Interpreter = std::make_unique<Game_EventInterpreter>();
  Interpreter->Depth = 0;
  Interpreter->TopLevel = 0;
  Interpreter->ClearRunState();
}
