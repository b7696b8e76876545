// A tile layer kept as one value until a column is asked for.
#include "map/game_tile_layer.h"

#include <gtest/gtest.h>

namespace {

using Column = Game_TileLayer::Column;

TEST(TileLayer, AUniformLayerReadsItsValueUnbuiltAndBuildsOnColumnAccess) {
  Game_TileLayer layer = Game_TileLayer::Uniform(4, 3, 7);
  EXPECT_EQ(layer.size(), 4u);
  EXPECT_EQ(layer.Cell(3, 2), 7);
  for (auto [x, y] : {std::pair{4, 0}, {0, 3}, {-1, 0}, {0, -1}}) EXPECT_EQ(layer.Cell(x, y), std::nullopt);
  EXPECT_EQ(layer, Game_TileLayer(4, Column(3, 7)));
  const Game_TileLayer copy = layer;
  EXPECT_FALSE(layer.Built());
  EXPECT_FALSE(copy.Built());

  layer[1][2] = 9;
  EXPECT_TRUE(layer.Built());
  EXPECT_EQ(layer.Cell(1, 2), 9);
  EXPECT_EQ(layer.Cell(0, 0), 7);
  EXPECT_NE(layer, copy);
  EXPECT_EQ(copy[3], Column(3, 7));
}

// The game writes a cell through WritableCell: the largest layer a map file gives
// without cells is built for it; a larger unbuilt one (a save's stand-in, which the map
// file's layers replace) takes no write and stays unbuilt.
TEST(TileLayer, AWriteBuildsTheLayerUpToTheBoundAndNothingPastIt) {
  struct Case {
    const char* name;
    Game_TileLayer layer;
    int64_t x, y;
    bool written;
  };
  Case cases[] = {
      {"a small layer", Game_TileLayer::Uniform(4, 3, 7), 3, 2, true},
      {"the largest map a file gives", Game_TileLayer::Uniform(4096, 4096, 7), 4095, 4095, true},
      {"one column more", Game_TileLayer::Uniform(4097, 4096, 7), 0, 0, false},
      {"the largest sides", Game_TileLayer::Uniform(65536, 65536, 7), 65535, 65535, false},
      {"past the last column", Game_TileLayer::Uniform(4, 3, 7), 4, 0, false},
      {"past the last row", Game_TileLayer::Uniform(4, 3, 7), 0, 3, false},
      {"before the first", Game_TileLayer::Uniform(4, 3, 7), -1, 0, false},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t* cell = c.layer.WritableCell(c.x, c.y);
    EXPECT_EQ(cell != nullptr, c.written);
    EXPECT_EQ(c.layer.Built(), c.written);
    if (cell == nullptr) continue;
    *cell = 9;
    EXPECT_EQ(c.layer.Cell(c.x, c.y), 9);
    EXPECT_EQ(c.layer.Cell(0, 0), 7);
  }
  // A built layer takes writes wherever it holds a cell.
  Game_TileLayer built(2, Column(3, 7));
  built[1].pop_back();
  EXPECT_NE(built.WritableCell(1, 1), nullptr);
  EXPECT_EQ(built.WritableCell(1, 2), nullptr);
}

TEST(TileLayer, LayersAreEqualByTheirCellsHoweverKept) {
  struct Case {
    const char* name;
    Game_TileLayer a, b;
    bool equal;
  };
  Game_TileLayer ragged(2, Column(3, 7));
  ragged[1].pop_back();
  const Case cases[] = {
      {"other value", Game_TileLayer::Uniform(4, 3, 7), Game_TileLayer::Uniform(4, 3, 8), false},
      {"no rows hold no value", Game_TileLayer::Uniform(4, 0, 7), Game_TileLayer::Uniform(4, 0, 8), true},
      {"shorter columns", Game_TileLayer::Uniform(4, 3, 7), Game_TileLayer(4, Column(2, 7)), false},
      {"fewer columns", Game_TileLayer::Uniform(4, 3, 7), Game_TileLayer(3, Column(3, 7)), false},
      {"a short column", Game_TileLayer::Uniform(2, 3, 7), ragged, false},
      {"none", Game_TileLayer::Uniform(0, 5, 7), Game_TileLayer(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.a == c.b, c.equal);
    EXPECT_EQ(c.b == c.a, c.equal);
    EXPECT_FALSE(c.a.Built());
  }
}

}  // namespace
