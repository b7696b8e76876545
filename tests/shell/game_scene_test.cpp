// The map scene object: its reset, map change with the scroll and its screens.
#include "shell/game_scene.h"

#include <gtest/gtest.h>

#include "base/start_up_values.h"
#include "data/graphic_cache.h"
#include "interpreter/main_interpreter.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "platform/graphics.h"
#include "platform/masks.h"
#include "shell_fixture.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"

namespace {

class SceneTest : public shell_test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ResetGlobals();
    ScreenWidth = 640;
    ScreenHeight = 480;
  }
  void TearDown() override {
    ResetGlobals();
    platform::DeleteMaskScreen();
    ShellTest::TearDown();
  }
  static void ResetGlobals() {
    Screen = Game_Screen();
    SystemState = Game_SystemState();
    RenewMainInterpreter(MainInterpreter);
    Map = Game_Map();
    Player = Game_Player();
    ClearGraphicCache();
  }
  // A change to the map already current: nothing is loaded.
  static void ChangeOnMapOne(Game_Scene& scene, int32_t x, int32_t y) {
    Map.CurrentMapNumber = 1;
    Screen.MapChangeTarget = 1;
    Screen.MapChangeX = x;
    Screen.MapChangeY = y;
    Screen.MapChangeRequested = 1;
    scene.ChangeMap();
  }
};

TEST_F(SceneTest, ScrollPutsTheHeroMidScreenWithinTheMap) {
  Game_Scene scene;
  Map.Data.Header.Width = 30;
  Map.Data.Header.Height = 100;
  struct Case {
    int32_t x;
    int32_t scroll_x;
  };
  // 30 tiles of 32 pixels on a 640-pixel screen: at most 320 pixels of scroll.
  for (const Case& c : {Case{0, 0}, Case{30, 704}, Case{58, 1280}, Case{59, 1280}}) {
    SCOPED_TRACE(c.x);
    ChangeOnMapOne(scene, c.x, 0);
    EXPECT_EQ(Map.ScrollX, c.scroll_x);
    EXPECT_EQ(Map.ScrollY, 0);
  }
  // The margin moves the hero right of the middle.
  SystemState.ScrollMarginX = 16;
  ChangeOnMapOne(scene, 30, 0);
  EXPECT_EQ(Map.ScrollX, 704 - 64);
}

TEST_F(SceneTest, LoopingAndNarrowMapsAndTheScreenScale) {
  Game_Scene scene;
  Map.Data.Header.Width = 30;
  Map.Data.Header.Height = 10;  // 320 pixels: less than the 480-pixel screen
  Map.LoopHorizontal = 1;
  ChangeOnMapOne(scene, 0, 18);
  EXPECT_EQ(Map.ScrollX, -1216);  // not clamped
  EXPECT_EQ(Map.ScrollY, 0);

  // A 320 x 240 game shown at scale 2 centres on its 320 x 240 view.
  Map.LoopHorizontal = 0;
  Map.Data.Header.Height = 100;
  ScreenScale = 2;
  TileSize = 16;
  ChangeOnMapOne(scene, 30, 30);
  EXPECT_EQ(Map.ScrollX, 62 * 16 - 2 * 320);
  EXPECT_EQ(Map.ScrollY, 62 * 16 - 2 * 240);
}

TEST_F(SceneTest, ChangeToTheCurrentMapMovesTheHeroWithoutLoading) {
  Game_Scene scene;
  Map.Data.Header.Width = Map.Data.Header.Height = 50;
  Map.Events.resize(2);
  scene.Reset();
  const Game_CharacterSprite* first_event_sprite = &scene.EventSprites[0];
  Player.AnimatesWhileWalking = true;
  Player.RestPattern = 0;
  Player.Pattern = 2;
  Player.AnimationTime = 3.5;
  Player.ShadowLastLoaded = 4;
  ChangeOnMapOne(scene, 12, 14);
  EXPECT_EQ(Screen.MapChangeRequested, 0);
  EXPECT_EQ(Map.CurrentMapNumber, 1);
  EXPECT_EQ(Map.Events.size(), 2u);
  EXPECT_EQ(&scene.EventSprites[0], first_event_sprite);
  EXPECT_EQ(Player.X, 12);
  EXPECT_EQ(Player.Y, 14);
  EXPECT_EQ(Player.Pattern, 0);
  EXPECT_EQ(Player.AnimationTime, 0.0);
  EXPECT_EQ(Player.ShadowLastLoaded, -1);
  for (const Game_Character& member : Player.Party) {
    EXPECT_EQ(member.X, 12);
    EXPECT_EQ(member.Y, 14);
  }
}

