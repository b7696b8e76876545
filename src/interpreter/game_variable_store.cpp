#include "interpreter/game_variable_store.h"

#include "interpreter/common_events.h"
#include "shell/game_system_state.h"
#include "shell/start_up_values.h"

namespace {
constexpr int32_t kSetBase = 2'000'000;
constexpr int32_t kStringBase = 3'000'000;
constexpr int32_t kCommonSelfBase = 15'000'000;
constexpr int32_t kCommonSelfSlots = 100;
constexpr int32_t kFirstSelfString = 5;
constexpr int32_t kSelfStrings = 5;

bool IsCommonSelf(int32_t id) { return id >= kCommonSelfBase && id < kCommonSelfBase + 1'000'000; }
int32_t SelfEvent(int32_t id) { return (id - kCommonSelfBase) / kCommonSelfSlots; }
int32_t SelfSlot(int32_t id) { return id % kCommonSelfSlots; }
}  // namespace

Game_VariableStore::Game_VariableStore()
    : System(&SystemState),
      CommonEventSelfNumbers(CommonEventTable.size(), std::vector<int32_t>(kCommonSelfSlots)),
      CommonEventSelfStrings(CommonEventTable.size(), std::vector<std::string>(kSelfStrings)) {}

int32_t Game_VariableStore::GetInt(int32_t id, Game_Database* /*database*/) {
  if (id < 1'000'000) return id;
  if (id >= kSetBase && id < kStringBase) {
    const auto& set = NumberSets[(id - kSetBase) / 100'000];
    const size_t n = static_cast<size_t>(id % 100'000);
    return n < set.size() ? set[n] : 0;
  }
  if (IsCommonSelf(id)) {
    const size_t e = static_cast<size_t>(SelfEvent(id));
    return e < CommonEventSelfNumbers.size() ? CommonEventSelfNumbers[e][SelfSlot(id)] : 0;
  }
  return 0;
}

void Game_VariableStore::SetInt(int32_t id, int32_t value, Game_Database* /*database*/) {
  if (id >= kSetBase && id < kStringBase) {
    auto& set = NumberSets[(id - kSetBase) / 100'000];
    const size_t n = static_cast<size_t>(id % 100'000);
    if (n < set.size()) set[n] = value;
    return;
  }
  if (IsCommonSelf(id)) {
    const size_t e = static_cast<size_t>(SelfEvent(id));
    const int32_t s = SelfSlot(id);
    if (e < CommonEventSelfNumbers.size() && (s < kFirstSelfString || s >= kFirstSelfString + kSelfStrings)) {
      CommonEventSelfNumbers[e][s] = value;
    }
  }
}

std::string Game_VariableStore::GetString(int32_t id, Game_Database* /*database*/) {
  if (id >= kStringBase && id < kStringBase + 1'000'000) {
    const size_t n = static_cast<size_t>(id - kStringBase);
    return n < StringVariables.size() ? StringVariables[n] : std::string();
  }
  if (IsCommonSelf(id)) {
    const size_t e = static_cast<size_t>(SelfEvent(id));
    const int32_t s = SelfSlot(id) - kFirstSelfString;
    if (e < CommonEventSelfStrings.size() && s >= 0 && s < kSelfStrings) return CommonEventSelfStrings[e][s];
    return std::string();
  }
  return "<<ERROR>>";
}

void Game_VariableStore::SetString(int32_t id, std::string text, Game_Database* /*database*/) {
  if (id >= kStringBase && id < kStringBase + 1'000'000) {
    const size_t n = static_cast<size_t>(id - kStringBase);
    if (n >= StringVariables.size()) StringVariables.resize(n + 1);
    StringVariables[n] = std::move(text);
    return;
  }
  if (IsCommonSelf(id)) {
    const size_t e = static_cast<size_t>(SelfEvent(id));
    const int32_t s = SelfSlot(id) - kFirstSelfString;
    if (e < CommonEventSelfStrings.size() && s >= 0 && s < kSelfStrings) CommonEventSelfStrings[e][s] = std::move(text);
  }
}

void Game_VariableStore::SetSystemVariable(int32_t n, int32_t value) {
  if (System == nullptr) return;
  switch (n) {
    case 1:
      System->MessageTextX = value == -1 ? TileSize / 2 : value;
      break;
    case 2:
      System->MessageTextY = value == -1 ? static_cast<int32_t>(TileSize * 9.5) : value;
      break;
    case 3:
      System->ChoiceWindowX = value == -1 ? TileSize * 10 : value;
      break;
    case 4:
      System->ChoiceWindowY = value == -1 ? 170 / ScreenScale : value;
      break;
    default:
      break;
  }
}

