// Game_EventInterpreter::ExecuteCommands: runs commands one after the other, picking
// each handler by the command code, until a handler waits, the frame's budget is
// spent or the event ends. The fast forms of common events run here directly, so the
// commonest commands of tight loops cost a jump and a few memory accesses.
#include <cstdint>

#include "base/event_location.h"
#include "data/database.h"
#include "interpreter/database_command_steps.h"
#include "interpreter/event_command_codes.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/game_variable_store.h"
#include "interpreter/number_comparison.h"
#include "interpreter/wrapping_arithmetic.h"
#include "state/game_screen.h"

namespace {

using namespace event_code;
using database_command::DatabaseOfKind;

// Gives the address of the element itself, so callers can write through it, and null for a
// negative or too large index. OperandCell chains these lookups and stops at the first null.
template <class List>
auto* Element(List& list, int32_t i) {
  return i >= 0 && static_cast<size_t>(i) < list.size() ? &list[i] : nullptr;
}

// The cell an operand names now, or none when it is gone (or is a literal).
int32_t* OperandCell(const Game_EventOperand& op) {
  switch (op.kind) {
    case Game_EventOperand::Kind::kOwnInteger:
      return nullptr;
    case Game_EventOperand::Kind::kNumberSet: {
      auto* set = Element(VariableStore.NumberSets, op.group);
      return set ? Element(*set, op.entry) : nullptr;
    }
    case Game_EventOperand::Kind::kCommonSelf: {
      auto* numbers = Element(VariableStore.CommonSelfNumbers, op.group);
      return numbers ? Element(*numbers, op.entry) : nullptr;
    }
    // Looked up afresh at each access, as no pointer is kept between commands. An index that no
    // longer fits gives null, and the id fallback of ReadOperand or WriteOperand takes over.
    case Game_EventOperand::Kind::kDatabaseCell: {
      Game_Database* database = DatabaseOfKind(op.database);
      auto* type = database ? Element(database->types, op.group) : nullptr;
      auto* item = type ? Element(type->items, op.entry) : nullptr;
      return item ? Element(item->ints, op.value) : nullptr;
    }
    case Game_EventOperand::Kind::kDatabase:
      return nullptr;
    case Game_EventOperand::Kind::kFieldDefault: {
      Game_Database* database = DatabaseOfKind(op.database);
      auto* definition = database ? Element(database->definitions, op.group) : nullptr;
      return definition ? Element(definition->field_defaults, op.entry) : nullptr;
    }
  }
  return nullptr;
}

}  // namespace

// Tries the named cell first, then the command's own integer: as the value itself for a literal,
// or as an id for GetInt when the cell is gone. A missing operand or integer reads as 0.
int32_t Game_EventInterpreter::ReadOperand(const Game_EventCommand& c, size_t k) {
  if (k >= c.Operands.size()) return 0;
  const Game_EventOperand& op = c.Operands[k];
  if (const int32_t* cell = OperandCell(op)) return *cell;
  const int32_t* id = Element(c.Ints, op.id_integer);
  if (id == nullptr) return 0;
  return op.kind == Game_EventOperand::Kind::kOwnInteger ? *id : GetInt(*id);
}

// Without a cell, the integer goes to SetInt as an id. Unlike ReadOperand, this fallback does not
// look at the kind, so even a kOwnInteger target is taken as an id.
void Game_EventInterpreter::WriteOperand(const Game_EventCommand& c, size_t k, int32_t value) {
  if (k >= c.Operands.size()) return;
  const Game_EventOperand& op = c.Operands[k];
  if (int32_t* cell = OperandCell(op)) {
    *cell = value;
    return;
  }
  if (const int32_t* id = Element(c.Ints, op.id_integer)) SetInt(*id, value);
}

// The entered mark is stored for this indent before the jump, so a case command met after the
// chosen body compares its number with that mark and not with a value left by an earlier branch.
void Game_EventInterpreter::RunFastCondition(const Game_EventCommand& c, int32_t comparison) {
  SetBranchState(c, kCaseEntered);
  const bool holds = CompareNumbers(ReadOperand(c, 0), ReadOperand(c, 1), comparison);
  JumpToLine(c.JumpTarget(holds ? kConditionCaseJump : kConditionOtherJump));
}

