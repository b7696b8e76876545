#pragma once
// The characters' fixture with a floor map of 10 x 8 tiles (20 x 16 half tiles) whose
// wall tile a case may place, the hero standing far off, blocking events on demand,
// four- or eight-direction moves and the data version a case asks for.

#include <cstdint>

#include "character_fixture.h"
#include "data/random.h"
#include "interpreter/game_variable_store.h"

namespace map_test {

inline constexpr int32_t kMapWidth = 10;
inline constexpr int32_t kMapHeight = 8;

class MoveTest : public CharacterTest {
 protected:
  static constexpr int kDirectionsByte = 2;

  void SetUp() override {
    CharacterTest::SetUp();
    // Plain graphics, half-tile steps, one row tall.
    for (int b : {1, 8, 9}) Game_Settings::SetByte(b, 0);
    Directions(8);
    Version(300);
    Floor(kMapWidth, kMapHeight);
    HeroAt(30, 30);  // off the map, so it never blocks unless a case puts it near
    VariableStore = Game_VariableStore();
  }
  void TearDown() override {
    VariableStore = Game_VariableStore();
    CharacterTest::TearDown();
  }

  static void Directions(int8_t value) { Game_Settings::SetByte(kDirectionsByte, value); }
  static void Version(int16_t value) { Game_Settings::SetValue(kSettingValueDataVersion, value); }

  // A character with a look standing at rest on half tile (x, y).
  static Game_Character Walker(int32_t x, int32_t y, int16_t direction = 2) {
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
};

}  // namespace map_test
