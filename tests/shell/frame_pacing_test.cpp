#include "shell/frame_pacing.h"

#include <gtest/gtest.h>

#include <numeric>

#include "fake_frame_kit.h"
#include "interpreter/main_interpreter.h"
#include "platform/testing.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"
#include "testplay/play_time_counter.h"

namespace {

struct PeriodRow {
  int32_t frame_factor, base_period, three_frame_window;
};

TEST(FramePacingTest, PeriodsFollowTheFrameStep) {
  const PeriodRow rows[] = {{1, 17, 50}, {2, 33, 100}, {3, 50, 149}, {4, 66, 199}, {6, 100, 299}};
  for (const PeriodRow& row : rows) {
    Game_SceneTiming timing;
    FramePacer pacer;
    pacer.lateness = 7;
    pacer.skips = 1;
    pacer.Begin(timing, row.frame_factor);
    EXPECT_EQ(timing.BaseFramePeriod, row.base_period) << row.frame_factor;
    EXPECT_EQ(timing.FramePeriod, row.base_period) << row.frame_factor;
    EXPECT_EQ(timing.ThreeFrameWindow, row.three_frame_window) << row.frame_factor;
    EXPECT_EQ(timing.FrameDurations,
              (std::array<int32_t, 3>{row.base_period, row.base_period, row.base_period}));
    EXPECT_EQ(pacer.lateness, 0);
    EXPECT_EQ(pacer.skips, 0);
  }
}

class MillisecondPacingTest : public ::testing::Test {
 protected:
  void SetUp() override { pacer.Begin(timing, 1); }
  // The previous frame started `ago_ms` before now.
  void FrameStartedAgo(int ago_ms) { timing.FrameStartMs = kit.NowMs() - ago_ms; }
  void Pace() { pacer.Pace(timing, 30, credit, kit); }

  Game_SceneTiming timing;
  FramePacer pacer;
  FakeFrameKit kit;
  int32_t credit = 0;
};

TEST_F(MillisecondPacingTest, OnTimeFrameAfterDrawnFrameFillsThreePeriods) {
  timing.DrawThisFrame = 1;
  timing.FrameDurations = {12, 14, 0};
  FrameStartedAgo(14);  // newest 14: the three add up to 40 ms
  Pace();
  EXPECT_EQ(kit.waits, std::vector<int>{10});
  EXPECT_EQ(timing.FrameDurations, (std::array<int32_t, 3>{24, 12, 14}));
  EXPECT_EQ(credit, -10);
  EXPECT_EQ(timing.DrawThisFrame, 1);
  EXPECT_EQ(pacer.skips, 0);
}

TEST_F(MillisecondPacingTest, OnTimeFrameAfterSkippedFrameDoesNotWait) {
  timing.DrawThisFrame = 0;
  FrameStartedAgo(5);
  Pace();
  EXPECT_TRUE(kit.waits.empty());
  EXPECT_EQ(timing.DrawThisFrame, 1);
  EXPECT_EQ(pacer.lateness, 5 - 17);  // taken afresh, unclamped
}

TEST_F(MillisecondPacingTest, LateFramesSkipDrawingNeverTwiceInARow) {
  timing.DrawThisFrame = 1;
  FrameStartedAgo(20);  // 3 ms late
  Pace();
  EXPECT_EQ(timing.DrawThisFrame, 0);
  EXPECT_EQ(pacer.lateness, 3);
  EXPECT_EQ(pacer.skips, 1);

  FrameStartedAgo(25);  // late again: this one draws after all, lateness restarts
  Pace();
  EXPECT_EQ(timing.DrawThisFrame, 1);
  EXPECT_EQ(pacer.lateness, 0);
  EXPECT_EQ(pacer.skips, 0);

  FrameStartedAgo(10);  // on time after two long frames: the window is already full
  Pace();
  EXPECT_EQ(kit.waits, std::vector<int>{0});
  EXPECT_EQ(timing.DrawThisFrame, 1);
}

TEST_F(MillisecondPacingTest, LatenessAccumulatesOverDrawnFrames) {
  timing.DrawThisFrame = 1;
  pacer.lateness = -50;  // earlier slack absorbs a late frame
  FrameStartedAgo(30);
  Pace();
  EXPECT_EQ(pacer.lateness, -37);
  EXPECT_EQ(timing.DrawThisFrame, 1);
}

TEST_F(MillisecondPacingTest, ShortReplayPeriodMakesFramesLate) {
  timing.DrawThisFrame = 1;
  timing.FramePeriod = 5;
  FrameStartedAgo(8);
  Pace();
  EXPECT_EQ(timing.DrawThisFrame, 0);
  EXPECT_TRUE(kit.waits.empty());
}

class HighResolutionPacingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pacer.Begin(timing, 1);
    timing.FrameStartUs = kit.now_us;
    timing.FrameStartMs = kit.NowMs();
  }
  Game_SceneTiming timing;
  FramePacer pacer;
  FakeFrameKit kit;
  int32_t credit = 0;
};

