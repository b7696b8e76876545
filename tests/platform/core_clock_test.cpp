#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/clock.h"
#include "platform/presentation.h"
#include "platform/testing.h"

namespace {

// Sets the process's time zone for one test.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    const char* old = std::getenv("TZ");
    if (old) old_ = old;
    had_ = old != nullptr;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (had_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  bool had_ = false;
  std::string old_;
};

// The system's clock for one test; the test process otherwise runs on the frame clock.
struct RealClock {
  RealClock() { platform::testing::SetFrameClock(false); }
  ~RealClock() { platform::testing::SetFrameClock(true); }
};

// "2000-01-01 00:00:00.000, day 6", and " DST" when daylight saving is in force.
std::string DateText(const platform::LocalDateTime& d) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d, day %d%s", d.year, d.month, d.day,
                d.hour, d.minute, d.second, d.millisecond, d.day_of_week, d.daylight_saving ? " DST" : "");
  return text;
}

void ExpectDate(const platform::LocalDateTime& d, const platform::LocalDateTime& expected) {
  EXPECT_EQ(DateText(d), DateText(expected));
}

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

// The frame clock's calendar: one fixed start, moved on by the clock alone, read the
// same whatever the machine's time zone.
TEST(Clock, FrameClockCalendarStartsAtOneFixedMoment) {
  ScopedTimeZone tokyo("JST-9");
  platform::testing::SetFrameClock(true);
  struct Case {
    const char* what;
    int64_t us;
    int64_t seconds;
    platform::LocalDateTime date;
  } cases[] = {
      {"start", 0, 946684800, {2000, 1, 1, 0, 0, 0, 0, 6, false}},
      {"an hour on", 3'723'456'789, 946688523, {2000, 1, 1, 1, 2, 3, 456, 6, false}},
      {"a month on", 31LL * 86400 * 1'000'000, 949363200, {2000, 2, 1, 0, 0, 0, 0, 2, false}},
      {"before the start", -1, 946684799, {1999, 12, 31, 23, 59, 59, 999, 5, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::testing::SetClockMicroseconds(c.us);
    EXPECT_EQ(platform::WallClockSeconds(), c.seconds);
    ExpectDate(platform::GetLocalDateTime(), c.date);
    platform::LocalDateTime whole_second = c.date;
    whole_second.millisecond = 0;
    ExpectDate(platform::DateTimeAt(c.seconds, false), whole_second);
    ExpectDate(platform::DateTimeAt(c.seconds, true), whole_second);
  }
  platform::testing::SetClockMicroseconds(0);
}

// Without the frame clock the wall clock is the system's, in its time zone.
TEST(Clock, RealCalendarIsTheSystemsClockInItsTimeZone) {
  ScopedTimeZone tokyo("JST-9");
  RealClock real;
  const int64_t before = static_cast<int64_t>(std::time(nullptr));
  const int64_t now = platform::WallClockSeconds();
  const int64_t after = static_cast<int64_t>(std::time(nullptr));
  EXPECT_GE(now, before);
  EXPECT_LE(now, after);
  EXPECT_GE(platform::GetLocalDateTime().year, 2024);
  ExpectDate(platform::DateTimeAt(946684800, false), {2000, 1, 1, 9, 0, 0, 0, 6, false});
}

}  // namespace
