// Game_EventInterpreter::CmdFillMapTiles: fills a rectangle of one tile layer of the
// live map with one tile, then gives every autotile cell of the rectangle's border
// ring the shape that joins it to its new neighbours.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "interpreter/autotile_patterns.h"
#include "interpreter/chip_numbering.h"
#include "interpreter/game_event_interpreter.h"
#include "map/game_map.h"
#include "map/game_tileset.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"

namespace {

constexpr int32_t kLowestVariableId = 1'000'000;
constexpr int32_t kAutotileUnit = 100'000;
constexpr int32_t kAutotilePositions = 32;
// Every quarter joined to its neighbours: the shape inside a filled area.
constexpr int32_t kAllJoined = 4444;
constexpr int32_t kLowestAutotile = 2;


// One quarter's digit from its vertical and horizontal edge neighbours and its corner.
int32_t QuarterDigit(bool vertical, bool horizontal, bool corner) {
  if (vertical && horizontal) return corner ? 4 : 3;
  if (vertical) return 1;
  return horizontal ? 2 : 0;
}

// A cell of a layer as it is stored, without building the layer; none where the layer
// holds no cell.
std::optional<int32_t> StoredCell(const Game_Map& map, int64_t layer, int64_t x, int64_t y) {
  const auto& layers = map.Data.Layers;
  if (layer < 0 || static_cast<uint64_t>(layer) >= layers.size()) return std::nullopt;
  return layers[static_cast<size_t>(layer)].Cell(x, y);
}

// A cell of a layer as it is stored, for writing (the layer's columns are built); none
// where the layer holds no storage for it (a map loaded from damaged data or a save
// without its layers) or is too large to build.
int32_t* CellOf(Game_Map& map, int64_t layer, int64_t x, int64_t y) {
  auto& layers = map.Data.Layers;
  if (layer < 0 || static_cast<uint64_t>(layer) >= layers.size()) return nullptr;
  return layers[static_cast<size_t>(layer)].WritableCell(x, y);
}

// The columns and rows within the map's size where a layer holds cells; none for a
// layer the map lacks.
std::pair<int64_t, int64_t> HeldExtent(const Game_Map& map, int64_t layer) {
  const auto& layers = map.Data.Layers;
  if (layer < 0 || static_cast<uint64_t>(layer) >= layers.size()) return {0, 0};
  const Game_TileLayer& held = layers[static_cast<size_t>(layer)];
  return {std::min<int64_t>(map.Width(), static_cast<int64_t>(held.size())),
          std::min<int64_t>(map.Height(), static_cast<int64_t>(held.Rows()))};
}

// Outside the map counts as the same autotile, so areas run on past the edge.
bool SameAutotile(Game_Map& map, int64_t layer, int64_t x, int64_t y, int32_t n) {
  if (x < 0 || y < 0 || x >= map.Width() || y >= map.Height()) return true;
  const std::optional<int32_t> cell = StoredCell(map, layer, x, y);
  return cell && *cell / kAutotileUnit == n && *cell >= 0;
}

void Reshape(Game_Map& map, int64_t layer, int64_t x, int64_t y) {
  // Read first, so that a ring around nothing leaves a layer that holds no autotile unbuilt.
  const int32_t n = StoredCell(map, layer, x, y).value_or(0) / kAutotileUnit;
  if (n < kLowestAutotile) return;
  int32_t* cell = CellOf(map, layer, x, y);
  if (cell == nullptr) return;
  AutotileNeighbours same{};
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx)
      same[static_cast<size_t>((dy + 1) * 3 + dx + 1)] = SameAutotile(map, layer, x + dx, y + dy, n);
  }
  *cell = n * kAutotileUnit + AutotileQuarterPatterns(same);
}

}  // namespace

int32_t AutotileQuarterPatterns(const AutotileNeighbours& same) {
  const bool top_left = same[0], top = same[1], top_right = same[2];
  const bool left = same[3], right = same[5];
  const bool bottom_left = same[6], bottom = same[7], bottom_right = same[8];
  return QuarterDigit(top, left, top_left) * 1000 + QuarterDigit(top, right, top_right) * 100 +
         QuarterDigit(bottom, left, bottom_left) * 10 + QuarterDigit(bottom, right, bottom_right);
}

int32_t Game_EventInterpreter::CmdFillMapTiles() {
  const Game_EventCommand* c = CurrentCommand();
  if (c == nullptr) return 1;
  const int64_t layer = int64_t{GetInt(c->IntOrZero(1))} - 1;
  const int64_t x = GetInt(c->IntOrZero(2));
  const int64_t y = GetInt(c->IntOrZero(3));
  int64_t w = GetInt(c->IntOrZero(4));
  int64_t h = GetInt(c->IntOrZero(5));
  const int32_t chip = GetInt(c->IntOrZero(6));
  const int64_t position =
      c->IntOrZero(6) < kLowestVariableId ? ConvertChipNumber(chip) : TilePositionFromData(chip);

  const int64_t width = Map.Width();
  const int64_t height = Map.Height();
  if (layer < 0 || layer > 2) return 1;
  if (position < 0 || position >= static_cast<int64_t>(Map.Flags.size())) return 1;
  if (x < 0 || x >= width || y < 0 || y >= height) return 1;
  w = std::min(w, width - x);
  h = std::min(h, height - y);

  const int32_t value = position < kAutotilePositions
                            ? static_cast<int32_t>((position + 1) * kAutotileUnit + kAllJoined)
                            : static_cast<int32_t>(position - kAutotilePositions);
  // Cells past the layer's own are neither written nor reshaped, so the walks stop
  // there: the header may claim far more (a no-cells save's size kept over the map
  // file's layers).
  const auto [columns, rows] = HeldExtent(Map, layer);
  for (int64_t i = x; i < std::min(x + w, columns); ++i) {
    for (int64_t j = y; j < std::min(y + h, rows); ++j) {
      if (int32_t* cell = CellOf(Map, layer, i, j)) *cell = value;
    }
  }
  // The inside of the rectangle is surrounded by its own kind and keeps its shape.
  for (int64_t i = std::max<int64_t>(x - 1, 0); i < std::min(columns, x + w + 1); ++i) {
    for (int64_t j = std::max<int64_t>(y - 1, 0); j < std::min(rows, y + h + 1); ++j) {
      if (x < i && i < x + w - 1 && y < j && j < y + h - 1) continue;
      Reshape(Map, layer, i, j);
    }
  }
  // The per-position drawing keeps tables of where the empty cells are.
  if (SystemState.CustomTileImages == 1) Screen.TilemapRedraw = 1;
  return 1;
}
