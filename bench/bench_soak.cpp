// A long run of the sample game's field after a new game from its title, whose
// parallel common event and parallel map events run every frame, on the frame clock:
// the resident memory after the first 10,000 frames and after 200,000, which should
// differ by less than 1 MB. Not a timed test: it reports.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "in_process_game.h"
#include "platform/input_testing.h"
#include "platform/presentation.h"
#include "shell/game_main.h"
#include "short_form.h"
#include "support/demo_game_writer.h"

namespace {

const int64_t kEarlyFrames = bench_support::FullOrShort<int64_t>(10'000, 100);
const int64_t kAllFrames = bench_support::FullOrShort<int64_t>(200'000, 400);
constexpr double kMegabyte = 1024.0 * 1024.0;

// The resident set of this process, in bytes.
double ResidentBytes() {
  long pages = 0, resident = 0;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return 0;
  if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(statm);
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

struct Samples {
  int64_t last_seen = -1;
  double early = 0, end = 0;
};

Samples& TheSamples() {
  static Samples samples;
  return samples;
}

void WatchFlips() {
  Samples& s = TheSamples();
  const int64_t flips = platform::FlipCount();
  if (flips == s.last_seen) return;
  s.last_seen = flips;
  if (flips == kEarlyFrames) s.early = ResidentBytes();
  if (flips == kAllFrames) s.end = ResidentBytes();
}

void BM_ParallelEventSoak(benchmark::State& state) {
  const std::filesystem::path game = std::filesystem::temp_directory_path() / "bench_soak_game";
  std::filesystem::remove_all(game);
  if (!testsupport::WriteDemoGame(game.string() + "/", {.title = true})) {
    state.SkipWithError("cannot write the demo game");
    return;
  }

  bench_support::PrepareGameInProcess("bench_soak", game, kAllFrames + 1, true, WatchFlips);
  // The decide key on the title's first line: a new game on the field.
  const std::filesystem::path script = game / "new_game.txt";
  std::FILE* out = std::fopen(script.c_str(), "w");
  if (out) {
    std::fputs("40 key 28 down\n42 key 28 up\n", out);
    std::fclose(out);
  }
  platform::testing::SetInputScript(script.string());

  for (auto _ : state) GameMain("");

  std::filesystem::remove_all(game);
  const Samples& s = TheSamples();
  if (s.early == 0 || s.end == 0) {
    state.SkipWithError("the game ended before the last frame");
    return;
  }
  state.counters["frames"] = static_cast<double>(kAllFrames);
  state.counters["rss_mb_at_10000"] = s.early / kMegabyte;
  state.counters["rss_mb_at_end"] = s.end / kMegabyte;
  state.counters["growth_mb"] = (s.end - s.early) / kMegabyte;
}
BENCHMARK(BM_ParallelEventSoak)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
