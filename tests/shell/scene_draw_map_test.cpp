// The map part of a frame by the draw log, one image per element: panorama, the lowest
// pictures, tile pass 0, the pictures between the layers, characters among the pass-1
// rows, pass 2 and the fog, with their draw modes, mask use and brightness.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "base/shell_globals.h"
#include "map/game_player.h"
#include "pictures/game_picture_list.h"
#include "shell/game_scene.h"
#include "map/sprite_fixture.h"

namespace sprite_test {
namespace {

constexpr int32_t kNeutralColour = 100 * 65536 + 100 * 256 + 100;
constexpr int32_t kRowPosition = 33;

class DrawMapTest : public SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    Player = Game_Player();
    PictureList.Clear(true);
    Write("far.png", test_support::PngFile(std::vector<uint32_t>(640 * 480, 0xFF9020C0), 640, 480));
    Write("fog.png", test_support::PngFile(std::vector<uint32_t>(640 * 480, 0x80FFFFFF), 640, 480));
    map_test::MapBuilder(Map, 20, 15).Fill(0, 32).Fill(1, kRowPosition).Flag(kRowPosition, 0x100);
    Map.ImageNames[0] = "tiles.png";
    SystemState.PanoramaFile = "far.png";
    SystemState.FogFile = "fog.png";
    Screen.PanoramaRefresh = Screen.FogRefresh = 1;
    smooth_ = SmoothScaling;
  }
  void TearDown() override {
    PictureList.Clear(true);
    Player = Game_Player();
    SmoothScaling = smooth_;
    SpriteTest::TearDown();
  }
  static void Square(int32_t number) {
    PictureList.ShowRange(number, number, "<SQUARE>", 4, 4, 1, 2, 1, 255, 0, 0, 100, 100, 0, 0, kNeutralColour, 0,
                          false, true);
  }

  struct Drawn {
    std::string what;
    platform::DrawContextState context;
  };
  // Every drawing call named by the cached image it drew (its file name), "picture"
  // for anything else.
  static std::vector<Drawn> Log(Game_Scene& scene) {
    platform::testing::StartDrawLog();
    scene.Tilemap.TilemapViewX = Map.ScrollX / 4;
    scene.Tilemap.TilemapViewY = Map.ScrollY / 4;
    scene.DrawMap();
    std::vector<Drawn> out;
    for (const auto& e : platform::testing::TakeDrawLog()) {
      if (e.operation.rfind("Draw", 0) != 0) continue;
      std::string what = "picture";
      for (double arg : e.args) {
        for (const auto& [name, index] : GraphicCache.IndexByName) {
          for (int32_t h : GraphicCache.HandleLists[static_cast<size_t>(index)]) {
            if (arg == h && h > 0) what = name;
          }
        }
        if (what != "picture") break;
      }
      out.push_back({what, e.context});
    }
    platform::testing::StopDrawLog();
    return out;
  }
  // The names in drawing order, runs of one name kept once.
  static std::vector<std::string> Runs(const std::vector<Drawn>& log) {
    std::vector<std::string> out;
    for (const Drawn& d : log) {
      if (out.empty() || out.back() != d.what) out.push_back(d.what);
    }
    return out;
  }

  uint8_t smooth_ = 0;
};

