#include "interpreter/game_variable_store.h"

#include "interpreter/common_events.h"
#include "shell/game_system_state.h"
#include "shell/start_up_values.h"

Game_VariableStore::Game_VariableStore()
    : System(&SystemState), CommonEventSelfVariables(CommonEventTable.size()) {}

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

int32_t Game_VariableStore::GetInt(int32_t /*id*/, Game_Database* /*database*/) { return 0; }
