// The sample game's start-up, measured on the built program as a process of its own:
// the time from starting the process until it has flipped its first frame and ended
// (so it includes the shutdown, an upper bound of the start-up), and the resident
// memory of a run of 600 frames (the peak, so an upper bound of what it holds after
// them). Goals: under 100 ms and under 64 MB. Needs the program of the same build.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "short_form.h"
#include "support/demo_game_writer.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kGoalSeconds = 0.1;
constexpr double kGoalMegabytes = 64;

struct Outcome {
  bool ok = false;
  double seconds = 0;
  double cpu_seconds = 0;
  double peak_megabytes = 0;
};

// Runs the program headless on `game` for `frames` flips, its output thrown away.
Outcome RunGame(const std::filesystem::path& game, int frames) {
  const std::string program = std::string(GAME_BINARY_DIR) + "/Game";
  std::vector<std::string> env = {"ZELT_VIDEO=headless", "ZELT_AUDIO=null", "ZELT_CLOCK=frames",
                                  "ZELT_EXIT_AFTER_FRAMES=" + std::to_string(frames)};
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (!entry.starts_with("ZELT_")) env.push_back(entry);
  }
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string option = "--game", folder = game.string(), name = program;
  char* argv[] = {name.data(), option.data(), folder.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  Outcome outcome;
  const Clock::time_point start = Clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return outcome;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return outcome;
  outcome.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  outcome.peak_megabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
  outcome.cpu_seconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  outcome.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return outcome;
}

// The demo game, written afresh, so that the runs' Game.ini stays out of the build. It
// lies in a folder of its own in the build, as an installed game lies in a quiet folder:
// the program looks for archives beside each folder of a path, so every file it opens
// reads the game's parent folders, and a shared temporary folder that other programs
// keep changing would be read afresh each time. The folder's name is unique, so that
// runs at the same time do not share a copy.
class DemoCopy {
 public:
  DemoCopy() {
    std::string folder = (std::filesystem::path(GAME_BINARY_DIR) / "bench_startup_XXXXXX").string();
    if (!mkdtemp(folder.data())) return;
    folder_ = folder;
    present_ = testsupport::WriteDemoGame(path().string() + "/", {.title = true});
  }
  ~DemoCopy() {
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }
  bool present() const { return present_; }
  std::filesystem::path path() const { return folder_ / "game"; }

 private:
  std::filesystem::path folder_;
  bool present_ = false;
};

void BM_StartToFirstFrame(benchmark::State& state) {
  DemoCopy game;
  if (!game.present()) {
    state.SkipWithError("cannot write the demo game");
    return;
  }
  double total = 0, cpu = 0;
  for (auto _ : state) {
    const Outcome run = RunGame(game.path(), 1);
    if (!run.ok) {
      state.SkipWithError("the program did not end cleanly");
      return;
    }
    state.SetIterationTime(run.seconds);
    total += run.seconds;
    cpu += run.cpu_seconds;
  }
  const double mean = total / static_cast<double>(state.iterations());
  state.counters["ms_to_first_frame"] = mean * 1000;
  state.counters["of_100ms_goal"] = mean / kGoalSeconds;
  // On a busy machine the wall time also holds the time other programs had the processor.
  state.counters["cpu_ms"] = cpu / static_cast<double>(state.iterations()) * 1000;
}
BENCHMARK(BM_StartToFirstFrame)
    ->Iterations(bench_support::FullOrShort(10, 1))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_MemoryAfter600Frames(benchmark::State& state) {
  DemoCopy game;
  if (!game.present()) {
    state.SkipWithError("cannot write the demo game");
    return;
  }
  Outcome run;
  for (auto _ : state) run = RunGame(game.path(), bench_support::FullOrShort(600, 120));
  if (!run.ok) {
    state.SkipWithError("the program did not end cleanly");
    return;
  }
  state.counters["peak_rss_mb"] = run.peak_megabytes;
  state.counters["of_64mb_goal"] = run.peak_megabytes / kGoalMegabytes;
}
BENCHMARK(BM_MemoryAfter600Frames)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
