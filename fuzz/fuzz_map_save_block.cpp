// Reads arbitrary bytes as the game map's block of a save file into a fresh map,
// without rereading the map file.

#include <cstddef>
#include <cstdint>

#include "map/game_map.h"
#include "save_block_round_trip.h"

namespace {
// Layers up to this many cells are written again; larger ones only cost time.
constexpr int64_t kRewrittenCells = 65536;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::RoundTripSaveBlock<Game_Map>(
      data, size, [](Game_Map& map) { return map.Load(false); }, [](const Game_Map& map) { map.Save(); },
      [](const Game_Map& map) { return int64_t{map.Width()} * map.Height() <= kRewrittenCells; });
  return 0;
}
