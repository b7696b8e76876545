#pragma once
// Game_Tilemap: draws the three tile layers of the current map from the tileset's base
// image and its autotiles, in three passes so that characters can stand between them:
// pass 0 under every character, pass 1 one tile row at a time between them, pass 2
// over all of them. A tile's pass follows from its flag word.
//
// A second drawing mode, the per-position mode (tile layout mode 1, reached only
// through save data), draws every tile position from images of its own that the map
// setting lists of the system state name.
//
// Images are kept as graphic cache indexes and looked up at each draw, so a reload of
// the cache never leaves a stale handle here.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Game_Map;

inline constexpr int kAutotileSlots = 31;
inline constexpr int kTilemapCacheSize = 200;
// Drawing priorities: the pass that draws a tile.
inline constexpr uint8_t kPriorityLow = 0;
inline constexpr uint8_t kPriorityRow = 1;
inline constexpr uint8_t kPriorityAbove = 2;

class Game_Tilemap {
 public:
  // Nothing loaded, caches empty; then Refresh.
  Game_Tilemap();

  // LoadTileset, then the priority table from the game map's flags.
  void Refresh();
  // Loads the base and autotile images the game map names, or in the per-position
  // mode the images of the map setting lists.
  void LoadTileset();
  // Draws pass 0, 1 or 2; pass 1 draws only the tiles of map row `row`.
  void Draw(int32_t pass, int32_t row);
  // Autotile information of the cell at half tile (x, y) of a layer; 0 outside the map
  // or for a layer outside 0..2.
  int32_t TileInfo(int32_t mode, int32_t chip, int32_t x, int32_t y, int32_t layer, int32_t flag) const;

  const Game_Map* MapLayers;
  std::string BaseImageName;
  std::array<std::string, kAutotileSlots> AutotileImageNames;
  // Graphic cache indexes, -1 none.
  int32_t BaseImage = -1;
  std::array<int32_t, kAutotileSlots> AutotileImages;
  // Animation frames of each autotile image (its width in tiles).
  std::array<int32_t, kAutotileSlots> AutotileFrameCounts{};
  // Per tile position.
  std::vector<uint8_t> Priorities;
  std::array<bool, kAutotileSlots> AutotileLoaded{};
  // The map's frame counter / 20, taken at each draw.
  int32_t AnimationFrame = 0;
  // Per cache cell (row x 200 + column): the highest layer drawn this frame, -1 none.
  std::vector<int32_t> DrawnLayers;
  std::vector<int32_t> PerPositionDrawnLayers;
  // Per cache cell of the per-position mode: how many empty cells start here.
  std::vector<int32_t> EmptyRuns;
  // Per tile position of the per-position mode: the whole image's handle (0 none) and
  // its frames' handles.
  std::vector<int32_t> PerPositionImages;
  std::vector<std::vector<int32_t>> PerPositionFrames;
  // The map scroll in pixels, written by the frame before drawing; pass 0 adjusts it.
  int32_t TilemapViewX = 0;
  int32_t TilemapViewY = 0;

 private:
  // The visible range as the screen state keeps it: screen columns and rows from
  // first up to (not including) the count, and what turns them into cache cells.
  struct Range {
    int32_t first_column, columns, first_row, rows, column_offset, row_offset;
  };
  // Where one layer of a cell is drawn: its top-left corner in screen pixels.
  struct CellPlace {
    int32_t layer;
    int64_t x, y;
  };
  enum class CellResult { kNothing, kLaterPass, kDrawn };

  void LoadNormalTileset();
  void LoadPerPositionTileset();
  void LoadAutotile(int slot);
  void ApplyMaskUse() const;
  void PrepareScroll(int32_t pass, std::vector<int32_t>& cache);
  Range NormalRange(int32_t pass) const;
  Range PerPositionRange(int32_t pass) const;
  // Walks the visible cells of the pass and hands every layer to `draw_layer`; false
  // when a negative cell ended the program.
  bool WalkCells(int32_t pass, int32_t row, const Range& range, std::vector<int32_t>& cache,
                 const std::function<CellResult(int32_t value, const CellPlace& place)>& draw_layer,
                 bool skip_empty_runs);
  CellResult DrawNormalLayer(int32_t pass, int32_t value, const CellPlace& place) const;
  CellResult DrawBaseTile(int32_t pass, int32_t value, const CellPlace& place) const;
  CellResult DrawAutotile(int32_t pass, int32_t value, const CellPlace& place) const;
  CellResult DrawPerPositionLayer(int32_t pass, int32_t value, const CellPlace& place) const;
  void DrawPerPosition(int32_t pass, int32_t row);
  void RebuildEmptyRuns(const Range& range);
  uint8_t PriorityOf(int64_t position) const;
  // Draws an image with its top-left at (x, y), stretched and zoomed when the screen
  // is scaled or the map zoomed; `fractional` keeps the corners' fractions even when
  // the map draw mode would truncate them.
  void Place(int handle, int64_t x, int64_t y, int64_t width, int64_t height, bool fractional) const;
  // The cell value at tile (x, y) of a layer, already wrapped; false outside the
  // layers' real size (an edited map or a loaded save), where nothing is drawn.
  bool CellValue(int32_t layer, int64_t x, int64_t y, int32_t* value) const;
  // Whether the map column or row lies where a map that does not loop has no tiles.
  bool ColumnOutside(int64_t column) const;
  bool RowOutside(int64_t row) const;

  // What the empty-run table was built for.
  std::array<int64_t, 8> empty_runs_key_{};
};

// How the program ends after a negative tile value was drawn; std::exit by default.
// Tests install a handler that returns, after which the pass stops drawing.
void SetTilemapExitHandler(std::function<void(int exit_code)> handler);
