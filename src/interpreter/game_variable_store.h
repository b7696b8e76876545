#pragma once
// Game_VariableStore: every game variable, addressed by variable id. Most system
// variables read and write fields of the live system state.
//
// Only what the runtime shell calls is here so far: the system-state reference and
// the window-position defaults of system variables 1 to 4. The variable-id space and
// the other system variables come with the variable store itself.

#include <cstdint>
#include <vector>

class Game_Database;
class Game_SystemState;

class Game_VariableStore {
 public:
  // Keeps a pointer to the live system state and sizes the self-variable slots by the
  // common events loaded now.
  Game_VariableStore();

  // 1 to 4 with -1 store the defaults of the message text and choice window position.
  void SetSystemVariable(int32_t n, int32_t value);
  // The value of a variable id; `database` stands for the changeable database when
  // given. Coming later with the variable store: every id reads 0 until then.
  int32_t GetInt(int32_t id, Game_Database* database = nullptr);

  Game_SystemState* System = nullptr;
  std::vector<std::vector<int32_t>> CommonEventSelfVariables;
};

extern Game_VariableStore VariableStore;
