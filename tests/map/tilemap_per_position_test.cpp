// The per-position drawing mode: images, frames, offsets and sizes from the map setting
// lists, its empty values, its zoom-aware visible range and its empty-run table.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "tilemap_fixture.h"

namespace map_test {
namespace {

using Drawn = std::vector<DrawnImage>;

// Entries of the map setting lists: base tile v is entry v + 33, autotile N entry N.
constexpr size_t kBaseTileZero = 33;
constexpr size_t kAutotileTwo = 2;

class TilemapPerPositionTest : public TilemapTest {
 protected:
  void SetUp() override {
    TilemapTest::SetUp();
    SystemState.CustomTileImages = 1;
    // Two frames of 16 x 20, and one of 16 x 16.
    WriteImage("flower.png", std::vector<uint32_t>(16 * 40, 0xFFE04080), 16, 40);
    WriteImage("pool.png", std::vector<uint32_t>(16 * 16, 0xFF2060E0), 16, 16);
    Entry(kBaseTileZero, "flower.png", 3, -2, 2, 10);
    Entry(kAutotileTwo, "pool.png", 0, 0, 1, 1);
  }
  // As the script's map setting stores one: every list grown to the entry.
  static void Entry(size_t i, const std::string& name, int32_t x, int32_t y, int32_t frames, int32_t period) {
    SystemState.TileImageNames.resize(std::max(SystemState.TileImageNames.size(), i + 1));
    for (auto* list : {&SystemState.TileImageListA, &SystemState.TileImageListB, &SystemState.TileImageSizes,
                       &SystemState.TileImageListC, &SystemState.TileImageListD}) {
      list->resize(SystemState.TileImageNames.size());
    }
    SystemState.TileImageNames[i] = name;
    SystemState.TileImageListA[i] = x;
    SystemState.TileImageListB[i] = y;
    SystemState.TileImageListC[i] = frames;
    SystemState.TileImageListD[i] = period;
  }
};

TEST_F(TilemapPerPositionTest, EachPositionDrawsItsFrameByPeriodAtItsOffset) {
  Build(4, 3);
  Set(0, 1, 1, Base(0));
  Set(1, 2, 1, Autotile(2, 1234));
  Game_Tilemap tilemap;
  EXPECT_EQ(SystemState.TileImageSizes[kBaseTileZero], 16 * 10000 + 20);
  EXPECT_EQ(SystemState.TileImageSizes[kAutotileTwo], 16 * 10000 + 16);
  EXPECT_EQ(tilemap.PerPositionFrames[kBaseTileZero].size(), 2u);
  for (int32_t counter : {0, 9, 10, 20}) {
    SCOPED_TRACE(counter);
    Map.FrameCounter = counter;
    const int frame_element = counter / 10 % 2 + 1;
    EXPECT_EQ(Logged([&] { DrawFrame(tilemap); }),
              (Drawn{At("flower.png", frame_element, 16 + 3, 16 - 2), At("pool.png", 1, 32, 16)}));
  }
}

TEST_F(TilemapPerPositionTest, EmptyValuesMissingEntriesAndShortListsDrawNothing) {
  WriteImage("plain.png", std::vector<uint32_t>(16 * 16, 0xFF808080), 16, 16);
  Entry(1, "plain.png", 0, 0, 1, 1);
  Entry(kBaseTileZero + 5, "plain.png", 0, 0, 1, 1);
  SystemState.TileImageListD.resize(kBaseTileZero + 5);  // no period for base tile 5
  struct Case {
    const char* what;
    int32_t value;
    size_t drawn;
  };
  const Case cases[] = {
      {"autotile 1 with its own image", Autotile(1, 1111), 1},
      {"the empty value", kEmpty, 0},
      {"the empty pattern", Autotile(1, 4444), 0},
      {"a position past the lists", Base(40), 0},
      {"an entry without a name", Autotile(3, 0), 0},
      {"an entry missing from one list", Base(5), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Build(2, 2);
    Set(0, 0, 0, c.value);
    Game_Tilemap tilemap;
    EXPECT_EQ(Logged([&] { DrawFrame(tilemap); }).size(), c.drawn);
  }
}

TEST_F(TilemapPerPositionTest, PriorityComesFromTheEntryAfterThePosition) {
  Build(2, 1).Flag(kBaseTileZero + 1, 0x10);
  Set(0, 0, 0, Base(0));
  Game_Tilemap tilemap;
  Screen.MapDrawCache[0] = Game_ScreenRecord::kMapDrawCacheInvalid;
  EXPECT_EQ(Logged([&] { tilemap.Draw(0, -1); }), Drawn{});
  EXPECT_EQ(Logged([&] { tilemap.Draw(2, -1); }).size(), 1u);
}

TEST_F(TilemapPerPositionTest, ScaledFramesStretchOntoTheirSizeWithFractionalCorners) {
  Build(4, 3);
  Set(0, 1, 1, Base(0));
  Map.ZoomCurrentPercent = 150;
  Map.ZoomCurrentX = 5;
  Map.ZoomCurrentY = 3;
  Game_Tilemap tilemap;
  // (19, 14) to (35, 34), moved from (5, 3) by half their distance.
  EXPECT_EQ(Logged([&] { DrawFrame(tilemap); }),
            (Drawn{{"flower.png", 1, "DrawImageStretchedF", {26, 19.5, 50, 49.5}}}));
}

TEST_F(TilemapPerPositionTest, TheVisibleRangeFollowsTheZoom) {
  Build(4, 3);
  struct Case {
    int32_t zoom, centre_x, centre_y;
    std::array<int32_t, 6> range;
  };
  const Case cases[] = {
      {100, 0, 0, {-1, 7, -11, 6, 1, 11}},
      {50, 32, 24, {-4, 12, -13, 10, 4, 13}},
      {5, 32, 24, {-43, 107, -49, 101, 43, 49}},  // cut to 75 either side of the middle
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom);
    Map.ZoomCurrentPercent = c.zoom;
    Map.ZoomCurrentX = c.centre_x;
    Map.ZoomCurrentY = c.centre_y;
    Game_Tilemap tilemap;
    DrawFrame(tilemap);
    EXPECT_EQ(Screen.MapDrawCache, c.range);
  }
}

TEST_F(TilemapPerPositionTest, TileChangesShowOnceTheTileChangeFlagIsSet) {
  Build(4, 3);
  Game_Tilemap tilemap;
  DrawFrame(tilemap);
  EXPECT_EQ(Screen.TilemapRedraw, 0);
  // The empty-run table still skips the cell.
  Set(1, 2, 2, Base(0));
  EXPECT_EQ(Logged([&] { DrawFrame(tilemap); }), Drawn{});
  Screen.TilemapRedraw = 1;
  EXPECT_EQ(Logged([&] { DrawFrame(tilemap); }), (Drawn{At("flower.png", 1, 32 + 3, 32 - 2)}));
  EXPECT_EQ(Screen.TilemapRedraw, 0);
  // A view one cell on rebuilds it as well.
  Set(1, 3, 2, Base(0));
  EXPECT_EQ(Logged([&] { DrawFrame(tilemap, 16, 0); }),
            (Drawn{At("flower.png", 1, 16 + 3, 32 - 2), At("flower.png", 1, 32 + 3, 32 - 2)}));
}

}  // namespace
}  // namespace map_test
