// Loading a map from the map list: tileset copy, events, parallel slots,
// panorama, loops, event names, failures and the tile reload.
#include <string>

#include "base/error_report.h"
#include "map_list_fixture.h"
#include "platform/testing.h"
#include "support/map_file_writer.h"

namespace map_test {
namespace {

using test_support::MapListRow;
using testsupport::StoredEvent;
using testsupport::StoredMap;

// Positions are given in whole tiles, while a loaded event holds half tiles: x 3 and y 4 become 6
// and 8.
StoredEvent Event(int32_t id, const std::string& name, int32_t x, int32_t y) {
  StoredEvent e;
  e.id = id;
  e.name = name;
  e.x = x;
  e.y = y;
  return e;
}

class MapLoadTest : public MapListTest {
 protected:
  // Boxes left over from a test are taken away here, so that the next test's checks on boxes count
  // only its own.
  void TearDown() override {
    platform::testing::TakeMessageBoxes();
    MapListTest::TearDown();
  }
  void WriteMap(const std::string& name, const StoredMap& map) { File(name, testsupport::MapFile(map)); }
  // Map 1 is "m1.map", written from `map`, with the row's other settings.
  void ListAndWrite(const StoredMap& map, MapListRow row = {},
                    int32_t fields = test_support::kMapListFields) {
    // The file name is set here whatever the caller's row says, so the list and the file written
    // next agree.
    row.file = "m1.map";
    WriteMap(row.file, map);
    // A row's index is its map number. The empty row takes number 0 and moves `row` to number 1.
    MapList({{}, row}, fields);
  }
};

TEST_F(MapLoadTest, TilesetCopyAndANumberOutsideTheList) {
  // Three tilesets make 0 to 2 the valid numbers; the loop at the end tries 3 and -1, just past
  // either end.
  Map.TileSets.resize(3);
  Game_Tileset& named = Map.TileSets[2];
  named.Name = "forest";
  named.ImageNames[0] = "base.png";
  named.ImageNames[31] = "water.png";
  named.Flags = {1, 2, 0x200, 4};
  named.Tags = {7, 8};
  StoredMap map;
  map.tileset = 2;
  map.width = 4;
  map.height = 3;
  ListAndWrite(map);
  // The scroll offsets, the refresh flag and a running scroll stand for what an earlier map left
  // behind. Loading must clear them all, and it also puts the scroll steps at 4.
  Map.ScrollX = Map.ScrollY = 99;
  Map.RefreshFlag = 1;
  Map.StartScroll(10, 10, 2);
  Map.LoadMap(1);
  ASSERT_EQ(Screen.SceneState, 0);
  EXPECT_EQ(Map.CurrentMapNumber, 1);
  EXPECT_EQ(Map.Width(), 4);
  EXPECT_EQ(Map.Height(), 3);
  EXPECT_EQ(Map.Tileset.Name, "forest");
  EXPECT_EQ(Map.ImageNames[0], "base.png");
  EXPECT_EQ(Map.ImageNames[31], "water.png");
  EXPECT_EQ(Map.Flags, named.Flags);
  EXPECT_EQ(Map.SavedFlags, named.Flags);
  EXPECT_EQ(Map.Tags, named.Tags);
  EXPECT_EQ(Map.ScrollX, 0);
  EXPECT_EQ(Map.ScrollY, 0);
  EXPECT_EQ(Map.RefreshFlag, 0);
  EXPECT_EQ(Map.ScrollRemainX, 0);
  EXPECT_EQ(Map.ScrollStepX, 4);
  EXPECT_EQ(Map.ScrollStepY, 4);
  // The map is not yet refreshed and no sound is started.
  EXPECT_EQ(SystemState.CurrentBgm, -1);

  // A number outside the list is no error: the map gets an unnamed tileset with 32 zero flags and
  // 32 tags, and no message appears. The forest tileset from the first load must not remain.
  for (int32_t number : {3, -1}) {
    SCOPED_TRACE(number);
    map.tileset = number;
    WriteMap("m1.map", map);
    Map.LoadMap(1);
    EXPECT_EQ(Map.Tileset.Name, "");
    EXPECT_EQ(Map.Flags, std::vector<int32_t>(32, 0));
    EXPECT_EQ(Map.Tags.size(), 32u);
    EXPECT_TRUE(platform::testing::TakeMessageBoxes().empty());
  }
}

TEST_F(MapLoadTest, EventsInIdOrderPlacedOnTheirTilesAndTheirNames) {
  StoredMap map;
  // The file order is 5, 2, 9, 7 and two events are named "door". Names are collected in id order,
  // so event 5 overwrites event 2; in file order the name would end at 2.
  map.events = {Event(5, "door", 1, 2), Event(2, "door", 3, 4), Event(9, "", 0, 0),
                Event(7, "chest", 19, 14)};
  ListAndWrite(map);
  // Six events from before must be replaced; if the load appended, the count would be 10 instead
  // of 4.
  Map.Events.resize(6);
  Map.LoadMap(1);
  ASSERT_EQ(Map.Events.size(), 4u);
  std::vector<int32_t> ids;
  for (const Game_Event& e : Map.Events) ids.push_back(e.Id);
  EXPECT_EQ(ids, (std::vector<int32_t>{2, 5, 7, 9}));
  EXPECT_EQ(Map.Events[0].MapNumber, 1);
  EXPECT_EQ(Map.Events[0].Definition.Name, "door");
  EXPECT_EQ(Map.Events[0].X, 6);
  EXPECT_EQ(Map.Events[0].Y, 8);
  EXPECT_EQ(Map.Events[2].X, 38);
  EXPECT_EQ(Map.Events[2].Y, 28);
  // The later definition of a name wins; empty names are names too.
  EXPECT_EQ(Map.EventNames.at("door"), 5);
  EXPECT_EQ(Map.EventNames.at("chest"), 7);
  EXPECT_EQ(Map.EventNames.at(""), 9);
}

// A slot is built for each common event with a parallel start, whether or not its condition holds
// now; only a slot that may run has an interpreter. Later loads keep the slots until Reset empties
// them.
TEST_F(MapLoadTest, ParallelSlotsAreBuiltOnceAfterAReset) {
  CommonEventTable.assign(5, Game_CommonEvent());
  // Slots refer to a common event by its Number, so each must match its index for the checks
  // below.
  for (size_t i = 0; i < CommonEventTable.size(); ++i) CommonEventTable[i].Number = static_cast<int32_t>(i);
  CommonEventTable[0].StartByte = 0x01;  // auto-start: no slot
  CommonEventTable[1].StartByte = 0x03;  // always
  CommonEventTable[2].StartByte = 0x72;  // while a condition that never holds
  CommonEventTable[3].StartByte = 0x62;  // while a condition that always holds
  CommonEventTable[4].StartByte = 0x24;  // no start of its own
  ListAndWrite(StoredMap{});
  Map.LoadMap(1);
  ASSERT_EQ(Map.ParallelSlots.size(), 3u);
  EXPECT_EQ(Map.ParallelSlots[0].CommonEventNumber, 1);
  EXPECT_EQ(Map.ParallelSlots[1].CommonEventNumber, 2);
  EXPECT_EQ(Map.ParallelSlots[2].CommonEventNumber, 3);
  EXPECT_NE(Map.ParallelSlots[0].Interpreter, nullptr);
  EXPECT_EQ(Map.ParallelSlots[1].Interpreter, nullptr);
  EXPECT_NE(Map.ParallelSlots[2].Interpreter, nullptr);

  // The next map keeps them, even when the table changed.
  CommonEventTable[4].StartByte = 0x03;
  // Comparing the address shows that the same interpreter lives on across the load, not an equal
  // one built anew.
  Game_EventInterpreter* kept = Map.ParallelSlots[0].Interpreter.get();
  Map.LoadMap(1);
  ASSERT_EQ(Map.ParallelSlots.size(), 3u);
  EXPECT_EQ(Map.ParallelSlots[0].Interpreter.get(), kept);
  // After a reset the table is read again, and common event 4, changed to a parallel start above,
  // gets the fourth slot.
  Map.Reset();
  Map.LoadMap(1);
  EXPECT_EQ(Map.ParallelSlots.size(), 4u);
}

// A value of -1 means no panorama, -2 keeps the current one and -3 reads the text field. Its lines
// are file, horizontal speed, vertical speed and parallax, ended by LF or CRLF, and "-4x" reads as
// -4. Missing lines keep the old values, but an entirely empty text sets the speeds and parallax
// to 0.
TEST_F(MapLoadTest, PanoramaSettingsFromTheMapList) {
  struct Case {
    const char* name;
    int32_t value;
    std::string text;
    // How many fields the written list has. With 4 the panorama number is absent, with 7 only its
    // text is, and either way the current settings stay.
    int32_t fields;
    int32_t number;
    std::string file;
    int32_t speed_x, speed_y, parallax;
    uint8_t by_file;
  };
  // Before each load: number 4, file "old.png", speeds 1, 2 and parallax 3.
  const Case cases[] = {
      {"a number", 6, "", 8, 6, "old.png", 1, 2, 3, 0},
      {"none", -1, "", 8, -1, "old.png", 1, 2, 3, 0},
      {"-2 keeps all", -2, "", 8, 4, "old.png", 1, 2, 3, 0},
      {"too few fields", 6, "", 4, 4, "old.png", 1, 2, 3, 0},
      {"a text", -3, "sky.png\r\n3\n-4x\n7", 8, 4, "sky.png", 3, -4, 7, 1},
      {"a text without its field", -3, "sky.png\n3\n4\n7", 7, 4, "old.png", 1, 2, 3, 0},
      {"an empty text", -3, "", 8, -1, "", 0, 0, 0, 0},
      {"an empty name", -3, "\n5\n6\n7", 8, -1, "", 5, 6, 7, 0},
      {"two lines keep the rest", -3, "sea.png\n9", 8, 4, "sea.png", 9, 2, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapListRow row;
    row.panorama = c.value;
    row.panorama_text = c.text;
    ListAndWrite(StoredMap{}, row, c.fields);
    SystemState.PanoramaNumber = 4;
    SystemState.PanoramaFile = "old.png";
    SystemState.PanoramaSpeedX = 1;
    SystemState.PanoramaSpeedY = 2;
    SystemState.PanoramaParallax = 3;
    // Cleared before each load, so a 1 afterwards comes from this load. Only a text with a file
    // name raises it.
    Screen.PanoramaRefresh = 0;
    Map = Game_Map();
    Map.LoadMap(1);
    EXPECT_EQ(SystemState.PanoramaNumber, c.number);
    EXPECT_EQ(SystemState.PanoramaFile, c.file);
    EXPECT_EQ(SystemState.PanoramaSpeedX, c.speed_x);
    EXPECT_EQ(SystemState.PanoramaSpeedY, c.speed_y);
    EXPECT_EQ(SystemState.PanoramaParallax, c.parallax);
    EXPECT_EQ(Screen.PanoramaRefresh, c.by_file);
  }
}

// Only 1, 2 and 3 turn looping on: horizontal, vertical and both. The value is not read as plain
// bits, or -1 would loop both ways.
TEST_F(MapLoadTest, LoopSettings) {
  const struct {
    int32_t value;
    uint8_t x, y;
  } cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 1, 1}, {4, 0, 0}, {-1, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    MapListRow row;
    row.loop = c.value;
    ListAndWrite(StoredMap{}, row);
    // Both loops start switched on, so a 0 afterwards was written by the load.
    Map.LoopHorizontal = Map.LoopVertical = 1;
    Map.LoadMap(1);
    EXPECT_EQ(Map.LoopHorizontal, c.x);
    EXPECT_EQ(Map.LoopVertical, c.y);
  }
  // An older list without the loop field loads its maps unlooped, and reports nothing.
  for (int32_t fields : {1, 3}) {
    SCOPED_TRACE(fields);
    MapListRow row;
    row.loop = 3;
    ListAndWrite(StoredMap{}, row, fields);
    // Errors reported earlier are taken out first, so the check below sees only those of this
    // load.
    TakeReportedErrorsForTest();
    Map.LoopHorizontal = Map.LoopVertical = 1;
    Map.LoadMap(1);
    EXPECT_EQ(Map.LoopHorizontal, 0);
    EXPECT_EQ(Map.LoopVertical, 0);
    EXPECT_TRUE(TakeReportedErrorsForTest().empty());
  }
}

TEST_F(MapLoadTest, AFileThatCannotBeReadEndsTheGame) {
  StoredMap map;
  map.events = {Event(3, "kept", 0, 0)};
  ListAndWrite(map);
  Map.LoadMap(1);
  // A value other than 0 and -1 shows that the failed load itself sets -1.
  Screen.SceneState = 1;
  MapListRow first, missing;
  first.file = "m1.map";
  missing.file = "missing.map";
  MapList({{}, first, missing});
  Map.LoadMap(2);
  EXPECT_EQ(Screen.SceneState, -1);
  // The current number changes before the file is read, so after a failure it names map 2 while
  // the events and names are still those of map 1.
  EXPECT_EQ(Map.CurrentMapNumber, 2);
  ASSERT_EQ(Map.Events.size(), 1u);  // the rest stays as it was
  EXPECT_EQ(Map.EventNames.at("kept"), 3);
  const auto boxes = platform::testing::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("missing.map"), std::string::npos);
}

TEST_F(MapLoadTest, ReloadTilesTakesOnlyTheLayers) {
  StoredMap map;
  map.width = 2;
  map.height = 1;
  map.tiles = std::vector<int32_t>{1, 2, 3, 4, 5, 6};
  map.events = {Event(3, "kept", 0, 0)};
  ListAndWrite(map);
  Map.LoadMap(1);
  // The indices are layer, column and row. Two tiles to a layer put 1 and 2 in layer 0, so column
  // 1 holds 2.
  ASSERT_EQ(Map.Data.Layers[0][1][0], 2);
  map.width = 3;
  map.tiles = std::vector<int32_t>{7, 8, 9, 10, 11, 12, 13, 14, 15};
  // The rewritten file has no events and is wider, so anything but the layers being taken over
  // would show in the checks below.
  map.events.clear();
  WriteMap("m1.map", map);
  Map.Events[0].X = 9;
  Map.ReloadTiles(1);
  // With three columns, layer 0 is now 7, 8, 9. The layers are wider than the header's width of 2,
  // which the reload leaves alone.
  EXPECT_EQ(Map.Data.Layers[0][2][0], 9);
  EXPECT_EQ(Map.Width(), 2);  // the header stays
  ASSERT_EQ(Map.Events.size(), 1u);
  EXPECT_EQ(Map.Events[0].X, 9);
  EXPECT_EQ(Map.Data.Events.size(), 1u);

  Screen.SceneState = 1;
  // An empty file cannot be read as a map. The reload ends the game as a failed load does, and the
  // layers from the last good read stay.
  File("m1.map", std::vector<uint8_t>{});
  Map.ReloadTiles(1);
  EXPECT_EQ(Screen.SceneState, -1);
  EXPECT_EQ(Map.Data.Layers[0][2][0], 9);
}

}  // namespace
}  // namespace map_test
