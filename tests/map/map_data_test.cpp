/*
 * Checks that Game_MapData turns a map file into the right record and reacts correctly when it
 * can't. A test describes a map with StoredMap, StoredEvent and StoredPage values,
 * testsupport::MapFile turns them into bytes, Write puts those on disk, and ReadFile parses them
 * back for comparison. MapDataTest holds the shared helpers and the tests of files that load.
 * MapFailureTest builds on it and separates three outcomes: a file that can't be opened leaves the
 * record alone, a malformed one resets it and shows one message box, and a wrong checksum records
 * an exit code and leaves a ".broken" file.
 */
#include "map/game_map_data.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "data_file_fixture.h"
#include "support/map_file_writer.h"

namespace {

using testsupport::DataFileOptions;
using testsupport::StoredEvent;
using testsupport::StoredMap;
using testsupport::StoredPage;

// Relative to the data folder, without "Data/" in front. ExpectBadFormat builds the expected
// message from this same name.
constexpr const char* kMapName = "Maps/m.map";

class MapDataTest : public DataFileFixture {
 protected:
  void Write(const std::vector<uint8_t>& file) { WriteDataFile(kMapName, file); }
  // Reads the map as written; a failed read fails the test.
  Game_MapData Read(const StoredMap& map, const DataFileOptions& options = {}) {
    // The checks below are EXPECTs, so the record is returned even after a failed read. Callers
    // therefore assert sizes before they index into it.
    Write(testsupport::MapFile(map, options));
    Game_MapData data;
    EXPECT_TRUE(data.ReadFile(kMapName));
    EXPECT_TRUE(platform::testing::TakeMessageBoxes().empty());
    return data;
  }

};

// Only id and name are set; the rest keeps the StoredEvent defaults. Tests write to pages[0] of
// the result without adding a page, so that default must hold at least one.
StoredEvent EventWithId(int32_t id, const std::string& name) {
  StoredEvent e;
  e.id = id;
  e.name = name;
  return e;
}

// Uses at() so that a missing layer or column throws and fails the test instead of reading out of
// range.
std::vector<int32_t> Column(const Game_MapData& d, int layer, int x) { return d.Layers.at(layer).at(x); }

// These defaults matter beyond this test: an event stored with no pages keeps the default page
// checked here, and a reset after a bad file goes back to the name and width seen here.
TEST_F(MapDataTest, DefaultRecords) {
  Game_MapData d;
  EXPECT_EQ(d.Header.Name, "なし");
  EXPECT_EQ(d.Header.Width, 20);
  EXPECT_EQ(d.Header.Height, 15);
  ASSERT_EQ(d.Layers.size(), 3u);
  ASSERT_EQ(d.Layers[2].size(), 20u);
  // Column 19 of layer 2 is the last of a 20-column map, and its 15 cells match the default
  // height.
  EXPECT_EQ(d.Layers[2][19], std::vector<int32_t>(15, kEmptyTile));
  EXPECT_TRUE(d.Events.empty());

  Game_MapEventData e;
  EXPECT_EQ(e.Id, -1);
  EXPECT_EQ(e.PageCount, 1);
  ASSERT_EQ(e.Pages.size(), 1u);
  const Game_EventPage& p = e.Pages[0];
  EXPECT_EQ(p.ConditionBytes, (std::array<uint8_t, 4>{0x20, 0x20, 0x20, 0x20}));
  ASSERT_EQ(p.Commands.size(), 1u);
  EXPECT_EQ(p.Commands[0].Ints, std::vector<int32_t>{0});
  EXPECT_EQ(p.RangeBytes, (std::vector<uint8_t>{0, 0, 0}));
  EXPECT_EQ(p.TileGraphic, -1);
  EXPECT_EQ(p.Opacity, 255);
}

TEST_F(MapDataTest, TileBlockIsEitherMinusOneOrEveryCellColumnByColumn) {
  StoredMap map;
  map.width = 2;
  map.height = 2;
  // Twelve values are 3 layers of 2 columns of 2 rows. The value for (layer, x, y) sits at index
  // layer * 4 + x * 2 + y, so layer 2, column 1 starts at index 10 and holds 11 and 12.
  map.tiles = std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  Game_MapData d = Read(map);
  EXPECT_EQ(Column(d, 0, 0), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(Column(d, 0, 1), (std::vector<int32_t>{3, 4}));
  EXPECT_EQ(d.Layers[0][1][0], 3);
  EXPECT_EQ(Column(d, 2, 1), (std::vector<int32_t>{11, 12}));

  map.width = 4;
  map.height = 3;
  // With no tiles set the file holds only the size. 4 x 3 differs from both the map above and the
  // 20 x 15 default, so the layers must take their size from this header.
  map.tiles.reset();
  d = Read(map);
  ASSERT_EQ(d.Layers.size(), 3u);
  for (const Game_TileLayer& layer : d.Layers) {
    // An unbuilt layer compares equal to one with every cell written out. Checking Built()
    // afterwards also shows that the comparison did not build it.
    EXPECT_EQ(layer, Game_TileLayer(4, std::vector<int32_t>(3, kEmptyTile)));
    EXPECT_FALSE(layer.Built());
  }
}

TEST_F(MapDataTest, EmptySizesGiveLayersWithoutCells) {
  struct Case {
    int32_t width, height;
    std::optional<std::vector<int32_t>> tiles;
    size_t columns, rows;
  };
  // An empty vector is a stored block of zero cells, while nullopt is a block that is left out.
  // Negative sides count as 0, and 3 x 0 still keeps its three columns, each without rows.
  const Case cases[] = {
      {0, 5, std::vector<int32_t>{}, 0, 0},
      {3, 0, std::vector<int32_t>{}, 3, 0},
      {0, 0, std::nullopt, 0, 0},
      {-2, -3, std::vector<int32_t>{}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    StoredMap map;
    map.width = c.width;
    map.height = c.height;
    map.tiles = c.tiles;
    // The event follows the tile block in the file. If the reader consumed the wrong number of
    // bytes for an empty block, this name would come out wrong.
    map.events = {EventWithId(4, "after the tiles")};
    Game_MapData d = Read(map);
    ASSERT_EQ(d.Layers.size(), 3u);
    EXPECT_EQ(d.Layers[1], Game_TileLayer(c.columns, std::vector<int32_t>(c.rows, kEmptyTile)));
    ASSERT_EQ(d.Events.size(), 1u);
    EXPECT_EQ(d.Events[0].Name, "after the tiles");
  }
}

TEST_F(MapDataTest, FormatLettersAndCodePageText) {
  for (bool utf8 : {true, false}) {
    for (char letter : {'e', 'f'}) {
      SCOPED_TRACE(testing::Message() << letter << (utf8 ? " utf-8" : " code page"));
      // Encodes the input to match the file's text setting. The expected strings below are the
      // same in every round, because the record holds UTF-8 whichever way the file stored it.
      auto text = [&](const std::string& s) { return utf8 ? s : testsupport::CodePageBytes(s); };
      StoredMap map;
      map.format_letter = static_cast<uint8_t>(letter);
      map.name = text("草原の村");
      map.tileset = 3;
      StoredEvent e = EventWithId(1, text("村人"));
      e.pages[0].graphic_file = text("キャラ/村人.png");
      map.events = {e};
      DataFileOptions options;
      options.utf8 = utf8;
      Game_MapData d = Read(map, options);
      EXPECT_EQ(d.Header.Name, "草原の村");
      EXPECT_EQ(d.Header.TilesetNumber, 3);
      EXPECT_EQ(d.Header.EventCount, 1);
      ASSERT_EQ(d.Events.size(), 1u);
      EXPECT_EQ(d.Events[0].Name, "村人");
      EXPECT_EQ(d.Events[0].Pages[0].GraphicFile, "キャラ/村人.png");
    }
  }
}

TEST_F(MapDataTest, LongNamesAreKeptWhole) {
  StoredMap map;
  // Far longer than an ordinary name, so a reader with a fixed-size buffer or a length cap would
  // return fewer than 600 characters.
  map.name = std::string(600, 'n');
  EXPECT_EQ(Read(map).Header.Name.size(), 600u);
}

TEST_F(MapDataTest, EventsAreSortedByIdKeepingFileOrderForEqualIds) {
  StoredMap map;
  map.events = {EventWithId(5, "a"), EventWithId(2, "b"), EventWithId(9, "c"), EventWithId(2, "d")};
  // Writing the file scrambled makes this test cover unscrambling on a successful read as well as
  // the sorting.
  DataFileOptions scrambled;
  scrambled.seeds = {9, 8, 7};
  scrambled.scrambled = true;
  Game_MapData d = Read(map, scrambled);
  std::vector<std::string> names;
  for (const auto& e : d.Events) names.push_back(e.Name);
  // Ids 5, 2, 9, 2 sort to 2, 2, 5, 9. "b" stays before "d" because it came first in the file,
  // which needs a stable sort.
  EXPECT_EQ(names, (std::vector<std::string>{"b", "d", "a", "c"}));
  // FindEvent gives an index into the sorted list, not an id. For the duplicate id 2 it gives the
  // first match, and for 7, which falls between 5 and 9, it gives -1.
  EXPECT_EQ(d.FindEvent(2), 0);
  EXPECT_EQ(d.FindEvent(5), 2);
  EXPECT_EQ(d.FindEvent(9), 3);
  EXPECT_EQ(d.FindEvent(7), -1);
}

TEST_F(MapDataTest, EventRecordFieldsPagesAndExtraBytes) {
  StoredEvent e = EventWithId(3, "door");
  e.x = 7;
  e.y = -2;
  e.extra_bytes = {9, 8, 7, 6};
  StoredPage first;
  first.tile_graphic = 1234;
  first.direction = 8;
  first.pattern = 0;
  first.opacity = 128;
  first.blend_mode = 2;
  first.start_type = 3;
  first.condition_bytes = {0x11, 0x21, 0x60, 0x20};
  // The values within each group differ from one another, so entries read in the wrong order show
  // up as a mismatch.
  first.condition_variables = {2000000, 2000001, 1, 2};
  first.condition_values = {5, -6, 7, 8};
  first.range_bytes = {7};
  StoredPage second;
  second.range_bytes = {1, 2, 3, 4, 5};
  e.pages = {first, second};
  StoredEvent no_pages = EventWithId(4, "no pages");
  no_pages.pages = {};
  StoredMap map;
  map.events = {e, no_pages};
  Game_MapData d = Read(map);
  ASSERT_EQ(d.Events.size(), 2u);

  const Game_MapEventData& r = d.Events[0];
  EXPECT_EQ(r.X, 7);
  EXPECT_EQ(r.Y, -2);
  EXPECT_EQ(r.ExtraBytes, (std::vector<uint8_t>{9, 8, 7, 6}));
  EXPECT_EQ(r.PageCount, 2);
  ASSERT_EQ(r.Pages.size(), 2u);
  const Game_EventPage& p = r.Pages[0];
  EXPECT_EQ(p.TileGraphic, 1234);
  EXPECT_EQ(p.Direction, 8);
  EXPECT_EQ(p.Pattern, 0);
  EXPECT_EQ(p.Opacity, 128);
  EXPECT_EQ(p.BlendMode, 2);
  EXPECT_EQ(p.StartType, 3);
  EXPECT_EQ(p.ConditionBytes, (std::array<uint8_t, 4>{0x11, 0x21, 0x60, 0x20}));
  EXPECT_EQ(p.ConditionVariables, (std::array<int32_t, 4>{2000000, 2000001, 1, 2}));
  EXPECT_EQ(p.ConditionValues, (std::array<int32_t, 4>{5, -6, 7, 8}));
  // Range bytes grow to the stored count but never below three.
  EXPECT_EQ(p.RangeBytes, (std::vector<uint8_t>{7, 0, 0}));
  EXPECT_EQ(r.Pages[1].RangeBytes, (std::vector<uint8_t>{1, 2, 3, 4, 5}));

  // A page count of 0 keeps the one default page and the stored count.
  EXPECT_EQ(d.Events[1].PageCount, 0);
  ASSERT_EQ(d.Events[1].Pages.size(), 1u);
  // This one command comes from the default page, not from the file. A page that is stored with no
  // commands ends up with an empty list instead.
  EXPECT_EQ(d.Events[1].Pages[0].Commands.size(), 1u);
}

TEST_F(MapDataTest, PageScriptsAndRoutes) {
  for (bool utf8 : {true, false}) {
    SCOPED_TRACE(utf8 ? "utf-8" : "code page");
    StoredPage page;
    page.route.settings = {1, 4, 5, 6, 7, 3};
    // Route strings are taken as stored, never converted.
    testsupport::StoredMoveCommand walk;
    walk.code = 9;
    walk.args = {2, -3};
    walk.text = testsupport::CodePageBytes("歩く");
    page.route.commands = {walk};
    page.commands = {testsupport::Command({100, 1}, 0, {"こんにちは"}), testsupport::Command({200, 5}, 1)};
    StoredPage empty;
    empty.commands = {};
    StoredEvent e = EventWithId(1, "e");
    e.pages = {page, empty};
    StoredMap map;
    map.events = {e};
    DataFileOptions options;
    options.utf8 = utf8;
    Game_MapData d = Read(map, options);
    ASSERT_EQ(d.Events.size(), 1u);
    const Game_EventPage& p = d.Events[0].Pages.at(0);
    EXPECT_EQ(p.Route.Settings, (std::array<uint8_t, 6>{1, 4, 5, 6, 7, 3}));
    ASSERT_EQ(p.Route.Commands.size(), 1u);
    EXPECT_EQ(p.Route.Commands[0].String, testsupport::CodePageBytes("歩く"));
    EXPECT_EQ(p.Route.Commands[0].Args, (std::vector<int32_t>{2, -3}));
    EXPECT_EQ(p.CommandCount, 2);
    ASSERT_EQ(p.Commands.size(), 2u);
    // The last command ends the list whatever its stored code; the others keep theirs.
    EXPECT_EQ(p.Commands[0].Ints, (std::vector<int32_t>{100, 1}));
    EXPECT_EQ(p.Commands[0].Strings, std::vector<std::string>{"こんにちは"});
    // Only the first integer, the code, becomes -1: the stored 200 is gone, while the argument 5
    // and the indent stay.
    EXPECT_EQ(p.Commands[1].Ints, (std::vector<int32_t>{-1, 5}));
    EXPECT_EQ(p.Commands[1].Indent, 1);
    // No stored command: the list stays empty.
    const Game_EventPage& q = d.Events[0].Pages.at(1);
    EXPECT_EQ(q.CommandCount, 0);
    EXPECT_TRUE(q.Commands.empty());
  }
}

class MapFailureTest : public MapDataTest {
 protected:
  // A record that shows whether a failed read touched it.
  static Game_MapData Marked() {
    // Both marks differ from what a reset leaves: the name would become "なし" and the event list
    // would be empty. The three default layers serve as a third mark.
    Game_MapData d;
    d.Header.Name = "before";
    d.Events.emplace_back();
    return d;
  }
  // A reset record is not the same as a new one: the header returns to its defaults, but the
  // layers are gone, where a new record has three.
  static void ExpectReset(const Game_MapData& d) {
    EXPECT_EQ(d.Header.Name, "なし");
    EXPECT_EQ(d.Header.Width, 20);
    EXPECT_TRUE(d.Layers.empty());
    EXPECT_TRUE(d.Events.empty());
  }
  void ExpectBadFormat(const Game_MapData& d) {
    // Taking the boxes must also empty the list, since tests call this in a loop and each round
    // expects exactly one. The ASSERT leaves only this function, so the caller goes on to its next
    // case.
    auto boxes = platform::testing::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "マップ移動エラー");
    EXPECT_EQ(boxes[0].text, std::string("エラー：マップデータ ") + kMapName +
                                 " が破損しているか、\r\nマップファイル形式ではありません。");
    EXPECT_EQ(boxes[0].buttons, platform::MessageBoxButtons::kOk);
    ExpectReset(d);
  }
};

TEST_F(MapFailureTest, OpenFailuresLeaveTheRecordAndNameTheFile) {
  struct Case {
    std::string name;
    std::string text;
  };
  // An empty name has its own message, while a missing file is named with the "Data/" folder in
  // front.
  const Case cases[] = {
      {"", "マップファイル名が設定されていないマップに移動しようとしました。"},
      {"Maps/none.map", "マップファイル Data/Maps/none.map がありません"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game_MapData d = Marked();
    EXPECT_FALSE(d.ReadFile(c.name));
    auto boxes = platform::testing::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "読み込みエラー");
    EXPECT_EQ(boxes[0].text, c.text);
    // The OK/Cancel buttons set this box apart from the one for a malformed file, which offers
    // only OK.
    EXPECT_EQ(boxes[0].buttons, platform::MessageBoxButtons::kOkCancel);
    EXPECT_EQ(d.Header.Name, "before");
    EXPECT_EQ(d.Events.size(), 1u);
    EXPECT_EQ(d.Layers.size(), 3u);
  }
}

// A tile block of the single -1 names a size alone: up to 4096 x 4096 cells (or sides
// up to 65536 with fewer cells) the layers load unbuilt, costing nothing until written;
// past that the file is refused.
TEST_F(MapFailureTest, AMapFileWithoutCellsLoadsUpTo4096SquareUnbuilt) {
  struct Case {
    int32_t width, height;
    bool loads;
  };
  // 4096 x 4096 and 65536 x 256 both come to exactly 16,777,216 cells and load. 4097 x 4096 is
  // 4,096 cells over, and 65537 x 1 has few cells but a side that is too long.
  const Case cases[] = {
      {20, 15, true},     {1100, 1000, true},  {4096, 4096, true},
      {65536, 256, true}, {4097, 4096, false}, {65537, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    StoredMap map;
    map.width = c.width;
    map.height = c.height;
    Write(testsupport::MapFile(map));
    Game_MapData d = Marked();
    EXPECT_EQ(d.ReadFile(kMapName), c.loads);
    if (!c.loads) {
      ExpectBadFormat(d);
      continue;
    }
    ASSERT_EQ(d.Layers.size(), 3u);
    for (const Game_TileLayer& layer : d.Layers) {
      EXPECT_FALSE(layer.Built());
      EXPECT_EQ(layer.size(), static_cast<size_t>(c.width));
      // The far corner answers with the empty tile although no cells are held in memory.
      EXPECT_EQ(layer.Cell(c.width - 1, c.height - 1), kEmptyTile);
    }
  }
}

TEST_F(MapFailureTest, BadFormatLetterResetsTheRecord) {
  StoredMap map;
  // The letters 'e' and 'f' load in FormatLettersAndCodePageText; here the letter is the only
  // thing changed.
  map.format_letter = 'g';
  Write(testsupport::MapFile(map));
  Game_MapData d = Marked();
  EXPECT_FALSE(d.ReadFile(kMapName));
  ExpectBadFormat(d);
}

TEST_F(MapFailureTest, WrongChecksumHandlesTheFileAsDamaged) {
  DataFileOptions options;
  options.seeds = {1, 0, 0};
  options.scrambled = true;
  std::vector<uint8_t> file = testsupport::MapFile(StoredMap{}, options);
  // Flipping one bit guarantees a checksum that differs from the right one, whatever its value.
  file[kMapFileHeader.checksum_offset] ^= 1;
  Write(file);
  Game_MapData d;
  EXPECT_FALSE(d.ReadFile(kMapName));
  EXPECT_EQ(exit_codes, std::vector<int>{1});
  EXPECT_TRUE(std::filesystem::exists(DataPath(std::string(kMapName) + ".broken")));
}

// A map with every kind of record, so that each cut lands in a different field.
StoredMap FullMap() {
  StoredMap map;
  map.width = 2;
  map.height = 1;
  // Three layers of 2 x 1 cells take exactly six values.
  map.tiles = std::vector<int32_t>{1, 2, 3, 4, 5, 6};
  StoredEvent e = EventWithId(1, "e");
  e.extra_bytes = {1, 2};
  StoredPage page;
  page.range_bytes = {4, 5, 6, 7};
  // Two pages let the count tests damage a later page, after the first has been read successfully.
  e.pages = {page, page};
  map.events = {e, EventWithId(2, "f")};
  return map;
}

TEST_F(MapFailureTest, FilesCutShortTakeTheBadFormatPath) {
  const std::vector<uint8_t> whole = testsupport::MapFile(FullMap());
  // Tries every proper prefix of the file, from no bytes to one byte short. A file of size 0 still
  // opens, so it counts as malformed, not as missing.
  for (size_t size = 0; size < whole.size(); ++size) {
    SCOPED_TRACE(size);
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
    Write(cut);
    Game_MapData d = Marked();
    EXPECT_FALSE(d.ReadFile(kMapName));
    ExpectBadFormat(d);
  }
  // No cut went the way of the wrong checksum, which records an exit code.
  EXPECT_TRUE(exit_codes.empty());
}

TEST_F(MapFailureTest, HostileCountsTakeTheBadFormatPath) {
  struct Case {
    const char* name;
    void (*change)(StoredMap&);
  };
  // Each change breaks one count or size and leaves the rest of the map alone. For the large tile
  // block, 0x10000000 squared is 2^56 cells, a product that would wrap to 0 in 32 bits and seem
  // harmless.
  const Case cases[] = {
      {"negative event count", [](StoredMap& m) { m.event_count = -1; }},
      {"huge event count", [](StoredMap& m) { m.event_count = 0x7FFFFFFF; }},
      {"tile block larger than the file", [](StoredMap& m) { m.width = m.height = 0x10000000; }},
      {"unstored tiles of a huge map", [](StoredMap& m) {
         m.tiles.reset();
         // Each side is below 65536, but 60000 x 60000 is 3.6 billion cells, so the limit on cells
         // has to refuse it.
         m.width = m.height = 60000;
       }},
      {"unstored tiles of a map too wide", [](StoredMap& m) {
         // A stored block with height 0 has no cells at all, so only the limit on the sides can
         // refuse this width.
         m.tiles = std::vector<int32_t>{};
         m.width = 0x7FFFFFFF;
         m.height = 0;
       }},
      {"negative extra count", [](StoredMap& m) { m.events[0].extra_count = -1; }},
      {"huge extra count", [](StoredMap& m) { m.events[0].extra_count = 0x40000000; }},
      {"huge page count", [](StoredMap& m) { m.events[0].page_count = 0x7FFFFFFF; }},
      {"negative range count", [](StoredMap& m) { m.events[0].pages[1].range_count = -1; }},
      {"huge range count", [](StoredMap& m) { m.events[0].pages[0].range_count = 0x7FFFFFF0; }},
      {"negative command count", [](StoredMap& m) { m.events[0].pages[0].command_count = -1; }},
      {"huge command count", [](StoredMap& m) { m.events[0].pages[0].command_count = 0x7FFFFFFF; }},
      {"command without a code", [](StoredMap& m) { m.events[0].pages[1].commands[0].int_count = 0; }},
      {"route over the command limit", [](StoredMap& m) { m.events[0].pages[0].route.count = 65537; }},
      {"negative route count", [](StoredMap& m) { m.events[0].pages[1].route.count = -1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh map for each case keeps one change from carrying over into the next.
    StoredMap map = FullMap();
    c.change(map);
    Write(testsupport::MapFile(map));
    Game_MapData d = Marked();
    EXPECT_FALSE(d.ReadFile(kMapName));
    ExpectBadFormat(d);
  }
}

}  // namespace
