#pragma once
// Interpreter tests on a map loaded as the game loads it: a tileset file, a system
// database whose map list names "m1.map", and that map file, all written by the
// test-side writers into the data folder and read back through the game's loaders.
// The data version and the settings' UTF-8 flag can be set per test and are restored.

#include <string>
#include <vector>

#include "base/shell_globals.h"
#include "data/database.h"
#include "data/database_files.h"
#include "data/game_settings.h"
#include "interpreter_fixture.h"
#include "map/game_map.h"
#include "map/game_tileset.h"
#include "support/database_writer.h"
#include "support/map_file_writer.h"
#include "support/map_list_writer.h"
#include "support/tileset_file_writer.h"

namespace test_support {

class LiveMapTest : public InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    data_version_ = Game_Settings::GetValue(kSettingValueDataVersion);
    utf8_ = Game_Settings::Utf8Flag;
    test_play_ = TestPlayMode;
    for (int b : kTouchedBytes) bytes_.push_back(Game_Settings::GetByte(b));
    PositionCheckOff = 0;
  }
  void TearDown() override {
    Game_Settings::SetValue(kSettingValueDataVersion, data_version_);
    Game_Settings::Utf8Flag = utf8_;
    TestPlayMode = test_play_;
    for (size_t i = 0; i < bytes_.size(); ++i) Game_Settings::SetByte(kTouchedBytes[i], bytes_[i]);
    PositionCheckOff = 0;
    SystemDatabase = Game_Database();
    SystemDatabase.kind = Game_Database::kSystem;
    InterpreterTest::TearDown();
  }

  static void DataVersion(int16_t version, int utf8 = 1) {
    Game_Settings::SetValue(kSettingValueDataVersion, version);
    Game_Settings::Utf8Flag = utf8;
  }

  // Writes the files and loads map 1 with tileset 0, as a map change does.
  void LoadMap(const testsupport::StoredMap& map, const testsupport::StoredTileset& tileset,
               int32_t loop = 0) {
    ASSERT_TRUE(testsupport::WriteFileBytes(folder_ / ("Data/" + std::string(kTileSetFilePath)),
                                            testsupport::TilesetFile({tileset})));
    ASSERT_TRUE(testsupport::WriteFileBytes(folder_ / "Data/m1.map", testsupport::MapFile(map)));
    MapListRow row;
    row.file = "m1.map";
    row.loop = loop;
    const std::vector<database_writer::StoredType> types = {MapListType({{}, row})};
    ASSERT_TRUE(database_writer::WriteDatabaseFiles(
        folder_ / "Data/", kSystemDatabaseBase, database_writer::DatFile(types),
        database_writer::ProjectFile(std::vector<database_writer::StoredDefinition>(types.size()))));
    SystemDatabase = Game_Database();
    SystemDatabase.kind = Game_Database::kSystem;
    ASSERT_EQ(SystemDatabase.Load(kSystemDatabaseBase), 1);
    Map.TileSets = InitTilesetList();
    ASSERT_EQ(LoadTileSetData(Map.TileSets), 1);
    Map.LoadMap(1);
    ASSERT_EQ(Map.CurrentMapNumber, 1);
    ASSERT_EQ(Screen.SceneState, 1);
  }

  // A tileset of `positions` tile positions whose flags and tags are all 0.
  static testsupport::StoredTileset PlainTileset(size_t positions = 64) {
    testsupport::StoredTileset t;
    t.name = "plain";
    t.tags.assign(positions, 0);
    t.flags.assign(positions, 0);
    return t;
  }

 private:
  // Setting bytes 7, 8, 9 and 17, which the map commands read.
  static constexpr int kTouchedBytes[] = {7, 8, 9, 17};
  int16_t data_version_ = 0;
  int utf8_ = 0;
  int32_t test_play_ = 0;
  std::vector<int8_t> bytes_;
};

}  // namespace test_support
