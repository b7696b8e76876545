// The game map's save block: the bytes written, the round trip, what each format
// version holds, maps saved without tiles, event counts that differ from the map's and
// damaged blocks.
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/localize.h"
#include "map_list_fixture.h"
#include "platform/testing.h"
#include "save_block_fixture.h"
#include "support/map_file_writer.h"

namespace map_test {
namespace {

using map_save_blocks::StoredCharacter;
using map_save_blocks::StoredMap;

constexpr int kLatest = 139;

struct Size {
  int32_t width, height;
};

std::vector<std::string> Names(const std::string& prefix) {
  std::vector<std::string> names;
  for (int i = 0; i < kTilesetImageCount; ++i) names.push_back(prefix + std::to_string(i));
  return names;
}

class MapSaveTest : public SaveBlockTest {
 protected:
  bool Load(Game_Map& m, std::vector<uint8_t> bytes, int version = kLatest, bool utf8 = true) {
    StartReading(std::move(bytes), version, utf8);
    return m.Load(false);
  }

  // A 3 x 2 map whose every saved item has a value of its own, with two events.
  static Game_Map Populated() {
    Game_Map m;
    MapBuilder b(m, 3, 2);
    for (int layer = 0; layer < kTileLayerCount; ++layer)
      for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y) m.Data.Layers[layer][x][y] = layer * 100 + x * 10 + y;
    m.CurrentMapNumber = 4;
    m.ScrollX = 128;
    m.ScrollY = -64;
    for (int i = 0; i < kTilesetImageCount; ++i) m.ImageNames[i] = "image" + std::to_string(i);
    m.Flags = {1, 0x10, 0x100, -1};
    m.Events.push_back(Game_Event());
    static_cast<Game_Character&>(m.Events.back()) = map_test::Populated(2);
    m.Events.push_back(Game_Event());
    static_cast<Game_Character&>(m.Events.back()) = map_test::Populated(3);
    m.ZoomTargetX = 1;
    m.ZoomStartX = 2;
    m.ZoomTargetY = 3;
    m.ZoomStartY = 4;
    m.ZoomTargetPercent = 150;
    m.ZoomStartPercent = 50;
    m.ZoomDuration = 30;
    m.ZoomCountdown = 12;
    m.ZoomCurrentX = 5;
    m.ZoomCurrentY = 6;
    m.ZoomCurrentPercent = 90;
    m.ReservedList = {7, -8};
    return m;
  }
  // The block of the populated map as counted by hand, without its cells.
  static StoredMap PopulatedBlock(const Game_Map& m) {
    StoredMap b;
    b.map_number = 4;
    b.scroll_x = 128;
    b.scroll_y = -64;
    b.width = m.Width();
    b.height = 2;
    b.image_names = Names("image");
    b.flags = {1, 0x10, 0x100, -1};
    b.events = {StoredFrom(m.Events[0]), StoredFrom(m.Events[1])};
    b.zoom = {1, 2, 3, 4, 150, 50, 30, 12, 5, 6, 90};
    b.reserved = {7, -8};
    return b;
  }
};

TEST_F(MapSaveTest, SaveWritesTheBlockByteForByte) {
  Game_Map m = Populated();
  // A layer narrower than the others: its missing column is written empty.
  m.Data.Layers[1] = Game_TileLayer(2, std::vector<int32_t>{100, 101});
  StoredMap expected = PopulatedBlock(m);
  expected.cells = {0,   1,   10,  11,  20,     21,      // layer 0
                    100, 101, 100, 101, 100000, 100000,  // layer 1
                    200, 201, 210, 211, 220,    221};
  EXPECT_EQ(Written([&] { return m.Save(); }), map_save_blocks::Map(kLatest, expected));
}

// Layers that no file stored and nothing wrote are saved cell by cell all the same.
TEST_F(MapSaveTest, UnwrittenLayersSaveTheirCellsAndStayUnbuilt) {
  Game_Map m = Populated();
  m.Data.Layers[1] = Game_TileLayer::Uniform(3, 2, kEmptyTile);
  m.Data.Layers[2] = Game_TileLayer::Uniform(3, 1, 0);
  StoredMap expected = PopulatedBlock(m);
  expected.cells = {0, 1, 10, 11, 20, 21, 100000, 100000, 100000, 100000, 100000, 100000,
                    0, 100000, 0, 100000, 0, 100000};
  EXPECT_EQ(Written([&] { return m.Save(); }), map_save_blocks::Map(kLatest, expected));
  EXPECT_FALSE(m.Data.Layers[1].Built());
  EXPECT_FALSE(m.Data.Layers[2].Built());
}

TEST_F(MapSaveTest, RoundTripRestoresTheMapAndEveryEvent) {
  const Game_Map original = Populated();
  const std::vector<uint8_t> bytes = Written([&] { return original.Save(); });
  Game_Map loaded;
  Screen.MapTilesReload = 1;
  ASSERT_TRUE(Load(loaded, bytes));
  EXPECT_EQ(SaveStream.position, static_cast<int32_t>(bytes.size()));
  // Written back it keeps its cells, whatever the live variable 127 says.
  SystemState.SaveWithoutTiles = 1;
  EXPECT_EQ(Written([&] { return loaded.Save(); }), bytes);
  EXPECT_EQ(loaded.Data.Layers, original.Data.Layers);
  EXPECT_EQ(Screen.MapTilesReload, 0);
  ASSERT_EQ(loaded.Events.size(), 2u);
  EXPECT_EQ(loaded.Events[1].GraphicFile, original.Events[1].GraphicFile);
}

// One row per format version at which the block changed.
class MapVersionTest : public MapSaveTest, public ::testing::WithParamInterface<int> {};

TEST_P(MapVersionTest, ItemsComeOnlyFromTheVersionThatHoldsThem) {
  const int v = GetParam();
  Game_Map m;
  MapBuilder(m, 2, 1).Fill(0, 40);
  for (int i = 0; i < kTilesetImageCount; ++i) m.ImageNames[i] = "prior" + std::to_string(i);
  m.TileSets.resize(2);
  m.TileSets[1].Flags = {0xAA, 0xBB};
  m.Data.Header.TilesetNumber = 1;
  m.Flags.assign(20, 0x1200);
  for (int32_t id : {0, 1, 2}) m.Events.emplace_back().Id = id;
  m.ZoomCurrentPercent = 77;
  const Game_Map prior = m;

  StoredMap s;
  s.map_number = 5;
  s.scroll_x = 11;
  s.scroll_y = 12;
  s.width = 3;
  s.height = 2;
  for (int32_t i = 0; i < 18; ++i) s.cells.push_back(i + 1);
  s.image_names = Names("saved");
  for (int32_t i = 0; i < 20; ++i) s.flags.push_back(0x300 + i);
  s.events.resize(2);
  s.events[0].id = 10;
  s.events[1].id = 11;
  s.zoom[10] = 150;
  s.reserved = {4, 5};
  const std::vector<uint8_t> bytes = map_save_blocks::Map(v, s);
  ASSERT_TRUE(Load(m, bytes, v));
  EXPECT_EQ(SaveStream.position, static_cast<int32_t>(bytes.size()));

  EXPECT_EQ(m.CurrentMapNumber, 5);
  // Written back, a block from before the cells came in still leaves them to the map file.
  EXPECT_EQ(m.SavesWithoutCells, v < 105 ? 1 : 0);
  EXPECT_EQ(m.ScrollX, 11);
  EXPECT_EQ(m.ScrollY, 12);
  if (v >= 105) {
    EXPECT_EQ(m.Width(), 3);
    EXPECT_EQ(m.Height(), 2);
    EXPECT_EQ(m.Data.Layers[0][0], (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(m.Data.Layers[2][2], (std::vector<int32_t>{17, 18}));
  } else {
    EXPECT_EQ(m.Width(), 2);
    EXPECT_EQ(m.Data.Layers, prior.Data.Layers);
  }
  const int names = v >= 138 ? 32 : v >= 115 ? 16 : 8;
  for (int i = 0; i < kTilesetImageCount; ++i)
    EXPECT_EQ(m.ImageNames[i], (i < names ? "saved" : "prior") + std::to_string(i)) << i;
  std::vector<int32_t> flags = s.flags;
  if (v < 138) flags.insert(flags.begin() + 16, 16, 0);
  // Before 115 the tileset's own flags replace whatever the block held.
  if (v < 115) flags = {0xAA, 0xBB};
  EXPECT_EQ(m.Flags, flags);
  ASSERT_EQ(m.Events.size(), 3u);
  EXPECT_EQ(m.Events[0].Id, 10);
  EXPECT_EQ(m.Events[1].Id, 11);
  EXPECT_EQ(m.Events[2].Id, 2);
  EXPECT_EQ(m.ZoomCurrentPercent, v >= 114 ? 150 : 77);
  EXPECT_EQ(m.ReservedList, (std::vector<int32_t>{4, 5}));
}

INSTANTIATE_TEST_SUITE_P(Boundaries, MapVersionTest,
                         ::testing::Values(99, 100, 104, 105, 111, 112, 113, 114, 115, 119, 120, 132, 133, 137,
                                           138, 139));

TEST_F(MapSaveTest, BeforeVersion115ATilesetNumberOutsideTheListTakesADefaultTileset) {
  Game_Map m;
  m.Data.Header.TilesetNumber = 99;
  m.Flags = {5, 6};
  ASSERT_TRUE(Load(m, map_save_blocks::Map(114, StoredMap()), 114));
  EXPECT_EQ(m.Flags, Game_Tileset().Flags);
}

TEST_F(MapSaveTest, AMapSavedWithoutTilesStoresAMarkerAndLoadsEmptyLayersPendingReload) {
  Game_Map original = Populated();
  original.SavesWithoutCells = 1;
  const std::vector<uint8_t> bytes = Written([&] { return original.Save(); });
  StoredMap expected = PopulatedBlock(original);
  expected.no_cells = true;
  EXPECT_EQ(bytes, map_save_blocks::Map(kLatest, expected));

  Game_Map loaded = Populated();
  ASSERT_TRUE(Load(loaded, bytes));
  EXPECT_EQ(loaded.Data.Layers,
            std::vector<Game_TileLayer>(3, Game_TileLayer(3, std::vector<int32_t>(2, 0))));
  for (const Game_TileLayer& layer : loaded.Data.Layers) EXPECT_FALSE(layer.Built());
  EXPECT_EQ(Screen.MapTilesReload, 1);
  EXPECT_EQ(loaded.SavesWithoutCells, 1);
  EXPECT_EQ(loaded.ReservedList, original.ReservedList);
}

// The marker stands for cells of any size the sides allow: the layers cost nothing,
// and until the map file's replace them the map saves the marker again whatever
// variable 127 says, since it holds no cells of its own to save.
TEST_F(MapSaveTest, AMapSavedWithoutTilesLoadsAtAnySizeWithinTheSidesAndSavesWithoutTilesAgain) {
  const int32_t side = static_cast<int32_t>(kMaxMapSide);
  for (const auto& [width, height] : {std::pair{20, 15}, {1025, 1024}, {side, side}, {side, 0}}) {
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    StoredMap s;
    s.width = width;
    s.height = height;
    s.no_cells = true;
    const std::vector<uint8_t> bytes = map_save_blocks::Map(kLatest, s);
    Game_Map loaded;
    Screen.MapTilesReload = 0;
    ASSERT_TRUE(Load(loaded, bytes));
    EXPECT_EQ(Screen.MapTilesReload, 1);
    EXPECT_EQ(loaded.TilesAwaitReload, 1);
    for (const Game_TileLayer& layer : loaded.Data.Layers) {
      EXPECT_FALSE(layer.Built());
      EXPECT_EQ(layer.size(), static_cast<size_t>(width));
    }
    SystemState.SaveWithoutTiles = 0;
    EXPECT_EQ(Written([&] { return loaded.Save(); }), bytes);
  }
}

// A save with the cells keeps the map's size, the cells past the layers empty (a
// no-cells save's size kept over a map file made smaller since), and walking them
// builds nothing. Only a size whose cells no save file can hold, or larger than any map
// the game builds, is cut to the cells the layers hold; layers that really hold that
// many fail the save at once.
TEST_F(MapSaveTest, ASaveKeepsTheMapsSizeOverSmallerLayersUnlessNoFileHoldsItsCells) {
  const int32_t side = static_cast<int32_t>(kMaxMapSide);
  constexpr int32_t kHeld = 7;
  struct Case {
    const char* what;
    Size header;
    std::optional<Size> layers;  // none: layers of the header's size
    std::optional<Size> saved;
  };
  const Case cases[] = {
      {"65,536 x 65,536 layers", {side, side}, std::nullopt, std::nullopt},
      {"65,536 x 8,192 layers", {side, 8192}, std::nullopt, std::nullopt},
      {"1,025 x 1,024 layers", {1025, 1024}, std::nullopt, Size{1025, 1024}},
      {"a 65,536 x 65,536 header over 20 x 15 layers", {side, side}, Size{20, 15}, Size{20, 15}},
      // Its cells would fit in a file, but no map the game builds is that large.
      {"a 13,000 x 13,000 header over 20 x 15 layers", {13000, 13000}, Size{20, 15}, Size{20, 15}},
      {"a 40 x 30 header over 20 x 15 layers", {40, 30}, Size{20, 15}, Size{40, 30}},
      {"a 30 x 10 header over 20 x 15 layers", {30, 10}, Size{20, 15}, Size{30, 10}},
      {"a 20 x 15 header over 30 x 20 layers", {20, 15}, Size{30, 20}, Size{20, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Game_Map m;
    m.Data.Header.Width = c.header.width;
    m.Data.Header.Height = c.header.height;
    const Size layers = c.layers.value_or(c.header);
    m.Data.Layers.assign(3, Game_TileLayer::Uniform(static_cast<size_t>(layers.width),
                                                    static_cast<size_t>(layers.height), kHeld));
    std::vector<uint8_t> bytes;
    EXPECT_EQ(WriteSaveStreamTwoPass([&] { m.Save(); }, &bytes), c.saved.has_value());
    for (const Game_TileLayer& layer : m.Data.Layers) EXPECT_FALSE(layer.Built());
    if (!c.saved) continue;
    Game_Map loaded;
    ASSERT_TRUE(Load(loaded, bytes));
    EXPECT_EQ(loaded.Width(), c.saved->width);
    EXPECT_EQ(loaded.Height(), c.saved->height);
    const Game_TileLayer& top = loaded.Data.Layers.at(2);
    const Size last_held{std::min(c.saved->width, layers.width) - 1, std::min(c.saved->height, layers.height) - 1};
    EXPECT_EQ(top.Cell(last_held.width, last_held.height), kHeld);
    const bool past_the_layers = c.saved->width > layers.width || c.saved->height > layers.height;
    EXPECT_EQ(top.Cell(c.saved->width - 1, c.saved->height - 1), past_the_layers ? kEmptyTile : kHeld);
  }
}

// A map file may give a negative size; the save must still load.
TEST_F(MapSaveTest, ANegativeMapSizeIsSavedAsAnEmptyMap) {
  Game_Map m;
  m.Data.Header.Width = -5;
  m.Data.Layers.clear();
  const std::vector<uint8_t> bytes = Written([&] { return m.Save(); });
  Game_Map loaded;
  ASSERT_TRUE(Load(loaded, bytes));
  EXPECT_EQ(loaded.Width(), 0);
  EXPECT_EQ(loaded.Height(), 15);
}

TEST_F(MapSaveTest, EventsGrowToTheSavedCountSilentlyAndEventsPastItKeepTheirState) {
  StoredMap s;
  s.events.resize(3);
  for (int i = 0; i < 3; ++i) s.events[i].x = 10 + i;
  Game_Map m;
  m.CurrentMapNumber = 6;
  m.Events.push_back(Game_Event());
  ASSERT_TRUE(Load(m, map_save_blocks::Map(kLatest, s)));
  ASSERT_EQ(m.Events.size(), 3u);
  EXPECT_EQ(m.Events[2].X, 12);
  EXPECT_EQ(m.Events[2].MapNumber, -1);  // the block's map number
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());

  s.events.resize(1);
  s.events[0].x = 30;
  ASSERT_TRUE(Load(m, map_save_blocks::Map(kLatest, s)));
  ASSERT_EQ(m.Events.size(), 3u);
  EXPECT_EQ(m.Events[0].X, 30);
  EXPECT_EQ(m.Events[1].X, 11);
  EXPECT_EQ(m.Events[2].X, 12);
}

TEST_F(MapSaveTest, CodePageSaveConvertsTheImageNames) {
  StoredMap s;
  s.image_names = {"\x82\xA0.png", "plain.png"};
  Game_Map m;
  ASSERT_TRUE(Load(m, map_save_blocks::Map(kLatest, s), kLatest, false));
  EXPECT_EQ(m.ImageNames[0], "あ.png");
  EXPECT_EQ(m.ImageNames[1], "plain.png");
}

TEST_F(MapSaveTest, DamagedBlocksFailWithTheOverrunFlag) {
  struct Case {
    const char* what;
    std::function<void(StoredMap&)> damage;
  };
  const Case cases[] = {
      // With the marker no cells follow, so nothing else would bound the layers.
      {"100000 x 100000 without cells", [](StoredMap& m) { m.width = m.height = 100000, m.no_cells = true; }},
      {"65537 columns of one row", [](StoredMap& m) { m.width = 65537, m.height = 1, m.no_cells = true; }},
      {"10^8 columns of no rows", [](StoredMap& m) { m.width = 100000000, m.height = 0, m.no_cells = true; }},
      {"negative width", [](StoredMap& m) { m.width = -1, m.no_cells = true; }},
      {"negative height", [](StoredMap& m) { m.height = -3; }},
      {"cells past the bytes", [](StoredMap& m) { m.width = m.height = 1000; }},
      {"flag count -1", [](StoredMap& m) { m.flag_count = -1; }},
      {"flag count past the bytes", [](StoredMap& m) { m.flag_count = 0x10000000; }},
      {"event count 2^31 - 1", [](StoredMap& m) { m.event_count = 0x7FFFFFFF; }},
      {"event count -1", [](StoredMap& m) { m.event_count = -1; }},
      {"damaged event", [](StoredMap& m) { m.events.resize(2), m.events[0].route.stored_count = 65537; }},
      {"reserved count -1", [](StoredMap& m) { m.reserved_count = -1; }},
  };
  for (const Case& c : cases) {
    StoredMap s;
    s.width = s.height = 1;
    s.cells.assign(3, 0);
    c.damage(s);
    Game_Map m;
    EXPECT_FALSE(Load(m, map_save_blocks::Map(kLatest, s))) << c.what;
    EXPECT_EQ(SaveStream.overrun, 1) << c.what;
  }
}

TEST_F(MapSaveTest, BlockCutAnywhereFails) {
  for (int version : {104, kLatest}) {
    StoredMap s;
    s.width = 2;
    s.height = 1;
    s.cells.assign(6, 3);
    s.flags = {1, 2};
    s.events.resize(2);
    s.reserved = {9};
    const std::vector<uint8_t> whole = map_save_blocks::Map(version, s);
    for (size_t n = 0; n < whole.size(); ++n) {
      Game_Map m;
      ASSERT_FALSE(Load(m, std::vector<uint8_t>(whole.begin(), whole.begin() + n), version)) << n;
      ASSERT_EQ(SaveStream.overrun, 1) << n;
    }
  }
}

// Loading with the map file reread: the events come from the file, and a save that
// held more events than the file now has warns the player.
class MapSaveReloadTest : public MapListTest {
 protected:
  void TearDown() override {
    SaveStream = Game_SaveStream();
    TakeReportedErrorsForTest();
    platform::testing::TakeMessageBoxes();
    MapListTest::TearDown();
  }
  bool LoadWithReload(int events) {
    testsupport::StoredMap file;
    file.width = 2;
    file.height = 2;
    file.events.resize(1);
    file.events[0].name = "from file";
    File("m1.map", testsupport::MapFile(file));
    test_support::MapListRow row;
    row.file = "m1.map";
    MapList({{}, row});
    StoredMap s;
    s.map_number = 1;
    s.width = s.height = 2;
    s.cells.assign(12, 0);
    s.events.resize(static_cast<size_t>(events));
    return Read(Map, map_save_blocks::Map(kLatest, s), kLatest, true);
  }
  // The block read into `m` as the save file reader reads it.
  bool Read(Game_Map& m, std::vector<uint8_t> block, int version, bool reload_map_file) {
    block_ = std::move(block);
    SaveStream = Game_SaveStream();
    SaveStream.buffer = block_.data();
    SaveStream.size = static_cast<int32_t>(block_.size());
    SaveStream.format_version = version;
    SaveStream.text_is_utf8 = 1;
    return m.Load(reload_map_file);
  }
  std::vector<uint8_t> block_;
};

// A block of a format before 105 holds neither the size nor the cells. Read into a
// save's snapshot (the map file not read afresh), it takes the size from the map
// file's header, so that written back it keeps the marker with the map's real size. A
// map the list does not name, or whose file cannot be read, keeps the size it had, and
// nothing is told.
TEST_F(MapSaveReloadTest, ABlockBefore105TakesItsSizeFromTheMapFileAndSavesTheMarkerWithIt) {
  testsupport::StoredMap big;
  big.width = 40;
  big.height = 30;
  File("big.map", testsupport::MapFile(big));
  File("broken.map", {1, 2, 3});
  test_support::MapListRow big_row, missing_row, broken_row;
  big_row.file = "big.map";
  missing_row.file = "gone.map";
  broken_row.file = "broken.map";
  MapList({{}, big_row, missing_row, broken_row});
  struct Case {
    const char* what;
    int32_t map_number;
    Size size;
  };
  const Case cases[] = {
      {"the map file's header", 1, {40, 30}},
      {"a missing map file", 2, {20, 15}},
      {"a file that is no map", 3, {20, 15}},
      {"a map the list does not name", 9, {20, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StoredMap old;
    old.map_number = c.map_number;
    Game_Map snapshot;
    ASSERT_TRUE(Read(snapshot, map_save_blocks::Map(104, old), 104, false));
    EXPECT_EQ(snapshot.Width(), c.size.width);
    EXPECT_EQ(snapshot.Height(), c.size.height);
    EXPECT_TRUE(platform::testing::TakeMessageBoxes().empty());
    EXPECT_TRUE(TakeReportedErrorsForTest().empty());

    std::vector<uint8_t> written;
    ASSERT_TRUE(WriteSaveStreamTwoPass([&] { snapshot.Save(); }, &written));
    Game_Map loaded;
    ASSERT_TRUE(Read(loaded, written, kLatest, false));
    EXPECT_EQ(loaded.Width(), c.size.width);
    EXPECT_EQ(loaded.Height(), c.size.height);
    EXPECT_EQ(loaded.SavesWithoutCells, 1);
  }
}

TEST_F(MapSaveReloadTest, MoreSavedEventsThanTheFileHoldsWarnsThePlayer) {
  ASSERT_TRUE(LoadWithReload(1));
  ASSERT_EQ(Map.Events.size(), 1u);
  EXPECT_EQ(Map.Events[0].Definition.Name, "from file");
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());

  ASSERT_TRUE(LoadWithReload(3));
  EXPECT_EQ(Map.Events.size(), 3u);
  std::vector<ReportedError> reports = TakeReportedErrorsForTest();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first,
            Localize("【警告】エディットにより、これから表示しようとしているマップのイベント数が、セーブ時より少なくなっています！"));
  EXPECT_EQ(reports[0].second,
            Localize("安全のため、この後、マップを再移動するなどして、マップの再読み込みを行ってください。"));
  EXPECT_EQ(reports[0].third,
            Localize("このままイベントを起動させると、IDズレや強制終了エラーが発生する可能性があります"));
}

}  // namespace
}  // namespace map_test
