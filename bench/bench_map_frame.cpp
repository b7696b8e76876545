// One frame of a heavy map against the 16.6 ms frame budget: a 500 x 500 map with all
// three tile layers used (base tiles, animated autotiles, row-drawn and over-character
// tiles), 256 wandering events with sheets and shadows, the hero with four members, a
// panorama and a fog, zoomed to 150 %. The frame updates the map, the hero and both
// scrolls and draws the map; the reference, alternating with it, is one opaque blit of
// a 640 x 480 image, the frame's pixel count.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/data_folder.h"
#include "base/start_up_values.h"
#include "data/database.h"
#include "data/database_files.h"
#include "data/game_settings.h"
#include "data/graphic_cache.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "map/game_tileset.h"
#include "platform/graphics.h"
#include "platform/graphics_testing.h"
#include "shell/game_scene.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"
#include "support/character_images.h"
#include "support/database_writer.h"
#include "support/image_files.h"
#include "support/map_file_writer.h"
#include "support/map_list_writer.h"
#include "support/temp_folder.h"
#include "support/tileset_file_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kT = 32;
constexpr int kScreenWidth = 640, kScreenHeight = 480;
constexpr int32_t kMapSize = 500;
constexpr int kEvents = 256;
constexpr double kFrameBudgetSeconds = 0.0166;
constexpr int kSettingByteShadows = 5;
// Index of the system database type whose first item names the shadow sheet; WriteGame sizes its
// type list to reach it.
constexpr int kShadowType = 9;
// Fills every cell of the three layers that Tiles gives no other number.
constexpr int32_t kEmpty = 100000;
// Base tiles 0..15: 4 drawn with their row, 5 over every character.
constexpr int32_t kRowTile = 4;
constexpr int32_t kAboveTile = 5;
// Walls around the events' ground keep the wanderers on the screen.
constexpr int32_t kWallTile = 6;
// The walls stand on these columns and rows themselves, leaving columns 244 to 255 and rows 246 to
// 254 inside. Event places its events in exactly that range, so the two must change together.
constexpr int kPenLeft = 243, kPenRight = 256, kPenTop = 245, kPenBottom = 255;
// Base tile n has its tag and flag at index 32 + n of the tileset's lists.
constexpr int kBaseTilePosition = 32;
constexpr uint8_t kOptionPassThrough = 0x08;
constexpr uint8_t kOptionTopPass = 0x10;

// Takes a plain function pointer, so the lambdas passed in cannot capture anything. Pixels are
// stored row by row as ARGB.
std::string Png(int width, int height, uint32_t (*colour)(int x, int y)) {
  std::vector<uint32_t> argb(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) argb[static_cast<size_t>(y) * width + x] = colour(x, y);
  return test_support::PngFile(argb, width, height);
}

std::string Text(const std::vector<uint8_t>& v) { return {v.begin(), v.end()}; }

std::vector<int32_t> Tiles() {
  // Indexed by layer, then x, then y, so columns come before rows.
  std::vector<std::vector<std::vector<int32_t>>> layers(
      3, std::vector<std::vector<int32_t>>(kMapSize, std::vector<int32_t>(kMapSize, kEmpty)));
  for (int x = 0; x < kMapSize; ++x) {
    for (int y = 0; y < kMapSize; ++y) {
      // Ground of plain tiles with pools of an animated autotile (surrounded pattern).
      layers[0][x][y] = (x / 6 + y / 5) % 4 == 0 ? 2 * 100000 + 4444 : (x * 3 + y) % 4;
      // Fills one cell in five here and one in seven on the layer above. Cell (250, 250) gets the
      // row tile, as 750 % 5 is 0, but no upper tile, as 1000 % 7 is 6.
      if ((x + 2 * y) % 5 == 0) layers[1][x][y] = kRowTile;
      if ((3 * x + y) % 7 == 0) layers[2][x][y] = kAboveTile;
      const bool pen_column = (x == kPenLeft || x == kPenRight) && y >= kPenTop && y <= kPenBottom;
      const bool pen_row = (y == kPenTop || y == kPenBottom) && x >= kPenLeft && x <= kPenRight;
      // Comes after the ground is chosen, so that a wall replaces whatever plain tile or pool was
      // there.
      if (pen_column || pen_row) layers[0][x][y] = kWallTile;
    }
  }
  return testsupport::TileBlock(layers);
}

