// The tilemap's images, its priority table and the autotile questions of scripts.
#include "map/game_tilemap.h"

#include <algorithm>

#include "base/error_report.h"
#include "base/start_up_values.h"
#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "data/graphic_cache.h"
#include "map/game_map.h"
#include "map/tilemap_values.h"
#include "platform/graphics.h"
#include "state/game_system_state.h"

namespace {

// The base image is eight tiles wide; an autotile image has at least five pattern rows.
constexpr int32_t kBaseImageColumns = 8;
constexpr int32_t kAutotilePatternRows = 5;
constexpr int32_t kPerPositionSizeUnit = 10000;

std::pair<int, int> ImageSize(int handle) {
  int width = 0, height = 0;
  platform::GetImageSize(handle, &width, &height);
  return {width, height};
}

void ReportBaseWidth(int32_t width) {
  ReportError(
      FormatText(Localize("基本タイルセットの横サイズが%dピクセルになっていません！ => 横%dピクセル"),
                 kBaseImageColumns * TileSize, width),
      Localize("このままでは強制終了の可能性があります。"),
      Localize("「タイルセット設定」で適切なタイル用ファイルを選択してください"));
}

void ReportSmallAutotile(const std::string& name, int32_t width, int32_t height) {
  ReportError(FormatText(Localize("オートタイル「%s」が既定値より小さいサイズです！ => 横%d x 縦%dピクセル(既定 %d x %d)"),
                         name, width, height, TileSize, kAutotilePatternRows * TileSize),
              Localize("このままでは強制終了の可能性があります。"),
              Localize("「タイルセット設定」で適切なタイル用ファイルを選択してください"));
}

}  // namespace

// The -1 fill comes before Refresh because the per-position branch never touches the autotile
// slots, which then keep that value.
Game_Tilemap::Game_Tilemap()
    : MapLayers(&Map), DrawnLayers(static_cast<size_t>(kTilemapCacheSize) * kTilemapCacheSize, -1) {
  AutotileImages.fill(-1);
  Refresh();
}

// Run again after the map's image names or flags change: images are loaded first, then one
// priority per flag entry is rebuilt in the same order, so a tile's position indexes both lists.
void Game_Tilemap::Refresh() {
  LoadTileset();
  Priorities.clear();
  Priorities.reserve(MapLayers->Flags.size());
  for (int32_t flags : MapLayers->Flags) {
    // Tested first, so a tile carrying both flags counts as above.
    if (flags & kTileFlagAbove) {
      Priorities.push_back(kPriorityAbove);
    } else if (flags & kTileFlagRowPriority) {
      Priorities.push_back(kPriorityRow);
    } else {
      Priorities.push_back(kPriorityLow);
    }
  }
}

void Game_Tilemap::LoadTileset() {
  // Only the value 1 selects per-position images. The branch not taken keeps whatever it loaded
  // before.
  if (SystemState.CustomTileImages == 1) {
    LoadPerPositionTileset();
    return;
  }
  LoadNormalTileset();
}

void Game_Tilemap::LoadNormalTileset() {
  BaseImageName = MapLayers->ImageNames[0];
  // Name 0 is the base image, so autotile slot 0 takes name 1, and the list must hold
  // kAutotileSlots + 1 names.
  for (int i = 0; i < kAutotileSlots; ++i) AutotileImageNames[i] = MapLayers->ImageNames[i + 1];
  BaseImage = -1;
  if (!BaseImageName.empty()) {
    LoadGraphic(TileSize, TileSize, 1, BaseImageName);
    BaseImage = tilemap_values::CacheIndexOf(BaseImageName);
    // A missing file has been reported by the load.
    if (const auto* handles = tilemap_values::HandlesAt(BaseImage)) {
      // The front handle is the whole image and the cut tiles follow it. With 32-pixel tiles the
      // expected width is 256; another width is reported, but the image stays in use.
      const int32_t width = ImageSize(handles->front()).first;
      if (width != kBaseImageColumns * TileSize) ReportBaseWidth(width);
    }
  }
  for (int i = 0; i < kAutotileSlots; ++i) LoadAutotile(i);
}

void Game_Tilemap::LoadAutotile(int i) {
  const std::string& name = AutotileImageNames[i];
  // Cleared before the name is looked at, so an unnamed slot or a failed load cannot keep the
  // previous tileset's image or frame count. AutotileLoaded only records that a name was given and
  // stays true when the load fails.
  AutotileImages[i] = -1;
  AutotileFrameCounts[i] = 0;
  AutotileLoaded[i] = !name.empty();
  if (name.empty()) return;
  // Cut into half tiles, because an autotile cell is put together from four quarters.
  LoadGraphic(TileSize / 2, TileSize / 2, 1, name);
  AutotileImages[i] = tilemap_values::CacheIndexOf(name);
  const auto* handles = tilemap_values::HandlesAt(AutotileImages[i]);
  if (handles == nullptr) return;
  const auto [width, height] = ImageSize(handles->front());
  // Frames lie side by side, one tile wide each: 96 pixels at 32 per tile make 3. An image
  // narrower than a tile gives 0, and the max keeps a zero TileSize from dividing.
  AutotileFrameCounts[i] = width / std::max(TileSize, 1);
  if (width < TileSize || height < kAutotilePatternRows * TileSize) ReportSmallAutotile(name, width, height);
}

