// The demo game's first map and its tileset, read as the game reads them.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "base/data_folder.h"
#include "data/current_temp_folder.h"
#include "data/database.h"
#include "data/database_files.h"
#include "map/game_map_data.h"
#include "map/game_tileset.h"
#include "platform/testing.h"
#include "support/demo_game_writer.h"
#include "support/demo_map_writer.h"

namespace {

using namespace testsupport;

// Width and height from a PNG file's header.
std::pair<int, int> PngSize(const std::string& bytes) {
  auto be32 = [&](size_t at) {
    return (static_cast<uint8_t>(bytes.at(at)) << 24) | (static_cast<uint8_t>(bytes.at(at + 1)) << 16) |
           (static_cast<uint8_t>(bytes.at(at + 2)) << 8) | static_cast<uint8_t>(bytes.at(at + 3));
  };
  return {be32(16), be32(20)};
}

TEST(DemoMapTest, TheMapListNamesAMapThatReadsWithItsTileset) {
  CurrentTempFolder folder;
  ASSERT_TRUE(WriteDemoGame(folder.path()));
  DataFolder = "Data/";
  SystemDatabase = Game_Database();
  SystemDatabase.kind = Game_Database::kSystem;
  ASSERT_TRUE(SystemDatabase.Load("BasicData/SysDataBase"));
  const std::string file = SystemDatabase.GetString(0, 1, 0);
  EXPECT_EQ(file, kDemoMapFile);

  Game_MapData map;
  ASSERT_TRUE(map.ReadFile(file));
  EXPECT_EQ(map.Header.Width, kDemoMapWidth);
  EXPECT_EQ(map.Header.Height, kDemoMapHeight);
  ASSERT_EQ(map.Events.size(), 18u);
  EXPECT_EQ(map.Events[0].Pages.size(), 2u);

  std::vector<Game_Tileset> tilesets = InitTilesetList();
  ASSERT_EQ(LoadTileSetData(tilesets), 1);
  ASSERT_EQ(tilesets.size(), 1u);
  const Game_Tileset& t = tilesets[map.Header.TilesetNumber];
  EXPECT_EQ(t.ImageNames[0], kDemoBaseImage);
  EXPECT_EQ(t.ImageNames[1], kDemoPondImage);
  // The base image is 8 tiles wide; the pond has three frames of five patterns.
  constexpr int kTile = 32;
  EXPECT_EQ(PngSize(folder.Read(std::string("Data/") + kDemoBaseImage)).first, 8 * kTile);
  EXPECT_EQ(PngSize(folder.Read(std::string("Data/") + kDemoPondImage)), std::make_pair(3 * kTile, 5 * kTile));

  // Every kind of tile the map promises is there, with its flags.
  auto position = [](int32_t v) { return v < 100000 ? v + kBaseTilePosition : v / 100000 - 1; };
  std::set<int32_t> flags_seen;
  for (const Game_TileLayer& layer : map.Layers) {
    for (const auto& column : layer) {
      for (int32_t v : column) flags_seen.insert(t.Flags.at(static_cast<size_t>(position(v))));
    }
  }
  for (int32_t f : {kDemoWallFlags, kDemoCounterFlags, kDemoTreeTopFlags, kDemoLedgeFlags, kDemoPondFlags,
                    kDemoEavesFlags}) {
    EXPECT_TRUE(flags_seen.count(f)) << f;
  }
  EXPECT_TRUE(platform::testing::TakeMessageBoxes().empty());
}

}  // namespace
