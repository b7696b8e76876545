// Passability, spot, counter and tag questions on small maps built in memory.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "data/game_settings.h"
#include "map/game_map.h"
#include "map_builder.h"

namespace map_test {
namespace {

// Positions used below: 32 floor, 33 and 34 the tiles a case gives flags, 35 a wall.
constexpr int32_t kFloor = 32;
constexpr int32_t kLeft = 33;
constexpr int32_t kRight = 34;
constexpr int32_t kWall = 35;

// A 4 x 3 map of floor with a wall tile; tiles (1, 1) and (2, 1) on layer 0 are
// kLeft and kRight, so half tiles x 2..3 and 4..5 of rows 2..3 stand on them.
Game_Map FloorMap(const std::function<void(MapBuilder&)>& set_up) {
  Game_Map map;
  MapBuilder b(map, 4, 3);
  b.Fill(0, kFloor).Tile(0, 1, 1, kLeft).Tile(0, 2, 1, kRight).Flag(kWall, kTileWall);
  set_up(b);
  return map;
}

struct PassCase {
  std::string name;
  std::function<void(MapBuilder&)> set_up;
  int32_t x, y, d, w;
  bool passable;
};

TEST(MapPassability, RuleTable) {
  auto flags = [](int32_t position, int32_t f) { return [=](MapBuilder& b) { b.Flag(position, f); }; };
  auto none = [](MapBuilder&) {};
  const PassCase cases[] = {
      // w = 1, x odd: the character straddles tiles 1 and 2.
      {"right edge of the left tile blocks", flags(kLeft, kTileBlockRight), 3, 1, 6, 1, false},
      {"right edge of the right tile does not", flags(kRight, kTileBlockRight), 3, 1, 6, 1, true},
      {"left edge of the right tile blocks", flags(kRight, kTileBlockLeft), 3, 1, 4, 1, false},
      {"left edge of the left tile does not", flags(kLeft, kTileBlockLeft), 3, 1, 4, 1, true},
      // w = 1, x even: both feet on tile 1, whose own edge bit blocks.
      {"x even, right edge", flags(kLeft, kTileBlockRight), 2, 1, 6, 1, false},
      {"x even, left edge", flags(kLeft, kTileBlockLeft), 2, 1, 4, 1, false},
      {"x even, foreign edge", flags(kLeft, kTileBlockUp), 2, 1, 6, 1, true},
      // Down blocks only from the lower half, up only from the upper half.
      {"down from the lower half", flags(kLeft, kTileBlockDown), 2, 2, 2, 1, false},
      {"down from the upper half", flags(kLeft, kTileBlockDown), 2, 1, 2, 1, true},
      {"up from the upper half", flags(kLeft, kTileBlockUp), 2, 1, 8, 1, false},
      {"up from the lower half", flags(kLeft, kTileBlockUp), 2, 2, 8, 1, true},
      // w = 2: the direction's bit blocks wherever the character stands.
      {"w 2 down from the upper half", flags(kLeft, kTileBlockDown), 2, 1, 2, 2, false},
      {"w 2 right edge of the right tile", flags(kRight, kTileBlockRight), 3, 1, 6, 2, false},
      {"w 2 other bit", flags(kLeft, kTileBlockUp), 2, 1, 2, 2, true},
      // d = 0 asks only walls, quarters and the layers below.
      {"spot over an edge", flags(kLeft, kTileBlockRight), 2, 1, 0, 1, true},
      {"spot on a wall", flags(kLeft, kTileWall), 2, 1, 0, 1, false},
      // Quarter tiles: the bits block quarters; w = 2 cannot use a partly blocked one.
      {"blocked top-left quarter", flags(kLeft, kTileQuarters | kTileBlockUp), 2, 1, 6, 1, false},
      {"free top-right quarter", flags(kLeft, kTileQuarters | kTileBlockUp), 3, 1, 6, 1, true},
      {"blocked bottom-right quarter", flags(kRight, kTileQuarters | kTileBlockDown), 4, 2, 6, 1, false},
      {"free bottom-right quarter", flags(kRight, kTileQuarters | kTileBlockDown), 4, 1, 6, 1, true},
      {"quarter tile with w 2", flags(kRight, kTileQuarters | kTileBlockDown), 4, 1, 6, 2, false},
      {"one free, one blocked quarter", flags(kLeft, kTileQuarters | 0x7), 2, 1, 0, 1, false},
      // 0x200 asks the next lower layer.
      {"0x200 over a wall",
       [](MapBuilder& b) { b.Tile(2, 1, 1, kRight).Flag(kRight, kTileTestBelow).Tile(1, 1, 1, kWall); }, 2, 1,
       0, 1, false},
      {"a 0x200 tile's own edge still blocks",
       [](MapBuilder& b) { b.Tile(2, 1, 1, kRight).Flag(kRight, kTileTestBelow | kTileBlockRight); }, 2, 1, 6,
       1, false},
      {"0x200 reaches the floor", [](MapBuilder& b) { b.Tile(2, 1, 1, kRight).Flag(kRight, kTileTestBelow); },
       2, 1, 6, 1, true},
      {"0x200 on a free quarter still looks below",
       [](MapBuilder& b) {
         b.Tile(1, 1, 1, kRight).Flag(kRight, kTileQuarters | kTileTestBelow).Flag(kLeft, kTileWall);
       },
       3, 1, 0, 1, false},
      {"0x200 on layer 0 passes", flags(kLeft, kTileTestBelow), 2, 1, 0, 1, true},
      // An all-empty cell tests position 0.
      {"empty cell, position 0 a wall", [](MapBuilder& b) { b.Fill(0, 0).Flag(0, kTileWall); }, 0, 0, 0, 1,
       false},
      {"empty cell, position 0 free", [](MapBuilder& b) { b.Fill(0, 0); }, 0, 0, 0, 1, true},
      // Outside the map.
      {"left of the map", none, -1, 1, 0, 1, false},
      {"right column past the map", none, 7, 1, 0, 1, false},
      {"last column", none, 6, 1, 0, 1, true},
      {"below the map", none, 0, 5, 0, 1, false},
      {"above the map", none, 0, -2, 0, 1, false},
      {"left of a looping map", [](MapBuilder& b) { b.Tile(0, 3, 0, kWall); }, -4, -1, 0, 1, true},
      {"looping wraps to the far side's wall", [](MapBuilder& b) { b.Tile(0, 3, 0, kWall); }, -2, -1, 0, 1,
       false},
      // Positions the flag list does not hold.
      {"position past the flags", [](MapBuilder& b) { b.Tile(0, 0, 0, 500); }, 0, -1, 0, 1, false},
      {"negative position", [](MapBuilder& b) { b.Tile(0, 0, 0, -68); }, 0, -1, 0, 1, false},
  };
  for (const PassCase& c : cases) {
    SCOPED_TRACE(c.name);
    Game_Map map = FloorMap(c.set_up);
    if (c.name.find("loop") != std::string::npos) map.LoopHorizontal = map.LoopVertical = 1;
    const bool upper_built = map.Data.Layers[2].Built();
    EXPECT_EQ(map.IsPassable(c.x, c.y, c.d, c.w), c.passable);
    // A layer nothing wrote reads as empty and stays unbuilt.
    EXPECT_EQ(map.Data.Layers[2].Built(), upper_built);
  }
}

TEST(MapTiles, TileIndexWrapsAndNeverDividesByZero) {
  Game_Map map;
  MapBuilder(map, 3, 2).Tile(1, 2, 1, 40).Tile(1, 0, 0, 7);
  EXPECT_EQ(map.TileIndex(5, 3, 1), 40);
  EXPECT_EQ(map.TileIndex(-1, -1, 1), 40);  // the far corner
  EXPECT_EQ(map.TileIndex(6, 4, 1), 7);     // one map further
  EXPECT_EQ(map.TileIndex(0, 0, 0), 0);
  // Layers smaller than the header (a reloaded file, a save's size) read as empty.
  map.Data.Header.Width = 30;
  EXPECT_EQ(map.TileIndex(20, 0, 1), 0);
  map.Data.Layers.clear();
  EXPECT_EQ(map.TileIndex(0, 0, 1), 0);
  map.Data.Header.Width = 0;
  EXPECT_EQ(map.TileIndex(5, 5, 1), 0);
  EXPECT_FALSE(map.IsPassable(0, 0, 0, 1));
}

// Half tiles x 4..5, y 2..3 are tile (2, 1).
TEST(MapTiles, SpotPassability) {
  struct Case {
    const char* name;
    int32_t upper;  // flags of a layer-1 tile over a wall on layer 0
    int32_t x, y;
    bool passable;
  };
  const Case cases[] = {
      {"0x10 looks through to the wall", kTileSeeThrough, 4, 2, false},
      {"0x200 looks through to the wall", kTileTestBelow, 4, 2, false},
      {"a plain tile hides the wall", 0, 4, 2, true},
      {"a see-through quarter tile decides itself: blocked quarter",
       kTileQuarters | kTileSeeThrough | kTileBlockUp, 4, 2, false},
      {"a see-through quarter tile decides itself: free quarter",
       kTileQuarters | kTileSeeThrough | kTileBlockUp, 5, 2, true},
      {"0x200 looks through a quarter tile", kTileQuarters | kTileTestBelow, 5, 2, false},
      {"quarter bottom-left", kTileQuarters | kTileBlockLeft, 4, 3, false},
      {"quarter bottom-right", kTileQuarters | kTileBlockDown, 5, 3, false},
      {"quarter top-right", kTileQuarters | kTileBlockRight, 5, 2, false},
      {"a wall on top", kTileWall, 4, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game_Map map;
    MapBuilder(map, 4, 3)
        .Tile(0, 2, 1, kWall)
        .Flag(kWall, kTileWall)
        .Tile(1, 2, 1, kLeft)
        .Flag(kLeft, c.upper);
    EXPECT_EQ(map.IsSpotPassable(c.x, c.y), c.passable);
  }
  Game_Map map;
  MapBuilder(map, 4, 3).Tile(0, 0, 0, 900);
  EXPECT_FALSE(map.IsSpotPassable(0, 0));  // past the flag list
  EXPECT_TRUE(map.IsSpotPassable(7, 5));
  EXPECT_FALSE(map.IsSpotPassable(8, 0));  // outside
  map.LoopHorizontal = 1;
  EXPECT_FALSE(map.IsSpotPassable(8, 0));  // wraps onto the bad cell
}

class MapSettingTest : public ::testing::Test {
 protected:
  void TearDown() override { Game_Settings::SetByte(8, saved_); }
  int8_t saved_ = Game_Settings::GetByte(8);
};

// The counter is tile (2, 1): half tiles x 4..5, y 2..3.
TEST_F(MapSettingTest, CountersByStepSetting) {
  struct Case {
    int8_t whole_tiles;
    int32_t x, y;
    bool counter;
  };
  const Case cases[] = {
      {1, 4, 2, true}, {1, 3, 2, false}, {1, 5, 3, true},  {0, 3, 2, true},
      {0, 6, 1, true}, {0, 2, 1, false}, {0, 7, 1, false}, {0, 4, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.whole_tiles} << " (" << c.x << ", " << c.y << ")");
    Game_Settings::SetByte(8, c.whole_tiles);
    Game_Map map;
    MapBuilder(map, 4, 3).Tile(1, 2, 1, kLeft).Flag(kLeft, kTileCounter);
    EXPECT_EQ(map.IsCounterAt(c.x, c.y), c.counter);
  }
  // Empty tiles count like any other; positions past the list hold no counter.
  Game_Settings::SetByte(8, 1);
  Game_Map map;
  MapBuilder(map, 4, 3).Flag(0, kTileCounter).Tile(0, 3, 2, 700);
  EXPECT_TRUE(map.IsCounterAt(0, 0));
  Game_Settings::SetByte(8, 0);
  map.Flags[0] = 0;
  EXPECT_FALSE(map.IsCounterAt(6, 4));
  map.CurrentMapNumber = -1;
  map.Flags[0] = kTileCounter;
  EXPECT_FALSE(map.IsCounterAt(0, 0));
}

TEST(MapTiles, TagUnderTheFeet) {
  Game_Map map;
  // Feet of a character at (2, 1): half tiles (2, 2) and (3, 2), both on tile (1, 1);
  // at (3, 1) they stand on tiles (1, 1) and (2, 1).
  MapBuilder(map, 4, 3).Tile(0, 1, 1, kLeft).Tile(0, 2, 1, kRight).Tag(kLeft, 5).Tag(kRight, 9);
  EXPECT_EQ(map.TileTagAt(2, 1), 5);
  EXPECT_EQ(map.TileTagAt(3, 1), 9);
  // A higher layer with any tag decides, even a smaller one.
  map.Data.Layers[1][2][1] = CellFor(kWall);
  map.Tags[kWall] = 2;
  EXPECT_EQ(map.TileTagAt(3, 1), 2);
  map.Data.Layers[1][1][1] = CellFor(800);  // past the tag list: 0
  EXPECT_EQ(map.TileTagAt(2, 1), 5);
  map.CurrentMapNumber = -1;
  EXPECT_EQ(map.TileTagAt(3, 1), 0);
}

}  // namespace
}  // namespace map_test
