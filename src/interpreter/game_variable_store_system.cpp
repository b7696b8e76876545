// System variables and system strings. Only the writes that the title start and the
// character information need are here so far: the window-position defaults of 1 to 4
// and the shadow numbers of the hero (36) and the party (87 to 91). Every other
// system variable and string comes later with the rest of the system's values; until
// then reads give -1 or "" and writes do nothing.
#include "interpreter/game_variable_store.h"
#include "shell/game_system_state.h"
#include "shell/start_up_values.h"

namespace {
constexpr int32_t kHeroShadow = 36;
constexpr int32_t kFirstPartyShadow = 87;
constexpr int32_t kLastPartyShadow = 91;
}  // namespace

int32_t Game_VariableStore::GetSystemVariable(int32_t /*n*/) { return -1; }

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
    case kHeroShadow:
      System->SystemValue36 = static_cast<int16_t>(value);
      break;
    default:
      if (n >= kFirstPartyShadow && n <= kLastPartyShadow) {
        const size_t member = static_cast<size_t>(n - kFirstPartyShadow);
        if (member < System->PartyOverrides.size()) System->PartyOverrides[member] = value;
      }
      break;
  }
}

std::string Game_VariableStore::GetSystemString(int32_t /*n*/) { return ""; }

std::string Game_VariableStore::SetSystemString(int32_t /*n*/, std::string /*text*/) { return ""; }
