#pragma once
// ScriptBuilder: event command lists in memory, for tests, benchmarks and fuzzers.
// Commands are added in order with their indent; jump targets and operands are set on
// the last command added, so the fast forms of the pre-pass can be written by hand.

#include <cstdint>
#include <string>
#include <vector>

#include "interpreter/game_event_command.h"

namespace test_support {

class ScriptBuilder {
 public:
  // Any command: its integers (code first), indent and strings.
  ScriptBuilder& Add(std::vector<int32_t> ints, int8_t indent = 0, std::vector<std::string> strings = {});
  // Jump targets and operands of the last command added.
  ScriptBuilder& Jumps(std::vector<int32_t> targets);
  ScriptBuilder& Operands(std::vector<Game_EventOperand> operands);

  // Flow commands by name.
  ScriptBuilder& Loop(int8_t indent = 0) { return Add({170}, indent); }
  ScriptBuilder& CountedLoop(int32_t count, int8_t indent = 0) { return Add({179, count}, indent); }
  ScriptBuilder& LoopEnd(int8_t indent = 0) { return Add({498}, indent); }
  ScriptBuilder& Break(int8_t indent = 0) { return Add({171}, indent); }
  ScriptBuilder& Continue(int8_t indent = 0) { return Add({176}, indent); }
  ScriptBuilder& Case(int32_t number, int8_t indent = 0) { return Add({401, number}, indent); }
  ScriptBuilder& OtherCase(int8_t indent = 0) { return Add({420, 0}, indent); }
  ScriptBuilder& BranchEnd(int8_t indent = 0) { return Add({499}, indent); }
  ScriptBuilder& Label(const std::string& name, int8_t indent = 0) { return Add({212}, indent, {name}); }
  ScriptBuilder& JumpToLabel(const std::string& name, int8_t indent = 0) { return Add({213}, indent, {name}); }
  ScriptBuilder& Comment(int8_t indent = 0) { return Add({103}, indent, {"note"}); }
  ScriptBuilder& EndEvent(int8_t indent = 0) { return Add({172}, indent); }

  // Fast forms on normal variables (number set 0): target op= left calc right, with
  // literal operands as the command's own integers.
  ScriptBuilder& FastArithmetic(int32_t code, int32_t variable, int32_t left, int32_t right, int8_t indent = 0);
  // Normal variable `variable` += 1: the probe that shows a line ran.
  ScriptBuilder& Probe(int32_t variable, int8_t indent = 0) { return FastArithmetic(210010, variable, 1, 0, indent); }

  // Index the next command will have.
  int32_t NextLine() const { return static_cast<int32_t>(commands_.size()); }
  // The list, ended by the end-of-list command as every loaded list is.
  std::vector<Game_EventCommand> Build() const;
  // The list exactly as added, without the end command.
  const std::vector<Game_EventCommand>& Commands() const { return commands_; }

 private:
  std::vector<Game_EventCommand> commands_;
};

// The variable id of normal variable n.
inline constexpr int32_t NormalVariable(int32_t n) { return 2'000'000 + n; }

}  // namespace test_support
