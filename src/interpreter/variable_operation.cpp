// Game_EventInterpreter::CmdVariableOperation: target ⟨assignment⟩ left ⟨calculation⟩
// right, over every number slot of the id space, with indirect operands, ranges of
// targets and a text form for string targets; and the prepared forms the common-event
// pre-pass makes, which work on operand places without the id decode.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "base/debug_text.h"
#include "base/error_report.h"
#include "base/event_location.h"
#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "data/database.h"
#include "data/random.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/game_variable_store.h"
#include "interpreter/leading_integer.h"
#include "interpreter/range_reports.h"
#include "interpreter/repeated_cell_steps.h"
#include "interpreter/wrapping_arithmetic.h"
#include "map/game_map.h"
#include "text/message_text_expand.h"

namespace {

constexpr double kPi = 3.1415926535;
constexpr int64_t kValueLimit = 2'000'000'000;
constexpr int64_t kNarrowLimit = 999'999;
constexpr int32_t kChangeableCellTarget = 1'100'000'000;
constexpr int32_t kLowestIndirectId = 1'000'000;
constexpr const char* kErrorText = "<<ERROR>>";

// Flag bits of integer 4.
constexpr uint32_t kFlagNarrow = 1u << 0;
constexpr uint32_t kFlagReal = 1u << 1;
constexpr uint32_t kFlagLeftLiteral = 1u << 2;
constexpr uint32_t kFlagRightLiteral = 1u << 3;
constexpr uint32_t kFlagTargetIndirect = 1u << 4;
constexpr uint32_t kFlagLeftIndirect = 1u << 5;
constexpr uint32_t kFlagRightIndirect = 1u << 6;
constexpr uint32_t kFlagRange = 1u << 16;

// Assignment codes (bits 8..11) and calculation codes (bits 12..15).
enum Assignment { kAssign, kAdd, kSubtract, kMultiply, kDivide, kModulo, kAtLeast, kAtMost, kAbsolute, kAngle, kSine, kCosine };
enum Calculation { kPlus, kMinus, kTimes, kOver, kRemainder, kAnd, kRandomBetween };

// Prepared forms, in jump target 0.
constexpr int32_t kPreparedTwoOperands = 1;
constexpr int32_t kPreparedOneOperand = 2;

int64_t Clamp(int64_t v, int64_t limit) { return std::clamp(v, -limit, limit); }
double Clamp(double v, double limit) { return std::clamp(v, -limit, limit); }

// A random number from min(a, b) to max(a, b); the span may need 33 bits.
int64_t RandomBetween(int64_t a, int64_t b) {
  const uint64_t span = static_cast<uint64_t>(a > b ? a - b : b - a) + 1;
  return Random(kRandomDraw) % span + std::min(a, b);
}

// Sine or cosine of an angle in tenths of a degree, times 1000.
int32_t TruncatedSine(double tenths_of_degree, bool cosine) {
  const double radians = tenths_of_degree * kPi / 1800;
  return static_cast<int32_t>(std::trunc((cosine ? std::cos(radians) : std::sin(radians)) * 1000));
}

// Tenths of a degree 0..3599 of the vector (x, y), as the general form computes it.
int64_t GeneralAngle(int64_t x, int64_t y) {
  const double theta = std::atan2(static_cast<double>(y), static_cast<double>(x));
  return (3600 - static_cast<int64_t>(std::trunc(theta * 1800 / -kPi))) % 3600;
}

// The same as the prepared forms compute it, a tenth apart for some angles.
int32_t PreparedAngle(int32_t x, int32_t y) {
  const double theta = std::atan2(static_cast<double>(y), static_cast<double>(x));
  return static_cast<int32_t>(std::trunc(theta / kPi * 1800 + 3600)) % 3600;
}

int64_t CalculateIntegers(int calculation, int64_t left, int64_t right) {
  switch (calculation) {
    case kPlus:
      return Clamp(left + right, kValueLimit);
    case kMinus:
      return Clamp(left - right, kValueLimit);
    case kTimes:
      return Clamp(left * right, kValueLimit);
    case kOver:
      return left / (right == 0 ? 1 : right);
    case kRemainder:
      return left % (right == 0 ? 1 : right);
    case kAnd:
      return left & right;
    case kRandomBetween:
      return RandomBetween(left, right);
    default:
      return 0;
  }
}

// Assignment codes 0..8 in integer mode; the angles and sines are shared with real mode.
int64_t AssignIntegers(int assignment, int64_t current, int64_t v) {
  switch (assignment) {
    case kAssign:
      return v;
    case kAdd:
      return Clamp(current + v, kValueLimit);
    case kSubtract:
      return Clamp(current - v, kValueLimit);
    case kMultiply:
      return Clamp(current * v, kValueLimit);
    case kDivide:
      return current / (v == 0 ? 1 : v);
    case kModulo:
      return current % (v == 0 ? 1 : v);
    case kAtLeast:
      return std::max(current, v);
    case kAtMost:
      return std::min(current, v);
    default:  // kAbsolute
      return v < 0 ? -v : v;
  }
}

double CalculateReals(int calculation, int64_t left, int64_t right) {
  const double l = static_cast<double>(left);
  const double r = static_cast<double>(right);
  switch (calculation) {
    case kPlus:
      return l + r;
    case kMinus:
      return l - r;
    case kTimes:
      return l * r;
    case kOver:
      return l / (r == 0 ? 1 : r);
    default:
      return static_cast<double>(CalculateIntegers(calculation, left, right));
  }
}

// Assignment codes 0..8 on a real value, clamped before it becomes an integer.
int64_t AssignReals(int assignment, int64_t current, double v) {
  const double c = static_cast<double>(current);
  double result = 0;
  switch (assignment) {
    case kAssign:
      result = v;
      break;
    case kAdd:
      result = c + v;
      break;
    case kSubtract:
      result = c - v;
      break;
    case kMultiply:
      result = c * v;
      break;
    case kDivide:
      result = c / (v == 0 ? 1 : v);
      break;
    case kModulo: {
      const int64_t divisor = static_cast<int64_t>(Clamp(v, static_cast<double>(kValueLimit)));
      return current % (divisor == 0 ? 1 : divisor);
    }
    case kAtLeast:
      result = std::max(c, v);
      break;
    case kAtMost:
      result = std::min(c, v);
      break;
    default:  // kAbsolute
      result = std::fabs(v);
      break;
  }
  return static_cast<int64_t>(std::trunc(Clamp(result, static_cast<double>(kValueLimit))));
}

struct Stretch {
  int64_t from, to;
};
// Ids that name no variable (reads give 0 or the literal, writes keep nothing), and
// the string slots.
constexpr Stretch kNothing[] = {{int64_t{INT32_MIN}, variable_id::kMapSelf},
                                {variable_id::kRunningCommonSelfEnd, variable_id::kNumberSets},
                                {variable_id::kStrings, variable_id::kRandom},
                                {variable_id::kRunningEventInfoEnd, variable_id::kCommonSelf},
                                {variable_id::kCommonSelfEnd, variable_id::kUserDatabase}};

bool KeepsNothing(int32_t id) {
  return std::any_of(std::begin(kNothing), std::end(kNothing), [&](const Stretch& s) { return id >= s.from && id < s.to; });
}

// The first id from `id` on that a range of direct targets starting at `first` must
// visit: stretches of string slots, of database types and fields that do not exist
// (all skipped by a range) and of ids that name no variable at all (reads give 0,
// writes keep nothing) are passed over whole, so that a range running to the largest
// id ends at once. Ids past the databases read 0 and refuse every write alike: the
// range visits the first of them it meets, where a write reports, and passes over
// the rest.
int64_t NextIdWorthVisiting(int64_t id, int64_t first) {
  using namespace variable_id;
  constexpr Stretch kRefusing[] = {{kNoDatabase, kSystemDatabase}, {kSystemDatabaseEnd, int64_t{INT32_MAX} + 1}};
  for (const Stretch& s : kNothing) {
    if (id >= s.from && id < s.to) return s.to;
  }
  for (const Stretch& s : kRefusing) {
    if (id > std::max(s.from, first) && id < s.to) return s.to;
  }
  // Self variables of common events past the table read 0 and keep nothing.
  if (id >= kCommonSelf && id < kCommonSelfEnd &&
      static_cast<size_t>((id - kCommonSelf) / 100) >= VariableStore.CommonSelfNumbers.size()) {
    return kCommonSelfEnd;
  }
  if (id > INT32_MAX) return id;
  const Game_Database* database = DatabaseOfVariableId(static_cast<int32_t>(id));
  if (!database) return id;
  const auto type = static_cast<size_t>(DatabaseType(static_cast<int32_t>(id)));
  if (type >= database->types.size()) return id - id % 1'000'000 + 1'000'000;
  if (static_cast<size_t>(DatabaseField(static_cast<int32_t>(id))) >= database->types[type].field_codes.size()) {
    return id - id % 100 + 100;
  }
  return id;
}

// The stored int32 an id names (a number variable or a database number cell), or none.
int32_t* PlainCell(int32_t id) { return VariableStore.ResolveIntAddress(id, -1); }

// Whether reading an id changes nothing and gives the same value until a write: not
// a random number, nor a system value that may change by itself.
bool ReadsWithoutEffect(int32_t id) {
  using namespace variable_id;
  return !In(id, kRandom, kEventInfo) && !In(id, kSystemStrings, kSystemStringsEnd);
}

// What a target that keeps nothing reads as, for the steps on it.
constexpr int32_t kKeptNothing = 0;

// The stored int32 a cell target's steps write, when each step is pure (see
// RepeatedCellSteps); none otherwise. A target that keeps nothing never changes.
const int32_t* PureStepCell(const Game_EventCommand& c, int32_t t) {
  const uint32_t flags = static_cast<uint32_t>(c.IntOrZero(4));
  const int calculation = static_cast<int>((flags >> 12) & 15);
  if ((flags & kFlagTargetIndirect) || calculation == kRandomBetween) return nullptr;
  // An operand is read as given, or (indirect) the id a literal names.
  const auto pure = [&](int index, uint32_t literal, uint32_t indirect) {
    if ((flags & literal) && !(flags & indirect)) return true;
    if ((flags & indirect) && !(flags & literal)) return false;
    return ReadsWithoutEffect(c.IntOrZero(index));
  };
  if (!pure(2, kFlagLeftLiteral, kFlagLeftIndirect) || !pure(3, kFlagRightLiteral, kFlagRightIndirect)) {
    return nullptr;
  }
  // A watched cell writes a line for every step.
  if (ValWatchSet.count(t) != 0) return nullptr;
  if (KeepsNothing(t)) return &kKeptNothing;
  return PlainCell(t);
}

// Whether a pure step on `cell` adds a constant to it: += or -= of
// operands other than the cell (not a real quotient, which may have a fraction); or
// =, lower bound, upper bound or absolute value of the cell plus or minus another
// operand.
std::optional<RepeatedCellSteps::ConstantSum> ConstantSumOf(const Game_EventCommand& c, const int32_t* cell) {
  const uint32_t flags = static_cast<uint32_t>(c.IntOrZero(4));
  const int assignment = static_cast<int>((flags >> 8) & 15);
  const int calculation = static_cast<int>((flags >> 12) & 15);
  // An indirect literal names the id it reads.
  const auto names_cell = [&](int index, uint32_t literal, uint32_t indirect) {
    return (!(flags & literal) || (flags & indirect)) && PlainCell(c.IntOrZero(index)) == cell;
  };
  const bool left_cell = names_cell(2, kFlagLeftLiteral, kFlagLeftIndirect);
  const bool right_cell = names_cell(3, kFlagRightLiteral, kFlagRightIndirect);
  const int64_t limit = (flags & kFlagNarrow) ? kNarrowLimit : kValueLimit;
  if (assignment == kAdd || assignment == kSubtract) {
    if (left_cell || right_cell || ((flags & kFlagReal) && calculation == kOver)) return std::nullopt;
    return RepeatedCellSteps::ConstantSum{limit, false};
  }
  const bool cell_and_other =
      (calculation == kPlus && left_cell != right_cell) || (calculation == kMinus && left_cell && !right_cell);
  if (!cell_and_other) return std::nullopt;
  if (assignment == kAssign || assignment == kAtLeast || assignment == kAtMost) {
    return RepeatedCellSteps::ConstantSum{limit, false};
  }
  if (assignment == kAbsolute) return RepeatedCellSteps::ConstantSum{limit, true};
  return std::nullopt;
}

}  // namespace

