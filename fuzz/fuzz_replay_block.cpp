// The replay block of a save file: any bytes must be read or refused safely, and a
// recording read from them must play back to its end without harm.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/error_report.h"
#include "data/game_save_stream.h"
#include "fuzz_clean_state.h"
#include "state/game_input_replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartFromCleanState();
  std::vector<uint8_t> bytes(data, data + size);
  SaveStream = Game_SaveStream();
  SaveStream.buffer = bytes.data();
  SaveStream.size = static_cast<int32_t>(bytes.size());
  SaveStream.format_version = Game_SaveStream::kWriteFormatVersion;

  Game_InputReplay replay;
  bool ok = replay.Load();
  if (ok == (SaveStream.overrun != 0)) __builtin_trap();
  if (replay.Codes.size() != replay.Values.size()) __builtin_trap();
  if (SaveStream.position > SaveStream.size) __builtin_trap();
  // Every entry takes at least two bytes, so nothing was sized beyond the input.
  if (replay.Codes.size() > size / 2 + 1) __builtin_trap();

  ReplayPlaybackEnded = 0;
  uint8_t t[8];
  for (int step = 0; step < 4096 && !ReplayPlaybackEnded; ++step) {
    replay.PlayFrame(t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7]);
    for (uint8_t v : t) {
      if (v > 1) __builtin_trap();
    }
    if (replay.PlayPosition > replay.Codes.size()) __builtin_trap();
  }
  TakeReportedErrorsForTest();
  ReplayPlaybackEnded = 0;
  return 0;
}
