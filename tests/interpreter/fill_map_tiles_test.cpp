// The map tile fill: the fill, the reshaped border ring, the clip and the guards, the
// tile numbering of literals and variables, and the autotile shapes themselves.
#include <climits>
#include <vector>

#include "interpreter/autotile_patterns.h"
#include "live_map_fixture.h"

namespace {

using test_support::NormalVariable;

constexpr int32_t kCommand = 242;
// The filler has to differ from 0, because 0 is a real base tile: a fill with literal 8 writes it.
constexpr int32_t kEmpty = 100000;

// The digits stand for top-left, top-right, bottom-left and bottom-right, from the thousands down.
// A quarter is 0 without a matching edge, 1 with only the vertical one, 2 with only the horizontal
// one, 3 with both and 4 with the corner as well. The top-left block thus gives 4, 1, 2, 0. A
// corner without both its edges counts for nothing, and the centre is ignored.
TEST(AutotileQuarterPatternsTest, OneDigitPerQuarter) {
  struct Case {
    const char* what;
    AutotileNeighbours same;
    int32_t patterns;
  };
  // Rows: top-left, top, top-right / left, centre, right / bottom-left, bottom, bottom-right.
  const Case cases[] = {
      {"all the same", {1, 1, 1, 1, 1, 1, 1, 1, 1}, 4444},
      {"none", {0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
      {"only the centre", {0, 0, 0, 0, 1, 0, 0, 0, 0}, 0},
      {"edges without corners", {0, 1, 0, 1, 0, 1, 0, 1, 0}, 3333},
      {"corners without edges", {1, 0, 1, 0, 0, 0, 1, 0, 1}, 0},
      {"top", {0, 1, 0, 0, 0, 0, 0, 0, 0}, 1100},
      {"bottom", {0, 0, 0, 0, 0, 0, 0, 1, 0}, 11},
      {"left", {0, 0, 0, 1, 0, 0, 0, 0, 0}, 2020},
      {"right", {0, 0, 0, 0, 0, 1, 0, 0, 0}, 202},
      {"top-left block", {1, 1, 0, 1, 0, 0, 0, 0, 0}, 4120},
      {"top-right block", {0, 1, 1, 0, 0, 1, 0, 0, 0}, 1402},
      {"bottom-left block", {0, 0, 0, 1, 0, 0, 1, 1, 0}, 2041},
      {"bottom-right block", {0, 0, 0, 0, 0, 1, 0, 1, 1}, 214},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(AutotileQuarterPatterns(c.same), c.patterns);
  }
}

// A 10 x 10 map whose layers are all empty, with 64 tile positions.
class FillMapTilesTest : public test_support::LiveMapTest {
 protected:
  // The tests share this starting map, so the expected cells depend only on the fills a test
  // makes. Version 230 is set here because the data version decides how a variable's tile position
  // is read.
  void SetUp() override {
    LiveMapTest::SetUp();
    testsupport::StoredMap map;
    map.width = map.height = 10;
    map.tiles = testsupport::TileBlock(std::vector<std::vector<std::vector<int32_t>>>(
        3, std::vector<std::vector<int32_t>>(10, std::vector<int32_t>(10, kEmpty))));
    LoadMap(map, PlainTileset());
    DataVersion(230);
  }
  // The command counts layers from 1, while Cell takes the index in storage: a fill of layer 2
  // shows up in Layers[1], the default of Cell.
  static void Fill(int32_t layer, int32_t x, int32_t y, int32_t w, int32_t h, int32_t tile) {
    RunAsMapEvent({Command({kCommand, layer, x, y, w, h, tile})});
  }
  // Storage is indexed by column first, then row; at() throws on a cell outside it instead of
  // reading past the end.
  static int32_t Cell(int x, int y, int layer = 1) { return Map.Data.Layers.at(layer).at(x).at(y); }
};

TEST_F(FillMapTilesTest, ABlockOfAnAutotileJoinsUpAndLeavesItsSurroundings) {
  const std::vector<Game_TileLayer> before = Map.Data.Layers;
  Fill(2, 4, 4, 3, 3, 5);
  // Literal 5 writes 600,000 plus the four quarter digits. The first cell has the same tile to its
  // right, below and diagonally between: 0 top-left, 2 top-right, 1 bottom-left, 4 bottom-right,
  // so 600214. The rows of the table are y.
  const int32_t block[3][3] = {{600214, 602244, 602041}, {601414, 604444, 604141}, {601402, 604422, 604120}};
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(testing::Message() << 4 + i << ", " << 4 + j);
      EXPECT_EQ(Cell(4 + i, 4 + j), block[j][i]);
    }
  }
  EXPECT_EQ(Cell(3, 3), kEmpty);
  EXPECT_EQ(Cell(7, 7), kEmpty);
  EXPECT_EQ(Map.Data.Layers[0], before[0]);
  EXPECT_EQ(Map.Data.Layers[2], before[2]);
}

TEST_F(FillMapTilesTest, SingleCellsCountTheOutsideAsTheSameAutotile) {
  Fill(2, 5, 5, 1, 1, 5);
  EXPECT_EQ(Cell(5, 5), 600000);
  Fill(2, 0, 0, 1, 1, 5);
  // At corner (0, 0) everything above and to the left is outside and counts as the same: quarters
  // 4, 1, 2 and 0.
  EXPECT_EQ(Cell(0, 0), 604120);
  Fill(2, 9, 9, 1, 1, 5);
  EXPECT_EQ(Cell(9, 9), 600214);
}

TEST_F(FillMapTilesTest, ABaseTileBesideAnAutotileAreaReshapesItsBorder) {
  Fill(2, 4, 4, 3, 3, 5);
  // Literal 16 is tile position 40, base tile 8.
  Fill(2, 6, 4, 1, 3, 16);
  EXPECT_EQ(Cell(6, 5), 8);
  // Column 5 takes the shapes column 6 had as the right edge of the block, although this fill
  // never covered it: the ring of cells around the rectangle is worked out again.
  EXPECT_EQ(Cell(5, 4), 602041);
  EXPECT_EQ(Cell(5, 5), 604141);
  EXPECT_EQ(Cell(5, 6), 604120);
  // Beyond the ring nothing changes.
  EXPECT_EQ(Cell(4, 5), 601414);
}

TEST_F(FillMapTilesTest, RectanglesAreClippedAtTheRightAndBottomEdges) {
  // Only columns and rows 8 and 9 are left of the 5 x 5 rectangle. Its lower right cell gets 4444,
  // as the outside counts as the same tile.
  Fill(2, 8, 8, 5, 5, 5);
  EXPECT_EQ(Cell(8, 8), 600214);
  EXPECT_EQ(Cell(9, 9), 604444);
  EXPECT_EQ(Cell(7, 7), kEmpty);
  // Sizes that large only come from variables.
  VariableStore.NumberSets[0][3] = INT_MAX;
  Fill(3, 0, 0, NormalVariable(3), NormalVariable(3), 5);
  for (int x = 0; x < 10; ++x) {
    for (int y = 0; y < 10; ++y) EXPECT_EQ(Cell(x, y, 2), 604444) << x << ", " << y;
  }
}

TEST_F(FillMapTilesTest, OutOfRangeArgumentsLeaveTheLayersAlone) {
  // Whole layers are compared, so a stray write anywhere on the map would show, not just one in
  // the rectangle.
  const std::vector<Game_TileLayer> before = Map.Data.Layers;
  VariableStore.NumberSets[0][3] = INT_MAX;
  // A negative position has to come from a variable, since negative literals have a numbering of
  // their own and can name an autotile.
  VariableStore.NumberSets[0][4] = -1;
  struct Case {
    const char* what;
    int32_t layer, x, y, w, h, tile;
  };
  // Literal 40 is tile position 64, one past the last of the 64 flags. The smallest corner ends at
  // INT_MIN + INT_MAX = -1, so even the largest size does not reach column 0.
  const Case cases[] = {
      {"layer 0", 0, 1, 1, 2, 2, 5},
      {"layer 4", 4, 1, 1, 2, 2, 5},
      {"x -1", 2, -1, 1, 2, 2, 5},
      {"y -1", 2, 1, -1, 2, 2, 5},
      {"x past the map", 2, 10, 1, 2, 2, 5},
      {"y past the map", 2, 1, 10, 2, 2, 5},
      {"past the flag list", 2, 1, 1, 2, 2, 40},
      {"a negative tile position", 2, 1, 1, 2, 2, NormalVariable(4)},
      {"the smallest corner", 2, INT_MIN, INT_MIN, NormalVariable(3), NormalVariable(3), 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fill(c.layer, c.x, c.y, c.w, c.h, c.tile);
    EXPECT_EQ(Map.Data.Layers, before);
  }
  // An empty or negative size fills nothing; the ring around it has no autotile yet.
  Fill(2, 3, 3, 0, 4, 5);
  Fill(2, 3, 3, INT_MIN, INT_MIN, 5);
  EXPECT_EQ(Map.Data.Layers, before);
}

TEST_F(FillMapTilesTest, LiteralsAreChipNumbersAndVariablesTilePositions) {
  struct Case {
    const char* what;
    int16_t version;
    int utf8;
    int32_t tile;
    int32_t cell;
  };
  VariableStore.NumberSets[0][1] = 8;
  VariableStore.NumberSets[0][2] = 20;
  // Literal 8 is tile position 32, where the base tiles begin in the newer layout, hence cell 0.
  // Variable 20 is still an autotile there, but with older or code-page data the base tiles begin
  // at 16, so it is base tile 20 - 16 = 4. The newer layout needs both version 230 and UTF-8.
  const Case cases[] = {
      {"literal 8", 230, 1, 8, 0},
      {"variable 8", 230, 1, NormalVariable(1), 900000},
      {"variable 20, older data", 229, 1, NormalVariable(2), 4},
      {"variable 20, code-page data", 230, 0, NormalVariable(2), 4},
      {"variable 20, UTF-8 data", 230, 1, NormalVariable(2), 2100000},
      {"literal -11", 230, 1, -11, 900000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataVersion(c.version, c.utf8);
    Fill(2, 5, 5, 1, 1, c.tile);
    // A lone autotile cell has no neighbour of its kind: every quarter is pattern 0.
    EXPECT_EQ(Cell(5, 5), c.cell);
  }
}

TEST_F(FillMapTilesTest, TheTileChangeFlagOnlyInThePerPositionLayout) {
  Screen.TilemapRedraw = 0;
  SystemState.CustomTileImages = 0;
  Fill(2, 1, 1, 1, 1, 5);
  // The same fill runs twice, so only CustomTileImages can make the difference in the flag.
  EXPECT_EQ(Screen.TilemapRedraw, 0);
  SystemState.CustomTileImages = 1;
  Fill(2, 1, 1, 1, 1, 5);
  EXPECT_EQ(Screen.TilemapRedraw, 1);
  SystemState.CustomTileImages = 0;
}

TEST_F(FillMapTilesTest, CellsBeyondALayersStorageAreSkipped) {
  // A save loaded without its layers: layer 1 holds five columns of three rows.
  Map.Data.Layers[1].assign(5, std::vector<int32_t>(3, kEmpty));
  // The rectangle covers columns 3 to 6 and rows 1 to 4, but storage ends after column 4 and row
  // 2. The part that exists is filled and the vectors must not grow.
  Fill(2, 3, 1, 4, 4, 5);
  EXPECT_EQ(Map.Data.Layers[1].size(), 5u);
  EXPECT_EQ(Map.Data.Layers[1][4].size(), 3u);
  // Dividing by 100,000 drops the quarter digits and leaves the autotile, so the check does not
  // depend on the shape.
  EXPECT_EQ(Cell(3, 1) / 100000, 6);
  EXPECT_EQ(Cell(4, 2) / 100000, 6);
  Map.Data.Layers.resize(1);
  // Layer 2 is a valid number for the command but has no storage at all now.
  Fill(2, 0, 0, 10, 10, 5);
  EXPECT_EQ(Map.Data.Layers.size(), 1u);
}

}  // namespace
