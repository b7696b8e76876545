// The view of the game map frame by frame: scrolling, shake, zoom, the frame counter.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "base/start_up_values.h"
#include "data/game_settings.h"
#include "interpreter/common_events.h"
#include "map/game_map.h"
#include "map_builder.h"
#include "state/game_screen.h"

namespace map_test {
namespace {

class MapViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TileSize = 32;
    ScreenWidth = 640;
    ScreenHeight = 480;
    ScreenScale = 1;
    FrameFactor = 1;
  }
  void TearDown() override {
    TileSize = tile_size_;
    ScreenWidth = width_;
    ScreenHeight = height_;
    ScreenScale = scale_;
    FrameFactor = frame_factor_;
    Game_Settings::SetByte(0, byte0_);
    SaveLoadedByEvent = 0;
  }
  // The scroll after each of `frames` updates on one axis.
  static std::vector<int32_t> ScrollXs(Game_Map& map, int frames) {
    std::vector<int32_t> out;
    for (int i = 0; i < frames; ++i) {
      map.Update();
      out.push_back(map.ScrollX);
    }
    return out;
  }

 private:
  int32_t tile_size_ = TileSize, width_ = ScreenWidth, height_ = ScreenHeight, scale_ = ScreenScale;
  int32_t frame_factor_ = FrameFactor;
  int8_t byte0_ = Game_Settings::GetByte(0);
};

TEST_F(MapViewTest, StartScrollSharesTheSpeedAlongTheLine) {
  struct Case {
    int32_t dx, dy, speed;
    int32_t direction_x, direction_y, remain_x, remain_y, step_x, step_y;
  };
  const Case cases[] = {
      {300, 0, 4, 6, 8, 300, 0, 32, 1},
      {0, 0, 5, 4, 8, 0, 0, 1, 1},
      {100, 100, 2, 6, 2, 100, 100, 5, 5},          // 8 x 100 / 141.4
      {-50, -20, 9, 4, 8, 50, 20, 475, 190},        // 2^9 along the line
      {100, -300, 8, 6, 8, 100, 300, 2023, 18214},  // more than the whole distance at once
      {INT_MIN, 0, 40, 4, 8, INT_MAX, 0, INT_MAX, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy << " at " << c.speed);
    Game_Map map;
    map.StartScroll(c.dx, c.dy, c.speed);
    EXPECT_EQ(map.ScrollDirectionX, c.direction_x);
    EXPECT_EQ(map.ScrollDirectionY, c.direction_y);
    EXPECT_EQ(map.ScrollRemainX, c.remain_x);
    EXPECT_EQ(map.ScrollRemainY, c.remain_y);
    EXPECT_EQ(map.ScrollStepX, c.step_x);
    EXPECT_EQ(map.ScrollStepY, c.step_y);
  }
}

TEST_F(MapViewTest, ScrollRunsStepByStepAndKeepsToThePlainMap) {
  Game_Map map;
  MapBuilder(map, 100, 20);
  map.StartScroll(300, 0, 4);
  const std::vector<int32_t> xs = ScrollXs(map, 11);
  EXPECT_EQ(xs[8], 9 * 32);
  EXPECT_EQ(xs[9], 300);
  EXPECT_EQ(xs[10], 300);
  EXPECT_EQ(map.ScrollRemainX, 0);
  EXPECT_EQ(map.ScrollY, 0);

  // 30 tiles: at most (960 - 640) x 4 to the right, 0 to the left.
  MapBuilder(map, 30, 20);
  map.ScrollX = 1250;
  map.StartScroll(100, 0, 8);
  EXPECT_EQ(ScrollXs(map, 1), std::vector<int32_t>{1280});
  map.StartScroll(-1300, 0, 8);
  EXPECT_EQ(ScrollXs(map, 1), std::vector<int32_t>{0});
  // A map smaller than the screen stays at 0 either way.
  MapBuilder(map, 5, 5);
  map.ScrollY = 0;
  map.StartScroll(0, 100, 8);
  map.Update();
  EXPECT_EQ(map.ScrollY, 0);
}

TEST_F(MapViewTest, LoopingMapsWrapLeftButOnlyAddRight) {
  Game_Map map;
  MapBuilder(map, 10, 10);  // 1280 quarter pixels around
  map.LoopHorizontal = 1;
  map.ScrollX = 40;
  map.StartScroll(-100, 0, 4);
  EXPECT_EQ(ScrollXs(map, 4), (std::vector<int32_t>{8, 1256, 1224, 1220}));
  map.StartScroll(100, 0, 8);
  EXPECT_EQ(ScrollXs(map, 1), std::vector<int32_t>{1320});
  // The same scroll on a plain map stops at its edge.
  map.LoopHorizontal = 0;
  map.ScrollX = 40;
  map.StartScroll(-100, 0, 4);
  EXPECT_EQ(ScrollXs(map, 3), (std::vector<int32_t>{8, 0, 0}));
}

