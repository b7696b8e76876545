// The interpreter's variable accessors. For now only the running common event's own
// slots are mapped before the store is asked; the full id space comes with the
// variable store.
#include "interpreter/game_event_interpreter.h"
#include "interpreter/game_variable_store.h"

namespace {
int32_t MapOwnSlot(int32_t id, int32_t common_event_id) {
  if (id >= 1'600'000 && id < 1'700'000) return 15'000'000 + common_event_id * 100 + id % 100;
  return id;
}
}  // namespace

int32_t Game_EventInterpreter::GetInt(int32_t id) {
  if (id < 1'000'000) return id;
  return VariableStore.GetInt(MapOwnSlot(id, CommonEventId));
}

void Game_EventInterpreter::SetInt(int32_t id, int32_t value) {
  if (id < 1'000'000) return;
  VariableStore.SetInt(MapOwnSlot(id, CommonEventId), value);
}

std::string Game_EventInterpreter::GetString(int32_t id) {
  return VariableStore.GetString(MapOwnSlot(id, CommonEventId));
}

void Game_EventInterpreter::SetString(int32_t id, std::string text) {
  VariableStore.SetString(MapOwnSlot(id, CommonEventId), std::move(text));
}
