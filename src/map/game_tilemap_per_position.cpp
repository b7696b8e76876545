// The per-position drawing mode: every tile position is drawn from an image of its own
// that the map setting lists name, with its own frames, period and offset. Its visible
// range follows the zoom, and runs of empty cells are skipped with a table that is
// rebuilt when the view moves on by a cell or tiles have changed.
#include <algorithm>
#include <limits>

#include "base/byte_fill.h"
#include "base/start_up_values.h"
#include "map/game_map.h"
#include "map/game_tilemap.h"
#include "map/tilemap_values.h"
#include "platform/graphics.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"

namespace {

// The two values that show nothing in this mode.
constexpr int32_t kEmptyValue = 100000;
constexpr int32_t kEmptyPatternValue = 104444;
// Base tile v is entry v + 33 of the map setting lists, autotile N entry N.
constexpr int64_t kBaseEntryOffset = 33;
constexpr int32_t kPerPositionSizeUnit = 10000;
// The widest range drawn: a wider one is cut to this many cells either side of its
// middle.
constexpr int64_t kWidestSpan = 149;
constexpr int64_t kHalfSpan = 75;
constexpr int64_t kRowsAbove = 10;
constexpr int64_t kRangeMargin = 32;

int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

bool IsEmptyValue(int32_t v) { return v == kEmptyValue || v == kEmptyPatternValue; }

struct Span {
  int64_t first, last;
};

// The cells of one axis seen through the zoom: from the zoom centre's side of the
// screen, with a margin of three cells at full size and more when zoomed out.
Span ZoomedSpan(int64_t screen, int64_t centre, int64_t zoom, int64_t tile, int64_t lift) {
  const int64_t least = std::min<int64_t>(zoom, 100);
  Span s{(zoom - 100) * centre / tile / zoom - 100 / least - lift,
         ((screen - centre) * 100 / zoom + centre) / tile + 300 / least};
  if (__int128{screen} - __int128{tile} * zoom * s.last / 100 + kRangeMargin > 0) s.last += 100 / least;
  if (s.last - s.first > kWidestSpan) {
    const int64_t middle = (s.first + s.last) / 2;
    s = {middle - kHalfSpan, middle + kHalfSpan};
  }
  return s;
}

}  // namespace

void Game_Tilemap::DrawPerPosition(int32_t pass, int32_t row) {
  // The visible range divides by the zoom.
  if (MapLayers->ZoomCurrentPercent <= 0) return;
  Screen.SceneTilemap = this;
  if (MapLayers->Width() <= 0 || MapLayers->Height() <= 0 || TileSize <= 0) return;
  if (PerPositionDrawnLayers.empty()) {
    PerPositionDrawnLayers.assign(static_cast<size_t>(kTilemapCacheSize) * kTilemapCacheSize, -1);
  }
  PrepareScroll(pass, PerPositionDrawnLayers);
  const Range range = PerPositionRange(pass);
  const int64_t t = TileSize;
  const std::array<int64_t, 8> key{TilemapViewX / t + range.first_column,
                                   TilemapViewY / t + range.first_row,
                                   range.first_column,
                                   range.columns,
                                   range.first_row,
                                   range.rows,
                                   MapLayers->Width(),
                                   MapLayers->Height()};
  if (EmptyRuns.empty() || key != empty_runs_key_ || Screen.TilemapRedraw) {
    Screen.TilemapRedraw = 0;
    empty_runs_key_ = key;
    RebuildEmptyRuns(range);
  }
  WalkCells(pass, row, range, PerPositionDrawnLayers,
            [this, pass](int32_t value, const CellPlace& place) { return DrawPerPositionLayer(pass, value, place); },
            true);
}

