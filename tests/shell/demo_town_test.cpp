// The demo's town, played in this process: the field's road leads there; the first
// arrival logs the visit, reads the goods list, works its operations and starts the
// clock picture to the town's music; the elder's pages follow the switches, and buying
// asks for a number that the common event hands back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <string>

#include "base/error_report.h"
#include "base/start_up_values.h"
#include "data/database.h"
#include "demo_game_fixture.h"
#include "drawn_demo_fixture.h"
#include "pictures/game_picture_list.h"
#include "platform/graphics_testing.h"
#include "platform/input_testing.h"
#include "platform/sound_testing.h"
#include "platform/system.h"
#include "platform/testing.h"
#include "shell/scene_frame_services.h"
#include "sound/game_sound.h"
#include "sound/midi_binding.h"
#include "state/game_input.h"
#include "support/demo_map_writer.h"
#include "support/demo_story_events.h"
#include "support/demo_town_writer.h"
#include "support/golden_images.h"

namespace {

using namespace testsupport;

constexpr int kDecide = 44;  // Z
constexpr int kCancel = 45;  // X

int32_t Normal(int n) { return VariableStore.GetInt(2000000 + n); }

class DemoTownTest : public shell_test::DemoGameTest {
 protected:
  void TearDown() override {
    platform::testing::ResetInput();
    Input = Game_Input();
    PictureList = Game_PictureList();
    // The town's sounds would otherwise play on into the next test's mix.
    if (MidiPlayer) MidiPlayer->set_master_volume(-127);
    MidiPlayer = nullptr;
    MidiAllowed = 0;
    Sound = Game_Sound();
    platform::testing::ResetSound();
    platform::testing::SetExecutableFolder("");
    DemoGameTest::TearDown();
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      platform::ProcessMessages();
      Game_Input::Update();
      // Drawn, so that the transfers' fades run and end.
      scene_.DrawThisFrame = 1;
      scene_.UpdateFrame(services_);
    }
  }
  // A press long enough for the frame to see it, and its release.
  void Press(int key) {
    platform::testing::InjectKey(key, true);
    Frames(2);
    platform::testing::InjectKey(key, false);
    Frames(3);
  }
  // Runs frames until the map changes to `map`; false after `limit` frames.
  bool FramesUntilMap(int32_t map, int limit = 200) {
    for (int i = 0; i < limit && Map.CurrentMapNumber != map; ++i) Frames(1);
    return Map.CurrentMapNumber == map;
  }
  void Start(Game_Event* event) {
    ASSERT_NE(event, nullptr);
    event->StartRequest = 1;
  }
  // From the field's road into the town, and the first arrival's story.
  void EnterTown() {
    // The log file goes into the game folder.
    platform::testing::SetExecutableFolder(folder_.path());
    ASSERT_NO_FATAL_FAILURE(StartDemo(scene_));
    Frames(1);
    ASSERT_NO_FATAL_FAILURE(Start(Map.EventById(kDemoTownRoadEventId)));
    ASSERT_TRUE(FramesUntilMap(kDemoTownMap));
    Frames(90);
  }
  std::string Log() { return folder_.Read(kDemoLogFile); }

  Game_Scene scene_;
  SceneFrameServices services_;
};

