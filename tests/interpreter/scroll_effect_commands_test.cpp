// The scroll command on maps of several sizes, and the effect command on pictures,
// characters, the map view and the mask.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "base/debug_text.h"
#include "interpreter/main_interpreter.h"
#include "interpreter_fixture.h"
#include "map/game_event.h"
#include "pictures/game_picture_image_cache.h"
#include "pictures/game_picture_list.h"
#include "state/game_mask_screen.h"
#include "testplay/debug_window.h"

namespace test_support {
namespace {

// Fixture that pins the globals which scroll and effect results depend on, then runs one command
// at a time and lets the tests read the outcome from Map, Player, PictureList, MaskScreen and
// SystemState. With 32-pixel tiles a 640x480 screen shows exactly 20 x 15 tiles, which the
// expected numbers below rely on.
class ScrollEffectTest : public InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    TileSize = 32;
    ScreenWidth = 640;
    ScreenHeight = 480;
    ScreenScale = 1;
    PictureList = Game_PictureList();
    MaskScreen = Game_MaskScreen();
  }
  void TearDown() override {
    // These globals outlive a test, so pictures, watch set, debug window and system state are
    // emptied here, before the base class does its own cleanup.
    PictureList.Clear(true);
    PictureImageCache = Game_PictureImageCache();
    MaskScreen = Game_MaskScreen();
    PictureWatchSet.clear();
    DestroyDebugWindow();
    DebugText.clear();
    SystemState = Game_SystemState();
    RenewMainInterpreter(MainInterpreter);
    InterpreterTest::TearDown();
  }
  // Width and height are in tiles; both axes loop or neither does.
  static void MapOfSize(int32_t width, int32_t height, bool loops) {
    Map.Data.Header.Width = width;
    Map.Data.Header.Height = height;
    Map.LoopHorizontal = Map.LoopVertical = loops ? 1 : 0;
  }
  // The scroll under way as signed distances in quarter pixels.
  static int32_t ScrollDx() { return Map.ScrollDirectionX == 6 ? Map.ScrollRemainX : -Map.ScrollRemainX; }
  // The remainder is a magnitude and the direction gives the sign: 384 left in direction 2 reads
  // as +384, in any other direction as -384.
  static int32_t ScrollDy() { return Map.ScrollDirectionY == 2 ? Map.ScrollRemainY : -Map.ScrollRemainY; }
  // An empty builder still builds one command, which closes the list after the command under test.
  static void Run(std::vector<int32_t> ints, std::vector<std::string> strings = {}) {
    RunAsMapEvent({ScriptBuilder().Add(std::move(ints), 0, std::move(strings)).Commands()[0], ScriptBuilder().Build()[0]});
  }
};

// ---- Scroll ----

TEST_F(ScrollEffectTest, ScrollByAmountInTilesOrPixels) {
  MapOfSize(40, 30, false);
  // Three tiles right and two up: 3 * 32 * 4 = 384 and -2 * 32 * 4 = -256 quarter pixels.
  Run({281, 0, 3, -2});
  EXPECT_EQ(ScrollDx(), 3 * 32 * 4);
  EXPECT_EQ(ScrollDy(), -2 * 32 * 4);
  // Bit 0x200 makes the amounts pixels, so the tile size drops out: 12 and -8.
  Run({281, 0x200, 3, -2});
  EXPECT_EQ(ScrollDx(), 3 * 4);
  EXPECT_EQ(ScrollDy(), -2 * 4);
  // A huge amount saturates instead of wrapping round.
  VariableStore.NumberSets[0][1] = INT_MAX;
  // Variable 1 supplies the amount; INT_MAX tiles times 128 no longer fits 32 bits.
  Run({281, 0, NormalVariable(1), 0});
  EXPECT_EQ(ScrollDx(), INT_MAX);
}

