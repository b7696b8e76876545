#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/presentation.h"
#include "platform/testing.h"

namespace {

TEST(Clock, FrameClockAdvancesExactlyOneSixtiethPerFlip) {
  platform::testing::SetFrameClock(true);
  platform::testing::SetClockMicroseconds(0);
  int64_t start = platform::GetNowHiPerformanceCount();
  for (int i = 0; i < 60; ++i) platform::Flip();
  // 60 flips are exactly one second: no drift from rounding 16.67 ms.
  EXPECT_EQ(platform::GetNowHiPerformanceCount() - start, 1000000);
  EXPECT_EQ(platform::GetNowCount(), 1000);
}

TEST(Clock, WaitsAdvanceTheFrameClockInsteadOfSleeping) {
  platform::testing::SetFrameClock(true);
  platform::testing::SetClockMicroseconds(0);
  platform::WaitMilliseconds(250);
  EXPECT_EQ(platform::GetNowCount(), 250);
  EXPECT_EQ(platform::GetTickCount(), 250u);
  platform::WaitMilliseconds(-5);  // a negative wait is no wait
  EXPECT_EQ(platform::GetNowCount(), 250);
}

// The pacing sleep: the milliseconds asked for, cut short at the latest moment given.
TEST(Clock, ABoundedWaitNeverPassesItsLatestMoment) {
  platform::testing::SetFrameClock(true);
  platform::testing::SetClockMicroseconds(1000);
  struct Case {
    int ms;
    int64_t latest_us;
    int64_t after_us;
  } cases[] = {
      {16, 6000, 6000},          // cut short
      {3, 1'000'000, 9000},      // the whole wait fits
      {5, 2000, 9000},           // the latest moment has passed: no wait
      {-4, 1'000'000, 9000},     // a negative wait is no wait
  };
  for (const Case& c : cases) {
    platform::WaitMillisecondsNoLaterThan(c.ms, c.latest_us);
    EXPECT_EQ(platform::GetNowHiPerformanceCount(), c.after_us) << c.ms;
  }
}

TEST(Clock, MillisecondsWrapAsSigned32Bit) {
  platform::testing::SetFrameClock(true);
  int64_t wrap_us = (int64_t{1} << 32) * 1000;
  platform::testing::SetClockMicroseconds(wrap_us - 1000 * 1000);
  EXPECT_EQ(platform::GetNowCount(), -1000);
  platform::WaitMilliseconds(1500);
  EXPECT_EQ(platform::GetNowCount(), 500);
  EXPECT_EQ(platform::GetTickCount(), 500u);
  platform::testing::SetClockMicroseconds(0);
}

TEST(Clock, RealTickCountCountsFromTheMachinesStart) {
  platform::testing::SetFrameClock(false);
  const uint32_t ticks = platform::GetTickCount();
  const uint32_t since_program_start = static_cast<uint32_t>(platform::GetNowCount());
  platform::testing::SetFrameClock(true);
  EXPECT_GT(ticks, since_program_start);
}

TEST(Clock, LocalDateIsPlausible) {
  platform::LocalDateTime d = platform::GetLocalDateTime();
  EXPECT_GE(d.year, 2024);
  EXPECT_GE(d.month, 1);
  EXPECT_LE(d.month, 12);
  EXPECT_GT(platform::WallClockSeconds(), 1700000000);
}

}  // namespace
