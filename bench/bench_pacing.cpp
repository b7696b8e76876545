// The frame rate of the real frame loop on the real clock: the demo game runs headless,
// from start-up through its title start into the map scene, and the flips of a span of
// frames are timed against the high-resolution period of 16,650 us (60.06 frames per
// second).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "in_process_game.h"
#include "platform/presentation.h"
#include "shell/frame_pacing.h"
#include "shell/game_main.h"
#include "short_form.h"
#include "support/demo_game_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

// Frames left to settle (start-up, the title start, the switch to the fine clock)
// before the timed span begins.
constexpr int64_t kSettleFrames = 120;
const int64_t kTimedFrames = bench_support::FullOrShort<int64_t>(600, 60);

// When the flip count reaches the start and the end of the timed span.
struct FlipTimes {
  int64_t last_seen = -1;
  Clock::time_point start, end;
  bool started = false, ended = false;
};

FlipTimes& Times() {
  static FlipTimes times;
  return times;
}

void WatchFlips() {
  FlipTimes& t = Times();
  const int64_t flips = platform::FlipCount();
  if (flips == t.last_seen) return;
  t.last_seen = flips;
  if (flips == kSettleFrames) t.start = Clock::now(), t.started = true;
  if (flips == kSettleFrames + kTimedFrames) t.end = Clock::now(), t.ended = true;
}

void BM_RealClockFrameRate(benchmark::State& state) {
  const std::filesystem::path game = std::filesystem::temp_directory_path() / "bench_pacing_game";
  std::filesystem::remove_all(game);
  if (!testsupport::WriteDemoGame(game.string() + "/", {.title = true})) {
    state.SkipWithError("cannot write the demo game");
    return;
  }

  bench_support::PrepareGameInProcess("bench_pacing", game, kSettleFrames + kTimedFrames + 1, false, WatchFlips);

  for (auto _ : state) GameMain("");

  std::filesystem::remove_all(game);
  const FlipTimes& t = Times();
  if (!t.started || !t.ended) {
    state.SkipWithError("the game ended before the timed frames");
    return;
  }
  const double seconds = std::chrono::duration<double>(t.end - t.start).count();
  const double fps = kTimedFrames / seconds;
  const double target_fps = 1e6 / kHighResolutionFrameUs;
  state.counters["frames"] = static_cast<double>(kTimedFrames);
  state.counters["seconds"] = seconds;
  state.counters["fps"] = fps;
  state.counters["of_60.06_fps"] = fps / target_fps;
  state.counters["us_per_frame"] = seconds * 1e6 / kTimedFrames;
}
BENCHMARK(BM_RealClockFrameRate)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