TEST_F(DemoTownTest, FirstArrivalLogsReadsTheGoodsAndStartsTheClockToTheTownsSounds) {
  ASSERT_NO_FATAL_FAILURE(EnterTown());
  EXPECT_EQ(Player.X, 2 * kDemoTownArrivalX);
  EXPECT_EQ(Player.Y, 2 * kDemoTownArrivalY);
  EXPECT_EQ(Log(), kDemoFirstVisitLog);

  // The CSV file over the goods, with the baker's fresh loaves written on top.
  for (int i = 0; i < kDemoGoodsCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ChangeableDatabase.GetInt(kDemoGoodsType, i, 0), kDemoGoodsPrice[i]);
    EXPECT_EQ(ChangeableDatabase.GetInt(kDemoGoodsType, i, 1), kDemoGoodsStock[i] + (i == 2 ? kDemoFreshBread : 0));
    EXPECT_EQ(ChangeableDatabase.GetString(kDemoGoodsType, i, 2), kDemoGoodsNames[i]);
  }
  EXPECT_EQ(Normal(kDemoApplePriceVariable), kDemoGoodsPrice[0]);
  EXPECT_EQ(Normal(kDemoAppleStockVariable), kDemoGoodsStock[0]);
  for (size_t i = 0; i < std::size(kDemoOperationResults); ++i) {
    EXPECT_EQ(Normal(kDemoOperationsVariable + static_cast<int>(i)), kDemoOperationResults[i]) << i;
  }
  EXPECT_GE(Normal(kDemoDiceVariable), 1);
  EXPECT_LE(Normal(kDemoDiceVariable), 6);

  // The clock counts a minute a second from eight o'clock and shows it.
  EXPECT_EQ(Normal(kDemoClockOnVariable), 1);
  EXPECT_EQ(Normal(kDemoClockHoursVariable), kDemoClockStartHour);
  const int minutes = Normal(kDemoClockMinutesVariable);
  EXPECT_GE(minutes, 1);
  EXPECT_EQ(PictureList.SourceText(kDemoClockPicture), "Time 8:0" + std::to_string(minutes));

  // The march and the fountain, which the mixer makes heard.
  if (MidiPlayer) {
    EXPECT_TRUE(Sound.midiPlaying);
  }
  EXPECT_GT(Sound.bgsHandle, 0);
  EXPECT_EQ(Sound.bgsHandle, Sound.entryHandles[kSoundKindBackground][kDemoTownBackgroundSound]);
  float loudest = 0;
  for (float v : platform::testing::MixSound(4410)) loudest = std::max(loudest, std::abs(v));
  EXPECT_GT(loudest, 0.01f);
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

