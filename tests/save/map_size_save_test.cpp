// Saves of large and small maps through the running demo game, whose field is made a
// map of the size each case needs: the save command writes slot 3 and the load
// command reads it back, with system variable 127 set (the map file gives the tiles
// again) and clear (the save holds every cell); saves written by the test-side writer
// as earlier builds wrote them; and damaged map blocks, which are set aside.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/localize.h"
#include "interpreter/main_interpreter.h"
#include "platform/files.h"
#include "save_command_fixture.h"
#include "support/demo_map_writer.h"
#include "support/demo_save_writer.h"
#include "support/map_file_writer.h"
#include "text/variable_ids.h"

namespace {

constexpr int32_t kSave = 0;
constexpr int32_t kLoad = 1;
constexpr int32_t kSlot = 3;
constexpr const char* kSlotFile = "Save/SaveData03.sav";
constexpr const char* kDamaged = "セーブデータが破損しています、.brokenファイルに置き換えました";
constexpr int32_t kSaveWithoutTiles = variable_id::kSystemVariables + 127;
// A normal variable that no demo event reads.
constexpr int32_t kValue = variable_id::kNumberSets + 75;
// The map file's one wall, in the last cell of layer 0.
constexpr int32_t kFileTile = testsupport::kDemoWall;
// A cell the game changed after the map loaded, in the top-right cell of layer 1.
constexpr int32_t kChangedTile = testsupport::kDemoFlowers;
// The tile command fills with; literal chip numbers from 8 name the base tiles from 0.
constexpr int32_t kFilledTile = testsupport::kDemoBush;
constexpr int32_t kFilledTileChip = kFilledTile + 8;

struct Size {
  int32_t width, height;
};

using save_test::Cmd;

class MapSizeSaveTest : public save_test::SaveCommandTest {
 protected:
  // The load command from the main script: the frame carries it out at its end and the
  // next frame's reset reads the map's tiles again when the save holds none.
  void LoadSlotByCommand() {
    MainInterpreter.OwnCommands = {Cmd({220, kLoad, kSlot}), Cmd({0})};
    MainInterpreter.StartList(Game_CommandListRef::Own(), -1, -1);
    Frames(2);
  }
  // The field's file becomes a map of the size, and the live game takes it: a map that
  // stores every cell, all empty but kFileTile in the last one, or one that stores none.
  void MakeField(Size size, bool stores_cells = true) {
    testsupport::StoredMap map;
    map.width = size.width;
    map.height = size.height;
    if (stores_cells) {
      std::vector<int32_t> tiles(3 * static_cast<size_t>(size.width) * static_cast<size_t>(size.height),
                                 kEmptyTile);
      tiles[static_cast<size_t>(size.width) * static_cast<size_t>(size.height) - 1] = kFileTile;
      map.tiles = std::move(tiles);
    }
    const std::vector<uint8_t> file = testsupport::MapFile(map);
    ASSERT_TRUE(
        platform::WriteBinaryFile(DataFolderPath + testsupport::kDemoMapFile, file.data(), file.size()));
    Map.LoadMap(Map.CurrentMapNumber);
    ASSERT_EQ(Map.Width(), size.width);
  }
  void WriteSlot(const std::vector<uint8_t>& save) {
    std::filesystem::create_directories(folder_ / "Save");
    ASSERT_TRUE(platform::WriteBinaryFile(folder_ / kSlotFile, save.data(), save.size()));
  }
  // Loaded, left in place, unreported, the map of the size with its last cell as the
  // map file or the save gave it (the stand-ins of a save without cells hold 0).
  void ExpectLoadedInPlace(Size size, int32_t last_cell = kFileTile) {
    EXPECT_TRUE(Exists(kSlotFile));
    EXPECT_FALSE(Exists(std::string(kSlotFile) + ".broken"));
    EXPECT_EQ(Firsts(), std::vector<std::string>{});
    EXPECT_EQ(Map.Width(), size.width);
    EXPECT_EQ(Map.Height(), size.height);
    EXPECT_EQ(Map.Data.Layers.at(0).Cell(size.width - 1, size.height - 1), last_cell);
    EXPECT_EQ(Map.TilesAwaitReload, 0);
  }
};

TEST_F(MapSizeSaveTest, TheGamesOwnSaveLoadsBackOnLargeAndSmallMaps) {
  for (const Size size : {Size{1025, 1024}, Size{20, 15}}) {
    ASSERT_NO_FATAL_FAILURE(MakeField(size));
    for (int32_t without_tiles : {1, 0}) {
      SCOPED_TRACE(testing::Message()
                   << size.width << " x " << size.height << ", variable 127 " << without_tiles);
      VariableStore.SetInt(kSaveWithoutTiles, without_tiles);
      *Map.Data.Layers.at(1).WritableCell(size.width - 1, 0) = kChangedTile;
      VariableStore.SetInt(kValue, 5);
      Run({Cmd({220, kSave, kSlot})});
      ASSERT_TRUE(Exists(kSlotFile));
      VariableStore.SetInt(kValue, 6);

      LoadSlotByCommand();
      EXPECT_EQ(VariableStore.GetInt(kValue), 5);
      ExpectLoadedInPlace(size);
      // Without its cells the save leaves the tiles to the map file.
      EXPECT_EQ(Map.Data.Layers.at(1).Cell(size.width - 1, 0), without_tiles ? kEmptyTile : kChangedTile);
    }
  }
}

// A slot read for one value and written back keeps the form it was saved in, whatever
// variable 127 says by then: with its cells it keeps the tile the script changed, and
// without them it leaves the tiles to the map file (zeros in their place would cover
// the map). Nothing else of the slot changes, so its size stays. The slot is read from
// its file by a later session, or kept from the save itself.
TEST_F(MapSizeSaveTest, ASlotWrittenBackForOneValueKeepsTheFormItWasSavedIn) {
  const Size size{20, 15};
  ASSERT_NO_FATAL_FAILURE(MakeField(size));
  for (int32_t saved_without_tiles : {0, 1}) {
    for (int32_t live_without_tiles : {1, 0}) {
      for (bool read_from_file : {true, false}) {
        SCOPED_TRACE(testing::Message()
                     << "saved with variable 127 " << saved_without_tiles << ", written with "
                     << live_without_tiles << (read_from_file ? ", read from the file" : ""));
        VariableStore.SetInt(kSaveWithoutTiles, saved_without_tiles);
        *Map.Data.Layers.at(1).WritableCell(size.width - 1, 0) = kChangedTile;
        VariableStore.SetInt(kValue, 5);
        Run({Cmd({220, kSave, kSlot})});
        const uintmax_t saved_bytes = std::filesystem::file_size(folder_ / kSlotFile);
        if (read_from_file) SaveManager = Game_SaveManager();
        VariableStore.SetInt(kSaveWithoutTiles, live_without_tiles);
        VariableStore.SetInt(kValue, 77);
        Run({Cmd({222, kValue, kSlot, kValue})});
        SaveManager.FlushPending();
        EXPECT_EQ(std::filesystem::file_size(folder_ / kSlotFile), saved_bytes);
        VariableStore.SetInt(kValue, 0);

        LoadSlotByCommand();
        EXPECT_EQ(VariableStore.GetInt(kValue), 77);
        ExpectLoadedInPlace(size);
        EXPECT_EQ(Map.Data.Layers.at(1).Cell(size.width - 1, 0),
                  saved_without_tiles ? kEmptyTile : kChangedTile);
      }
    }
  }
}

// A game saves a 40 x 30 map without its cells (variable 127 set), the hero at (30,
// 20); a later version of the game makes the map 20 x 15. The save loads at 40 x 30
// over the smaller layers, and the next save with the cells keeps that size, the cells
// past the layers empty: loaded, the hero stands on the map and walks back.
TEST_F(MapSizeSaveTest, AMapMadeSmallerSinceASaveKeepsItsSizeThroughTheNextSaveWithTheCells) {
  ASSERT_NO_FATAL_FAILURE(MakeField({40, 30}));
  Player.MoveTo(30, 20, 0);
  VariableStore.SetInt(kSaveWithoutTiles, 1);
  Run({Cmd({220, kSave, kSlot})});
  ASSERT_NO_FATAL_FAILURE(MakeField({20, 15}));
  LoadSlotByCommand();
  ASSERT_EQ(Map.Width(), 40);

  VariableStore.SetInt(kSaveWithoutTiles, 0);
  Run({Cmd({220, kSave, kSlot})});
  LoadSlotByCommand();
  ExpectLoadedInPlace({40, 30}, kEmptyTile);
  EXPECT_EQ(Map.Data.Layers.at(0).Cell(19, 14), kFileTile);
  EXPECT_EQ(Player.X, 60);
  EXPECT_EQ(Player.Y, 40);
  for (int32_t direction : {4, 8}) EXPECT_TRUE(Player.CanMove(Player.X, Player.Y, direction)) << direction;
}

// A save without cells keeps its map's size when the map file's layers replace the
// stand-ins, and the next save with the cells keeps it too, the cells past the layers
// empty. Only a size whose cells no save file can hold (a crafted 65,536 x 65,536) is
// cut to the cells the layers hold, so the game still saves; the tile fill walks only
// the cells the layers hold, so it costs no more than the field.
TEST_F(MapSizeSaveTest, ASavesSizeOverTheMapFilesLayersIsKeptUnlessNoSaveFileHoldsItsCells) {
  const int32_t side = static_cast<int32_t>(kMaxMapSide);
  struct Case {
    const char* what;
    Size saved, file, saved_again;
  };
  const Case cases[] = {
      {"a crafted size", {side, side}, {20, 15}, {20, 15}},
      {"a map made smaller since the save", {40, 30}, {20, 15}, {40, 30}},
      {"a map made larger since the save", {20, 15}, {30, 20}, {20, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(MakeField(c.file));
    map_save_blocks::StoredMap map = testsupport::DemoSaveMap();
    map.width = c.saved.width;
    map.height = c.saved.height;
    ASSERT_NO_FATAL_FAILURE(WriteSlot(testsupport::DemoSaveFile(map)));
    LoadSlotByCommand();
    EXPECT_EQ(Map.Width(), c.saved.width);
    EXPECT_EQ(Map.Height(), c.saved.height);
    EXPECT_EQ(Map.Data.Layers.at(0).size(), static_cast<size_t>(c.file.width));
    const Size held{std::min(c.saved.width, c.file.width), std::min(c.saved.height, c.file.height)};

    VariableStore.SetInt(kSaveWithoutTiles, 0);
    Run({Cmd({220, kSave, kSlot})});
    ASSERT_EQ(Firsts(), std::vector<std::string>{});
    Run({Cmd({242, 1, 0, 0, c.saved.width, c.saved.height, kFilledTileChip})});
    EXPECT_EQ(Map.Data.Layers.at(0).Cell(held.width - 1, held.height - 1), kFilledTile);
    Run({Cmd({220, kSave, kSlot})});
    LoadSlotByCommand();
    const bool past_the_layers = c.saved_again.width > held.width || c.saved_again.height > held.height;
    ExpectLoadedInPlace(c.saved_again, past_the_layers ? kEmptyTile : kFilledTile);
    EXPECT_EQ(Map.Data.Layers.at(0).Cell(held.width - 1, held.height - 1), kFilledTile);
  }
}

// A slot of a format before 105 holds neither its map's size nor its cells. Written
// back for one value (command 222, or the save manager's own write), it keeps the map
// file's size with the no-cells marker, so that loaded it is the map's real size with
// the map file's tiles; a slot never written back, and a slot of this build's format,
// load as they did.
TEST_F(MapSizeSaveTest, ASlotOfAFormatBefore105WrittenBackKeepsTheMapFilesSizeAndTiles) {
  const Size size{40, 30};
  ASSERT_NO_FATAL_FAILURE(MakeField(size));
  map_save_blocks::StoredMap map = testsupport::DemoSaveMap();
  map.width = size.width;
  map.height = size.height;
  enum class Write { kNone, kCommand, kManager };
  struct Case {
    const char* what;
    int version;
    Write write;
  };
  const Case cases[] = {
      {"format 104, written by command 222", 104, Write::kCommand},
      {"format 104, written by the save manager", 104, Write::kManager},
      {"format 104, never written back", 104, Write::kNone},
      {"format 139, written by command 222", 139, Write::kCommand},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(WriteSlot(testsupport::DemoSaveFile(map, {.version = c.version})));
    SaveManager = Game_SaveManager();
    VariableStore.SetInt(kValue, 77);
    if (c.write == Write::kCommand) Run({Cmd({222, kValue, kSlot, kValue})});
    if (c.write == Write::kManager) SaveManager.WriteSlotNumber(kSlot, kValue, 77, "Save/SaveData");
    SaveManager.FlushPending();
    VariableStore.SetInt(kValue, 0);

    LoadSlotByCommand();
    EXPECT_EQ(VariableStore.GetInt(kValue), c.write == Write::kNone ? 0 : 77);
    ExpectLoadedInPlace(size);
    EXPECT_EQ(Player.X, 2 * testsupport::kDemoSaveHeroX);
  }
}

// Saves as the test-side writer lays them out, which is how earlier builds wrote them
// too, next to damaged map blocks of the same saves. The field's file stores no cells.
TEST_F(MapSizeSaveTest, SavesOfEarlierBuildsLoadAndDamagedMapBlocksAreSetAside) {
  const Size size{1100, 1000};
  ASSERT_NO_FATAL_FAILURE(MakeField(size, false));
  struct Case {
    const char* what;
    void (*shape)(map_save_blocks::StoredMap&);
    bool loads;
    int32_t last_cell;
  };
  const Case cases[] = {
      {"without cells", [](map_save_blocks::StoredMap&) {}, true, kEmptyTile},
      {"with every cell",
       [](map_save_blocks::StoredMap& m) {
         m.no_cells = false;
         m.cells.assign(3 * static_cast<size_t>(m.width) * static_cast<size_t>(m.height), kEmptyTile);
         m.cells[static_cast<size_t>(m.width) * static_cast<size_t>(m.height) - 1] = kFileTile;
       },
       true, kFileTile},
      {"a side past the largest",
       [](map_save_blocks::StoredMap& m) { m.width = static_cast<int32_t>(kMaxMapSide) + 1, m.height = 1; },
       false, 0},
      // The size asks for more cells than the rest of the file holds.
      {"cells past the file's end",
       [](map_save_blocks::StoredMap& m) {
         m.no_cells = false;
         m.cells = {kFileTile, kFileTile, kFileTile};
       },
       false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(folder_ / (std::string(kSlotFile) + ".broken"));
    map_save_blocks::StoredMap map = testsupport::DemoSaveMap();
    map.width = size.width;
    map.height = size.height;
    c.shape(map);
    const std::vector<uint8_t> save = testsupport::DemoSaveFile(map);
    ASSERT_NO_FATAL_FAILURE(WriteSlot(save));
    VariableStore.SetInt(kValue, 6);

    LoadSlotByCommand();
    if (c.loads) {
      EXPECT_EQ(VariableStore.GetInt(testsupport::kDemoSaveVariable + variable_id::kNumberSets),
                testsupport::kDemoSaveValue);
      ExpectLoadedInPlace(size, c.last_cell);
    } else {
      EXPECT_EQ(VariableStore.GetInt(kValue), 6);
      EXPECT_EQ(Firsts(), std::vector<std::string>{Localize(kDamaged)});
      EXPECT_FALSE(Exists(kSlotFile));
      EXPECT_EQ(folder_.Read(std::string(kSlotFile) + ".broken"), std::string(save.begin(), save.end()));
      // The running game goes on with its map.
      EXPECT_EQ(Map.Width(), size.width);
    }
  }
}

}  // namespace
