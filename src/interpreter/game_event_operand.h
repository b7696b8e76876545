#pragma once
// Game_EventOperand: one operand of a prepared command, naming the integer cell it
// reads or writes as a place rather than an address. Variable lists and databases may
// grow or be replaced (loads, resizes), so the place is resolved, with its bounds
// checked, each time the command runs; a cell that no longer exists is read and
// written through the variable id that the command holds for it.

#include <cstdint>

struct Game_EventOperand {
  enum class Kind : uint8_t {
    kOwnInteger,      // the command's own integer `id_integer` (a literal)
    kNumberSet,       // entry `entry` of number set `group`
    kCommonSelf,      // self number `entry` of common event `group`
    kDatabaseCell,    // value `value` of item `entry` of type `group` in `database`
  };
  Kind kind = Kind::kOwnInteger;
  // Game_Database::kUser, kChangeable or kSystem.
  uint8_t database = 0;
  int32_t group = 0;
  int32_t entry = 0;
  int32_t value = 0;
  // Index of the command integer that holds the operand's variable id (or literal).
  int32_t id_integer = 0;

  static Game_EventOperand OwnInteger(int32_t i) { return {Kind::kOwnInteger, 0, 0, 0, 0, i}; }
  static Game_EventOperand NumberSet(int32_t set, int32_t n, int32_t id_integer) {
    return {Kind::kNumberSet, 0, set, n, 0, id_integer};
  }
  static Game_EventOperand CommonSelf(int32_t event, int32_t slot, int32_t id_integer) {
    return {Kind::kCommonSelf, 0, event, slot, 0, id_integer};
  }
  static Game_EventOperand DatabaseCell(uint8_t database, int32_t type, int32_t data,
                                        int32_t value_index, int32_t id_integer) {
    return {Kind::kDatabaseCell, database, type, data, value_index, id_integer};
  }
};
