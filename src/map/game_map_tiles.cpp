// The tile questions of the game map: tile positions, passability, counters and tags.
#include <algorithm>

#include "data/game_settings.h"
#include "map/game_map.h"

namespace {

constexpr int32_t kTopLayer = kTileLayerCount - 1;
// Setting byte 8 at 1: characters step whole tiles.
constexpr int kSettingByteWholeTileSteps = 8;

// x mod n, on the far side for a negative x.
int64_t Wrap(int64_t x, int64_t n) {
  // The C++ remainder keeps the sign of x: with n = 40, x = -1 leaves -1, which is lifted to 39. n
  // must be above 0, as TileIndexWide makes sure before it calls.
  const int64_t r = x % n;
  return r < 0 ? r + n : r;
}

bool IsOdd(int64_t v) { return (v & 1) != 0; }

// Diagonals and 0 have no edge bit, so for them the edge tests in ColumnPasses that use this bit
// never refuse.
int32_t DirectionBit(int32_t d) {
  switch (d) {
    case 2:
      return kTileBlockDown;
    case 4:
      return kTileBlockLeft;
    case 6:
      return kTileBlockRight;
    case 8:
      return kTileBlockUp;
    default:
      return 0;
  }
}

// Whether the quarter of a quarter tile that half tile (x, y) covers is blocked.
bool QuarterBlocked(int32_t flags, int64_t x, int64_t y) {
  // Quarter tiles reuse the four edge bits for their corners: up is top left, right top right,
  // left bottom left, down bottom right. Half tile (5, 2) is odd and even, so kTileBlockRight
  // decides.
  if (!IsOdd(x)) return (flags & (IsOdd(y) ? kTileBlockLeft : kTileBlockUp)) != 0;
  return (flags & (IsOdd(y) ? kTileBlockDown : kTileBlockRight)) != 0;
}

}  // namespace

int32_t Game_Map::CellAt(int32_t layer, int64_t x, int64_t y) const {
  if (layer < 0 || static_cast<size_t>(layer) >= Data.Layers.size()) return kEmptyTile;
  return Data.Layers[static_cast<size_t>(layer)].Cell(x, y).value_or(kEmptyTile);
}

int32_t Game_Map::TileIndexWide(int64_t x, int64_t y, int32_t layer) const {
  // No map size to wrap by: nothing but the empty tile.
  if (Width() <= 0 || Height() <= 0) return 0;
  // Wrapped in half tiles first, then halved. On a map 20 tiles wide, x = -1 becomes 39 and so
  // column 19; halving first would give column 0.
  const int32_t v = CellAt(layer, Wrap(x, 2 * int64_t{Width()}) / 2, Wrap(y, 2 * int64_t{Height()}) / 2);
  if (v < kEmptyTile) return static_cast<int32_t>(int64_t{v} + 32);
  // kEmptyTile itself gives 0 here, the position TopLayerFrom reads as nothing on that layer.
  return v / kEmptyTile - 1;
}

int32_t Game_Map::TileIndex(int32_t x, int32_t y, int32_t layer) const { return TileIndexWide(x, y, layer); }

// Null means the position has no flags. The passability tests take that as blocked, the counter
// tests as no counter.
const int32_t* Game_Map::FlagAt(int32_t position) const {
  if (position < 0 || static_cast<size_t>(position) >= Flags.size()) return nullptr;
  return &Flags[static_cast<size_t>(position)];
}

// Layer 0 is returned without a look at its tile, so callers get a layer to test even where
// everything is empty.
int32_t Game_Map::TopLayerFrom(int64_t x, int64_t y, int32_t layer) const {
  for (; layer > 0; --layer) {
    if (TileIndexWide(x, y, layer) != 0) return layer;
  }
  return 0;
}

// One of the two feet cells: column 0 is half tile (x, y + 1), column 1 the one right
// of it.
bool Game_Map::ColumnPasses(int64_t x, int32_t column, int32_t y, int32_t d, int32_t w) const {
  const int64_t cx = x + column;
  const int64_t cy = int64_t{y} + 1;
  const int32_t bit = DirectionBit(d);
  // Taken from the character's own x, not from cx, so both columns agree on whether it straddles
  // two tiles.
  const bool x_odd = IsOdd(x);
  for (int32_t layer = kTopLayer;; --layer) {
    layer = TopLayerFrom(cx, cy, layer);
    const int32_t* found = FlagAt(TileIndexWide(cx, cy, layer));
    if (found == nullptr) return false;
    const int32_t f = *found;
    if (f & kTileQuarters) {
      if (w == 2 && (f & kTileWall) != 0) return false;
      if (QuarterBlocked(f, cx, cy)) return false;
    } else {
      // A character straddling two tiles: the edge between them lies inside it.
      if (d == 6 && column == 0 && (f & kTileBlockRight) && x_odd) return false;
      if (d == 4 && column == 1 && (f & kTileBlockLeft) && x_odd) return false;
      if ((f & bit) && w == 1) {
        if ((d == 6 || d == 4) && column == 0 && !x_odd) return false;
        // An even y puts the feet row in the lower half of its tile: y = 4 gives row 5 of tile 2,
        // so a step down crosses the edge. For up it is the odd y, with the feet in the upper
        // half.
        if (d == 2 && !IsOdd(y)) return false;
        if (d == 8 && IsOdd(y)) return false;
      }
      if ((f & bit) && w == 2) return false;
      if ((f & kTileWall) == kTileWall) return false;
    }
    // The tile found decides alone unless it defers to the one below; layer 0 has none below,
    // which also ends the loop.
    if (!(f & kTileTestBelow) || layer == 0) return true;
  }
}

