// PrepareCommonEventJumps: prepares every common event's list for fast running. Comment
// runs collapse into one jump, loops, breaks, continues, labels and branches learn
// their ends in advance, database names become numbers, and the commonest number
// commands become fast forms whose operands name their cells directly.
//
// Every run first turns the table back into ordinary commands, so running it twice
// gives the same table. Nothing is prepared that would jump to line 0 and restart a
// script: such commands stay ordinary and take the dispatcher's searching paths.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/test_play_mode.h"
#include "catalogue/localize.h"
#include "data/database.h"
#include "data/database_name_maps.h"
#include "interpreter/common_events.h"
#include "interpreter/event_command_codes.h"
#include "interpreter/game_event_command.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/game_variable_store.h"
#include "interpreter/label_route.h"
#include "platform/clock.h"
#include "platform/system.h"

namespace {

using namespace event_code;
using namespace variable_id;

// Common events between two turns of the window's message processing.
constexpr size_t kEventsPerMessagePump = 40;
constexpr int kValWatchPauseMs = 400;
constexpr int32_t kNoLine = -1;
constexpr int32_t kEndlessLoopCount = Game_EventInterpreter::kEndlessLoopCount;
constexpr int32_t kMostPreparedCases = 5;
// Case commands of a prepared branch go to its end with this first jump.
constexpr int32_t kCaseToBranchEnd = 2;
constexpr int32_t kArithmeticJumpCount = 8;
// Flag bits of a variable operation that keep it general: narrowing, real numbers,
// literal and indirect operands, and ranges.
constexpr uint32_t kGeneralOnlyFlags = 0xFFu | (1u << 16);
// Database command flags: names to look up (type, data, field) and the name marker.
constexpr uint32_t kTypeByName = 1u << 16;
constexpr uint32_t kDataByName = 1u << 17;
constexpr uint32_t kFieldByName = 1u << 18;
constexpr uint32_t kAnyByName = 0xFu << 16;
constexpr int32_t kNameNumberMarker = -3;
constexpr int32_t kLargestDatabaseIndex = 999'999;

int32_t CodeOf(const Game_EventCommand& c) { return c.Ints.empty() ? 0 : c.Ints[0]; }
void SetCode(Game_EventCommand& c, int32_t code) { c.Ints[0] = code; }

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool IsLoopStart(int32_t code) { return code == kLoop || code == kCountedLoop || code == kFastEmptyLoop; }
bool IsLoopEnd(int32_t code) { return code == kLoopEnd || code == kFastLoopEnd || code == kFastCountedLoopEnd; }

// The one ordinary code of a fast form; others stay.
int32_t OrdinaryCode(int32_t code) {
  if (code == kFastCommentRun) return kComment;
  if (code >= kFastConditionFirst && code <= kFastConditionLast) return kNumberCondition;
  if (code == kFastBreak) return kBreak;
  if (code == kFastContinue) return kContinue;
  if (code == kFastEmptyLoop) return kCountedLoop;
  if (code >= kFastArithmeticFirst && code <= kFastArithmeticLastWritten) return kVariableOperation;
  if (code >= kFastDatabaseFirst && code <= kFastDatabaseLast) return kDatabaseOperation;
  if (code == kFastOtherCase) return kOtherCase;
  if (code == kFastLoopEnd || code == kFastCountedLoopEnd) return kLoopEnd;
  return code;
}

void Unprepare(Game_EventCommand& c) {
  if (!c.Ints.empty()) SetCode(c, OrdinaryCode(c.Ints[0]));
  c.JumpTargets.clear();
  c.Operands.clear();
}

void ClearPreparation(Game_EventCommand& c) {
  c.JumpTargets.clear();
  c.Operands.clear();
}

// ---- Operand places ----

// The database an id from 1,000,000,000 up names, as a Game_Database kind.
std::optional<uint8_t> DatabaseKindOfId(int32_t id) {
  if (In(id, kUserDatabase, kChangeableDatabase)) return Game_Database::kUser;
  if (In(id, kChangeableDatabase, kNoDatabase)) return Game_Database::kChangeable;
  if (In(id, kSystemDatabase, kSystemDatabaseEnd)) return Game_Database::kSystem;
  return std::nullopt;
}

Game_Database& DatabaseOfKind(uint8_t kind) {
  if (kind == Game_Database::kUser) return UserDatabase;
  if (kind == Game_Database::kSystem) return SystemDatabase;
  return ChangeableDatabase;
}

// The place of the int32 cell that variable id names in common event `event`, or none
// when it names no fixed cell. `id_integer` is the command integer holding the id.
std::optional<Game_EventOperand> PlaceOf(int32_t id, int32_t event, int32_t id_integer) {
  if (VariableStore.ResolveIntAddress(id, event) == nullptr) return std::nullopt;
  if (const std::optional<uint8_t> kind = DatabaseKindOfId(id)) {
    const int32_t t = DatabaseType(id);
    const int32_t f = DatabaseField(id);
    const int32_t code = DatabaseOfKind(*kind).types[t].field_codes[f];
    return Game_EventOperand::DatabaseCell(*kind, t, DatabaseData(id), code % 1000, id_integer);
  }
  if (In(id, kNumberSets, kStrings)) {
    return Game_EventOperand::NumberSet((id - kNumberSets) / kSetStride, id % kSetStride, id_integer);
  }
  if (In(id, kRunningCommonSelf, kRunningCommonSelfEnd)) return Game_EventOperand::CommonSelf(event, id % 100, id_integer);
  if (In(id, kCommonSelf, kCommonSelfEnd)) {
    return Game_EventOperand::CommonSelf(id % 1'000'000 / 100, id % 100, id_integer);
  }
  return std::nullopt;
}

// A literal below 1,000,000 is the command's own integer; any other id its cell.
std::optional<Game_EventOperand> OperandOf(const Game_EventCommand& c, int32_t integer, int32_t event) {
  const int32_t id = c.Ints[integer];
  if (id < kLiteralEnd) return Game_EventOperand::OwnInteger(integer);
  return PlaceOf(id, event, integer);
}

// ---- Pass A: comment runs ----

bool JoinsCommentRun(const Game_EventCommand& c, bool test_play) {
  const int32_t code = CodeOf(c);
  if (code == kComment || code == kFastCommentRun) return true;
  if (test_play) return false;
  if (code == kClearDebugText) return true;
  // A message box is what survives of the debug texts outside test play.
  return code == kDebugText && (c.Strings.empty() || !StartsWith(c.Strings[0], "MessageBox:"));
}

void CollapseCommentRuns(std::vector<Game_EventCommand>& list, bool test_play) {
  size_t line = 0;
  while (line < list.size()) {
    size_t last = line;
    while (last < list.size() && JoinsCommentRun(list[last], test_play)) ++last;
    if (last - line >= 2) {
      SetCode(list[line], kFastCommentRun);
      list[line].JumpTargets = {static_cast<int32_t>(last - 1)};
    }
    line = last == line ? line + 1 : last;
  }
}

// ---- Passes B and C: loops ----

// A stack of lines whose bottom entry (-1) is never popped.
class LineStack {
 public:
  int32_t Top() const { return lines_.back(); }
  void Push(size_t line) { lines_.push_back(static_cast<int32_t>(line)); }
  int32_t Pop() {
    const int32_t top = lines_.back();
    if (lines_.size() > 1) lines_.pop_back();
    return top;
  }

