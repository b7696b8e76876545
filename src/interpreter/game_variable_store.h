#pragma once
// Game_VariableStore: every game variable, read and written by one int32 variable id
// whose range picks what it names: a literal, a self variable of a map event or of a
// common event, a normal or spare variable, a string variable, a random number, a
// system variable or string, a property of a map character or a database cell. It
// holds the variables that live nowhere else; the rest it reaches in their owners.
// One live global; every save snapshot holds a copy whose system-state reference
// points at the snapshot's own system state.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "text/variable_ids.h"

class Game_Character;
class Game_Database;
class Game_EventInterpreter;
class Game_SystemState;

class Game_VariableStore {
 public:
  static constexpr int kSetCount = 10;
  static constexpr int kSelfSlots = 10;
  static constexpr int kCommonSelfNumbers = 100;
  static constexpr int kCommonSelfStrings = 5;
  // System-database type 14 + k sizes number set k.
  static constexpr int32_t kFirstSetSizeType = 14;

  // Points at the live system state, then Reset.
  Game_VariableStore();

  // Empties every list; sizes the common-event self variables by the common events
  // loaded now and the number sets by the system database.
  void Reset();
  // Gives every common event below `count` that has none yet its self variables
  // (100 zeros, 5 empty strings); the entries there stay as they are.
  void GrowCommonSelfVariables(size_t count);

  // `unused` is not read. `database`, when given, stands for the changeable database
  // (a save snapshot's); everyone else passes none.
  int32_t GetInt(int32_t id, int32_t unused = 0, Game_Database* database = nullptr);
  void SetInt(int32_t id, int32_t value, Game_Database* database = nullptr);
  std::string GetString(int32_t id, Game_Database* database = nullptr);
  void SetString(int32_t id, std::string text, Game_Database* database = nullptr);

  // The int32 cell an id names for the common-event pre-pass, or none. Valid until
  // the store is reset or replaced, or the databases change size.
  int32_t* ResolveIntAddress(int32_t id, int32_t common_event);

  int32_t GetSystemVariable(int32_t n);
  void SetSystemVariable(int32_t n, int32_t value);
  std::string GetSystemString(int32_t n);
  // Always gives "".
  std::string SetSystemString(int32_t n, std::string text);

  // The save block, on SaveStream. Load with `set_random_state` also hands the stored
  // state to the random generator (the live store only).
  bool Save();
  bool Load(bool set_random_state);

  Game_SystemState* System = nullptr;
  // The main interpreter whose run system variable 13 reports: a snapshot's own copy,
  // none for the live one.
  const Game_EventInterpreter* Main = nullptr;
  // The map whose self variables the next integer access uses; -1 the current map.
  int32_t MapContext = -1;
  // Map number, then map event id, then slot.
  std::vector<std::vector<std::vector<int32_t>>> MapEventSelf;
  // Set 0 holds the normal variables, 1..9 the spare sets.
  std::vector<std::vector<int32_t>> NumberSets;
  std::vector<std::string> Strings;
  // Per common event: slots 0..99 (5..9 unused), and the strings of slots 5..9.
  std::vector<std::vector<int32_t>> CommonSelfNumbers;
  std::vector<std::vector<std::string>> CommonSelfStrings;

 private:
  int32_t TakeContextMap();
  int32_t GetMapSelf(int32_t map, int32_t id) const;
  void SetMapSelf(int32_t map, int32_t id, int32_t value);
  int32_t* CommonSelfNumber(int32_t id);
  int32_t* SetEntry(int32_t id);
  void SetNumberSetEntry(int32_t id, int32_t value);
  void SetCommonSelfString(int32_t id, std::string text);

  int32_t GetDatabaseInt(int32_t id, Game_Database* database);
  void SetDatabaseInt(int32_t id, int32_t value, Game_Database* database);
  std::string GetDatabaseString(int32_t id, Game_Database* database);
  void SetDatabaseString(int32_t id, std::string text, Game_Database* database);

  int32_t GetCharacterInfo(int32_t id);
  void SetCharacterInfo(int32_t id, int32_t value);
};

// A graphic name as scripts write it into the characters' graphic strings: escaped
// backslashes become "/" and doubled slashes single ones.
std::string CleanGraphicName(std::string name);

// Whether an id names a number slot rather than a string slot.
bool VariableId_IsNumber(int32_t id);

// The database a cell id names (`changeable` standing for the changeable one when
// given), or none for the ids from 1,000,000,000 up that name no database.
Game_Database* DatabaseOfVariableId(int32_t id, Game_Database* changeable = nullptr);

// The character that information id 9,100,000..9,189,999 names: a map event on the
// current map, the hero or a party member; none when it does not exist.
Game_Character* CharacterOfInfoId(int32_t id);

extern Game_VariableStore VariableStore;
