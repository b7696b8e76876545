// Character information as variables on the hero, the party and map events.
#include "base/start_up_values.h"
#include "map/map_builder.h"
#include "variable_store_fixture.h"

namespace variable_store_test {
namespace {

// Character ids are 9100000 + event id * 10 + an information number 0..9, so event 5 owns
// 9100050..9100059 and event 6 starts at 9100060. The fixture gives Events[0] the id 5 and
// Events[1] the id 6.
constexpr int32_t kEvent5 = 9100050;
constexpr int32_t kHero = 9180000;
// Party ids count from one behind the hero: 9180010 is Party[0] and 9180020 is Party[1].
constexpr int32_t kMember2 = 9180020;

TEST_F(VariableStoreTest, PositionHeightAndShiftReadAndWrite) {
  Game_Character& event = Map.Events[0];
  event.X = -3;
  event.Y = 11;
  event.Height = 8;
  event.PixelShiftX = 2;
  event.PixelShiftY = 3;
  event.Direction = 4;
  // One entry for each information number. X and Y count half tiles, so -3 / 2 gives tile -1 and
  // 11 / 2 gives tile 5, while numbers 2 and 3 give the raw half tiles. Number 9 is the graphic's
  // name and reads as 0 here.
  const int32_t expected[] = {-1, 5, -3, 11, 8, 0, 4, 2, 3, 0};  // tile X rounds toward zero
  for (int32_t k = 0; k < 10; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(store.GetInt(kEvent5 + k), expected[k]);
  }
  // Writing a tile doubles it into half tiles: 6 becomes X 12 and 2 becomes Y 4, so an odd half
  // tile is lost.
  store.SetInt(kEvent5 + 0, 6);
  store.SetInt(kEvent5 + 1, 2);
  EXPECT_EQ(event.X, 12);
  EXPECT_EQ(event.Y, 4);
  store.SetInt(kEvent5 + 2, 13);
  store.SetInt(kEvent5 + 3, 1);
  store.SetInt(kEvent5 + 4, -16);
  EXPECT_EQ(event.X, 13);
  EXPECT_EQ(event.Y, 1);
  EXPECT_EQ(event.Height, -16);
  // Tiles beyond any map wrap rather than overflow.
  store.SetInt(kEvent5 + 0, 0x40000000);
  // 0x40000000 * 2 is 0x80000000, which as a signed 32-bit number is INT32_MIN.
  EXPECT_EQ(event.X, INT32_MIN);
  store.SetInt(kEvent5 + 9, 1);  // nothing
  EXPECT_TRUE(Reports().empty());
}

TEST_F(VariableStoreTest, PixelShiftMovesByTheDifferenceAcrossHalfTiles) {
  ASSERT_EQ(TileSize, 32);  // 16 pixels a half tile
  // A free floor, so that every pixel move finds its way open.
  map_test::MapBuilder(Map, 20, 20);
  Map.CurrentMapNumber = kCurrentMap;
  Game_Character& event = Map.Events[1];
  event.X = 10;
  event.Y = 10;
  event.PixelShiftX = 4;
  // The write moves the event by the new value minus the old shift: 7 - 4 is 3 pixels, which stays
  // inside the half tile.
  store.SetInt(9100067, 7);
  EXPECT_EQ(event.X, 10);
  EXPECT_EQ(event.PixelShiftX, 7);
  store.SetInt(9100067, 20);  // 13 further: across one half tile
  // 7 + 13 is 20 pixels, one half tile of 16 and 4 left over. The shift therefore reads back as 4,
  // not as the 20 written.
  EXPECT_EQ(event.X, 11);
  EXPECT_EQ(event.PixelShiftX, 4);
  store.SetInt(9100067, -3);  // 7 back: into the half tile before
  // 4 - 7 is -3; one half tile is borrowed, and 16 - 3 leaves 13.
  EXPECT_EQ(event.X, 10);
  EXPECT_EQ(event.PixelShiftX, 13);
  // 40 is two half tiles and 8 pixels, so Y goes from 10 to 12.
  store.SetInt(9100068, 40);
  EXPECT_EQ(event.Y, 12);
  EXPECT_EQ(event.PixelShiftY, 8);
  // The difference from 8 does not fit in 32 bits. Only the rule that a shift stays within 0..15
  // is checked; where Y ends up is left open.
  store.SetInt(9100068, INT32_MIN);
  EXPECT_GE(event.PixelShiftY, 0);
  EXPECT_LT(event.PixelShiftY, 16);
}

TEST_F(VariableStoreTest, DirectionWritesKeepToWhatTheGraphicCanShow) {
  struct Case {
    int32_t value;
    int16_t hero_four, hero_eight, event_four, event_eight;
  };
  // Values below 1 act as 1 and values above 9 as 9, and 5 becomes 2 in both modes. With four
  // directions the hero and members turn 7 and 9 into 8, while an event turns every odd value into
  // 2.
  const Case cases[] = {
      {-7, 2, 1, 2, 1},  {1, 2, 1, 2, 1}, {2, 2, 2, 2, 2}, {3, 2, 3, 2, 3}, {4, 4, 4, 4, 4},
      {5, 2, 2, 2, 2},   {6, 6, 6, 6, 6}, {7, 8, 7, 2, 7}, {8, 8, 8, 8, 8}, {9, 8, 9, 2, 9},
      {100, 8, 9, 2, 9},
  };
  Game_Character& member = Player.Party[1];
  Game_Character& event = Map.Events[0];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    for (bool eight : {false, true}) {
      Player.EightDirections = member.EightDirections = event.EightDirections = eight;
      store.SetInt(kHero + 6, c.value);
      store.SetInt(kMember2 + 6, c.value);
      store.SetInt(kEvent5 + 6, c.value);
      EXPECT_EQ(Player.Direction, eight ? c.hero_eight : c.hero_four);
      EXPECT_EQ(member.Direction, eight ? c.hero_eight : c.hero_four);
      EXPECT_EQ(event.Direction, eight ? c.event_eight : c.event_four);
      EXPECT_EQ(store.GetInt(kEvent5 + 6), event.Direction);
    }
  }
}

TEST_F(VariableStoreTest, ShadowsKeepTheirLowByteAndTellTheSystemState) {
  store.SetInt(kHero + 5, 0x1FF);
  EXPECT_EQ(Player.RangeBytes[0], 0xFF);
  EXPECT_EQ(SystemState.SystemValue36, 0x1FF);
  EXPECT_EQ(store.GetInt(kHero + 5), 255);

  store.SetInt(kMember2 + 5, 0x10002);
  EXPECT_EQ(Player.Party[1].RangeBytes[0], 2);
  EXPECT_EQ(SystemState.PartyOverrides[1], 0x10002);  // system variable 88 keeps it whole
  EXPECT_EQ(SystemState.PartyOverrides[0], -1);

  // A copy taken before the event's write shows that only the hero and the party pass their shadow
  // on to the system state.
  const Game_SystemState before = SystemState;
  store.SetInt(kEvent5 + 5, 3);
  EXPECT_EQ(Map.Events[0].RangeBytes[0], 3);
  EXPECT_EQ(SystemState.SystemValue36, before.SystemValue36);
  EXPECT_EQ(SystemState.PartyOverrides, before.PartyOverrides);

  Map.Events[1].RangeBytes.clear();  // a character without range bytes has no shadow
  EXPECT_EQ(store.GetInt(9100065), 0);
  store.SetInt(9100065, 4);
  EXPECT_EQ(Map.Events[1].RangeBytes, std::vector<uint8_t>{4});
}

// An absent party member reads as -1 and an absent map event as 0; writes to either are dropped
// without a report or a sprite refresh.
TEST_F(VariableStoreTest, MissingCharacters) {
  Player.Party.resize(1);
  EXPECT_EQ(store.GetInt(9180010 + 2), 0);  // party member 1 exists
  EXPECT_EQ(store.GetInt(kMember2), -1);
  EXPECT_EQ(store.GetInt(kMember2 + 6), -1);
  store.SetInt(kMember2 + 6, 4);
  EXPECT_EQ(store.GetInt(9100070), 0);  // no map event 7
  store.SetInt(9100070, 4);
  EXPECT_EQ(store.GetString(kMember2 + 9), "<<ERROR>>");
  store.SetString(kMember2 + 9, "x.png");
  EXPECT_EQ(Screen.SpritesRefresh, 0);
  EXPECT_TRUE(Reports().empty());
}

TEST_F(VariableStoreTest, GraphicNamesAreCharacterStrings) {
  store.SetString(kEvent5 + 9, "Walker.png");
  EXPECT_EQ(Map.Events[0].GraphicFile, "Walker.png");
  EXPECT_EQ(Screen.SpritesRefresh, 1);
  EXPECT_EQ(store.GetString(kEvent5 + 9), "Walker.png");
  store.SetString(kHero + 9, "Hero.png");
  EXPECT_EQ(store.GetString(kHero + 9), "Hero.png");
  // The graphic writes above raised the flag, so it is lowered to show that a refused text leaves
  // it alone.
  Screen.SpritesRefresh = 0;
  store.SetString(kEvent5 + 4, "no");  // information other than the graphic takes no text
  EXPECT_EQ(Screen.SpritesRefresh, 0);
  EXPECT_EQ(Map.Events[0].Height, 0);
  EXPECT_TRUE(Reports().empty());
}

}  // namespace
}  // namespace variable_store_test
