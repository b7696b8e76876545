#pragma once
// Steps the three database commands share: the flag fields of integer 4, the
// database a command names, the lookup of type, data and field names, and sizes
// worked out in 64 bits so that no wrapped number reaches a resize.

#include <cstdint>

#include "interpreter/game_event_command.h"

class Game_Database;

namespace database_command {

// Bits of integer 4.
inline constexpr uint32_t kTypeByName = 1u << 16;
inline constexpr uint32_t kDataByName = 1u << 17;
inline constexpr uint32_t kFieldByName = 1u << 18;
inline constexpr uint32_t kAnyByName = 0xFu << 16;

// The 4-bit field of integer 4 at `shift`: 0 kind, 4 operation, 8 database, 12 direction.
inline constexpr int kKindShift = 0;
inline constexpr int kOperationShift = 4;
inline constexpr int kDatabaseShift = 8;
inline constexpr int kDirectionShift = 12;
inline int32_t FlagField(const Game_EventCommand& c, int shift) {
  return static_cast<int32_t>((static_cast<uint32_t>(c.IntOrZero(4)) >> shift) & 15u);
}

// The database of a command's number: 0 changeable, 1 system, 2 user; none else.
Game_Database* DatabaseOfNumber(int32_t number);

// The global database of a Game_Database kind (kUser, kChangeable, kSystem); none else.
Game_Database* DatabaseOfKind(int32_t kind);

// Looks up the names the flags ask for in the maps of database `number`, replacing
// t, d and (when given) f. A missing name is reported and the result is false: the
// command ends. A name whose item was removed gives d = -1.
bool ResolveNames(const Game_EventCommand& c, int32_t number, int32_t& t, int32_t& d, int32_t* f);

// A size for Game_Database::ResizeType from a 64-bit count: beyond int32 it stays
// too large, so the resize refuses it rather than seeing a wrapped number.
int32_t ResizeCount(int64_t n);

// target op value on 32-bit numbers, wrapping: 0 =, 1 +, 2 -, 3 ×, 4 ÷ (÷ 0 leaves
// the target), 5 remainder (by 0 gives 0), 6 larger, 7 smaller. False for 8..15,
// which change nothing.
bool ApplyOperation(int32_t operation, int32_t& target, int32_t value);

}  // namespace database_command

