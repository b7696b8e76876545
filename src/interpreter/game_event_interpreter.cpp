#include "interpreter/game_event_interpreter.h"

#include <algorithm>

void Game_EventInterpreter::Reset(int32_t /*unused*/, int32_t top_level) {
  TopLevel = top_level != 0 ? 1 : 0;
  ClearRunState();
}

void Game_EventInterpreter::ClearRunState() {
  MapNumber = 0;
  MapEventId = 0;
  CommonEventId = 0;
  CurrentLine = 0;
  CommandList = nullptr;
  std::fill_n(BranchState.begin(), kClearedBranchStates, 0);
}
