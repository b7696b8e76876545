/*
 * Keeps one parallel common event going: Refresh creates or drops the interpreter by the start
 * condition, and RunFrame updates it after PrepareFrame has given it its command list. Frames do
 * nothing until a Refresh has found the condition true.
 */
#include "interpreter/game_parallel_common_event_slot.h"

#include "interpreter/common_events.h"

Game_ParallelCommonEventSlot& Game_ParallelCommonEventSlot::operator=(
    const Game_ParallelCommonEventSlot& other) {
  if (this == &other) return *this;
  CommonEventNumber = other.CommonEventNumber;
  // Clones the interpreter, since each slot owns its own; a source without one clears this slot's.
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
  // A run in progress is kept, so repeated refreshes do not restart the script.
  if (Interpreter) return;
  Interpreter = std::make_unique<Game_EventInterpreter>();
  Interpreter->Depth = 0;
  Interpreter->TopLevel = 0;
  Interpreter->ClearRunState();
  Interpreter->ParallelFlag = 1;
}

Game_EventInterpreter* Game_ParallelCommonEventSlot::PrepareFrame() {
  if (!Interpreter) return nullptr;
  // A slot whose number the table no longer holds stays idle.
  const bool listed = CommonEventNumber >= 0 && static_cast<size_t>(CommonEventNumber) < CommonEventTable.size();
  // A list still set means the script is in mid-run and must not go back to its first line.
  if (!Interpreter->CommandList.IsSet() && listed) {
    Interpreter->StartList(Game_CommandListRef::CommonEvent(CommonEventNumber), -1, CommonEventNumber);
  }
  return Interpreter.get();
}

void Game_ParallelCommonEventSlot::RunFrame() {
  if (Game_EventInterpreter* interpreter = PrepareFrame()) interpreter->Update();
}
