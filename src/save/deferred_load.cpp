/*
 * Keeps at most one requested load, a later request replacing an earlier one, until ApplyEventLoad
 * carries it out or DropEventLoad clears it.
 */
#include "save/deferred_load.h"

#include <utility>

#include "interpreter/common_events.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/main_interpreter.h"
#include "save/game_save_manager.h"
#include "state/game_screen.h"

namespace {

struct EventLoad {
  bool pending = false;
  int32_t slot = 0;
  std::string prefix;
};

EventLoad& Requested() {
  static EventLoad load;
  return load;
}

}  // namespace

void RequestEventLoad(int32_t slot, const std::string& prefix) { Requested() = {true, slot, prefix}; }

bool EventLoadPending() { return Requested().pending; }

void DropEventLoad() { Requested() = {}; }

void ApplyEventLoad() {
  // The request is taken out before loading, so a load that fails is not tried again by the next
  // call.
  const EventLoad load = std::exchange(Requested(), {});
  if (!load.pending) return;
  if (!SaveManager.LoadSlot(load.slot, true, false, load.prefix)) {
    if (!Screen.ResetPending) SaveLoadedByEvent = 0;
    return;
  }
  Screen.RunTransition();
  Game_EventInterpreter& main = MainInterpreter;
  // Takes away both the list being run and the interpreter's own commands.
  main.CommandList = Game_CommandListRef::None();
  main.OwnCommands.clear();
}
