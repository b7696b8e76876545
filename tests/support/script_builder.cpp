/*
 * Gathers event commands in a list; Jumps and Operands fill in the command added last, so they
 * must directly follow its Add.
 */
#include "support/script_builder.h"

#include <utility>

namespace test_support {

ScriptBuilder& ScriptBuilder::Add(std::vector<int32_t> ints, int8_t indent, std::vector<std::string> strings) {
  Game_EventCommand& c = commands_.emplace_back();
  c.Ints = std::move(ints);
  c.Indent = indent;
  c.Strings = std::move(strings);
  return *this;
}

ScriptBuilder& ScriptBuilder::Jumps(std::vector<int32_t> targets) {
  // With no command added yet, the targets are dropped silently.
  if (!commands_.empty()) commands_.back().JumpTargets = std::move(targets);
  return *this;
}

ScriptBuilder& ScriptBuilder::Operands(std::vector<Game_EventOperand> operands) {
  if (!commands_.empty()) commands_.back().Operands = std::move(operands);
  return *this;
}

ScriptBuilder& ScriptBuilder::FastArithmetic(int32_t code, int32_t variable, int32_t left, int32_t right,
                                             int8_t indent) {
  // The operands below refer to left and right by their positions 2 and 3 in this list, so its
  // order must hold.
  Add({code, NormalVariable(variable), left, right, 0}, indent);
  return Operands({Game_EventOperand::NumberSet(0, variable, 1), Game_EventOperand::OwnInteger(2),
                   Game_EventOperand::OwnInteger(3)});
}

std::vector<Game_EventCommand> ScriptBuilder::Build() const {
  // The end command goes on a copy, so the builder can keep adding and build again.
  std::vector<Game_EventCommand> list = commands_;
  list.emplace_back().Ints = {-1};
  return list;
}

}  // namespace test_support