int32_t Game_EventInterpreter::CmdVariableOperation() {
  const Game_EventCommand* c = CurrentCommand();
  if (c == nullptr) return 1;
  const int32_t form = c->JumpTargets.empty() ? 0 : c->JumpTargets[0];
  if (form == kPreparedTwoOperands || form == kPreparedOneOperand) {
    RunPreparedVariableOperation(*c, form);
  } else {
    RunVariableOperation(*c);
  }
  return 1;
}

int32_t Game_EventInterpreter::ReadVariableOperand(int32_t id) {
  return VariableId_IsNumber(id) ? GetInt(id) : LeadingInteger(GetString(id));
}

void Game_EventInterpreter::RunVariableOperation(const Game_EventCommand& c) {
  const uint32_t flags = static_cast<uint32_t>(c.IntOrZero(4));
  const int64_t count = (flags & kFlagRange) ? std::max(c.IntOrZero(5), 0) : 0;
  // The database cell target names one cell for every k; its id wraps as the sum does.
  const bool cell_target = c.IntOrZero(1) == kChangeableCellTarget;
  int32_t cell = 0;
  if (cell_target) {
    cell = WrapToInt32(int64_t{kChangeableCellTarget} + int64_t{GetInt(c.IntOrZero(5))} * 1'000'000 +
                       int64_t{GetInt(c.IntOrZero(6))} * 100 + GetInt(c.IntOrZero(7)));
  }
  if (cell_target && count > 0 && !(flags & kFlagTargetIndirect) && VariableId_IsNumber(cell)) {
    // Every target is this one number cell.
    const int32_t* place = PureStepCell(c, cell);
    RepeatedCellSteps steps(place, place ? ConstantSumOf(c, place) : std::nullopt);
    RangeReports reports;
    for (int64_t k = 0; k <= count; ++k) {
      steps.BeforeStep();
      if (!RunVariableOperationOn(c, cell, &reports) || reports.EndsRange()) return;
      const RepeatedCellSteps::Rest rest = steps.AfterStep(count - k);
      if (rest.value) SetInt(cell, *rest.value);
      k = count - rest.steps;
    }
    return;
  }
  const bool skip_empty_ids = count > 0 && !cell_target && !(flags & kFlagTargetIndirect);
  RangeReports reports;
  for (int64_t k = 0; k <= count; ++k) {
    int64_t id = cell_target ? cell : int64_t{c.IntOrZero(1)} + k;
    if (skip_empty_ids) {
      id = NextIdWorthVisiting(id, c.IntOrZero(1));
      k = id - c.IntOrZero(1);
      if (k > count) break;
    }
    // A range ends at the largest id.
    if (id > INT32_MAX) break;
    int32_t t = static_cast<int32_t>(id);
    if (flags & kFlagTargetIndirect) t = GetInt(t);
    if (!VariableId_IsNumber(t)) {
      if (count == 0) RunVariableOperationOnText(c, t);
      // A cell target names the same cell for every k: the rest is skipped alike.
      if (cell_target) break;
      continue;
    }
    if (!RunVariableOperationOn(c, t, &reports)) return;
    if (reports.EndsRange()) return;
  }
}

