// "BasicData/CommonEvent.dat" on hostile bytes, served from memory through the file
// layer. The table never ends up empty, and every record a successful load read ends
// its script with the end code.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz_clean_state.h"
#include "data/game_data_file_stream.h"
#include "interpreter/common_events.h"
#include "platform/testing.h"
#include "support/memory_file_source.h"

namespace {

MemoryFileSource file;

bool EndsWithEndCode(const Game_CommonEvent& record) {
  return !record.Commands.empty() && !record.Commands.back().Ints.empty() &&
         record.Commands.back().Ints[0] == Game_EventCommand::kEndCode;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::testing::PrepareTestProcess();
  platform::InstallFileSource(&file);
  SetDataFileExitHandler([](int) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartFromCleanState();
  file.contents.assign(data, data + size);
  CommonEventTable.assign(1, Game_CommonEvent());
  const int result = LoadCommonEventFile(CommonEventTable, kCommonEventFilePath, "");
  if (CommonEventTable.empty()) std::abort();
  // A file of no records leaves one default record, which was never read.
  const bool only_default = CommonEventTable.size() == 1 && !EndsWithEndCode(CommonEventTable[0]) &&
                            CommonEventTable[0].Commands.size() == 1;
  if (result == 1 && !only_default) {
    for (const Game_CommonEvent& record : CommonEventTable) {
      if (!EndsWithEndCode(record)) std::abort();
    }
  }
  for (size_t i = 0; i < CommonEventTable.size(); ++i) {
    if (CommonEventTable[i].Number != static_cast<int32_t>(i)) std::abort();
  }
  platform::testing::TakeMessageBoxes();
  return 0;
}