bool Game_Map::IsPassable(int32_t x, int32_t y, int32_t d, int32_t w) const {
  const int64_t feet = int64_t{y} + 1;
  // Column 1 reads x + 1, so the last x is one short of the edge: 38 on a map 20 tiles wide.
  // Vertically only the feet row counts, so y = -1 is allowed.
  if (!LoopHorizontal && (x < 0 || int64_t{x} > 2 * int64_t{Width()} - 2)) return false;
  if (!LoopVertical && (feet < 0 || feet > 2 * int64_t{Height()} - 1)) return false;
  return ColumnPasses(x, 0, y, d, w) && ColumnPasses(x, 1, y, d, w);
}

bool Game_Map::IsSpotPassable(int32_t x, int32_t y) const {
  if (!LoopHorizontal && (x < 0 || int64_t{x} >= 2 * int64_t{Width()})) return false;
  if (!LoopVertical && (y < 0 || int64_t{y} >= 2 * int64_t{Height()})) return false;
  for (int32_t layer = kTopLayer;; --layer) {
    layer = TopLayerFrom(x, y, layer);
    const int32_t* found = FlagAt(TileIndexWide(x, y, layer));
    if (found == nullptr) return false;
    const int32_t f = *found;
    if ((f & kTileWall) == kTileWall) return false;
    // A see-through quarter tile is still a quarter tile; 0x200 looks through both.
    const bool looks_below = (f & kTileTestBelow) || (!(f & kTileQuarters) && (f & kTileSeeThrough));
    // Only a quarter tile that does not look below has its quarter tested; an ordinary tile that
    // got past the wall test passes.
    if (!looks_below) return !(f & kTileQuarters) || !QuarterBlocked(f, x, y);
    if (layer == 0) return true;
  }
}

bool Game_Map::AnyCounter(int32_t x, int32_t y) const {
  for (int32_t layer = kTopLayer; layer >= 0; --layer) {
    const int32_t* f = FlagAt(TileIndex(x, y, layer));
    if (f != nullptr && (*f & kTileCounter)) return true;
  }
  return false;
}

bool Game_Map::IsCounterAt(int32_t x, int32_t y) const {
  if (CurrentMapNumber == -1) return false;
  if (Game_Settings::GetByte(kSettingByteWholeTileSteps) != 0) return AnyCounter(x, y);
  for (int32_t layer = kTopLayer; layer >= 0; --layer) {
    for (int32_t dy : {0, 1}) {
      for (int32_t dx : {0, -1, 1}) {
        // Widened first, so that a neighbour of the smallest or largest 32-bit coordinate does not
        // overflow.
        const int64_t cx = int64_t{x} + dx;
        const int64_t cy = int64_t{y} + dy;
        const int32_t* f = FlagAt(TileIndexWide(cx, cy, layer));
        if (f != nullptr && (*f & kTileCounter)) return true;
      }
    }
  }
  return false;
}

int32_t Game_Map::TileTagAt(int32_t x, int32_t y) const {
  if (CurrentMapNumber == -1) return 0;
  auto tag = [this](int64_t cx, int64_t cy, int32_t layer) -> int32_t {
    const int32_t position = TileIndexWide(cx, cy, layer);
    if (position < 0 || static_cast<size_t>(position) >= Tags.size()) return 0;
    return Tags[static_cast<size_t>(position)];
  };
  const int64_t feet = int64_t{y} + 1;
  for (int32_t layer = kTopLayer; layer >= 0; --layer) {
    const int32_t a = tag(x, feet, layer);
    const int32_t b = tag(int64_t{x} + 1, feet, layer);
    // The highest layer with a tag under either foot wins, whatever lies below: tags 0 and 3 there
    // give 3 even if the next layer holds 7.
    if (a != 0 || b != 0) return std::max(a, b);
  }
  return 0;
}
