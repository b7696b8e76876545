// The tilemap's drawing: the three passes over the visible cells, base tiles and
// autotile quarters, and their placing on a scaled or zoomed screen.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "base/byte_fill.h"
#include "base/error_report.h"
#include "base/start_up_values.h"
#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "map/game_map.h"
#include "map/game_tilemap.h"
#include "map/tilemap_values.h"
#include "platform/graphics.h"
#include "state/game_mask_screen.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"

namespace {

constexpr int32_t kAnimationFrameLength = 20;
constexpr int32_t kLastLayer = kTileLayerCount - 1;
// Autotile values from autotile 33 on would name a slot past the 31 the tileset has.
constexpr int32_t kFirstValuePastAutotiles = 33 * tilemap_values::kAutotileUnit;
// The visible range reaches this far past the screen, for shaken and half-shown rows.
constexpr int32_t kRangeMargin = 32;
constexpr int32_t kMapDrawModeFractional = 1;

std::function<void(int)>& ExitHandler() {
  static std::function<void(int)> handler;
  return handler;
}

void EndProgram(int code) {
  if (ExitHandler()) {
    ExitHandler()(code);
    return;
  }
  std::exit(code);
}

int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Truncated toward zero, held to the int range so no corner is undefined.
int TruncatedCorner(double v) {
  if (!(v == v)) return 0;
  return static_cast<int>(std::clamp(std::trunc(v), double{std::numeric_limits<int>::min()},
                                     double{std::numeric_limits<int>::max()}));
}

// x mod n on the far side for a negative x.
int64_t Wrap(int64_t x, int64_t n) {
  const int64_t r = x % n;
  return r < 0 ? r + n : r;
}

// Screen rows or columns for a screen `size` pixels long: the partly shown one, one
// more for a shift, and one more when the margin still reaches past the screen.
int32_t VisibleCount(int32_t size, int32_t tile) {
  int32_t count = size / tile + (size % tile > 0 ? 1 : 0) + 1;
  if (size - count * tile + kRangeMargin > 0) ++count;
  return count;
}

void ReportNegativeCell(int32_t value, int32_t layer, int64_t column, int64_t row) {
  ReportError(Localize("【エラー】"),
              Localize("存在しないタイル番号でマップを表示しています、指定箇所を今使用中のチップで上書きしてください"),
              FormatText(Localize("　=>　タイルID %d 　座標(レイヤー%d X:%d Y:%d)"), value, layer + 1, column, row));
}

}  // namespace

void SetTilemapExitHandler(std::function<void(int)> handler) { ExitHandler() = std::move(handler); }

void Game_Tilemap::Draw(int32_t pass, int32_t row) {
  ApplyMaskUse();
  if (SystemState.CustomTileImages == 1) {
    DrawPerPosition(pass, row);
    return;
  }
  if (MapLayers->ImageNames[0] != BaseImageName) Refresh();
  if (MapLayers->ZoomCurrentPercent <= 0) return;
  Screen.SceneTilemap = this;
  if (MapLayers->Width() <= 0 || MapLayers->Height() <= 0 || TileSize <= 0) return;
  PrepareScroll(pass, DrawnLayers);
  WalkCells(pass, row, NormalRange(pass), DrawnLayers,
            [this, pass](int32_t value, const CellPlace& place) { return DrawNormalLayer(pass, value, place); },
            false);
}

void Game_Tilemap::ApplyMaskUse() const {
  if (!MaskScreen.Created) return;
  switch (SystemState.SystemValueEffect) {
    case -1:
    case 0:
      platform::SetUseMask(false);
      break;
    case 1:
      platform::SetUseMask(true);
      break;
    default:
      break;
  }
}

