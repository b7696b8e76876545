#pragma once
// Game_DrawOrder: the per-row draw lists that the map drawing fills at each draw.

#include <cstdint>
#include <vector>

struct Game_DrawOrder {
  // Tile size 16 gives 2, 32 gives 4, 40 gives 5 and 48 gives 4; any other size the
  // unit of the default tile size, 32, since the map drawing divides by it.
  static int32_t TileUnitFor(int32_t tile_size);

  std::vector<std::vector<int32_t>> Lower;
  std::vector<std::vector<int32_t>> Middle;
  std::vector<std::vector<int32_t>> Upper;
  int32_t TileUnit = 4;
  int32_t Counter = 0;
};
