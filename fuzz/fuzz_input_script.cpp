// The input verbs of a ZELT_INPUT script: any line must be taken or refused safely.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_clean_state.h"
#include "platform/input.h"
#include "platform/input_testing.h"
#include "platform/internal/input_devices.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartFromCleanState();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  int field = platform::MakeKeyInput(16, true);
  platform::SetActiveKeyInput(field);
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    size_t space = line.find(' ');
    std::string_view verb = line.substr(0, space);
    std::string_view rest = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    // Reading a script checks each line first; a line the check takes must run cleanly.
    platform::internal::CheckInputScriptLine(verb, rest);
    platform::internal::RunInputScriptLine(verb, rest);
  }
  uint8_t keys[platform::kKeyCount];
  platform::ReadKeyboard(keys);
  platform::PadRecord record;
  platform::ReadPadRecord(1, &record);
  platform::ReadMouseWheel();
  if (platform::GetKeyInputString(field).size() > 16) __builtin_trap();
  platform::testing::ResetInput();
  return 0;
}