// Pass 0 brings the scroll onto the map's height and shakes it, once per frame; the
// later passes only keep it on the map's height.
void Game_Tilemap::PrepareScroll(int32_t pass, std::vector<int32_t>& cache) {
  const int64_t height = int64_t{TileSize} * MapLayers->Height();
  int64_t y = TilemapViewY;
  if (pass == 0) {
    if (y < 0) y += height;
    y = y % height - MapLayers->ShakePixelsY;
    TilemapViewX = Clamp32(int64_t{TilemapViewX} - MapLayers->ShakePixelsX);
    FillWithByte(cache, static_cast<size_t>(kTilemapCacheSize) * kTilemapCacheSize, 0xFF);  // every cell -1
  } else {
    y %= height;
  }
  TilemapViewY = Clamp32(y);
  AnimationFrame = MapLayers->FrameCounter / kAnimationFrameLength;
  platform::SetBlendMode(platform::kBlendNone, 255);
}

Game_Tilemap::Range Game_Tilemap::NormalRange(int32_t pass) const {
  auto& cache = Screen.MapDrawCache;
  if (pass == 0 && cache[0] == Game_ScreenRecord::kMapDrawCacheInvalid) {
    const int32_t scale = std::max(ScreenScale, 1);
    cache = {-1, VisibleCount(ScreenWidth / scale, TileSize), -1, VisibleCount(ScreenHeight / scale, TileSize), 1, 2};
  }
  return {cache[0], cache[1], cache[2], cache[3], cache[4], cache[5]};
}

bool Game_Tilemap::ColumnOutside(int64_t column) const {
  return !MapLayers->LoopHorizontal && (column < 0 || column >= MapLayers->Width());
}

bool Game_Tilemap::RowOutside(int64_t row) const {
  return !MapLayers->LoopVertical && (row < 0 || row >= MapLayers->Height());
}

bool Game_Tilemap::WalkCells(int32_t pass, int32_t row, const Range& range, std::vector<int32_t>& cache,
                             const std::function<CellResult(int32_t, const CellPlace&)>& draw_layer,
                             bool skip_empty_runs) {
  const int64_t t = TileSize;
  const int64_t width = MapLayers->Width(), height = MapLayers->Height();
  const int64_t sx = TilemapViewX, sy = TilemapViewY;
  int64_t first_row = range.first_row, end_row = range.rows;
  if (pass == 1) {
    int64_t r = int64_t{row} - sy / t;
    // On a looping map the row may be shown one map height away, as pass 0 placed it
    // (the last row in the strip a downward shake opens at the top).
    if (MapLayers->LoopVertical && height > 0 && (r < first_row || r >= end_row)) {
      r = first_row + Wrap(r - first_row, height);
    }
    if (r < first_row || r >= end_row || RowOutside(sy / t + r)) return true;
    first_row = r;
    end_row = r + 1;
  }
  for (int64_t r = first_row; r < end_row; ++r) {
    const int64_t map_row = sy / t + r;
    if (RowOutside(map_row)) continue;
    const int64_t cache_row = r + range.row_offset;
    if (cache_row < 0 || cache_row >= kTilemapCacheSize) return true;
    for (int64_t c = range.first_column; c < range.columns; ++c) {
      const int64_t cache_column = c + range.column_offset;
      if (cache_column < 0 || cache_column >= kTilemapCacheSize) break;
      const size_t cell = static_cast<size_t>(cache_row * kTilemapCacheSize + cache_column);
      if (skip_empty_runs && EmptyRuns[cell] > 0) {
        c += EmptyRuns[cell] - 1;
        continue;
      }
      const int64_t map_column = sx / t + c;
      if (ColumnOutside(map_column)) continue;
      const int64_t x = Wrap(map_column, width), y = Wrap(map_row, height);
      for (int32_t layer = cache[cell] + 1; layer <= kLastLayer; ++layer) {
        int32_t value = 0;
        if (!CellValue(layer, x, y, &value)) continue;
        if (value < 0) {
          ReportNegativeCell(value, layer, map_column, map_row);
          EndProgram(1);
          return false;
        }
        const CellResult result = draw_layer(value, {layer, c * t - sx % t, r * t - sy % t});
        if (result == CellResult::kLaterPass) break;
        if (result == CellResult::kDrawn) cache[cell] = layer;
      }
    }
  }
  return true;
}