TEST_F(ScrollEffectTest, ScrollBackToTheHeroStaysInsidePlainMaps) {
  struct Case {
    int32_t width, height;
    bool loops;
    int32_t hero_x, hero_y;  // half tiles
    // The view position expected at the end, in quarter pixels, not the distance to it.
    int32_t scroll_x, scroll_y;
  };
  // Row two: the hero on tile 20 has his centre at 20 * 32 + 16 = 656 pixels; less half a screen
  // that is 336 pixels, or 1344 quarter pixels. In row four the same sum gives 944 pixels, so the
  // view stops at 1280 - 640 = 640. A looping map may go negative (16 - 320 = -304 pixels), and a
  // map no larger than the screen stays at 0.
  const Case cases[] = {
      {20, 15, false, 20, 14, 0, 0},
      {40, 30, false, 40, 30, 2 * (41 * 32 - 640), 2 * (31 * 32 - 480)},
      {40, 30, false, 0, 0, 0, 0},
      {40, 30, false, 78, 58, (40 - 20) * 32 * 4, (30 - 15) * 32 * 4},
      {40, 30, true, 0, 0, 2 * (32 - 640), 2 * (32 - 480)},
      {10, 10, false, 18, 18, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " loops " << c.loops << " at " << c.hero_x);
    // Clears the scroll of the previous row, so map, view and hero have to be set after it.
    ResetState();
    MapOfSize(c.width, c.height, c.loops);
    // Starting away from 0 tells a distance from a position: the row with the hero at 0, 0 must
    // scroll by -100 and -60.
    Map.ScrollX = 100;
    Map.ScrollY = 60;
    Player.X = c.hero_x;
    Player.Y = c.hero_y;
    Run({281, 1});
    EXPECT_EQ(ScrollDx(), c.scroll_x - 100);
    EXPECT_EQ(ScrollDy(), c.scroll_y - 60);
  }
  // The view's far edge is the screen's, whatever its size in tiles.
  const int32_t width = ScreenWidth, height = ScreenHeight;
  // 600 pixels are 18.75 tiles, so a limit counted in whole tiles would miss the expected 960 -
  // 600 = 360 pixels.
  ScreenWidth = 800;
  ScreenHeight = 600;
  ResetState();
  MapOfSize(40, 30, false);
  Player.X = 78;
  Player.Y = 58;
  Run({281, 1});
  EXPECT_EQ(ScrollDx(), (40 * 32 - 800) * 4);
  EXPECT_EQ(ScrollDy(), (30 * 32 - 600) * 4);
  ScreenWidth = width;
  ScreenHeight = height;
}

TEST_F(ScrollEffectTest, ScrollWaitHoldsUntilTheScrollEndsAndLocksLeaveIt) {
  MapOfSize(40, 30, false);
  Game_EventInterpreter scrolling;
  // Bit 8 (0x100) asks for the wait; the probe sets variable 1 once the script gets past it.
  Start(scrolling, ScriptBuilder().Add({281, 0x100, 1, 0}).Probe(1).Build());
  scrolling.Update();
  scrolling.Update();
  EXPECT_EQ(Var(1), 0);
  // Nothing here moves the map, so the scroll is ended by hand; the next update then reaches the
  // probe.
  Map.ScrollRemainX = 0;
  scrolling.Update();
  EXPECT_EQ(Var(1), 1);
  // Lock and unlock leave the wait alone, bit 8 or not.
  Map.ScrollRemainX = 50;
  Game_EventInterpreter locking;
  // With 50 still left to scroll, a wait would hold the probe back; one update has to be enough.
  Start(locking, ScriptBuilder().Add({281, 0x102}).Probe(2).Build());
  locking.Update();
  EXPECT_EQ(Var(2), 1);
  EXPECT_EQ(SystemState.ScrollLimitFlag, 1);
  Run({281, 0x103});
  EXPECT_EQ(SystemState.ScrollLimitFlag, 0);
}

// ---- Effects ----

TEST_F(ScrollEffectTest, PictureEffectsCoverTheRangeAndAreWatched) {
  // 5 and 20 are the ends of the range used below, 4 and 21 their neighbours just outside, and 12
  // is the watched one.
  for (int32_t n : {4, 5, 12, 20, 21}) {
    PictureList.ShowRange(n, n, "<SQUARE>", 1, 1, 0, 0, 1, 255, 0, 0, 100, 100, 0, 0, 0x646464, 0, false, true);
  }
  CreateDebugWindow();
  PictureWatchSet = {12, 30};
  // The range is given high end first and still covers 5 to 20.
  Run({290, 0x00, 10, 20, 5, 150, 100, 100});
  for (const Game_Picture& p : PictureList.records) {
    EXPECT_EQ(p.flashColour != 0, p.number >= 5 && p.number <= 20) << p.number;
  }
  // Picture 30 is watched too but lies outside the range, so the first line names 12 alone.
  EXPECT_EQ(DebugText.substr(0, DebugText.find("\r\n")), "# PictureWatch=> 12 <Effect>");
}

