#pragma once
// Characters on the global map with the hero: default settings, 32-pixel tiles, one
// frame per update and a 640 x 480 screen; every test starts from fresh globals and
// may override settings, which the fixture puts back.

#include <gtest/gtest.h>

#include <vector>

#include "base/error_report.h"
#include "base/start_up_values.h"
#include "data/game_settings.h"
#include "interpreter/main_interpreter.h"
#include "map/game_character.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "map_builder.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"

namespace map_test {

// Tile positions of the floor maps: 32 floor, 33 a wall.
inline constexpr int32_t kFloorTile = 32;
inline constexpr int32_t kWallTile = 33;

class CharacterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Game_Settings::SetDefaults();
    TileSize = 32;
    FrameFactor = 1;
    ScreenWidth = 640;
    ScreenHeight = 480;
    ScreenScale = 1;
    Map = Game_Map();
    Player = Game_Player();
    SystemState = Game_SystemState();
    RenewMainInterpreter(MainInterpreter);
    Screen = Game_Screen();
    ResetAnimationThresholds();
    TakeReportedErrorsForTest();
  }
  void TearDown() override {
    Game_Settings::SetDefaults();
    TileSize = tile_size_;
    FrameFactor = frame_factor_;
    ScreenWidth = width_;
    ScreenHeight = height_;
    ScreenScale = scale_;
    Map = Game_Map();
    Player = Game_Player();
    ResetAnimationThresholds();
    TakeReportedErrorsForTest();
  }
  // A floor map of w x h tiles on the global map, with the wall tile's flags set.
  static MapBuilder Floor(int32_t w, int32_t h) {
    MapBuilder b(Map, w, h);
    b.Fill(0, kFloorTile).Flag(kWallTile, kTileWall);
    return b;
  }
  // A character standing at half tile (x, y).
  static Game_Character At(int32_t x, int32_t y) {
    Game_Character c;
    c.MoveTo(x, y, 1);
    return c;
  }

 private:
  int32_t tile_size_ = TileSize, frame_factor_ = FrameFactor;
  int32_t width_ = ScreenWidth, height_ = ScreenHeight, scale_ = ScreenScale;
};

}  // namespace map_test
