// The string command's text operations on any operand, target and replacement bytes,
// run by a real interpreter, and the conversion of any file bytes as a read file, in
// code-page and UTF-8 games with any encoding option. The character steps must stay
// inside their texts and every loop must end.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/debug_text.h"
#include "data/game_settings.h"
#include "event_script_baseline.h"
#include "event_script_fuzz_input.h"
#include "fuzz_clean_state.h"
#include "interpreter/common_events.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/game_variable_store.h"
#include "interpreter/main_interpreter.h"
#include "interpreter/string_operation_steps.h"
#include "state/game_system_state.h"

namespace {

using event_script_fuzz::Bytes;

constexpr int32_t kTextOperations[] = {2, 3, 4, 8, 9, 10, 11, 16, 17};
constexpr int32_t kTarget = 3'000'000;
constexpr int32_t kSource = 3'000'001;

std::string Text(Bytes& in, size_t most) {
  std::string s;
  for (size_t n = in.Byte() % (most + 1); n > 0; --n) s.push_back(static_cast<char>(in.Byte()));
  return s;
}

void CheckCharacterSteps(const std::string& text) {
  bool invalid = false;
  const size_t first = string_operation::LeadingCharacterSize(text, &invalid);
  if (first > text.size() || (!text.empty() && !invalid && first == 0)) __builtin_trap();
  const size_t last = string_operation::LastCharacterStart(text);
  if (!text.empty() && last >= text.size()) __builtin_trap();
}

event_script_fuzz::AcknowledgingKit kit;

}  // namespace

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  event_script_fuzz::Initialize("fuzz_string_operation_XXXXXX", kit);
  event_script_fuzz::ResetGameState();
  CommonEventTable.assign(1, Game_CommonEvent());
  VariableStore = Game_VariableStore();
  VariableStore.System = &SystemState;
  VariableStore.NumberSets[0].assign(10, 0);
  event_script_fuzz::TakeBaseline();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes in(data, size);
  kit.LimitReportsFromNow(event_script_fuzz::kReportsPerInput);

  const int32_t operation = kTextOperations[in.Byte() % (sizeof(kTextOperations) / sizeof(kTextOperations[0]))];
  const uint8_t source = in.Byte() % 3;
  const std::string target = Text(in, 64);
  const std::string operand = Text(in, 64);
  const std::string replacement = Text(in, 16);
  CheckCharacterSteps(operand);
  VariableStore.SetString(kTarget, target);
  VariableStore.SetString(kSource, operand);

  Game_EventCommand c;
  c.Ints = {122, kTarget, ((operation & 0x0F) << 8) | (operation >= 16 ? 1 << 18 : 0) | source, kSource};
  c.Strings = {operand, replacement};
  {
    Game_EventInterpreter interpreter;
    interpreter.OwnCommands = {c};
    interpreter.OwnCommands.emplace_back().Ints.assign(1, -1);
    interpreter.StartList(Game_CommandListRef::Own(), 0, -1);
    interpreter.Update();
  }

  // The rest of the bytes as a file's text, read by a game of either kind.
  const int saved_flag = Game_Settings::Utf8Flag;
  Game_Settings::Utf8Flag = static_cast<int>(in.Byte() % 3) - 1;
  const int32_t encoding = static_cast<int32_t>(in.Byte() % 4);
  string_operation::ConvertReadText(Text(in, 255), encoding, Game_Settings::Utf8Flag);
  Game_Settings::Utf8Flag = saved_flag;

  event_script_fuzz::RestoreBaseline();
  return 0;
}