TEST_F(DemoTownTest, TheGateLeadsBackAndASecondArrivalIsOnlyLogged) {
  ASSERT_NO_FATAL_FAILURE(EnterTown());
  ASSERT_NO_FATAL_FAILURE(Start(Map.EventById(kDemoTownGateEventId)));
  ASSERT_TRUE(FramesUntilMap(1));
  EXPECT_EQ(Player.X, 2 * kDemoFieldReturnX);
  EXPECT_EQ(Player.Y, 2 * kDemoFieldReturnY);
  // The clock stops and its picture goes with the town's background sound.
  EXPECT_EQ(Normal(kDemoClockOnVariable), kDemoClockLeaving);
  EXPECT_EQ(PictureList.SourceText(kDemoClockPicture), "<<NotFound>>");
  EXPECT_EQ(Sound.bgsHandle, 0);
  const int minutes = Normal(kDemoClockMinutesVariable);
  Frames(120);
  EXPECT_EQ(Normal(kDemoClockMinutesVariable), minutes);

  ASSERT_NO_FATAL_FAILURE(Start(Map.EventById(kDemoTownRoadEventId)));
  ASSERT_TRUE(FramesUntilMap(kDemoTownMap));
  Frames(30);
  EXPECT_EQ(Log(), std::string(kDemoFirstVisitLog) + "Arrived in town, visit 2.\r\n");
  EXPECT_EQ(Normal(kDemoClockOnVariable), 1);
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

TEST_F(DemoTownTest, TheHallDoorAndItsWayBackJoinTheTownAndTheHall) {
  ASSERT_NO_FATAL_FAILURE(EnterTown());
  ASSERT_NO_FATAL_FAILURE(Start(Map.EventById(kDemoTownHallDoorEventId)));
  ASSERT_TRUE(FramesUntilMap(kDemoHallMap));
  EXPECT_EQ(Player.X, 2 * kDemoHallArrivalX);
  // As a game continued from the crystal's save comes back: saving without tiles. The
  // way out leaves that in the hall.
  SystemState.SaveWithoutTiles = 1;
  ASSERT_NO_FATAL_FAILURE(Start(Map.EventById(kDemoHallExitEventId)));
  ASSERT_TRUE(FramesUntilMap(kDemoTownMap));
  EXPECT_EQ(Player.X, 2 * kDemoTownHallDoorX);
  EXPECT_EQ(Player.Y, 2 * (kDemoTownHallDoorY + 1));
  EXPECT_EQ(SystemState.SaveWithoutTiles, 0);
}

// The lamplighter walks his square again and again, the dog comes to the hero once he
// is near, and the bell tower counts its chimes.
TEST_F(DemoTownTest, TheTownsfolkGoTheirWays) {
  ASSERT_NO_FATAL_FAILURE(EnterTown());
  Game_Event* lamplighter = Map.EventById(kDemoLamplighterEventId);
  Game_Event* dog = Map.EventById(kDemoDogEventId);
  ASSERT_NE(lamplighter, nullptr);
  ASSERT_NE(dog, nullptr);
  Player.MoveTo(kDemoDogX, kDemoDogY - 4, 0);
  const int32_t start_x = 2 * kDemoLamplighterX, start_y = 2 * kDemoLamplighterY;
  int rounds = 0;
  bool far_corner = false;
  int32_t closest = INT32_MAX;
  const int chimes = Normal(kDemoChimesVariable);
  for (int frame = 0; frame < 700; ++frame) {
    Frames(1);
    far_corner = far_corner || (lamplighter->X == start_x + kDemoLamplighterSide &&
                                lamplighter->Y == start_y + kDemoLamplighterSide);
    if (lamplighter->X == start_x && lamplighter->Y == start_y && !lamplighter->Moving && far_corner) {
      ++rounds;
      far_corner = false;
    }
    closest = std::min(closest, std::abs(dog->X - Player.X) + std::abs(dog->Y - Player.Y));
  }
  EXPECT_GE(rounds, 2);
  EXPECT_LE(closest, 2);
  EXPECT_EQ(Normal(kDemoChimesVariable), chimes + 3);  // every 240 frames
}

// The elder's page by its self variable and the notice's switch.
TEST_F(DemoTownTest, TheEldersPageFollowsItsSelfVariableAndTheNotice) {
  ASSERT_NO_FATAL_FAILURE(EnterTown());
  struct Case {
    int32_t self;
    int32_t notice;
    const char* text;
  };
  const Case cases[] = {{1, 0, kDemoElderAgainText}, {1, 1, kDemoElderFairText}, {0, 1, kDemoElderFairText}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    VariableStore.SetInt(1000000 + kDemoElderEventId * 10, c.self);
    VariableStore.SetInt(2000000 + kDemoNoticeReadVariable, c.notice);
    Map.RefreshFlag = 1;
    Frames(1);
    ASSERT_NO_FATAL_FAILURE(Start(Map.EventById(kDemoElderEventId)));
    Frames(60);
    EXPECT_EQ(Screen.LastMessageText, c.text);
    Press(kDecide);
    Frames(10);
  }
}

// Buying: the number asked for goes up and down by the arrows within the stock, the
// decide key hands it back, and the stock in the database pays for it.
TEST_F(DemoTownTest, BuyingAsksForANumberAndTakesItFromTheStock) {
  ASSERT_NO_FATAL_FAILURE(EnterTown());
  ASSERT_NO_FATAL_FAILURE(Start(Map.EventById(kDemoElderEventId)));
  Frames(60);
  EXPECT_NE(Screen.LastMessageText.find("Our Apple stall sells at 12"), std::string::npos) << Screen.LastMessageText;
  Press(kDecide);  // the greeting
  Frames(60);
  Press(kDecide);  // the first choice
  Frames(10);
  EXPECT_EQ(PictureList.SourceText(kDemoNumberPicture), "How many? < 1 >");
  // Up three times, but the stock of five allows only four more; one down.
  for (int i = 0; i < 6; ++i) Press(kit_key::kUp);
  EXPECT_EQ(PictureList.SourceText(kDemoNumberPicture), "How many? < 5 >");
  Press(kit_key::kDown);
  Press(kDecide);
  Frames(60);
  EXPECT_EQ(Normal(kDemoBoughtVariable), 4);
  EXPECT_EQ(Normal(kDemoPaidVariable), 4 * kDemoGoodsPrice[0]);
  EXPECT_EQ(ChangeableDatabase.GetInt(kDemoGoodsType, 0, 1), kDemoGoodsStock[0] - 4);
  EXPECT_EQ(Normal(kDemoAppleStockVariable), kDemoGoodsStock[0] - 4);
  EXPECT_EQ(PictureList.SourceText(kDemoNumberPicture), "<<NotFound>>");
  Press(kDecide);
  Frames(10);
  EXPECT_EQ(Log(), std::string(kDemoFirstVisitLog) + "Bought 4 for 48.\r\n");
  EXPECT_EQ(VariableStore.GetInt(1000000 + kDemoElderEventId * 10), 1);
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

TEST_F(DemoTownTest, CancellingTheChoiceTakesTheCancelBranch) {
  ASSERT_NO_FATAL_FAILURE(EnterTown());
  ASSERT_NO_FATAL_FAILURE(Start(Map.EventById(kDemoElderEventId)));
  Frames(60);
  Press(kDecide);
  Frames(60);
  Press(kCancel);
  Frames(10);
  EXPECT_EQ(Screen.LastMessageText, kDemoElderCancelText);
  EXPECT_EQ(Normal(kDemoBoughtVariable), 0);
}

const Game_Picture* Picture(int32_t number) {
  for (const Game_Picture& p : PictureList.records) {
    if (p.number == number && p.erased == 0) return &p;
  }
  return nullptr;
}

using DemoTownPicturesTest = shell_test::DrawnDemoTest<DemoTownTest>;

// The flower circle's show: the star turned once and zoomed as it rises, the ring
// drawn round it, the star shaken under a dusk tone; then both fade, and a cross-fade
// takes them away with the tone.
TEST_F(DemoTownPicturesTest, TheFlowerCircleShowsItsPicturesAndCrossFadesThemAway) {
  ASSERT_NO_FATAL_FAILURE(EnterTown());
  ASSERT_NO_FATAL_FAILURE(Start(Map.EventById(kDemoCircleEventId)));
  Frames(64);
  const Game_Picture* star = Picture(kDemoStarPicture);
  const Game_Picture* ring = Picture(kDemoRingPicture);
  ASSERT_NE(star, nullptr);
  ASSERT_NE(ring, nullptr);
  EXPECT_LE(star->remainingFrames, 0);
  EXPECT_EQ(star->zoomXTarget, 200);
  EXPECT_EQ(star->angleTarget, 3600);
  EXPECT_EQ(ring->isShape, 1);
  EXPECT_GT(star->shakeSwings, 0);
  Frames(32);
  // 70, 70 and 130 percent.
  EXPECT_EQ(SystemState.ToneCurrent, (std::array<int16_t, 3>{-76, -76, 76}));
  EXPECT_EQ(test_support::CompareWithGolden("demo_town_pictures", platform::testing::ReadBackScreenPixels(),
                                            ScreenWidth, ScreenHeight),
            "");

  bool faded_across = false;
  for (int frame = 0; frame < 150; ++frame) {
    Frames(1);
    faded_across = faded_across || Screen.TransitionRunning != 0;
  }
  EXPECT_TRUE(faded_across);
  EXPECT_EQ(Picture(kDemoStarPicture), nullptr);
  EXPECT_EQ(Picture(kDemoRingPicture), nullptr);
  EXPECT_EQ(SystemState.ToneCurrent, (std::array<int16_t, 3>{0, 0, 0}));
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

}  // namespace