 private:
  std::vector<int32_t> lines_{kNoLine};
};

void PrepareLoopStarts(std::vector<Game_EventCommand>& list) {
  LineStack starts;
  for (size_t line = 0; line < list.size(); ++line) {
    Game_EventCommand& c = list[line];
    const int32_t code = CodeOf(c);
    if (IsLoopStart(code)) {
      starts.Push(line);
    } else if (IsLoopEnd(code)) {
      starts.Pop();
    } else if (code == kContinue && starts.Top() != kNoLine) {
      c.JumpTargets = {starts.Top(), 0};
      SetCode(c, kFastContinue);
    }
  }
}

void PrepareLoopEnds(std::vector<Game_EventCommand>& list) {
  LineStack ends;
  for (size_t i = list.size(); i-- > 0;) {
    Game_EventCommand& c = list[i];
    const int32_t code = CodeOf(c);
    const int32_t line = static_cast<int32_t>(i);
    if (IsLoopEnd(code)) {
      ends.Push(i);
    } else if (code == kLoop) {
      const int32_t end = ends.Pop();
      if (end != kNoLine) {
        list[end].JumpTargets = {line};
        SetCode(list[end], kFastLoopEnd);
      }
    } else if (code == kBreak) {
      if (ends.Top() != kNoLine) {
        c.JumpTargets = {ends.Top()};
        SetCode(c, kFastBreak);
      }
    } else if (code == kCountedLoop || code == kFastEmptyLoop) {
      // A loop of no repetitions jumps past its end; without one it stays ordinary.
      if (c.Ints.size() > 1 && c.Ints[1] == 0 && ends.Top() != kNoLine) {
        c.JumpTargets = {ends.Top()};
        SetCode(c, kFastEmptyLoop);
      }
      const int32_t end = ends.Pop();
      if (end != kNoLine) {
        list[end].JumpTargets = {line};
        SetCode(list[end], kFastCountedLoopEnd);
      }
    } else if (code == kFastContinue) {
      if (ends.Top() == kNoLine || c.JumpTargets.size() < 2) {
        SetCode(c, kContinue);
        c.JumpTargets.clear();
      } else {
        c.JumpTargets[1] = ends.Top();
      }
    }
  }
}

// ---- Pass D ----

void PrepareLabelJump(const std::vector<Game_EventCommand>& list, Game_EventCommand& c, size_t line) {
  c.JumpTargets.clear();
  const std::string name = c.Strings.empty() ? std::string() : c.Strings[0];
  // A name with a value code depends on values at run time.
  if (name.find('\\') != std::string::npos) return;
  const Game_LabelRoute route = FindLabelRoute(
      list, static_cast<int64_t>(line), name,
      [](const Game_EventCommand& label) { return label.Strings.empty() ? std::string() : label.Strings[0]; });
  if (route.label < 0) return;
  c.JumpTargets = {1, static_cast<int32_t>(route.label), static_cast<int32_t>(route.steps.size())};
  for (const Game_LabelStep& step : route.steps) {
    if (step.pop) {
      c.JumpTargets.insert(c.JumpTargets.end(), {-1, -1});
    } else {
      c.JumpTargets.insert(c.JumpTargets.end(), {step.indent, step.endless ? kEndlessLoopCount : 0});
    }
  }
}

// The line of the next command after `line` with its indent, or -1.
int32_t NextAtIndent(const std::vector<Game_EventCommand>& list, size_t line) {
  for (size_t next = line + 1; next < list.size(); ++next) {
    if (list[next].Indent == list[line].Indent) return static_cast<int32_t>(next);
  }
  return kNoLine;
}

void PrepareCase(std::vector<Game_EventCommand>& list, size_t line) {
  Game_EventCommand& c = list[line];
  if (!c.JumpTargets.empty()) return;
  const int32_t next = NextAtIndent(list, line);
  if (next == kNoLine) return;
  c.JumpTargets = {1, next};
  if (CodeOf(c) == kOtherCase) SetCode(c, kFastOtherCase);
}

// The case commands of a number condition's branch, its other-case or end line and
// its end line; empty when the branch cannot be prepared.
struct BranchLayout {
  std::vector<size_t> cases;
  int32_t other_or_end = kNoLine;
  int32_t end = kNoLine;
};

BranchLayout FindBranch(const std::vector<Game_EventCommand>& list, size_t line) {
  BranchLayout branch;
  const int8_t indent = list[line].Indent;
  for (size_t next = line + 1; next < list.size(); ++next) {
    const Game_EventCommand& c = list[next];
    // A shallower command closes the block: the branch has no end.
    if (c.Indent < indent) break;
    if (c.Indent != indent) continue;
    const int32_t code = CodeOf(c);
    if ((code == kOtherCase || code == kBranchEnd) && branch.other_or_end == kNoLine) {
      branch.other_or_end = static_cast<int32_t>(next);
    }
    if (code == kBranchEnd) {
      branch.end = static_cast<int32_t>(next);
      break;
    }
    if (code == kCase || code == kOtherCase) {
      branch.cases.push_back(next);
      if (branch.cases.size() > kMostPreparedCases) break;
    }
  }
  return branch;
}

bool PrepareConditionOperands(Game_EventCommand& c, int32_t n, int32_t event) {
  c.JumpTargets.assign(kConditionJumpCount, 0);
  c.JumpTargets[1] = n;
  for (int32_t j = 0; j < n; ++j) {
    const int32_t at = 2 + 3 * j;
    if (static_cast<size_t>(at + 2) >= c.Ints.size()) return false;
    if (c.Ints[at] >= kChangeableDatabase) return false;
    const std::optional<Game_EventOperand> left = PlaceOf(c.Ints[at], event, at);
    const int32_t options = c.Ints[at + 2];
    const bool literal = (options & (1 << 4)) || c.Ints[at + 1] < kLiteralEnd;
    const std::optional<Game_EventOperand> right =
        literal ? Game_EventOperand::OwnInteger(at + 1) : PlaceOf(c.Ints[at + 1], event, at + 1);
    if (!left || !right) return false;
    c.Operands.push_back(*left);
    c.Operands.push_back(*right);
    c.JumpTargets[2 + j] = options & 15;
  }
  return true;
}

void PrepareNumberCondition(std::vector<Game_EventCommand>& list, size_t line, int32_t event) {
  Game_EventCommand& c = list[line];
  ClearPreparation(c);
  const int32_t n = c.Ints.size() > 1 ? c.Ints[1] & 15 : 0;
  if (n > kMostPreparedConditions) return;
  if (!PrepareConditionOperands(c, n, event)) {
    ClearPreparation(c);
    return;
  }
  const BranchLayout branch = FindBranch(list, line);
  if (branch.end == kNoLine || branch.other_or_end == kNoLine || branch.cases.size() > kMostPreparedCases) {
    ClearPreparation(c);
    return;
  }
  for (size_t i = 0; i < branch.cases.size(); ++i) {
    if (CodeOf(list[branch.cases[i]]) == kCase) c.JumpTargets[kConditionCaseJump + i] = static_cast<int32_t>(branch.cases[i]);
  }
  // A condition without its case would jump to line 0 and restart the script.
  for (int32_t j = 0; j < n; ++j) {
    if (c.JumpTargets[kConditionCaseJump + j] == 0) {
      ClearPreparation(c);
      return;
    }
  }
  for (size_t case_line : branch.cases) list[case_line].JumpTargets = {kCaseToBranchEnd, branch.end};
  c.JumpTargets[kConditionOtherJump] = branch.other_or_end;
  c.JumpTargets[0] = 1;
  if (n == 1) {
    const int32_t comparison = c.JumpTargets[2];
    // A comparison that never holds keeps the ordinary code, whose other case runs.
    if (comparison <= kFastConditionLast - kFastConditionFirst) SetCode(c, kFastConditionFirst + comparison);
  }
}

void PrepareVariableOperation(Game_EventCommand& c, int32_t event) {
  ClearPreparation(c);
  if (c.Ints.size() < 5) return;
  const int32_t target = c.Ints[1];
  const int32_t left = c.Ints[2];
  const int32_t right = c.Ints[3];
  const uint32_t flags = static_cast<uint32_t>(c.Ints[4]);
  if (target == kChangeableDatabase || (flags & kGeneralOnlyFlags) != 0) return;
  if (!VariableId_IsNumber(left) || !VariableId_IsNumber(right)) return;
  if (left >= kUserDatabase || right >= kUserDatabase) return;
  const std::optional<Game_EventOperand> target_place = PlaceOf(target, event, 1);
  const std::optional<Game_EventOperand> left_place = OperandOf(c, 2, event);
  const std::optional<Game_EventOperand> right_place = OperandOf(c, 3, event);
  if (!target_place || !left_place || !right_place) return;

  const int32_t assignment = static_cast<int32_t>((flags >> 8) & 15);
  const int32_t calculation = static_cast<int32_t>((flags >> 12) & 15);
  c.JumpTargets.assign(kArithmeticJumpCount, 0);
  c.JumpTargets[0] = (calculation <= 1 && right == 0) ? 2 : 1;
  c.JumpTargets[1] = assignment;
  c.JumpTargets[2] = calculation;
  c.Operands = {*target_place, *left_place, *right_place};
  if (assignment < 4 && calculation < 3) {
    SetCode(c, kFastArithmeticFirst + assignment * 10 + calculation);
  } else if (assignment == 4 && left < kLiteralEnd && right < kLiteralEnd) {
    // Only divisors that are known not to be 0.
    if (calculation == 0 && int64_t{left} + right != 0) SetCode(c, kFastArithmeticFirst + 40);
    if (calculation == 1 && left != right) SetCode(c, kFastArithmeticFirst + 41);
  }
}

// The command's database number (0 changeable, 1 system, 2 user) as a database kind.
std::optional<uint8_t> CommandDatabaseKind(int32_t number) {
  switch (number) {
    case 0:
      return Game_Database::kChangeable;
    case 1:
      return Game_Database::kSystem;
    case 2:
      return Game_Database::kUser;
    default:
      return std::nullopt;
  }
}

const std::string* StringAt(const Game_EventCommand& c, size_t k) { return k < c.Strings.size() ? &c.Strings[k] : nullptr; }

void ReplaceDatabaseNames(Game_EventCommand& c, int32_t number) {
  uint32_t flags = static_cast<uint32_t>(c.Ints[4]);
  if ((flags & kAnyByName) == 0 || c.Strings.size() < 2 || number > 2) return;
  const DatabaseNameMap& names = DatabaseNameMaps[number];
  if (flags & kTypeByName) {
    const int32_t t = names.FindType(c.Strings[1]);
    if (t >= 0) {
      c.Ints[1] = t;
      if (c.Ints[2] != kNameNumberMarker && c.Ints[3] != kNameNumberMarker) flags &= ~kTypeByName;
    }
  }
  const int32_t t = c.Ints[1];
  if (t >= 0 && t <= kLargestDatabaseIndex) {
    const std::string* data_name = StringAt(c, 2);
    if (number != 0 && (flags & kDataByName) && data_name != nullptr) {
      const int32_t d = names.FindData(t, *data_name);
      if (d >= 0) {
        c.Ints[2] = d;
        if (c.Ints[3] != kNameNumberMarker) flags &= ~kDataByName;
      }
    }
    const std::string* field_name = StringAt(c, 3);
    if ((flags & kFieldByName) && field_name != nullptr) {
      const int32_t f = names.FindField(t, *field_name);
      if (f >= 0) {
        c.Ints[3] = f;
        if (c.Ints[2] != kNameNumberMarker) flags &= ~kFieldByName;
      }
    }
  }
  c.Ints[4] = static_cast<int32_t>(flags);
}

void PrepareDatabaseOperation(Game_EventCommand& c, int32_t event) {
  ClearPreparation(c);
  if (c.Ints.size() < 5) return;
  const uint32_t stored_flags = static_cast<uint32_t>(c.Ints[4]);
  const int32_t number = static_cast<int32_t>((stored_flags >> 8) & 15);
  ReplaceDatabaseNames(c, number);

  const uint32_t flags = static_cast<uint32_t>(c.Ints[4]);
  const int32_t direction = static_cast<int32_t>((flags >> 12) & 15);
  const std::optional<uint8_t> kind = CommandDatabaseKind(number);
  if (c.Ints.size() < 6 || !kind) return;
  const int32_t t = c.Ints[1];
  const int32_t d = c.Ints[2];
  const int32_t f = c.Ints[3];
  const int32_t value = c.Ints[5];
  if (!VariableId_IsNumber(value) || value >= kUserDatabase) return;
  if (t < 0 || t > kLargestDatabaseIndex || f < 0 || f > kLargestDatabaseIndex || d < 0) return;
  // Only the two directions the dispatcher runs.
  if ((flags & 15) != 0 || (flags & kDataByName) || direction > 1) return;
  const Game_Database& database = DatabaseOfKind(*kind);
  if (static_cast<size_t>(t) >= database.types.size()) return;
  const Game_DatabaseType& type = database.types[t];
  if (static_cast<size_t>(f) >= type.field_codes.size()) return;
  const int32_t code = type.field_codes[f];
  if (code < 1000 || code > 1999) return;

  const std::optional<Game_EventOperand> data_place = OperandOf(c, 2, event);
  const std::optional<Game_EventOperand> value_place = OperandOf(c, 5, event);
  if (!data_place || !value_place) return;
  const bool fixed_items = *kind != Game_Database::kChangeable && static_cast<size_t>(d) < type.items.size();
  c.JumpTargets = {1, code - 1000, static_cast<int32_t>((flags >> 4) & 15), direction, fixed_items ? 1 : 0};
  c.Operands = {Game_EventOperand::Database(*kind), *data_place, *value_place,
                Game_EventOperand::FieldDefault(*kind, t, f)};
  SetCode(c, kFastDatabaseFirst + direction);
}

// False when a ValWatch debug text in test play turns the whole pre-pass off.
bool PrepareCommands(std::vector<Game_EventCommand>& list, int32_t event, bool test_play) {
  for (size_t line = 0; line < list.size(); ++line) {
    Game_EventCommand& c = list[line];
    switch (CodeOf(c)) {
      case kDebugText:
        if (test_play) {
          if (!c.Strings.empty() && StartsWith(c.Strings[0], "ValWatch:")) return false;
        } else if (!c.Strings.empty() && !StartsWith(c.Strings[0], "MessageBox:")) {
          SetCode(c, kComment);
        }
        break;
      case kJumpToLabel:
        PrepareLabelJump(list, c, line);
        break;
      case kCase:
      case kOtherCase:
        PrepareCase(list, line);
        break;
      case kNumberCondition:
        PrepareNumberCondition(list, line, event);
        break;
      case kVariableOperation:
        PrepareVariableOperation(c, event);
        break;
      case kDatabaseOperation:
        PrepareDatabaseOperation(c, event);
        break;
      default:
        break;
    }
  }
  return true;
}

}  // namespace

void PrepareCommonEventJumps() {
  const bool test_play = TestPlayMode != 0;
  for (Game_CommonEvent& event : CommonEventTable) {
    for (Game_EventCommand& c : event.Commands) Unprepare(c);
  }
  // Only test play can turn the pre-pass off, and only then is the table put back.
  std::vector<Game_CommonEvent> kept;
  if (test_play) kept = CommonEventTable;

  for (size_t i = 0; i < CommonEventTable.size(); ++i) {
    if (i % kEventsPerMessagePump == 0) platform::ProcessMessages();
    std::vector<Game_EventCommand>& list = CommonEventTable[i].Commands;
    CollapseCommentRuns(list, test_play);
    PrepareLoopStarts(list);
    PrepareLoopEnds(list);
    if (!PrepareCommands(list, static_cast<int32_t>(i), test_play)) {
      CommonEventTable = std::move(kept);
      platform::SetWindowCaption(Localize("* ValWatch機能が使われているためコモンイベント高速化「オフ」で起動します。"));
      platform::ProcessMessages();
      platform::WaitMilliseconds(kValWatchPauseMs);
      return;
    }
  }
}