TEST_F(SceneTest, ResetBindsExactlyFivePartySpritesAndPublishesPanoramaAndFog) {
  Game_Scene scene;
  scene.PartySprites.resize(8);
  Map.Events.resize(2);
  Player.Party[4].GraphicChanged = 0;
  SystemState.FogParallax = 3;
  scene.Panorama.LoadedNumber = 5;
  scene.Reset();
  ASSERT_EQ(scene.PartySprites.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(scene.PartySprites[i].Character, &Player.Party[i]);
  EXPECT_EQ(Player.Party[4].GraphicChanged, 1);
  EXPECT_EQ(scene.HeroSprite.Character, &Player);
  ASSERT_EQ(scene.EventSprites.size(), 2u);
  EXPECT_EQ(scene.EventSprites[1].Character, &Map.Events[1]);
  EXPECT_EQ(scene.Panorama.LoadedNumber, -1);
  EXPECT_EQ(SystemState.FogParallax, 0);
  EXPECT_EQ(Screen.PanoramaRef, &scene.Panorama);
  EXPECT_EQ(Screen.FogRef, &scene.Fog);
}

TEST_F(SceneTest, DrawOrderTileUnitFollowsTheTileSize) {
  // A tile size with no unit of its own gets the default size's unit, never 0.
  for (auto [size, unit] : {std::pair{16, 2}, {32, 4}, {40, 5}, {48, 4}, {24, 4}, {0, 4}}) {
    TileSize = size;
    Game_Scene scene;
    EXPECT_EQ(scene.DrawOrder.Unit, unit) << size;
  }
}

// Scripts read sprite values through the characters before the next draw, so no
// reference may outlive its sprite or its character, whatever replaced either.
TEST_F(SceneTest, SpriteReferencesNeverDangle) {
  Game_Scene scene;
  Map.Events.resize(2);
  auto check_bound = [&] {
    EXPECT_EQ(Player.Sprite.get(), &scene.HeroSprite);
    for (size_t i = 0; i < Player.Party.size(); ++i) EXPECT_EQ(Player.Party[i].Sprite.get(), &scene.PartySprites[i]);
    ASSERT_EQ(scene.EventSprites.size(), Map.Events.size());
    for (size_t i = 0; i < Map.Events.size(); ++i) {
      ASSERT_EQ(Map.Events[i].Sprite.get(), &scene.EventSprites[i]);
      EXPECT_EQ(Map.Events[i].Sprite.get()->Character, &Map.Events[i]);
    }
  };
  scene.Reset();
  check_bound();
  // The event list grows after the reset: the moved events start without a sprite,
  // and the sprites of the old places no longer name them.
  Map.Events.resize(40);
  for (const Game_Event& event : Map.Events) EXPECT_EQ(event.Sprite.get(), nullptr);
  for (const Game_CharacterSprite& sprite : scene.EventSprites) EXPECT_EQ(sprite.Character, nullptr);
  scene.DrawMap();
  // A title start or a loaded save replaces the map and the hero before the reset.
  Map = Game_Map();
  Map.Events.resize(3);
  Player = Game_Player();
  scene.Reset();
  check_bound();
  // A snapshot's copy of a character is never drawn.
  const Game_Player copy = Player;
  EXPECT_EQ(copy.Sprite.get(), nullptr);
  EXPECT_EQ(Player.Sprite.get(), &scene.HeroSprite);
}

TEST_F(SceneTest, RecreatedScreensHaveAMaskScreenNotInUse) {
  Game_Scene scene;
  platform::DeleteMaskScreen();
  platform::SetUseMask(true);
  scene.RecreateScreens();
  EXPECT_TRUE(platform::MaskScreenExists());
  EXPECT_FALSE(platform::GetDrawContext().use_mask);
}

}  // namespace