// Every entry with a name gets its image cut into one column of frames; the frame
// size goes back into the size list, which drawing stretches scaled frames onto.
void Game_Tilemap::LoadPerPositionTileset() {
  const std::vector<std::string>& names = SystemState.TileImageNames;
  // Entries skipped below keep image 0 and an empty frame list.
  PerPositionImages.assign(names.size(), 0);
  PerPositionFrames.assign(names.size(), {});
  std::vector<int32_t>& sizes = SystemState.TileImageSizes;
  // Only ever grown, so sizes already present survive for entries whose image does not load.
  if (sizes.size() < names.size()) sizes.resize(names.size(), 0);
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i].empty()) continue;
    // A missing or non-positive frame count means one frame.
    const int32_t frames = std::max(tilemap_values::ListValue(SystemState.TileImageListC, i).value_or(1), 1);
    LoadGraphic(1, frames, 0, names[i]);
    const auto* handles = tilemap_values::HandlesAt(tilemap_values::CacheIndexOf(names[i]));
    // The whole image comes first and its frames after it; fewer than two handles means there is
    // no frame to measure.
    if (handles == nullptr || handles->size() < 2) continue;
    PerPositionImages[i] = handles->front();
    PerPositionFrames[i].assign(handles->begin() + 1, handles->end());
    const auto [width, height] = ImageSize(PerPositionFrames[i].front());
    // Width and height share one number: a 64 x 48 frame is stored as 640048.
    sizes[i] = width * kPerPositionSizeUnit + height;
  }
}

uint8_t Game_Tilemap::PriorityOf(int64_t position) const {
  // A base image with more cells than the flag list: the cells past it count as low.
  if (position < 0 || static_cast<uint64_t>(position) >= Priorities.size()) return kPriorityLow;
  return Priorities[static_cast<size_t>(position)];
}

// Returns false for a missing layer or cell and then leaves *value as it was.
bool Game_Tilemap::CellValue(int32_t layer, int64_t x, int64_t y, int32_t* value) const {
  const auto& layers = MapLayers->Data.Layers;
  if (layer < 0 || static_cast<size_t>(layer) >= layers.size()) return false;
  const std::optional<int32_t> cell = layers[static_cast<size_t>(layer)].Cell(x, y);
  if (!cell) return false;
  *value = *cell;
  return true;
}

// Answers a script's question about one cell. x and y count half tiles, so x = 7 lies in the right
// half of tile 3; a place outside the map or the layers gives 0.
int32_t Game_Tilemap::TileInfo(int32_t mode, int32_t chip, int32_t x, int32_t y, int32_t layer, int32_t flag) const {
  if (layer < 0 || layer >= kTileLayerCount || x < 0 || y < 0) return 0;
  if (x / 2 >= MapLayers->Width() || y / 2 >= MapLayers->Height()) return 0;
  int32_t v = kEmptyTile;
  if (!CellValue(layer, x / 2, y / 2, &v)) return 0;
  const int64_t slot = v / tilemap_values::kAutotileUnit - 1;
  // Values below two autotile units give no slot and a count of 0. Mode 2 reports that 0, while
  // frames is raised to 1 so the modulos below never divide by zero.
  const int64_t g = slot >= 1 && slot <= kAutotileSlots ? AutotileFrameCounts[static_cast<size_t>(slot - 1)] : 0;
  const int64_t frames = std::max<int64_t>(g, 1);
  // Quarter 0 is upper left, 1 upper right, 2 lower left and 3 lower right: x = 5, y = 2 gives 1.
  const int32_t q = (x % 2) + 2 * (y % 2);
  const tilemap_values::QuarterDigits p(v);
  switch (mode) {
    case 0: {
      // Adds one to each of the four pattern digits at once: 0234 becomes 1345. With the flag set,
      // only the asked quarter's digit is returned, so quarter 2 gives 4.
      if (!flag) return v % 10000 + 1111;
      const int32_t digits[4] = {v % 10000 / 1000, v % 1000 / 100, v % 100 / 10, v % 10};
      return digits[q] + 1;
    }
    case 1:
      // Counted from 1: animation frame 5 of a 3-frame autotile gives 3.
      return static_cast<int32_t>(AnimationFrame % frames + 1);
    case 2:
      return static_cast<int32_t>(g);
    case 3:
      // The element of the quarter drawn now in the autotile's handle list.
      if (!flag) return -1;
      return static_cast<int32_t>(tilemap_values::QuarterCell(q, AnimationFrame % frames, frames, p) + 1);
    case 4:
      // One frame of five pattern rows holds 2 x 10 half-tile pieces, so 3 frames give 60.
      return static_cast<int32_t>(g * 20);
    case 5:
      return chip;
    default:
      // An unknown mode is handed back unchanged.
      return mode;
  }
}
