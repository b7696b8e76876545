/*
 * Maps a tile size to its unit, with 4 as the fallback.
 */
#include "map/game_draw_order.h"

int32_t Game_DrawOrder::TileUnitFor(int32_t tile_size) {
  switch (tile_size) {
    case 16:
      return 2;
    case 40:
      return 5;
    case 32:
    case 48:
    default:
      return 4;
  }
}