TEST_F(HighResolutionPacingTest, SleepsThenSpinsToTheFrameTime) {
  kit.now_us += 4'000;  // the frame took 4 ms
  pacer.lateness = 9;
  pacer.Pace(timing, 54, credit, kit);
  EXPECT_EQ(kit.waits, std::vector<int>{12});
  EXPECT_GT(kit.now_us - timing.FrameStartUs, kHighResolutionFrameUs);
  EXPECT_LE(kit.now_us - timing.FrameStartUs, kHighResolutionFrameUs + kit.spin_step_us);
  EXPECT_EQ(timing.FrameDurations[0], 4);
  EXPECT_EQ(pacer.lateness, 0);
}

// Whole milliseconds cannot see a frame that started late in its millisecond: its
// 16 ms sleep would end past 16,650 us. The sleep stops short and the spin ends it.
TEST_F(HighResolutionPacingTest, TheSleepNeverRunsPastTheFrameTime) {
  kit.now_us = 1'000'100;
  timing.FrameStartUs = kit.now_us;
  timing.FrameStartMs = kit.NowMs();
  kit.now_us += 800;  // still the same millisecond
  pacer.Pace(timing, 60, credit, kit);
  EXPECT_EQ(kit.waits, std::vector<int>{16});
  EXPECT_GT(kit.now_us - timing.FrameStartUs, kHighResolutionFrameUs);
  EXPECT_LE(kit.now_us - timing.FrameStartUs, kHighResolutionFrameUs + kit.spin_step_us);
}

TEST_F(HighResolutionPacingTest, SpendsFrameCreditAndDrawsOnceTheAccumulatorIsFull) {
  credit = -20;
  timing.DrawThisFrame = 0;
  timing.DrawAccumulator = 0.75f;
  pacer.Pace(timing, 60, credit, kit);
  EXPECT_EQ(kit.waits, std::vector<int>{0});
  EXPECT_EQ(credit, 0);
  EXPECT_EQ(timing.DrawThisFrame, 0);

  timing.DrawAccumulator = 1.0f;
  pacer.Pace(timing, 60, credit, kit);
  EXPECT_EQ(timing.DrawThisFrame, 1);
}

TEST_F(HighResolutionPacingTest, EndReportStopsTheSpin) {
  kit.message_results = {1};
  pacer.Pace(timing, 60, credit, kit);
  EXPECT_EQ(kit.message_calls, 1);
  EXPECT_LT(kit.now_us - timing.FrameStartUs, kHighResolutionFrameUs);
}

TEST(FramePacingSwitchTest, FiftyFourLoopFramesSwitchToTheHighResolutionClock) {
  for (int32_t fps : {53, 54}) {
    Game_SceneTiming timing;
    FramePacer pacer;
    FakeFrameKit kit;
    pacer.Begin(timing, 1);
    timing.DrawThisFrame = 1;
    timing.FrameStartUs = kit.now_us;
    timing.FrameStartMs = kit.NowMs();
    int32_t credit = 0;
    pacer.Pace(timing, fps, credit, kit);
    // The millisecond branch holds to 50 ms per three frames; the other spins.
    if (fps == 53) {
      EXPECT_EQ(kit.waits, std::vector<int>{16}) << fps;
      EXPECT_EQ(kit.message_calls, 0);
    } else {
      EXPECT_EQ(kit.waits, std::vector<int>{16}) << fps;
      EXPECT_GT(kit.message_calls, 1);
    }
  }
}

}  // namespace

namespace {

// The loop's frames per second, which decides the pacing branch, counted over the
// last two windows of at least half a second.
TEST(LoopFpsTest, CountsTheLastTwoHalfSecondWindows) {
  ResetFpsCounter();
  SystemState.LoopFps = 0;
  Screen = Game_Screen();
  auto run = [](int frames, int64_t frame_us) {
    for (int i = 0; i < frames; ++i) {
      UpdateFpsAndPlayTime(1);
      platform::testing::AdvanceClockMicroseconds(frame_us);
    }
  };
  run(31, 16'667);  // the first window closes on its 31st frame, at 500 ms
  EXPECT_EQ(SystemState.LoopFps, 31);
  run(30, 16'667);
  EXPECT_EQ(SystemState.LoopFps, 61);
  run(30, 20'000);  // 50 frames per second: below the switch once both windows are slow
  run(30, 20'000);
  EXPECT_LT(SystemState.LoopFps, kHighResolutionLoopFps);
  ResetFpsCounter();
  SystemState = Game_SystemState();
  RenewMainInterpreter(MainInterpreter);
  Screen = Game_Screen();
}

}  // namespace
