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
