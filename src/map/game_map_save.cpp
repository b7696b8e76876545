// The game map's block in save files: the map number, scroll, tiles, images, flags,
// the character part of every event, zoom and the reserved list. The writer always
// writes the newest form; the reader takes each item only from the format version
// that brought it in.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "base/error_report.h"
#include "base/text_encoding.h"
#include "catalogue/localize.h"
#include "data/game_save_stream.h"
#include "map/game_map.h"
#include "state/game_screen.h"

namespace {

constexpr int kOneByteFlagsBefore = 100;
constexpr int kCellsSince = 105;
constexpr int kZoomSince = 114;
constexpr int kFifteenAutotilesSince = 115;
constexpr int kTilesetFromListBefore = 115;
constexpr int kThirtyOneAutotilesSince = 138;
// Stands in for the cells of a map saved without its tiles.
constexpr int32_t kNoCellsMarker = -1;
// Saves before the autotiles grew to 31 lack the flags of autotile positions 16 to 31.
constexpr int32_t kOldFlagGap = 16;
constexpr int32_t kInt32Bytes = 4;
constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();
// The map number, scroll X and Y, width and height.
constexpr int64_t kValuesBeforeCells = 5;
// The least bytes a character record can take.
constexpr int32_t kCharacterRecordMinBytes = 72;

bool Damaged() {
  SaveStream.overrun = 1;
  return false;
}

bool ReadImageName(std::string* name) {
  std::string stored;
  if (!SaveStream.ReadString(&stored)) return false;
  *name = SaveStream.text_is_utf8 ? stored : ConvertCodePageToUtf8(stored, GameCodePageLocale());
  return true;
}

}  // namespace

std::pair<int32_t, int32_t> Game_Map::SavedSize(bool with_cells, int64_t cell_room) const {
  // A map file may give a negative size, which holds no cells; a save stores it as 0,
  // since a negative size in a save is damage.
  const int32_t width = std::max(Width(), 0);
  const int32_t height = std::max(Height(), 0);
  // A save keeps the map's size, the cells past the layers stored as the empty tile (a
  // no-cells save's size kept over a map file made smaller since): a hero standing
  // past the layers' edge stays on the map.
  const int64_t cells = int64_t{width} * height;
  if (!with_cells || (kTileLayerCount * cells <= cell_room && cells <= kMaxBuiltLayerCells)) return {width, height};
  // Only a size whose cells no save file can hold, or more than any map the game builds
  // (a crafted no-cells save: a few bytes of it would make every later save gigabytes),
  // is cut to the cells the layers hold, so that the game still saves.
  size_t columns = 0;
  size_t rows = 0;
  for (const Game_TileLayer& layer : Data.Layers) {
    columns = std::max(columns, layer.size());
    rows = std::max(rows, layer.Rows());
  }
  return {static_cast<int32_t>(std::min(static_cast<size_t>(width), columns)),
          static_cast<int32_t>(std::min(static_cast<size_t>(height), rows))};
}

bool Game_Map::Save() const {
  Game_SaveStream& s = SaveStream;
  const bool with_cells = SavesWithoutCells == 0 && TilesAwaitReload == 0;
  // The cells follow the map number, the scroll and the size.
  const int64_t cell_room =
      (int64_t{kInt32Max} - s.position - kValuesBeforeCells * kInt32Bytes) / kInt32Bytes;
  const auto [width, height] = SavedSize(with_cells, cell_room);
  for (int32_t v : {CurrentMapNumber, ScrollX, ScrollY, width, height}) s.WriteInt32(v);
  if (!with_cells) {
    s.WriteInt32(kNoCellsMarker);
  } else if (int64_t{kTileLayerCount} * width * height > cell_room) {
    // More cells than a save file can hold: the stream would refuse every one of them,
    // so none is walked.
    s.overrun = 1;
  } else {
    // Past the layers CellAt gives the empty tile without building anything.
    for (int32_t layer = 0; layer < kTileLayerCount; ++layer)
      for (int32_t x = 0; x < width; ++x)
        for (int32_t y = 0; y < height; ++y) s.WriteInt32(CellAt(layer, x, y));
  }
  for (const std::string& name : ImageNames) s.WriteString(name);
  s.WriteInt32List(Flags);
  s.WriteInt32(static_cast<int32_t>(Events.size()));
  for (const Game_Event& event : Events) event.Save();
  for (int32_t v : {ZoomTargetX, ZoomStartX, ZoomTargetY, ZoomStartY, ZoomTargetPercent, ZoomStartPercent,
                    ZoomDuration, ZoomCountdown, ZoomCurrentX, ZoomCurrentY, ZoomCurrentPercent})
    s.WriteInt32(v);
  s.WriteInt32List(ReservedList);
  return true;
}

