// A ".common" file on hostile bytes, served from memory: the first byte sizes the
// table, the second picks the first number. A failed load changes nothing; a
// successful one ends every loaded script with the end code.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz_clean_state.h"
#include "interpreter/common_events.h"
#include "platform/testing.h"
#include "support/memory_file_source.h"

namespace {
MemoryFileSource file;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::testing::PrepareTestProcess();
  platform::InstallFileSource(&file);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartFromCleanState();
  if (size < 2) return 0;
  const size_t table_size = data[0] % 8 + 1;
  const int32_t first = data[1] % 16;
  file.contents.assign(data + 2, data + size);
  CommonEventTable.assign(table_size, Game_CommonEvent());
  const int result = LoadCommonEventSingle("fuzz.common", first);
  if (CommonEventTable.empty()) std::abort();
  if (result == -1 && CommonEventTable.size() != table_size) std::abort();
  for (int32_t i = first; i < first + (result > 0 ? result : 0); ++i) {
    const Game_CommonEvent& record = CommonEventTable.at(static_cast<size_t>(i));
    if (record.Number != i || record.Commands.empty() ||
        record.Commands.back().Ints.at(0) != Game_EventCommand::kEndCode)
      std::abort();
  }
  platform::testing::TakeMessageBoxes();
  return 0;
}