testsupport::StoredEvent Event(int i) {
  testsupport::StoredEvent e;
  e.id = i;
  e.name = "e" + std::to_string(i);
  // Most of them within the hero's zoomed screen around tile (250, 250).
  e.x = 244 + (i * 7) % 12;
  e.y = 246 + (i * 5) % 9;
  testsupport::StoredPage page;
  page.graphic_file = "chara.png";
  page.route.settings[Game_MoveRoute::kSettingMoveType] = 2;
  page.route.settings[Game_MoveRoute::kSettingMoveFrequency] = 0;
  // The option bits cycle through three cases by i % 3: 0x08, none, and 0x18, so events with
  // different options share the pen.
  page.route.settings[Game_MoveRoute::kSettingOptionBits] = i % 3 == 0 ? kOptionPassThrough
                                                            : i % 3 == 1 ? 0
                                                                         : kOptionTopPass | kOptionPassThrough;
  e.pages = {page};
  return e;
}

// Sets up the whole scene in the game's global objects, from files it writes to a temporary
// folder, and resets the map, hero, database and graphics when destroyed. Because that state is
// global, only one may exist at a time.
class HeavyMap {
 public:
  HeavyMap() {
    ClearGraphicCache();
    Game_Settings::SetDefaults();
    Game_Settings::SetByte(kSettingByteShadows, 1);
    TileSize = kT;
    ScreenWidth = kScreenWidth;
    ScreenHeight = kScreenHeight;
    ScreenScale = 1;
    FrameFactor = 1;
    // Must be set before WriteGame, which passes it to the database writer, and the files must
    // exist before the loads that follow.
    DataFolder = folder_ / "Data/";
    WriteGame();
    SystemDatabase = Game_Database();
    SystemDatabase.kind = Game_Database::kSystem;
    SystemDatabase.Load(kSystemDatabaseBase);
    Map = Game_Map();
    // The tilesets go into the new Map object, so this has to follow the assignment above, which
    // would discard them.
    LoadTileSetData(Map.TileSets);
    Map.LoadMap(1);
    Player = Game_Player();
    Player.SetGraphic("chara.png");
    for (Game_Character& member : Player.Party) member.SetGraphic("chara.png");
    // Positions count half tiles, so 500 is tile 250, the point on which the scroll below centres
    // the view.
    Player.MoveTo(500, 500, 1);
    // Scroll is held in quarter pixels: 4 * (8000 - 320) = 30720, which Frame divides back to a
    // view offset of 7680.
    Map.ScrollX = 4 * (250 * kT - kScreenWidth / 2);
    Map.ScrollY = 4 * (250 * kT - kScreenHeight / 2);
    Map.RefreshFlag = 1;
    Map.Update();
    Player.GatherParty();
    scene_ = std::make_unique<Game_Scene>();
    SystemState.PanoramaFile = "far.png";
    SystemState.FogFile = "fog.png";
    SystemState.FogOpacity = 128;
    Screen.PanoramaRefresh = Screen.FogRefresh = 1;
    // Current, target and start values are all equal, so the zoom has no distance to cover and
    // stays at 150 % about the middle of the screen.
    Map.ZoomCurrentPercent = Map.ZoomTargetPercent = Map.ZoomStartPercent = 150;
    Map.ZoomCurrentX = Map.ZoomTargetX = Map.ZoomStartX = kScreenWidth / 2;
    Map.ZoomCurrentY = Map.ZoomTargetY = Map.ZoomStartY = kScreenHeight / 2;
  }
  ~HeavyMap() {
    // Released by hand because members are destroyed only after this body, when the map and
    // graphics the scene was built on have already been reset.
    scene_.reset();
    // The next run loads its images afresh, not the handles deleted below.
    ClearGraphicCache();
    Map = Game_Map();
    Player = Game_Player();
    SystemDatabase = Game_Database();
    platform::testing::ResetGraphics();
  }

