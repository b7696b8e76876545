// A stored event-command list on hostile bytes; the first byte picks UTF-8 or
// code-page strings. A list always ends with the end code, read or failed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_clean_state.h"
#include "data/game_data_file_stream.h"
#include "interpreter/game_event_command.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartFromCleanState();
  if (size < 1) return 0;
  DataFileStream.LoadBytes(std::vector<uint8_t>(data + 1, data + size));
  DataFileStream.SetUtf8Flag(data[0] & 1);
  std::vector<Game_EventCommand> list(2);
  const bool ok = ReadEventCommandList(list);
  if (!ok && list.size() != 1) std::abort();
  if (!list.empty() && list.back().Ints.at(0) != Game_EventCommand::kEndCode) std::abort();
  for (const Game_EventCommand& command : list) {
    if (command.Ints.empty() || command.MoveRoutes.size() > 1) std::abort();
  }
  DataFileStream.Release();
  return 0;
}
