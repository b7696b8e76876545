// The loop rate and the play-time counter on the frame clock.
#include "testplay/play_time_counter.h"

#include <gtest/gtest.h>

#include "interpreter/main_interpreter.h"
#include "platform/clock.h"
#include "platform/testing.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"

namespace {

class PlayTimeCounterTest : public ::testing::Test {
 protected:
  void SetUp() override { Clean(); }
  void TearDown() override { Clean(); }
  static void Clean() {
    ResetFpsCounter();
    SystemState = Game_SystemState();
    RenewMainInterpreter(MainInterpreter);
    Screen = Game_Screen();
  }
  // `frames` loop iterations, `frame_us` apart; returns the last result.
  static int32_t Run(int frames, int64_t frame_us) {
    int32_t rate = 0;
    for (int i = 0; i < frames; ++i) {
      platform::testing::AdvanceClockMicroseconds(frame_us);
      rate = UpdateFpsAndPlayTime(true);
    }
    return rate;
  }
};

TEST_F(PlayTimeCounterTest, LoopRateIsTheLastTwoHalfSecondWindows) {
  UpdateFpsAndPlayTime(true);  // the first call starts the windows
  const struct {
    int frames;
    int64_t frame_us;
    int32_t rate;
  } steps[] = {
      {15, 33'334, 16},  // first window closed (the starting frame counts too): 15 + 1
      {15, 33'334, 31},  // two windows of about 15
      {15, 33'334, 30},
      {25, 20'000, 40},  // the older window drops out as a faster one closes
      {25, 20'000, 50},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.rate);
    EXPECT_EQ(Run(s.frames, s.frame_us), s.rate);
    EXPECT_EQ(SystemState.LoopFps, s.rate);
  }
  // Reading the rate counts no frame and changes nothing.
  EXPECT_EQ(UpdateFpsAndPlayTime(false), 50);
  EXPECT_EQ(UpdateFpsAndPlayTime(false), 50);
}

TEST_F(PlayTimeCounterTest, StallAddsWholeSecondsAndCarriesTheRest) {
  UpdateFpsAndPlayTime(true);
  const int32_t start = platform::GetNowCount();
  SystemState.PlaySeconds = 10;
  const struct {
    int64_t advance_us;
    int32_t seconds, millis, stamp_offset;
  } steps[] = {
      {999'000, 10, 999, 0},
      {1'000, 11, 0, 1000},
      {2'500'000, 13, 500, 3000},  // a 2.5 s stall: 2 seconds and 500 ms carried
      {500'000, 14, 0, 4000},      // the carried half second completes the next one
      {1'700'000, 15, 700, 5000},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.seconds);
    platform::testing::AdvanceClockMicroseconds(s.advance_us);
    UpdateFpsAndPlayTime(false);
    EXPECT_EQ(SystemState.PlaySeconds, s.seconds);
    EXPECT_EQ(SystemState.SecondMillis, s.millis);
    EXPECT_EQ(Screen.PlayTimeSecondStart, start + s.stamp_offset);
  }
}

TEST_F(PlayTimeCounterTest, TitleStartChangesNeitherClockNorWindows) {
  UpdateFpsAndPlayTime(true);
  const int32_t start = platform::GetNowCount();
  Run(30, 16'667);  // half a second: one window closed
  // A title start renews the screen and system state; the run's clocks stay.
  SystemState = Game_SystemState();
  RenewMainInterpreter(MainInterpreter);
  Screen = Game_Screen();
  Run(45, 16'667);  // 1.25 s after the first call
  EXPECT_EQ(SystemState.PlaySeconds, 1);
  EXPECT_EQ(Screen.PlayTimeSecondStart, start + 1000);
  EXPECT_EQ(SystemState.SecondMillis, platform::GetNowCount() - start - 1000);
  EXPECT_EQ(SystemState.LoopFps, 61);
}

TEST_F(PlayTimeCounterTest, PlaySecondsWrapInsteadOfOverflowing) {
  UpdateFpsAndPlayTime(false);
  SystemState.PlaySeconds = INT32_MAX;
  platform::testing::AdvanceClockMicroseconds(2'000'000);
  UpdateFpsAndPlayTime(false);
  EXPECT_EQ(SystemState.PlaySeconds, INT32_MIN + 1);
}

}  // namespace