  void Frame() {
    // Updates come first and the view offset is taken from the scroll they leave, so the tiles are
    // drawn where this frame's update put the map.
    Map.Update();
    Player.Update(0, 1);
    scene_->Panorama.UpdateScroll();
    scene_->Fog.UpdateScroll();
    scene_->Tilemap.TilemapViewX = Map.ScrollX / 4;
    scene_->Tilemap.TilemapViewY = Map.ScrollY / 4;
    scene_->DrawMap();
  }
  // Events whose feet lie on the zoomed screen.
  int OnScreenEvents() const {
    // Scales the distance from the zoom centre: at 150 % about 320, x = 100 lands at 320 - 330 =
    // -10, off the screen, while x = 110 lands at 5.
    auto zoomed = [](int64_t v, int64_t centre) { return centre + (v - centre) * Map.ZoomCurrentPercent / 100; };
    int n = 0;
    for (const Game_Event& e : Map.Events) {
      const int64_t x = zoomed(e.ScreenX(true), Map.ZoomCurrentX), y = zoomed(e.ScreenBaseY(), Map.ZoomCurrentY);
      if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight) ++n;
    }
    return n;
  }
  // Checked before timing, so that a failed load is reported instead of a fast frame of an empty
  // map.
  bool Loaded() const { return Map.Width() == kMapSize && Map.Events.size() == kEvents; }
  // Drawing calls of one frame.
  int DrawCalls() {
    // Runs a real extra frame with the log on, which moves the scene forward, so call it only
    // outside the timed loop.
    platform::testing::StartDrawLog();
    Frame();
    const int n = static_cast<int>(platform::testing::TakeDrawLog().size());
    platform::testing::StopDrawLog();
    return n;
  }

 private:
  void WriteGame() {
    folder_.Write("Data/tiles.png", Png(8 * kT, 2 * kT, [](int x, int y) {
                    // The sheet is 8 tiles by 2, numbered along the rows: pixel (170, 40) belongs
                    // to tile 8 + 5 = 13.
                    const int k = y / kT * 8 + x / kT;
                    // The over-character tile is fully transparent along its top and left 8
                    // pixels, so what lies beneath shows there.
                    if (k == kAboveTile && (x % kT < 8 || y % kT < 8)) return 0u;
                    // Gives each tile its own colour with a gradient across it. For the later
                    // tiles the sum runs past 24 bits, but the excess falls into alpha bits that
                    // are already set, so the pixel stays opaque.
                    return 0xFF000000u | static_cast<uint32_t>(0x1F3050 * (k + 1) + (x % kT) * 0x20100);
                  }));
    folder_.Write("Data/water.png", Png(3 * kT, 5 * kT, [](int x, int y) {
                    // The largest step adds 7 * 0x08 = 0x38 to each channel, and even blue, 0xA0,
                    // reaches only 0xD8, so no channel carries into the next.
                    return 0xFF2050A0u + static_cast<uint32_t>((x / 4 + y / 4) % 8) * 0x080808u;
                  }));
    folder_.Write("Data/chara.png", test_support::CharacterSheetPng(6, kT, kT * 3 / 2, true));
    folder_.Write("Data/shadow.png", test_support::ShadowSheetPng(6, kT, kT / 2));
    folder_.Write("Data/far.png", Png(kScreenWidth, kScreenHeight, [](int x, int y) {
                    return 0xFF000000u | static_cast<uint32_t>(x & 0xFF) << 8 | static_cast<uint32_t>(y & 0xFF);
                  }));
    folder_.Write("Data/fog.png", Png(kScreenWidth, kScreenHeight, [](int x, int y) {
                    // Alpha runs from 64 to 191, so no fog pixel is fully opaque or fully clear
                    // and all of them need blending.
                    return static_cast<uint32_t>(64 + (x + y) % 128) << 24 | 0xE0E0F0u;
                  }));
    testsupport::StoredTileset tileset;
    tileset.name = "heavy";
    tileset.image_names = {"tiles.png", "water.png"};
    tileset.tags.assign(kBaseTilePosition + 16, 0);
    tileset.flags.assign(kBaseTilePosition + 16, 0);
    tileset.flags[kBaseTilePosition + kRowTile] = 0x100;
    tileset.flags[kBaseTilePosition + kAboveTile] = 0x10;
    tileset.flags[kBaseTilePosition + kWallTile] = 0xF;
    folder_.Write("Data/BasicData/TileSetData.dat", Text(testsupport::TilesetFile({tileset})));
    testsupport::StoredMap map;
    map.width = map.height = kMapSize;
    map.tiles = Tiles();
    for (int i = 0; i < kEvents; ++i) map.events.push_back(Event(i));
    folder_.Write("Data/Maps/heavy.map", Text(testsupport::MapFile(map)));

    // Only types 0 and kShadowType are filled in; those between keep their defaults and are there
    // to put the shadow type at its index.
    std::vector<database_writer::StoredType> types(kShadowType + 1);
    test_support::MapListRow row;
    row.file = "Maps/heavy.map";
    row.panorama = -1;
    // An empty row takes place 0, so the heavy map is number 1, the number the constructor loads.
    types[0] = test_support::MapListType({{}, row});
    types[kShadowType].field_codes = {2000};
    types[kShadowType].items = {{{}, {"shadow.png"}}};
    // The project file gets one definition per type, so that both files describe the same number
    // of types.
    database_writer::WriteDatabaseFiles(
        DataFolder, "BasicData/SysDataBase", database_writer::DatFile(types),
        database_writer::ProjectFile(std::vector<database_writer::StoredDefinition>(types.size())));
  }

  // Declared before scene_, so the folder is ready first and is removed last.
  test_support::TempFolder folder_;
  std::unique_ptr<Game_Scene> scene_;
};