bool Game_Map::Load(bool reload_map_file) {
  Game_SaveStream& s = SaveStream;
  int32_t map_number = 0;
  if (!s.ReadInt32(&map_number)) return false;
  CurrentMapNumber = map_number;
  if (reload_map_file) LoadMap(map_number);
  if (!s.ReadInt32(&ScrollX) || !s.ReadInt32(&ScrollY)) return false;
  if (s.format_version < kCellsSince) {
    // Blocks before the cells came in held neither the size nor the cells: the map
    // file gives the size (a live load has read the whole file already), so that a
    // slot written back keeps the map's real size, and the block keeps leaving the
    // tiles to the map file.
    SavesWithoutCells = 1;
    if (!reload_map_file) TakeMapFileSize();
  } else if (!LoadCells()) {
    return false;
  }
  if (!LoadImageNames() || !LoadFlags() || !LoadEvents(reload_map_file) || !LoadZoomAndReserved()) return false;
  if (s.format_version < kTilesetFromListBefore) {
    // Older saves hold flags of another layout: the tileset's own replace them.
    Tileset = ListedTileset(Data.Header.TilesetNumber);
    Flags = Tileset.Flags;
  }
  return true;
}

bool Game_Map::LoadCells() {
  Game_SaveStream& s = SaveStream;
  int32_t width = 0;
  int32_t height = 0;
  if (!s.ReadInt32(&width) || !s.ReadInt32(&height)) return false;
  Data.Header.Width = width;
  Data.Header.Height = height;
  if (width < 0 || height < 0 || width > kMaxMapSide || height > kMaxMapSide) return Damaged();
  const int32_t at_marker = s.position;
  int32_t marker = 0;
  if (!s.ReadInt32(&marker)) return false;
  const bool no_cells = marker == kNoCellsMarker;
  if (!no_cells) {
    s.position = at_marker;
    const int64_t cells = int64_t{kTileLayerCount} * width * height;
    if (cells > s.Remaining() / kInt32Bytes) return Damaged();
  }
  // Without cells the layers hold 0 until the map scene reloads the tiles; unbuilt,
  // they cost nothing whatever their size.
  Screen.MapTilesReload = no_cells ? 1 : 0;
  TilesAwaitReload = no_cells ? 1 : 0;
  SavesWithoutCells = no_cells ? 1 : 0;
  Data.Layers.assign(kTileLayerCount, Game_TileLayer::Uniform(static_cast<size_t>(width), static_cast<size_t>(height), 0));
  if (no_cells) return true;
  for (Game_TileLayer& layer : Data.Layers)
    for (std::vector<int32_t>& column : layer)
      for (int32_t& cell : column)
        if (!s.ReadInt32(&cell)) return false;
  return true;
}

bool Game_Map::LoadImageNames() {
  const int v = SaveStream.format_version;
  const int autotiles = v >= kThirtyOneAutotilesSince ? 31 : v >= kFifteenAutotilesSince ? 15 : 7;
  for (int i = 0; i <= autotiles; ++i) {
    if (!ReadImageName(&ImageNames[static_cast<size_t>(i)])) return false;
  }
  return true;
}

bool Game_Map::LoadFlags() {
  Game_SaveStream& s = SaveStream;
  const bool one_byte = s.format_version < kOneByteFlagsBefore;
  int32_t count = 0;
  if (!s.ReadCount(&count, one_byte ? 1 : kInt32Bytes)) return false;
  Flags.resize(static_cast<size_t>(count));
  for (int32_t& flag : Flags) {
    if (one_byte) {
      // Only the low byte was stored; the rest of the entry stays.
      uint8_t low = 0;
      if (!s.ReadByte(&low)) return false;
      flag = static_cast<int32_t>((static_cast<uint32_t>(flag) & ~0xFFu) | low);
    } else if (!s.ReadInt32(&flag)) {
      return false;
    }
  }
  if (count > kOldFlagGap && s.format_version < kThirtyOneAutotilesSince)
    Flags.insert(Flags.begin() + kOldFlagGap, kOldFlagGap, 0);
  return true;
}

bool Game_Map::LoadEvents(bool reload_map_file) {
  int32_t count = 0;
  if (!SaveStream.ReadCount(&count, kCharacterRecordMinBytes)) return false;
  const size_t saved = static_cast<size_t>(count);
  if (Events.size() < saved && reload_map_file)
    ReportError(Localize("【警告】エディットにより、これから表示しようとしているマップのイベント数が、セーブ時より少なくなっています！"),
                Localize("安全のため、この後、マップを再移動するなどして、マップの再読み込みを行ってください。"),
                Localize("このままイベントを起動させると、IDズレや強制終了エラーが発生する可能性があります"));
  // Events past the saved ones keep their state. The list grows as records are read,
  // so that a damaged count builds no events ahead of them.
  for (size_t i = 0; i < saved; ++i) {
    if (i == Events.size()) Events.emplace_back(CurrentMapNumber, Game_MapEventData());
    if (!Events[i].Load()) return false;
  }
  return true;
}

bool Game_Map::LoadZoomAndReserved() {
  Game_SaveStream& s = SaveStream;
  if (s.format_version >= kZoomSince) {
    for (int32_t* v : {&ZoomTargetX, &ZoomStartX, &ZoomTargetY, &ZoomStartY, &ZoomTargetPercent,
                       &ZoomStartPercent, &ZoomDuration, &ZoomCountdown, &ZoomCurrentX, &ZoomCurrentY,
                       &ZoomCurrentPercent})
      if (!s.ReadInt32(v)) return false;
  }
  return s.ReadInt32List(&ReservedList);
}