TEST_F(ScrollEffectTest, CharacterEffects) {
  AddMapEvents({0, 3});
  Game_Event& event = *Map.EventById(3);
  // Each colour part is 100 plus the given value, held to 0 to 200: 150 gives 200 (C8), -150 gives
  // 0 and 0 gives 100 (64).
  Run({290, 0x01, 12, 3, 0, 150, -150, 0});
  EXPECT_EQ(event.FlashColour, 0xC80064);
  EXPECT_EQ(event.FlashLength, 12);
  EXPECT_EQ(event.FlashFramesLeft, 12);

  // -2 names the hero himself, and -3, used next, the first party member.
  Run({290, 0x11, 0, -2, 0, 4, 2, 6});
  EXPECT_EQ(Player.ShakeHalfSwingFrames, 1);
  EXPECT_EQ(Player.ShakeTimer, 2);
  EXPECT_EQ(Player.ShakeSwingsLeft, 6);

  Run({290, 0x31, 8, -3, 0, 0, 0, 100});
  EXPECT_EQ(Player.Party[0].BlinkMode, 1);
  EXPECT_EQ(Player.Party[0].BlinkPeriod, 8);
  EXPECT_EQ(Player.Party[0].BlinkColour, 0x6464C8);

  // An opacity change begun halfway through another starts where that one stands.
  Run({290, 0x41, 10, 3, 0, 100});
  event.OpacityChangeFramesLeft = 5;
  Run({290, 0x41, 4, 3, 0, -20});
  // The first change was heading for 100 with 5 of its 10 frames left, so it stood at 50.
  EXPECT_EQ(event.OpacityChangeStart, 50);
  EXPECT_EQ(event.OpacityChangeTarget, -20);
  EXPECT_EQ(event.OpacityChangeDuration, 4);

  // Walking in place takes integer 5 as stored, never as a variable.
  struct Walk {
    int32_t stored, value;
  };
  // NormalVariable(1) is itself a positive number, so it switches walking on whatever variable 1
  // holds; zero and below switch it off.
  for (const Walk& w : {Walk{7, 1}, Walk{NormalVariable(1), 1}, Walk{-3, 0}, Walk{0, 0}}) {
    Run({290, 0x81, 0, 3, 0, w.stored});
    EXPECT_EQ(event.WalkInPlace, w.value) << w.stored;
  }
  Run({290, 0x51, 0, 3, 0, 4});
  Run({290, 0x61, 0, 3, 0, 9});
  EXPECT_EQ(event.EffectNumber, 4);
  EXPECT_EQ(event.Height, 9);
  VariableStore.NumberSets[0][1] = 3;
  // The file name comes from the command's string, with \v[1] replaced by 3.
  Run({290, 0x321, 0, 3}, {"Chara\\v[1].png"});
  EXPECT_EQ(event.GraphicFile, "Chara3.png");
  // A character that does not exist: nothing.
  Run({290, 0x01, 12, 9, 0, 150, -150, 0});
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

TEST_F(ScrollEffectTest, MapZoomStartsFromWhereTheViewStands) {
  // No zoom is under way yet, so the start takes the new centre, 300 and 200, and the view grows
  // in place.
  Run({290, 0x02, 10, 0, 0, 300, 200, 200});
  EXPECT_EQ(Map.ZoomStartPercent, 100);
  EXPECT_EQ(Map.ZoomStartX, 300);
  EXPECT_EQ(Map.ZoomStartY, 200);
  EXPECT_EQ(Map.ZoomTargetPercent, 200);
  EXPECT_EQ(Map.ZoomCountdown, 10);
  // Halfway through, a second zoom starts at 150 % and half way between the centres.
  Map.ZoomCountdown = 5;
  Run({290, 0x02, 10, 0, 0, 100, 100, 50});
  EXPECT_EQ(Map.ZoomStartPercent, 150);
  // The first zoom began and ended at 300, so half way between its centres is 300 again.
  EXPECT_EQ(Map.ZoomStartX, 300);
  // Set by hand so that the two centres differ: with 5 of 10 frames left, the way from 0 to 100
  // stands at 50.
  Map.ZoomStartPercent = 100;
  Map.ZoomTargetPercent = 200;
  Map.ZoomStartX = 0;
  Map.ZoomTargetX = 100;
  Map.ZoomCountdown = 5;
  Map.ZoomDuration = 10;
  Run({290, 0x02, 10, 0, 0, 100, 100, 0});
  EXPECT_EQ(Map.ZoomStartX, 50);
  // A target of 0 % is raised to 1 %.
  EXPECT_EQ(Map.ZoomTargetPercent, 1);
  // Without integer 7 the view goes back to 100 %; other kinds do nothing.
  Run({290, 0x02, 10, 0, 0, 100, 100});
  EXPECT_EQ(Map.ZoomTargetPercent, 100);
  Run({290, 0x12, 10, 0, 0, 100, 100, 300});
  EXPECT_EQ(Map.ZoomTargetPercent, 100);
}

TEST_F(ScrollEffectTest, MaskKinds) {
  // Picture numbers may be negative, so the range has to work across zero.
  for (int32_t n : {-5, 0, 7}) {
    PictureList.ShowRange(n, n, "<SQUARE>", 1, 1, 0, 0, 1, 255, 0, 0, 100, 100, 0, 0, 0x646464, 0, false, true);
  }
  Run({290, 0x13, 0, 7, -5});
  for (const Game_Picture& p : PictureList.records) EXPECT_EQ(p.maskMode, 1) << p.number;
  // With no range given, the mode of these three pictures goes back to 0, the negative one
  // included.
  Run({290, 0x03});
  for (const Game_Picture& p : PictureList.records) EXPECT_EQ(p.maskMode, 0) << p.number;

  // A fill creates the mask screen once; each fill becomes the whole record.
  Run({290, 0x33});
  Run({290, 0x43});
  Run({290, 0x33});
  EXPECT_EQ(MaskScreen.Created, 1);
  // Three fills leave a single record, so the value checked next belongs to the last of them.
  ASSERT_EQ(MaskScreen.Commands.size(), 1u);
  EXPECT_EQ(MaskScreen.Commands[0][2], 0);

  Run({290, 0x93});
  EXPECT_EQ(SystemState.SystemValueEffect, 1);
  Run({290, 0xA3});
  EXPECT_EQ(SystemState.SystemValueEffect, 0);
}

TEST_F(ScrollEffectTest, MaskFlagsOfCharactersInARange) {
  AddMapEvents({0, 2, 5, 6, 40});
  // Run by map event 6: -1 in the range names it as well.
  Game_EventInterpreter interpreter;
  // From 5 down to -2: events 5, 2 and 0, the running event through -1, and the hero through -2.
  // Event 6 lies above 5 and gets its flag through -1 alone.
  interpreter.OwnCommands = ScriptBuilder().Add({290, 0x73, 0, 5, -2}).Build();
  interpreter.StartList(Game_CommandListRef::Own(), 6, -1);
  interpreter.ExecuteCommands();
  EXPECT_EQ(Player.DrawingFilter, 1);
  for (const Game_Character& member : Player.Party) EXPECT_EQ(member.DrawingFilter, 0);
  for (const Game_Event& event : Map.Events) EXPECT_EQ(event.DrawingFilter, event.Id == 40 ? 0 : 1) << event.Id;
  // The party members -3 to -7 and everything up to the widest range.
  Run({290, 0x73, 0, INT_MIN, INT_MAX});
  for (const Game_Character& member : Player.Party) EXPECT_EQ(member.DrawingFilter, 1);
  // -4 is Party[1] and 2 the last event reached, so Party[2], which is -5, and event 5 keep their
  // flags.
  Run({290, 0x83, 0, -4, 2});
  EXPECT_EQ(Player.Party[1].DrawingFilter, 0);
  EXPECT_EQ(Player.Party[2].DrawingFilter, 1);
  EXPECT_EQ(Map.EventById(2)->DrawingFilter, 0);
  EXPECT_EQ(Map.EventById(5)->DrawingFilter, 1);
}

}  // namespace
}  // namespace test_support