Game_Tilemap::CellResult Game_Tilemap::DrawNormalLayer(int32_t pass, int32_t value, const CellPlace& place) const {
  if (value < tilemap_values::kAutotileUnit) return DrawBaseTile(pass, value, place);
  return DrawAutotile(pass, value, place);
}

Game_Tilemap::CellResult Game_Tilemap::DrawBaseTile(int32_t pass, int32_t value, const CellPlace& place) const {
  // The handle list holds the whole image first: cell k is element k + 1.
  const auto* handles = tilemap_values::HandlesAt(BaseImage);
  const int64_t cells = handles ? static_cast<int64_t>(handles->size()) - 1 : 0;
  if (value >= cells) return CellResult::kNothing;
  if (PriorityOf(int64_t{value} + kBaseTilePosition) > pass) return CellResult::kLaterPass;
  Place((*handles)[static_cast<size_t>(value) + 1], place.x, place.y, TileSize, TileSize, false);
  return CellResult::kDrawn;
}

Game_Tilemap::CellResult Game_Tilemap::DrawAutotile(int32_t pass, int32_t value, const CellPlace& place) const {
  const int32_t n = value / tilemap_values::kAutotileUnit;
  if (PriorityOf(n - 1) > pass) return CellResult::kLaterPass;
  if (value >= kFirstValuePastAutotiles || n == 1) return CellResult::kNothing;
  const size_t slot = static_cast<size_t>(n - 2);
  if (slot >= kAutotileSlots) return CellResult::kNothing;
  const int64_t g = AutotileFrameCounts[slot];
  const auto* handles = tilemap_values::HandlesAt(AutotileImages[slot]);
  // An image narrower than one tile has no frame to show.
  if (!AutotileLoaded[slot] || g <= 0 || handles == nullptr) return CellResult::kNothing;
  const int64_t f = AnimationFrame % g;
  const tilemap_values::QuarterDigits digits(value);
  const int64_t half = TileSize / 2;
  for (int q = 0; q < 4; ++q) {
    // Pattern digits past the image's rows have no quarter to show.
    const int64_t element = tilemap_values::QuarterCell(q, f, g, digits) + 1;
    if (element < 1 || element >= static_cast<int64_t>(handles->size())) continue;
    Place((*handles)[static_cast<size_t>(element)], place.x + (q % 2) * half, place.y + (q / 2) * half, half, half,
          false);
  }
  return CellResult::kDrawn;
}

void Game_Tilemap::Place(int handle, int64_t x, int64_t y, int64_t width, int64_t height, bool fractional) const {
  const int64_t scale = std::max(ScreenScale, 1);
  const int32_t zoom = MapLayers->ZoomCurrentPercent;
  if (scale == 1 && zoom == 100) {
    platform::DrawImage(Clamp32(x), Clamp32(y), handle, true);
    return;
  }
  // Corners move away from the zoom centre in proportion to their distance from it.
  const double factor = (zoom - 100) / 100.0;
  auto zoomed = [&](int64_t p, int32_t centre) {
    const double scaled = static_cast<double>(p) * static_cast<double>(scale);
    return scaled + (scaled - static_cast<double>(centre) * static_cast<double>(scale)) * factor;
  };
  const double left = zoomed(x, MapLayers->ZoomCurrentX), right = zoomed(x + width, MapLayers->ZoomCurrentX);
  const double top = zoomed(y, MapLayers->ZoomCurrentY), bottom = zoomed(y + height, MapLayers->ZoomCurrentY);
  if (fractional || SystemState.SystemValue122 == kMapDrawModeFractional) {
    platform::DrawImageStretchedF(static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
                                  static_cast<float>(bottom), handle, true);
    return;
  }
  platform::DrawImageStretched(TruncatedCorner(left), TruncatedCorner(top), TruncatedCorner(right),
                               TruncatedCorner(bottom), handle, true);
}