TEST_F(MapViewTest, ShakeFrames) {
  Game_Settings::SetByte(0, 32);
  Game_Map map;
  // delta = speed x power x direction x 64 / F / 10 = 64; it turns past power x 128.
  map.ShakeX = {5, 2, 100000, 0, 1};
  std::vector<int32_t> offsets;
  for (int i = 0; i < 24; ++i) {
    map.Update();
    offsets.push_back(map.ShakeX.Offset);
  }
  EXPECT_EQ(std::vector<int32_t>(offsets.begin(), offsets.begin() + 12),
            (std::vector<int32_t>{64, 128, 192, 256, 320, 384, 448, 512, 576, 640, 704, 640}));
  EXPECT_EQ(map.ShakeX.Duration, 100000);  // endless
  EXPECT_EQ(map.ShakePixelsX, 32 * offsets.back() / 2048);

  // Once the duration is out the shake goes on until it passes the centre, and stops.
  map.ShakeX = {5, 2, 2, -100, -1};
  std::vector<int32_t> ending;
  for (int i = 0; i < 30 && (map.ShakeX.Offset != 0 || i == 0); ++i) {
    map.Update();
    ending.push_back(map.ShakeX.Offset);
  }
  EXPECT_EQ(ending.front(), -164);
  EXPECT_EQ(map.ShakeX.Duration, 0);
  EXPECT_EQ(ending.back(), 0);
  EXPECT_EQ(ending[ending.size() - 2], -36);  // -36 + 64 would cross: the centre instead
  map.Update();
  EXPECT_EQ(map.ShakeX.Offset, 0);

  // The frame step divides the delta; pixels round toward zero.
  FrameFactor = 2;
  map.ShakeY = {5, 2, 10, -70, -1};
  map.Update();
  EXPECT_EQ(map.ShakeY.Offset, -102);
  EXPECT_EQ(map.ShakePixelsY, -1);

  // Stored values of any size neither overflow nor wrap.
  map.ShakeY = {INT_MAX, INT_MAX, 5, INT_MAX, 1};
  map.Update();
  EXPECT_EQ(map.ShakeY.Offset, INT_MAX);
}

TEST_F(MapViewTest, ZoomFrames) {
  Game_Map map;
  map.ZoomTargetX = 100;
  map.ZoomTargetPercent = 200;
  map.ZoomStartPercent = 100;
  map.ZoomDuration = map.ZoomCountdown = 4;
  std::vector<int32_t> xs, percents;
  for (int i = 0; i < 4; ++i) {
    map.Update();
    xs.push_back(map.ZoomCurrentX);
    percents.push_back(map.ZoomCurrentPercent);
  }
  EXPECT_EQ(xs, (std::vector<int32_t>{25, 50, 75, 100}));
  EXPECT_EQ(percents, (std::vector<int32_t>{125, 150, 175, 200}));
  EXPECT_EQ(map.ZoomStartPercent, 200);  // only the percent's start takes its target
  EXPECT_EQ(map.ZoomStartX, 0);

  // No countdown: the targets hold. No duration: it ends at once.
  map.ZoomTargetY = -40;
  map.Update();
  EXPECT_EQ(map.ZoomCurrentY, -40);
  map.ZoomTargetPercent = 50;
  map.ZoomDuration = 0;
  map.ZoomCountdown = 9;
  map.Update();
  EXPECT_EQ(map.ZoomCountdown, 0);
  EXPECT_EQ(map.ZoomCurrentPercent, 50);
  EXPECT_EQ(map.ZoomStartPercent, 50);
}

TEST_F(MapViewTest, FrameCounterAndTheEventThatLoadsASave) {
  Game_Map map;
  map.FrameCounter = 2399999;
  Screen.CommandCounter = 77;
  map.Update();
  EXPECT_EQ(map.FrameCounter, 0);
  EXPECT_EQ(Screen.CommandCounter, 0);
  // A save loaded by an event's update ends the map's update after that event; the
  // scroll of the frame has already run.
  map.Events.resize(2);
  map.StartScroll(0, 12, 2);
  MapBuilder(map, 100, 100);
  map.CurrentMapNumber = -1;
  SaveLoadedByEvent = 1;
  map.Update();
  EXPECT_EQ(map.FrameCounter, 0);
  EXPECT_EQ(map.ScrollY, 8);
  map.Events.clear();
  map.Update();
  EXPECT_EQ(map.FrameCounter, 1);
}

}  // namespace
}  // namespace map_test
