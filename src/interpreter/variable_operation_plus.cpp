// Game_EventInterpreter::CmdVariableOperationPlus: one value read from the running game
// (a character's, a map position's, the game's or a picture's) combined into a
// variable by one of nine operators.
#include <algorithm>
#include <cstdint>

#include "interpreter/game_event_interpreter.h"
#include "interpreter/variable_operation_plus_values.h"
#include "interpreter/wrapping_arithmetic.h"
#include "map/game_map.h"
#include "pictures/game_picture_list.h"

namespace {

// Flag bits of integer 2.
constexpr uint32_t kFlagNarrow = 1u << 0;
constexpr uint32_t kFlagIndirectTarget = 1u << 4;
constexpr uint32_t kFlagHalfTiles = 1u << 5;
constexpr int kOperatorShift = 8;
constexpr int kKindShift = 12;
constexpr int kPositionCodeShift = 16;

constexpr int32_t kLowestVariableId = 1'000'000;
constexpr int32_t kNormalVariableBase = 2'000'000;
constexpr int64_t kValueLimit = 2'000'000'000;
constexpr int64_t kNarrowLimit = 999'999;
constexpr int32_t kPictureShownProperty = 9;

enum Kind { kCharacterValue = 1, kPositionValue = 2, kGameValue = 3, kPictureValue = 4 };
enum Operator { kAssign, kAdd, kSubtract, kMultiply, kDivide, kRemainder, kLarger, kSmaller, kAbsolute };


int64_t Limit(int64_t v) { return std::clamp(v, -kValueLimit, kValueLimit); }

// p (operator) v in 64 bits. A quotient fits in 32 bits except the smallest integer
// divided by -1, which alone is limited like an overflowing sum.
int64_t Combine(int op, int64_t p, int64_t v) {
  const int64_t divisor = v == 0 ? 1 : v;
  switch (op) {
    case kAssign:
      return v;
    case kAdd:
      return Limit(p + v);
    case kSubtract:
      return Limit(p - v);
    case kMultiply:
      return Limit(p * v);
    case kDivide: {
      const int64_t quotient = p / divisor;
      return quotient > INT32_MAX ? Limit(quotient) : quotient;
    }
    case kRemainder:
      return p % divisor;
    case kLarger:
      return std::max(p, v);
    case kSmaller:
      return std::min(p, v);
    default:  // kAbsolute
      return WrapAbs(static_cast<int32_t>(v));
  }
}

}  // namespace

int32_t PictureValue(int32_t number, int32_t property) {
  const int32_t i = PictureList.FindIndex(number);
  if (i >= 0 && static_cast<size_t>(i) < PictureList.records.size() &&
      PictureList.records[static_cast<size_t>(i)].number == number) {
    return PictureList.records[static_cast<size_t>(i)].GetProperty(property);
  }
  return property == kPictureShownProperty ? 0 : -1;
}

int32_t Game_EventInterpreter::CmdVariableOperationPlus() {
  const Game_EventCommand* c = CurrentCommand();
  if (c == nullptr) return 1;
  const uint32_t flags = static_cast<uint32_t>(c->IntOrZero(2));
  const int kind = static_cast<int>((flags >> kKindShift) & 15);
  if (kind < kCharacterValue || kind > kPictureValue) return 1;

  int32_t target = c->IntOrZero(1);
  if (flags & kFlagIndirectTarget) {
    target = GetInt(target);
    if (target < kLowestVariableId) target += kNormalVariableBase;
  }
  const int64_t present = GetInt(target);

  int32_t v = 0;
  switch (kind) {
    case kCharacterValue:
      v = CharacterValue(ResolveCharacter(c->IntOrZero(3)), c->IntOrZero(4));
      break;
    case kPositionValue: {
      // Codes past the table give 0, after the position check all the same.
      const int32_t code = static_cast<int32_t>((flags >> kPositionCodeShift) & 0xFF);
      // X before Y: either may be a random number.
      const int32_t x = GetInt(c->IntOrZero(3));
      const int32_t y = GetInt(c->IntOrZero(4));
      v = PositionValue(x, y, (flags & kFlagHalfTiles) != 0, code);
      break;
    }
    case kGameValue:
      v = GameValue(c->IntOrZero(3), *this);
      break;
    default:
      v = PictureValue(GetInt(c->IntOrZero(3)), c->IntOrZero(4));
      break;
  }

  Map.RefreshFlag = 1;
  const int op = static_cast<int>((flags >> kOperatorShift) & 15);
  if (op > kAbsolute) return 1;
  int64_t result = Combine(op, present, v);
  if (flags & kFlagNarrow) result = std::clamp(result, -kNarrowLimit, kNarrowLimit);
  SetInt(target, static_cast<int32_t>(result));
  return 1;
}
