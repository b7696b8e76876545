#include <cstdint>

#include "interpreter/game_variable_store.h"
#include "map/game_map_data.h"

namespace {

constexpr int32_t kSelfVariableBase = 1'000'000;
constexpr int32_t kThisEventSelfVariableBase = 1'100'000;
constexpr int32_t kSelfVariableEnd = 1'200'000;
constexpr int32_t kCharacterInfoBase = 9'100'000;
constexpr int32_t kThisEventCharacterInfoBase = 9'190'000;
constexpr int32_t kThisEventCharacterInfoEnd = 9'200'000;
constexpr uint8_t kConditionInUse = 0x01;

// `base` + event x 10 + the id's last digit. An event id so large that the sum leaves
// 32 bits reads as the literal 0 rather than some other variable.
int32_t ThisEventsSlot(int32_t base, int32_t event_id, int32_t id) {
  const int64_t mapped = int64_t{base} + int64_t{event_id} * 10 + id % 10;
  return mapped < INT32_MIN || mapped > INT32_MAX ? 0 : static_cast<int32_t>(mapped);
}

// Ids from `self_from` on name this event's self variable; the character-information
// range of the running event names this event's.
int32_t MapToThisEvent(int32_t id, int32_t event_id, int32_t self_from) {
  if (id >= self_from && id < kSelfVariableEnd) id = ThisEventsSlot(kSelfVariableBase, event_id, id);
  if (id >= kThisEventCharacterInfoBase && id < kThisEventCharacterInfoEnd) {
    id = ThisEventsSlot(kCharacterInfoBase, event_id, id);
  }
  return id;
}

bool Compare(int comparison, int32_t left, int32_t right) {
  switch (comparison) {
    case 0: return left > right;
    case 1: return left >= right;
    case 2: return left == right;
    case 3: return left <= right;
    case 4: return left < right;
    case 5: return left != right;
    case 6: return (left & right) == right;
    default: return false;
  }
}

}  // namespace

// The first condition not in use ends the test: the conditions after it are not read.
bool Game_EventPage::ConditionsMet(int32_t event_id) const {
  for (int i = 0; i < kPageConditionCount; ++i) {
    const uint8_t byte = ConditionBytes[static_cast<size_t>(i)];
    if ((byte & kConditionInUse) == 0) return true;
    // The right side names another event's self variable from 1,000,000 on; only the
    // running event's own range stands for this event.
    const int32_t left = MapToThisEvent(ConditionVariables[static_cast<size_t>(i)], event_id, kSelfVariableBase);
    const int32_t right =
        MapToThisEvent(ConditionValues[static_cast<size_t>(i)], event_id, kThisEventSelfVariableBase);
    if (!Compare(byte >> 4, VariableStore.GetInt(left), VariableStore.GetInt(right))) return false;
  }
  return true;
}