void BM_HeavyMapFrame(benchmark::State& state) {
  HeavyMap heavy;
  if (!heavy.Loaded()) {
    state.SkipWithError("the heavy map did not load");
    return;
  }
  const int reference = platform::MakeImage(kScreenWidth, kScreenHeight);
  // One untimed frame first keeps the work of first use, such as loading images, out of the
  // measurement.
  heavy.Frame();
  Clock::duration frames{}, blits{};
  for (auto _ : state) {
    auto t0 = Clock::now();
    heavy.Frame();
    auto t1 = Clock::now();
    // The frame leaves its own blend mode and brightness behind, so both are set back for a plain
    // opaque copy. Their cost counts towards the blit.
    platform::SetBlendMode(platform::kBlendNone, 255);
    platform::SetDrawBrightness(255, 255, 255);
    platform::DrawImage(0, 0, reference, false);
    auto t2 = Clock::now();
    frames += t1 - t0;
    blits += t2 - t1;
  }
  // Uses the frame sum rather than the library's own time, which also includes the reference blit.
  const double per_frame = std::chrono::duration<double>(frames).count() / state.iterations();
  state.counters["ms_per_frame"] = per_frame * 1000;
  state.counters["of_frame_budget"] = per_frame / kFrameBudgetSeconds;
  // The lower bound prevents a division by zero should the clock measure no time for the blits.
  state.counters["over_plain_blit"] = std::chrono::duration<double>(frames).count() /
                                      std::max(std::chrono::duration<double>(blits).count(), 1e-12);
  // Counts the events where the last timed frame left them, before DrawCalls runs another frame
  // and moves them on.
  state.counters["events_on_screen"] = heavy.OnScreenEvents();
  state.counters["draw_calls"] = heavy.DrawCalls();
}
BENCHMARK(BM_HeavyMapFrame)->Unit(benchmark::kMillisecond);

}  // namespace