bool Game_EventInterpreter::RunVariableOperationOn(const Game_EventCommand& c, int32_t t, RangeReports* reports) {
  const uint32_t flags = static_cast<uint32_t>(c.IntOrZero(4));
  reports->StartReading();
  const int64_t current = GetInt(t);
  int64_t left = (flags & kFlagLeftLiteral) ? c.IntOrZero(2) : ReadVariableOperand(c.IntOrZero(2));
  int64_t right = (flags & kFlagRightLiteral) ? c.IntOrZero(3) : ReadVariableOperand(c.IntOrZero(3));
  if (flags & kFlagLeftIndirect) {
    if (left < kLowestIndirectId) {
      ReportError(FormatText(Localize("変数操作エラー：右辺１に999999以下の場所を読み込もうとしました > %d"), left),
                  FormatEventLocation(), "");
      return false;
    }
    left = ReadVariableOperand(static_cast<int32_t>(left));
  }
  if (flags & kFlagRightIndirect) {
    if (right < kLowestIndirectId) {
      ReportError(FormatText(Localize("変数操作エラー：右辺２に999999以下の場所を読み込もうとしました > %d"), right),
                  FormatEventLocation(), "");
      return false;
    }
    right = ReadVariableOperand(static_cast<int32_t>(right));
  }
  if ((flags & kFlagTargetIndirect) && t < kLowestIndirectId) {
    ReportError(FormatText(Localize("変数操作エラーD：999999以下の場所に格納しようとしました > %d"), t),
                FormatEventLocation(), "");
    return false;
  }
  reports->StartWriting();
  Map.RefreshFlag = 1;

  const int assignment = static_cast<int>((flags >> 8) & 15);
  const int calculation = static_cast<int>((flags >> 12) & 15);
  if (assignment > kCosine) return true;
  int64_t result = 0;
  if (assignment == kAngle) {
    result = GeneralAngle(left, right);
  } else if ((flags & kFlagReal) && assignment <= kAbsolute) {
    result = AssignReals(assignment, current, CalculateReals(calculation, left, right));
  } else {
    const int64_t v = CalculateIntegers(calculation, left, right);
    if (assignment == kSine) {
      result = TruncatedSine(static_cast<double>(v), false);
    } else if (assignment == kCosine) {
      result = TruncatedSine(static_cast<double>(v), true);
    } else {
      result = AssignIntegers(assignment, current, v);
    }
  }
  if (flags & kFlagNarrow) result = Clamp(result, kNarrowLimit);
  // Only INT32_MIN / -1 and its absolute value pass int32; they wrap as the prepared forms do.
  SetInt(t, WrapToInt32(result));
  return true;
}