TEST_F(DrawMapTest, LayersComeInOrderWithTheirDrawModesAndMask) {
  Place(Player, "hero.png", 10, 10);
  Map.Events.reserve(4);
  Game_Event& above = Map.Events.emplace_back(1, Game_MapEventData());
  Place(above, "hero4.png", 10, 4);
  Square(-100000);
  Square(-5);
  Game_Scene scene;
  SystemState.SystemValue122 = 1;
  SmoothScaling = 0;
  MaskScreen.Created = 1;
  platform::SetUseMask(true);
  const std::vector<Drawn> log = Log(scene);
  const std::vector<std::string> runs = Runs(log);
  ASSERT_GE(runs.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(runs.begin(), runs.begin() + 4),
            (std::vector<std::string>{"far.png", "picture", "tiles.png", "picture"}));
  EXPECT_EQ(runs.back(), "fog.png");
  // The event three tiles higher is drawn before the hero, with tile rows between them.
  std::vector<std::string> characters;
  for (size_t i = 4; i < runs.size(); ++i) {
    const std::string& r = runs[i];
    if (r == "tiles.png" || r == "shadow.png") continue;
    if (characters.empty() || characters.back() != r) characters.push_back(r);
  }
  EXPECT_EQ(characters, (std::vector<std::string>{"hero4.png", "hero.png", "fog.png"}));

  // The panorama keeps the mask as it was; from the tiles on it is off.
  bool tiles_reached = false;
  for (const Drawn& d : log) {
    SCOPED_TRACE(d.what);
    tiles_reached = tiles_reached || d.what == "tiles.png";
    if (d.what == "far.png") {
      EXPECT_TRUE(d.context.use_mask);
    }
    if (tiles_reached) {
      EXPECT_FALSE(d.context.use_mask);
    }
  }
  // The map draw mode filters pass 0 and everything after the pictures between the
  // layers, which take the smoothing setting (off here).
  size_t i = 0;
  while (log[i].what != "tiles.png") ++i;
  for (; log[i].what == "tiles.png"; ++i) EXPECT_EQ(log[i].context.draw_mode, platform::kDrawBilinear);
  for (; log[i].what == "picture"; ++i) EXPECT_EQ(log[i].context.draw_mode, platform::kDrawNearest);
  for (; i < log.size(); ++i) EXPECT_EQ(log[i].context.draw_mode, platform::kDrawBilinear) << i;
}

// A flashing sprite changes the brightness for itself; the next entry starts from the
// tone's again, also when a brightening tone leaves the sprite's reset without effect.
TEST_F(DrawMapTest, EveryEntryStartsFromTheTonesBrightness) {
  struct Case {
    std::array<int16_t, 3> tone;
    int want[3];
  };
  const Case cases[] = {{{-55, 0, -200}, {200, 255, 55}}, {{10, 20, 30}, {255, 255, 255}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tone[0]);
    SystemState.ToneCurrent = c.tone;
    Player = Game_Player();
    Map.Events.clear();
    Place(Player, "hero.png", 10, 10);
    // Reserved, so that the sprites' characters stay where they are.
    Map.Events.reserve(4);
    Game_Event& flashing = Map.Events.emplace_back(1, Game_MapEventData());
    Place(flashing, "hero4.png", 10, 6);
    flashing.FlashColour = 0x00FF00;
    flashing.FlashFramesLeft = 20;
    flashing.FlashLength = 40;
    Game_Scene scene;
    // An event that came after the sprites were made has none and is left out.
    Game_Event& late = Map.Events.emplace_back(1, Game_MapEventData());
    Place(late, "hero4.png", 14, 10);
    platform::SetDrawBrightness(10, 20, 30);
    const std::vector<Drawn> log = Log(scene);
    bool after_event = false;
    for (const Drawn& d : log) {
      after_event = after_event || d.what == "hero4.png";
      if (!after_event || (d.what != "hero.png" && d.what != "tiles.png")) continue;
      EXPECT_EQ(d.context.bright_red, c.want[0]) << d.what;
      EXPECT_EQ(d.context.bright_green, c.want[1]) << d.what;
      EXPECT_EQ(d.context.bright_blue, c.want[2]) << d.what;
    }
    ASSERT_TRUE(after_event);
    int events_drawn = 0;
    for (const std::string& run : Runs(log)) events_drawn += run == "hero4.png";
    EXPECT_EQ(events_drawn, 1);
  }
}

TEST_F(DrawMapTest, AMapWithoutRowsDrawsThroughToTheFog) {
  Map = Game_Map();
  Place(Player, "hero.png", 10, 10);
  Game_Scene scene;
  const std::vector<std::string> runs = Runs(Log(scene));
  ASSERT_FALSE(runs.empty());
  EXPECT_EQ(runs.front(), "far.png");
  EXPECT_EQ(runs.back(), "fog.png");
}

}  // namespace
}  // namespace sprite_test
