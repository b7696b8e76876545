// The position values of the variable operation plus: what lies on a map position
// (tags, events, passability, chips, autotile shapes and tile flags), and the one
// test-play report of a position outside the map.
#include <algorithm>
#include <cstdint>

#include "base/error_report.h"
#include "base/event_location.h"
#include "base/shell_globals.h"
#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "data/game_settings.h"
#include "interpreter/chip_numbering.h"
#include "interpreter/variable_operation_plus_values.h"
#include "map/game_character.h"
#include "map/game_character_math.h"
#include "map/game_map.h"
#include "map/game_tilemap.h"
#include "state/game_screen.h"

namespace {

// The layer and autotile codes form runs whose offset is the argument: 5 to 7, 8 to 10 and 17 to
// 19 give layers 0 to 2, and 11 to 16 give modes 0 to 5. That is why 6, 9 and 18 have no name here
// yet are handled.
enum Code : int32_t {
  kTileTag = 0,
  kEventAt = 1,
  kBlockedByTiles = 2,
  kBlockedByTilesOrEvents = 3,
  kTopChip = 4,
  kLayer0Chip = 5,
  kLayer2Chip = 7,
  kLayer0Tag = 8,
  kLayer2Tag = 10,
  kFirstAutotileInfo = 11,
  kAutotileChipInfo = 16,
  kLayer0Flags = 17,
  kLayer2Flags = 19,
};

constexpr int32_t kTopLayer = 2;
constexpr int32_t kLastAutotile = 31;
// Older data reads the tag of the first tagged layer instead of the tag under the feet.
constexpr int32_t kFeetTagDataVersion = 203;
constexpr int kSettingByteWholeTileSteps = 8;
constexpr int kSettingByteTwoRowsTall = 9;
// PositionCheckOff bit 1: the one report of the run has been made.
constexpr int32_t kPositionCheckStopFile = 1;
constexpr int32_t kPositionReportDone = 2;
constexpr int32_t kPositionReportDataVersion = 230;

// A flag word bit and the bit of the value it gives.
struct FlagBit {
  int32_t tile_flag;
  int32_t value;
};
// The values are distinct powers of two, so their sum keeps them apart: a flag word of 0x110 gives
// 1 + 2 = 3.
constexpr FlagBit kFlagBits[] = {{0x10, 1}, {0x100, 2}, {0x200, 4}, {0x40, 8}, {0x80, 16}};

// Carries the position in both units. Whole tile 3 has hx 6; a half-tile 7 has hx 7. Here x and y
// must be read together with half_tiles, while hx and hy are half tiles either way.
struct Position {
  int32_t x, y;    // as given
  int32_t hx, hy;  // in half tiles
  bool half_tiles;
};

int32_t Chip(int32_t x, int32_t y, int32_t layer) { return Map.TileIndex(x, y, layer); }

// A chip outside the tag table counts as untagged.
int32_t TagOf(int32_t chip) {
  if (chip < 0 || static_cast<size_t>(chip) >= Map.Tags.size()) return 0;
  return Map.Tags[static_cast<size_t>(chip)];
}

// Chip 0 on layers 2 and 1 counts as empty and lets the layer below show; layer 0's chip is
// returned even when it is 0.
int32_t TopChip(int32_t x, int32_t y) {
  for (int32_t layer = kTopLayer; layer > 0; --layer) {
    const int32_t chip = Chip(x, y, layer);
    if (chip != 0) return chip;
  }
  return Chip(x, y, 0);
}

// The data version matters only for half-tile positions: from 203 on the map answers, before that
// the layers are searched from the top for a tag other than 0.
int32_t TileTag(const Position& p) {
  if (!p.half_tiles) return Map.TileTagAt(p.hx, p.hy);
  if (Game_Settings::GetValue(kSettingValueDataVersion) >= kFeetTagDataVersion)
    return Map.TileTagAt(p.x, p.y);
  for (int32_t layer = kTopLayer; layer >= 0; --layer) {
    const int32_t tag = TagOf(Chip(p.x, p.y, layer));
    if (tag != 0) return tag;
  }
  return 0;
}

int32_t LayerTag(const Position& p, int32_t layer) {
  if (p.half_tiles) return TagOf(Chip(p.x, p.y, layer));
  // A whole tile is looked up on its lower half row, in both half columns, and the larger tag
  // wins. Tile 3, 4 has hx 6 and hy 8, so spots 6, 9 and 7, 9 are read. Adding in 64 bits and
  // clamping avoids overflow at the largest coordinates.
  const int32_t feet = ClampToInt32(int64_t{p.hy} + 1);
  return std::max(TagOf(Chip(p.hx, feet, layer)), TagOf(Chip(ClampToInt32(int64_t{p.hx} + 1), feet, layer)));
}

// Event positions are in half tiles and are halved to compare with a whole tile, so an event at X
// 7 stands on tile 3. The first match in list order wins, events whose EraseDuration is not -1 are
// passed over, and -1 means none.
int32_t EventAt(const Position& p) {
  for (const Game_Event& e : Map.Events) {
    const int32_t ex = p.half_tiles ? e.X : e.X / 2;
    const int32_t ey = p.half_tiles ? e.Y : e.Y / 2;
    if (ex == p.x && ey == p.y && e.EraseDuration == -1) return e.Id;
  }
  return -1;
}

bool PassableByTiles(const Position& p) {
  if (p.half_tiles) return Map.IsSpotPassable(p.x, p.y);
  const int32_t width = Game_Settings::GetByte(kSettingByteWholeTileSteps) + 1;
  switch (Game_Settings::GetByte(kSettingByteTwoRowsTall)) {
    case 0:
      return Map.IsPassable(p.hx, p.hy, 0, width);
    case 1:
      // This setting also needs the half row above to be passable; any value other than 0 and 1
      // makes the position count as blocked.
      return Map.IsPassable(p.hx, p.hy, 0, width) &&
             Map.IsPassable(p.hx, ClampToInt32(int64_t{p.hy} - 1), 0, width);
    default:
      return false;
  }
}

// The top autotile at the position: layer 2's when it is one, else layer 1's, else
// layer 0's chip whatever it is.
int32_t AutotileInfo(const Position& p, int32_t mode) {
  int32_t layer = kTopLayer;
  int32_t chip = 0;
  for (; layer >= 0; --layer) {
    chip = Chip(p.hx, p.hy, layer);
    if ((chip >= 1 && chip <= kLastAutotile) || layer == 0) break;
  }
  const Game_Tilemap* tilemap = Screen.SceneTilemap;
  if (tilemap == nullptr || chip < 1 || chip > kLastAutotile) return -1;
  const int32_t info = tilemap->TileInfo(mode, chip, p.hx, p.hy, layer, p.half_tiles ? 1 : 0);
  // Only mode 5, code 16, yields a chip number, which has to be put into the data's numbering; the
  // other modes return their value unchanged.
  return mode == kAutotileChipInfo - kFirstAutotileInfo ? TilePositionInData(info) : info;
}

int32_t TileFlags(const Position& p, int32_t layer) {
  const int32_t chip = Chip(p.hx, p.hy, layer);
  // A chip without a flag word gives -1, which differs from the 0 of a chip with none of the
  // flags.
  if (chip < 0 || static_cast<size_t>(chip) >= Map.Flags.size()) return -1;
  const int32_t w = Map.Flags[static_cast<size_t>(chip)];
  int32_t value = 0;
  for (const FlagBit& bit : kFlagBits) {
    if (w & bit.tile_flag) value += bit.value;
  }
  return value;
}

// In test play, once per run and unless the stop file was found.
void CheckInsideMap(const Position& p) {
  if (!TestPlayMode || (PositionCheckOff & (kPositionCheckStopFile | kPositionReportDone))) return;
  // The limits are scaled to the unit of the given position: a map 20 tiles wide allows x up to
  // 19, or up to 39 in half tiles.
  const int64_t u = p.half_tiles ? 2 : 1;
  const int64_t w = int64_t{Map.Width()} * u;
  const int64_t h = int64_t{Map.Height()} * u;
  if (p.x >= 0 && p.x < w && p.y >= 0 && p.y < h) return;
  // Set before the version test, so data older than 230 also stops checking after the first
  // position outside, without a report.
  PositionCheckOff |= kPositionReportDone;
  if (Game_Settings::GetValue(kSettingValueDataVersion) < kPositionReportDataVersion) return;
  ReportError(Localize("【変数操作+】ﾃｽﾄﾌﾟﾚｲ専用ｴﾗｰ：指定した「位置」は画面外です "
                       "(動作は可、このｴﾗｰは1度だけ表示されます)"),
              FormatText(Localize("指定した位置 X %d Y %d  （マップ限界 X %d  Y %d）"), p.x, p.y,
                         ClampToInt32(w), ClampToInt32(h)),
              FormatEventLocation());
}

}  // namespace