void Game_EventInterpreter::RunVariableOperationOnText(const Game_EventCommand& c, int32_t t) {
  const uint32_t flags = static_cast<uint32_t>(c.IntOrZero(4));
  const int assignment = static_cast<int>((flags >> 8) & 15);
  std::string text = assignment == kAdd ? GetString(t) : std::string();
  int32_t left = c.IntOrZero(2);
  int32_t right = c.IntOrZero(3);
  if (flags & kFlagLeftIndirect) left = ReadVariableOperand(left);
  if (flags & kFlagRightIndirect) right = ReadVariableOperand(right);

  std::string joined;
  if (left != 0) {
    if ((flags & kFlagLeftLiteral) || VariableId_IsNumber(left)) {
      ReportError(Localize("エラー：[変数操作] 格納先の内容が文字列なのに数値を格納しようとしました"),
                  Localize("格納したい場合は、「右辺の左」にだけ、数値を格納して下さい"), FormatEventLocation());
      return;
    }
    const std::string s = GetString(left);
    if (s != kErrorText) joined += s;
  }
  if (right != 0 && !(flags & kFlagRightLiteral) && !VariableId_IsNumber(right)) {
    const std::string s = GetString(right);
    if (s != kErrorText) joined += s;
  }
  text += MessageText_Expand(std::move(joined), TextOptions());
  SetString(t, std::move(text));
}

