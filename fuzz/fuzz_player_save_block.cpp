// Reads arbitrary bytes as the hero's block of a save file into a fresh hero.

#include <cstddef>
#include <cstdint>

#include "map/game_player.h"
#include "save_block_round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::RoundTripSaveBlock<Game_Player>(
      data, size, [](Game_Player& player) { return player.Load(); },
      [](const Game_Player& player) { player.Save(); }, [](const Game_Player&) { return true; });
  return 0;
}