int32_t PositionValue(int32_t x, int32_t y, bool half_tiles, int32_t code) {
  // Doubling in 64 bits and clamping keeps huge positions from wrapping round into the map.
  const Position p{x, y, half_tiles ? x : ClampToInt32(int64_t{x} * 2),
                   half_tiles ? y : ClampToInt32(int64_t{y} * 2), half_tiles};
  CheckInsideMap(p);
  switch (code) {
    case kTileTag:
      return TileTag(p);
    case kEventAt:
      return EventAt(p);
    case kBlockedByTiles:
      return PassableByTiles(p) ? 0 : 1;
    case kBlockedByTilesOrEvents:
      // Events are looked at only when the tiles let one pass.
      return PassableByTiles(p) && IsFreeOfEvents(p.hx, p.hy) ? 0 : 1;
    case kTopChip:
      return TilePositionInData(TopChip(p.hx, p.hy));
    default:
      break;
  }
  if (code >= kLayer0Chip && code <= kLayer2Chip)
    return TilePositionInData(Chip(p.hx, p.hy, code - kLayer0Chip));
  if (code >= kLayer0Tag && code <= kLayer2Tag) return LayerTag(p, code - kLayer0Tag);
  if (code >= kFirstAutotileInfo && code <= kAutotileChipInfo)
    return AutotileInfo(p, code - kFirstAutotileInfo);
  if (code >= kLayer0Flags && code <= kLayer2Flags) return TileFlags(p, code - kLayer0Flags);
  return 0;
}
