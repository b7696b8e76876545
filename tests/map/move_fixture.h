#pragma once
// A floor map of 10 x 8 tiles (20 x 16 half tiles) with a wall tile, the hero standing
// far off, blocking events on demand, 32-pixel tiles, one frame per update and the
// move settings a case asks for; every global it touches is put back afterwards.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/game_settings.h"
#include "data/random.h"
#include "interpreter/game_variable_store.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "map_builder.h"
#include "shell/error_report.h"
#include "shell/game_system_state.h"
#include "shell/start_up_values.h"

namespace map_test {

inline constexpr int32_t kMapWidth = 10;
inline constexpr int32_t kMapHeight = 8;
inline constexpr int32_t kFloorTile = 32;
inline constexpr int32_t kWallTile = 35;

class MoveTest : public ::testing::Test {
 protected:
  static constexpr int kDirectionsByte = 2;

  void SetUp() override {
    for (int i = 0; i < Game_Settings::ByteCount(); ++i) bytes_.push_back(Game_Settings::GetByte(i));
    version_ = Game_Settings::GetValue(kSettingValueDataVersion);
    tile_size_ = TileSize;
    frame_factor_ = FrameFactor;
    TileSize = 32;
    FrameFactor = 1;
    for (int b : {1, 7, 8, 9}) Game_Settings::SetByte(b, 0);
    Directions(8);
    Version(300);
    Map = Game_Map();
    MapBuilder(Map, kMapWidth, kMapHeight).Fill(0, kFloorTile).Flag(kWallTile, kTileWall);
    Player = Game_Player();
    HeroAt(30, 30);  // off the map, so it never blocks unless a case puts it near
    SystemState = Game_SystemState();
    VariableStore = Game_VariableStore();
    TakeReportedErrorsForTest();
  }
  void TearDown() override {
    for (size_t i = 0; i < bytes_.size(); ++i) Game_Settings::SetByte(static_cast<int>(i), bytes_[i]);
    Game_Settings::SetValue(kSettingValueDataVersion, version_);
    TileSize = tile_size_;
    FrameFactor = frame_factor_;
    Map = Game_Map();
    Player = Game_Player();
    SystemState = Game_SystemState();
    VariableStore = Game_VariableStore();
    TakeReportedErrorsForTest();
  }

  static void Directions(int8_t value) { Game_Settings::SetByte(kDirectionsByte, value); }
  static void Version(int16_t value) { Game_Settings::SetValue(kSettingValueDataVersion, value); }

  // A character with a look standing at rest on half tile (x, y).
  static Game_Character At(int32_t x, int32_t y, int16_t direction = 2) {
    Game_Character c;
    c.SetGraphic("walker.png");
    c.Id = 1;
    c.MoveTo(x, y, 1);
    c.Direction = direction;
    return c;
  }
  // A map event that blocks steps onto half tile (x, y).
  static Game_Event& Blocker(int32_t x, int32_t y, int32_t id = 50) {
    Game_Event event;
    event.Id = id;
    event.SetGraphic("block.png");
    event.MoveTo(x, y, 1);
    Map.Events.push_back(event);
    Map.Data.Events.emplace_back();
    Map.Data.Events.back().Id = id;
    return Map.Events.back();
  }
  static void Wall(int32_t tile_x, int32_t tile_y) {
    Map.Data.Layers[0][static_cast<size_t>(tile_x)][static_cast<size_t>(tile_y)] = CellFor(kWallTile);
  }
  // The hero standing at rest on half tile (x, y), wherever that is.
  static void HeroAt(int32_t x, int32_t y) {
    Player.X = x;
    Player.Y = y;
    Player.DrawnX = x * TileSize * 2;
    Player.DrawnY = y * TileSize * 2;
  }
  // The next draw of a generator seeded with `seed`; the generator is left seeded.
  static uint32_t SeedAndPeek(uint32_t seed) {
    Random(kRandomSeed, seed);
    const uint32_t r = Random(kRandomDraw);
    Random(kRandomSeed, seed);
    return r;
  }

 private:
  std::vector<int8_t> bytes_;
  int16_t version_ = 0;
  int32_t tile_size_ = 0;
  int32_t frame_factor_ = 0;
};

}  // namespace map_test
