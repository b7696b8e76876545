#pragma once
// Game_VariableStore: every game variable, addressed by variable id. Most system
// variables read and write fields of the live system state.
//
// Only what the runtime shell and the interpreter's update call is here so far: the
// system-state reference, the window-position defaults of system variables 1 to 4,
// the number sets, string variables and common-event self values with their plain
// reads and writes. The rest of the variable-id space comes with the store itself.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class Game_Database;
class Game_SystemState;

class Game_VariableStore {
 public:
  static constexpr int kNumberSets = 10;

  // Keeps a pointer to the live system state and sizes the self-variable slots by the
  // common events loaded now.
  Game_VariableStore();

  // Number sets, string variables and common-event self values; other ids read 0 or
  // "" and write nothing for now.
  int32_t GetInt(int32_t id, Game_Database* database = nullptr);
  void SetInt(int32_t id, int32_t value, Game_Database* database = nullptr);
  std::string GetString(int32_t id, Game_Database* database = nullptr);
  void SetString(int32_t id, std::string text, Game_Database* database = nullptr);

  // 1 to 4 with -1 store the defaults of the message text and choice window position.
  void SetSystemVariable(int32_t n, int32_t value);

  Game_SystemState* System = nullptr;
  std::array<std::vector<int32_t>, kNumberSets> NumberSets;
  std::vector<std::string> StringVariables;
  std::vector<std::vector<int32_t>> CommonEventSelfNumbers;
  std::vector<std::vector<std::string>> CommonEventSelfStrings;
};

extern Game_VariableStore VariableStore;
