#include "platform/clock.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <optional>
#include <ctime>
#include <thread>

#include "platform/internal/clock_control.h"
#include "platform/testing.h"

namespace platform {
namespace {

// The frame clock's calendar begins here, 2000-01-01 00:00:00, so every run's dates
// and the seeds drawn from them are the same.
constexpr int64_t kFrameClockStartSeconds = 946684800;
constexpr int64_t kMicrosecondsPerSecond = 1000000;

std::atomic<bool> g_frame_clock{false};
// Frame clock: whole flips plus extra microseconds from waits and tests. Kept apart so
// that 60 flips are exactly one second with no rounding drift.
std::atomic<int64_t> g_flips{0};
std::atomic<int64_t> g_extra_us{0};
// Real clock: an offset that tests may move.
std::atomic<int64_t> g_real_offset_us{0};

int64_t RealMicroseconds() {
  using namespace std::chrono;
  static const auto start = steady_clock::now();
  return duration_cast<microseconds>(steady_clock::now() - start).count();
}

bool FrameClockFromEnvironment() {
  const char* v = std::getenv("ZELT_CLOCK");
  return v && std::string_view(v) == "frames";
}

// Read on first use, not by a global's constructor: other globals read the clock while
// the program's global objects are built, in an order across files that is not fixed.
bool FrameClockOn() {
  static const bool environment_read = [] {
    if (FrameClockFromEnvironment()) g_frame_clock = true;
    return true;
  }();
  (void)environment_read;
  return g_frame_clock.load(std::memory_order_relaxed);
}

int64_t NowMicroseconds() {
  if (FrameClockOn()) {
    return g_flips.load() * 1000000 / 60 + g_extra_us.load();
  }
  return RealMicroseconds() + g_real_offset_us.load();
}

// Whole seconds of the frame clock, rounded down also before its start.
int64_t FrameClockSeconds(int64_t us) {
  const int64_t seconds = us / kMicrosecondsPerSecond;
  return us % kMicrosecondsPerSecond < 0 ? seconds - 1 : seconds;
}

}  // namespace

int GetNowCount() { return static_cast<int>(static_cast<uint32_t>(NowMicroseconds() / 1000)); }

int64_t GetNowHiPerformanceCount() { return NowMicroseconds(); }

// Like the system's, the real tick count counts from the machine's start, so that a
// generator seeded from it starts differently in every run; the frame clock's stays
// reproducible.
uint32_t GetTickCount() {
  int64_t us = NowMicroseconds();
  if (!FrameClockOn()) {
    static const int64_t since_boot_at_start = [] {
      timespec ts{};
      clock_gettime(CLOCK_BOOTTIME, &ts);
      return int64_t{ts.tv_sec} * 1000000 + ts.tv_nsec / 1000 - RealMicroseconds();
    }();
    us += since_boot_at_start;
  }
  return static_cast<uint32_t>(us / 1000);
}

void WaitMilliseconds(int ms) {
  if (ms < 0) ms = 0;
  if (FrameClockOn()) {
    g_extra_us += static_cast<int64_t>(ms) * 1000;
    return;
  }
  if (ms == 0) {
    std::this_thread::yield();
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
}

void WaitMillisecondsNoLaterThan(int ms, int64_t latest_us) {
  if (ms < 0) ms = 0;
  const int64_t now = NowMicroseconds();
  const int64_t wake = std::min(now + int64_t{ms} * 1000, std::max(latest_us, now));
  if (FrameClockOn()) {
    g_extra_us += wake - now;
    return;
  }
  if (wake == now) {
    std::this_thread::yield();
    return;
  }
  // The steady clock is the monotonic clock: sleep to the same moment on it.
  timespec at{};
  clock_gettime(CLOCK_MONOTONIC, &at);
  const int64_t ns = int64_t{at.tv_nsec} + (wake - now) * 1000;
  at.tv_sec += static_cast<time_t>(ns / 1000000000);
  at.tv_nsec = static_cast<long>(ns % 1000000000);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
  }
}

int64_t WallClockSeconds() {
  if (FrameClockOn()) return kFrameClockStartSeconds + FrameClockSeconds(NowMicroseconds());
  return static_cast<int64_t>(std::time(nullptr));
}

namespace {
// A local time that tests fixed; empty for the system's.
std::optional<LocalDateTime>& FixedLocalTime() {
  static std::optional<LocalDateTime> fixed;
  return fixed;
}
}  // namespace

void testing::SetLocalDateTime(std::optional<LocalDateTime> fixed) { FixedLocalTime() = fixed; }

LocalDateTime GetLocalDateTime() {
  if (FixedLocalTime()) return *FixedLocalTime();
  if (FrameClockOn()) {
    const int64_t us = NowMicroseconds();
    const int64_t seconds = FrameClockSeconds(us);
    LocalDateTime d = DateTimeAt(kFrameClockStartSeconds + seconds, true);
    d.millisecond = static_cast<int>((us - seconds * kMicrosecondsPerSecond) / 1000);
    return d;
  }
  using namespace std::chrono;
  const auto now = system_clock::now();
  LocalDateTime d = DateTimeAt(static_cast<int64_t>(system_clock::to_time_t(now)), false);
  d.millisecond = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  return d;
}

LocalDateTime DateTimeAt(int64_t seconds, bool utc) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  // The frame clock's calendar has no time zone: a run reads the same dates on every
  // machine.
  if (utc || FrameClockOn()) {
    gmtime_r(&t, &tm);
  } else {
    localtime_r(&t, &tm);
  }
  LocalDateTime d;
  d.year = tm.tm_year + 1900;
  d.month = tm.tm_mon + 1;
  d.day = tm.tm_mday;
  d.hour = tm.tm_hour;
  d.minute = tm.tm_min;
  d.second = tm.tm_sec;
  d.day_of_week = tm.tm_wday;
  d.daylight_saving = tm.tm_isdst > 0;
  return d;
}

bool IsFrameClock() { return FrameClockOn(); }

namespace internal {

void SetFrameClock(bool on) {
  FrameClockOn();  // the environment must not overrule this later
  g_frame_clock = on;
}
void AdvanceFrameClockOneFrame() { ++g_flips; }
void AdvanceClockMicroseconds(int64_t us) {
  if (FrameClockOn()) {
    g_extra_us += us;
  } else {
    g_real_offset_us += us;
  }
}
void SetClockMicroseconds(int64_t us) {
  if (FrameClockOn()) {
    g_extra_us = us - g_flips.load() * 1000000 / 60;
  } else {
    g_real_offset_us = us - RealMicroseconds();
  }
}

}  // namespace internal
}  // namespace platform