// form = assignment × 10 + calculation: = += -= ×= ÷= of left + right, left - right,
// left × right (÷= only of + and -). Other forms do nothing.
void Game_EventInterpreter::RunFastArithmetic(const Game_EventCommand& c, int32_t form) {
  // Form 12 splits into 1 and 2, target += left × right; form 41 into 4 and 1, target ÷= left -
  // right.
  const int32_t assignment = form / 10;
  const int32_t calculation = form % 10;
  // Leaves before any operand is read, because a read can fall back on GetInt, which may draw a
  // random number for some ids.
  if (calculation > 2 || (assignment == 4 && calculation > 1)) return;
  const int32_t left = ReadOperand(c, 1);
  const int32_t right = ReadOperand(c, 2);
  const int32_t value = calculation == 0   ? WrapAdd(left, right)
                        : calculation == 1 ? WrapSub(left, right)
                                           : WrapMul(left, right);
  if (assignment == 0) {
    WriteOperand(c, 0, value);
    return;
  }
  // Read before the write, so the target may be the same cell as an operand. With form 11 and all
  // three naming a cell that holds 5, the value is 5 - 5 = 0 and the cell stays 5.
  const int32_t target = ReadOperand(c, 0);
  switch (assignment) {
    case 1:
      WriteOperand(c, 0, WrapAdd(target, value));
      break;
    case 2:
      WriteOperand(c, 0, WrapSub(target, value));
      break;
    case 3:
      WriteOperand(c, 0, WrapMul(target, value));
      break;
    case 4:
      WriteOperand(c, 0, WrapDiv(target, value));
      break;
    default:
      break;
  }
}