Game_Tilemap::Range Game_Tilemap::PerPositionRange(int32_t pass) const {
  auto& cache = Screen.MapDrawCache;
  if (pass == 0 && cache[0] == Game_ScreenRecord::kMapDrawCacheInvalid) {
    const int64_t scale = std::max(ScreenScale, 1);
    const int64_t zoom = MapLayers->ZoomCurrentPercent;
    const Span columns = ZoomedSpan(ScreenWidth / scale, MapLayers->ZoomCurrentX, zoom, TileSize, 0);
    const Span rows = ZoomedSpan(ScreenHeight / scale, MapLayers->ZoomCurrentY, zoom, TileSize, kRowsAbove);
    cache = {Clamp32(columns.first),
             Clamp32(columns.last),
             Clamp32(rows.first),
             Clamp32(rows.last),
             Clamp32(std::max<int64_t>(-columns.first, 1)),
             Clamp32(std::max<int64_t>(-rows.first, 2))};
  }
  return {cache[0], cache[1], cache[2], cache[3], cache[4], cache[5]};
}

// Per cache cell: how many cells from it on to the right hold nothing on any layer.
void Game_Tilemap::RebuildEmptyRuns(const Range& range) {
  FillWithByte(EmptyRuns, static_cast<size_t>(kTilemapCacheSize) * kTilemapCacheSize, 0);
  const int64_t t = TileSize;
  const int64_t width = MapLayers->Width(), height = MapLayers->Height();
  const int64_t sx = TilemapViewX, sy = TilemapViewY;
  auto empty_at = [&](int64_t map_column, int64_t map_row) {
    if (ColumnOutside(map_column) || RowOutside(map_row)) return true;
    const int64_t x = (map_column % width + width) % width, y = (map_row % height + height) % height;
    for (int32_t layer = 0; layer < kTileLayerCount; ++layer) {
      int32_t value = 0;
      if (CellValue(layer, x, y, &value) && !IsEmptyValue(value)) return false;
    }
    return true;
  };
  const int64_t last_row = std::min<int64_t>(range.rows, int64_t{range.first_row} + kWidestSpan + 1);
  const int64_t last_column = std::min<int64_t>(range.columns, int64_t{range.first_column} + kWidestSpan + 1);
  for (int64_t r = range.first_row; r < last_row; ++r) {
    const int64_t cache_row = r + range.row_offset;
    if (cache_row < 0 || cache_row >= kTilemapCacheSize) continue;
    int32_t run = 0;
    for (int64_t c = last_column - 1; c >= range.first_column; --c) {
      const int64_t cache_column = c + range.column_offset;
      if (cache_column < 0 || cache_column >= kTilemapCacheSize) {
        run = 0;
        continue;
      }
      run = empty_at(sx / t + c, sy / t + r) ? run + 1 : 0;
      EmptyRuns[static_cast<size_t>(cache_row * kTilemapCacheSize + cache_column)] = run;
    }
  }
}

Game_Tilemap::CellResult Game_Tilemap::DrawPerPositionLayer(int32_t pass, int32_t value,
                                                            const CellPlace& place) const {
  using tilemap_values::ListValue;
  if (IsEmptyValue(value)) return CellResult::kNothing;
  const int64_t entry =
      value < tilemap_values::kAutotileUnit ? value + kBaseEntryOffset : value / tilemap_values::kAutotileUnit;
  if (PriorityOf(entry + 1) > pass) return CellResult::kLaterPass;
  const uint64_t i = static_cast<uint64_t>(entry);
  const auto image = ListValue(PerPositionImages, i);
  const auto offset_x = ListValue(SystemState.TileImageListA, i);
  const auto offset_y = ListValue(SystemState.TileImageListB, i);
  const auto frame_count = ListValue(SystemState.TileImageListC, i);
  const auto period = ListValue(SystemState.TileImageListD, i);
  const auto size = ListValue(SystemState.TileImageSizes, i);
  if (!image || *image == 0 || !offset_x || !offset_y || !frame_count || !period || !size) {
    return CellResult::kNothing;
  }
  const std::vector<int32_t>& frames = PerPositionFrames[static_cast<size_t>(i)];
  const int64_t frame = MapLayers->FrameCounter / std::max(*period, 1) % std::max(*frame_count, 1);
  if (frame < 0 || frame >= static_cast<int64_t>(frames.size())) return CellResult::kNothing;
  Place(frames[static_cast<size_t>(frame)], place.x + *offset_x, place.y + *offset_y, *size / kPerPositionSizeUnit,
        *size % kPerPositionSizeUnit, true);
  return CellResult::kDrawn;
}
