#pragma once
// How the game's data numbers tile positions. Data of version 230 and up stored as
// UTF-8 counts every position; older data has no autotile positions 16 to 31, so its
// numbers from 16 on stand 16 positions further on.

#include <cstdint>

// Whether the game's data counts every tile position as it is.
bool DataCountsEveryTilePosition();
// The tile position that a number of the data names.
int64_t TilePositionFromData(int64_t number);
// The number by which the data names a tile position: -1 for a position it cannot
// name.
int32_t TilePositionInData(int32_t position);
