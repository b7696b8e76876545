#pragma once
// Clocks and waits. All of them are thread-safe.
//
// With ZELT_CLOCK=frames every clock advances by exactly 1000/60 ms per flip and
// waits advance the clock instead of sleeping, so headless runs are reproducible; the
// wall clock and the calendar then start at 2000-01-01 00:00:00 and know no time zone
// or daylight saving.

#include <cstdint>

namespace platform {

// Milliseconds since start, wrapping as a signed 32-bit value.
int GetNowCount();
// Microseconds since start.
int64_t GetNowHiPerformanceCount();
// The system tick count in milliseconds (wraps after 49.7 days).
uint32_t GetTickCount();
// Sleeps for ms milliseconds (0 yields).
void WaitMilliseconds(int ms);
// Sleeps for ms milliseconds, but wakes no later than the high-resolution clock's
// `latest_us`: the wake-up is asked for at an absolute time of the monotonic clock,
// so the time spent before the sleep starts cannot push it past that moment.
void WaitMillisecondsNoLaterThan(int ms, int64_t latest_us);
// Seconds since 1970 (the C runtime's time()).
int64_t WallClockSeconds();

struct LocalDateTime {
  int year = 0, month = 0, day = 0;  // month 1..12
  int hour = 0, minute = 0, second = 0, millisecond = 0;
  int day_of_week = 0;  // 0 Sunday
  bool daylight_saving = false;
};
LocalDateTime GetLocalDateTime();
// The date and time of `seconds` since 1970, in UTC or in local time (milliseconds 0).
LocalDateTime DateTimeAt(int64_t seconds, bool utc);

// True when the frame clock (ZELT_CLOCK=frames) is in force.
bool IsFrameClock();

}  // namespace platform