// Returns 1, except where a handler's own result is passed on. CurrentLine carries the position
// from call to call. Screen.CommandCounter is raised here but not reset, so the budget covers
// everything that counts on the same Screen.
int32_t Game_EventInterpreter::ExecuteCommands() {
  const std::vector<Game_EventCommand>* resolved = ResolveCommandList();
  if (resolved == nullptr) {
    EndEvent();
    return 1;
  }
  // Resolved once and then used by reference for the whole run, so a handler that comes back to
  // the loop must leave this vector in place.
  const std::vector<Game_EventCommand>& list = *resolved;
  const int64_t size = static_cast<int64_t>(list.size());
  // The loop steps forward before it fetches, so stepping back here makes the command at
  // CurrentLine run first. The guard keeps INT32_MIN from overflowing.
  if (CurrentLine > INT32_MIN) --CurrentLine;
  for (;;) {
    // Tested before the step forward, so a stop here leaves CurrentLine one before the command
    // that has not run, just as after a finished command.
    if (Screen.CommandCounter >= kCommandBudget || Screen.ResetPending) return 1;
    if (CurrentLine < INT32_MAX) ++CurrentLine;
    RunningLineNumber = CurrentLine;
    // A line outside the list (a broken list or jump) ends the event as its end would.
    if (CurrentLine < 0 || CurrentLine >= size) {
      EndEvent();
      return 1;
    }
    // Keeps the line of the command being run, since its handler may move CurrentLine.
    CurrentCommandLine = CurrentLine;
    const Game_EventCommand& c = list[CurrentLine];
    const int32_t code = c.Ints.empty() ? 0 : c.Ints[0];
    switch (code) {
      // Ends of the list and of the event.
      case -1:
      case 172:
        EndEvent();
        return 1;
      // Flow control.
      case 401:
      case 420:
        RunCaseCommand(list, c);
        break;
      case 402:
      case 421:
        RunChoiceCase(list, c);
        break;
      case 499:
        SetBranchState(c, kCaseEntered);
        break;
      case 170:
        PushLoop(c.Indent, kEndlessLoopCount);
        break;
      case 179:
        RunCountedLoop(list, c);
        break;
      case 171:
        BreakLoop(list);
        break;
      case 176:
        RunContinue(list);
        break;
      case 498:
        RunLoopEnd(list, c);
        break;
      case 213:
        JumpToLabel(list, c);
        break;
      case 1002:
        // Stops this run without adding a step to the budget.
        return 1;
      // Fast forms.
      case kFastCommentRun:
      case kFastEmptyLoop:
      case kFastLoopEnd:
        JumpToLine(c.JumpTarget(0));
        break;
      case kFastBreak:
        // Both the break and its pop are unconditional here, while BreakLoop pops only after it
        // has found a loop end.
        JumpToLine(c.JumpTarget(0));
        PopLoop();
        break;
      case kFastContinue:
        // The counter holds the passes still to come after this one. At 0, or with no loop on the
        // stack, target 1 leads out of the loop and the entry is dropped.
        if (!LoopCounters.empty() && LoopCounters.back() > 0) {
          --LoopCounters.back();
          JumpToLine(c.JumpTarget(0));
        } else {
          JumpToLine(c.JumpTarget(1));
          PopLoop();
        }
        break;
      case kFastCountedLoopEnd:
        // A count of 3 is pushed as 2, so the end jumps back at 2 and at 1, then pops at 0 and
        // runs on: three passes in all.
        if (!LoopCounters.empty() && LoopCounters.back() > 0) {
          --LoopCounters.back();
          JumpToLine(c.JumpTarget(0));
        } else {
          PopLoop();
        }
        break;
      case kFastOtherCase:
        // Enters the case when the state of this indent equals the command's second integer. The
        // mark then replaces that number, so a later case with the same number is not entered too.
        if (BranchStateIs(c, 1)) {
          SetBranchState(c, kCaseEntered);
        } else {
          JumpToLine(c.JumpTarget(1));
        }
        break;
      // Handlers whose result the dispatcher ignores.
      case 106:
        CmdDebugText();
        break;
      case 107:
        CmdClearDebugText();
        break;
      case 111:
        CmdNumberCondition();
        break;
      case 112:
        CmdStringCondition();
        break;
      case 121:
        CmdVariableOperation();
        break;
      case 124:
        CmdVariableOperationPlus();
        break;
      case 125:
        CmdInputSimulation();
        break;
      case 126:
        CmdInputControl();
        break;
      case 140:
        CmdSound();
        break;
      case 141:
        CmdRemovedSpeech();
        break;
      case 150:
        CmdPicture();
        break;
      case 250:
        CmdDatabase();
        break;
      case 251:
        CmdDatabaseCsv();
        break;
      case 252:
        CmdDatabaseInsertRemove();
        break;
      // Handlers after which the update goes on with the next line.
      case 104:
        // Returning from inside the switch skips the counter below, so the commands of this group
        // add no step here; they end the run instead.
        CmdCloseChoice();
        return 1;
      case 105:
        CmdCloseMessage();
        return 1;
      case 160:
        CmdTransitionSetting();
        return 1;
      case 174:
        CmdReturnToTitle();
        return 1;
      case 177:
        CmdFreezeMap();
        return 1;
      case 178:
        CmdUnfreezeMap();
        return 1;
      case 180:
        CmdWait();
        return 1;
      case 202:
        CmdWaitAllRoutes();
        return 1;
      case 211:
        CmdReserveEvent();
        return 1;
      case 230:
        CmdMovesDuringEventsOn();
        return 1;
      case 231:
        CmdMovesDuringEventsOff();
        return 1;
      case 240:
        CmdSetTileFlag();
        return 1;
      case 241:
        CmdSwitchTileset();
        return 1;
      case 280:
        CmdShakeScreen();
        return 1;
      // Handlers that may ask to run again next frame.
      case 101:
        return CmdMessage();
      case 102:
        return CmdChoice();
      case 122:
        return CmdStringOperation();
      case 123:
        return CmdKeyInput();
      case 130:
        return CmdTransfer();
      case 151:
        return CmdColorTone();
      case 161:
        return CmdCaptureScreen();
      case 162:
        return CmdRunTransition();
      case 173:
        return CmdEraseEvent();
      case 175:
        return CmdEndGame();
      case 201:
        return CmdSetMoveRoute();
      case 210:
        return CmdCallEvent();
      case 220:
        return CmdSaveLoad();
      case 221:
        return CmdReadSaveData();
      case 222:
        return CmdWriteSaveData();
      case 242:
        return CmdFillMapTiles();
      case 260:
        return CmdDownload();
      case 270:
        return CmdPartyMember();
      case 281:
        return CmdScroll();
      case 290:
        return CmdEffect();
      case 300:
        return CmdCallEventByName();
      case 10001:
        return CmdSpecial();
      default:
        // The distance from the first code of a range is the form: 210012 gives 12 for
        // RunFastArithmetic, 111006 gives 6 for RunFastCondition.
        if (code >= kFastArithmeticFirst && code <= kFastArithmeticLast) {
          RunFastArithmetic(c, code - kFastArithmeticFirst);
        } else if (code >= kFastConditionFirst && code <= kFastConditionLast) {
          RunFastCondition(c, code - kFastConditionFirst);
        } else if (code >= kFastDatabaseFirst && code <= kFastDatabaseLast) {
          RunFastDatabase(c, code - kFastDatabaseFirst);
        }
        // Every other code (comments, labels, 0, 1000, 1001 ...) costs one step.
        break;
    }
    // Counts each command that did not return above. This bounds an endless loop without a wait:
    // the run stops when the budget is spent, and CurrentLine still marks where it was.
    if (++Screen.CommandCounter >= kCommandBudget) return 1;
  }
}