void Game_EventInterpreter::RunPreparedVariableOperation(const Game_EventCommand& c, int32_t form) {
  const std::vector<int32_t>& jumps = c.JumpTargets;
  const int32_t assignment = jumps.size() > 1 ? jumps[1] : -1;
  const int32_t calculation = jumps.size() > 2 ? jumps[2] : -1;
  const int32_t left = ReadOperand(c, 1);
  int32_t value = left;
  int32_t angle = 0;
  if (form == kPreparedTwoOperands) {
    const int32_t right = ReadOperand(c, 2);
    switch (calculation) {
      case kPlus:
        value = WrapAdd(left, right);
        break;
      case kMinus:
        value = WrapSub(left, right);
        break;
      case kTimes:
        value = WrapMul(left, right);
        break;
      case kOver:
        value = WrapDiv(left, right);
        break;
      case kRemainder:
        value = WrapMod(left, right);
        break;
      case kAnd:
        value = left & right;
        break;
      case kRandomBetween:
        value = static_cast<int32_t>(RandomBetween(left, right));
        break;
      default:
        value = 0;
        break;
    }
    angle = PreparedAngle(left, right);
  } else {
    angle = PreparedAngle(value, 0);
  }

  switch (assignment) {
    case kAssign:
      WriteOperand(c, 0, value);
      break;
    case kAdd:
      WriteOperand(c, 0, WrapAdd(ReadOperand(c, 0), value));
      break;
    case kSubtract:
      WriteOperand(c, 0, WrapSub(ReadOperand(c, 0), value));
      break;
    case kMultiply:
      WriteOperand(c, 0, WrapMul(ReadOperand(c, 0), value));
      break;
    case kDivide:
      WriteOperand(c, 0, WrapDiv(ReadOperand(c, 0), value));
      break;
    case kModulo:
      // A zero divisor gives 0 in both forms (form 1 divides by 1 instead).
      WriteOperand(c, 0, WrapMod(ReadOperand(c, 0), value));
      break;
    case kAtLeast:
      WriteOperand(c, 0, std::max(ReadOperand(c, 0), value));
      break;
    case kAtMost:
      WriteOperand(c, 0, std::min(ReadOperand(c, 0), value));
      break;
    case kAbsolute:
      WriteOperand(c, 0, WrapAbs(value));
      break;
    case kAngle:
      WriteOperand(c, 0, angle);
      break;
    case kSine:
      WriteOperand(c, 0, TruncatedSine(value, false));
      break;
    case kCosine:
      WriteOperand(c, 0, TruncatedSine(value, true));
      break;
    default:
      break;
  }
}
