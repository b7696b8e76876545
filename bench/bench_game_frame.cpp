// One frame of the sample game's busiest scene through the game's own frame loop, as a
// share of the 16.6 ms frame budget: the town, larger than the screen, with its
// lamplighter walking his square, its dog following the hero, its bell tower and clock
// running, ten pictures shown by a script over it, the message window open and a
// colour filter over the whole screen. The program runs in this process on the frame
// clock, so no frame waits; the time between two flips is one frame's update and
// draw.
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "in_process_game.h"
#include "interpreter/game_variable_store.h"
#include "map/game_event.h"
#include "map/game_map.h"
#include "pictures/game_picture_list.h"
#include "platform/presentation.h"
#include "shell/game_main.h"
#include "short_form.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"
#include "state/screen_filter_steps.h"
#include "support/common_event_writer.h"
#include "support/data_file_writer.h"
#include "support/demo_game_writer.h"
#include "support/demo_map_writer.h"
#include "support/demo_town_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kFrameBudgetSeconds = 0.0166;
// The scene is set up by then: the walk into the town and its arrival have run, the
// pictures stand and the message has opened.
constexpr int64_t kSettleFrames = 240;
const int64_t kTimedFrames = bench_support::FullOrShort<int64_t>(600, 60);
constexpr int kPictures = 10;
// Above the town's own pictures (the clock, the number input, the flower circle's).
constexpr int32_t kFirstPicture = 30;
// A normal variable the demo leaves alone, which ends the walk's condition.
constexpr int32_t kBusyDoneVariable = 2000095;
constexpr int32_t kTransferWithFade = 0x10;
constexpr const char* kBusyText = "Ten pictures, a filter and this window.";

// Turns on moves during events, so the town's walkers go on while the message waits,
// and walks into the town as its road does; the town's arrival then starts its clock.
testsupport::StoredCommonEvent WalkIntoTown() {
  using testsupport::Command;
  testsupport::StoredCommonEvent walk;
  walk.name = "WalkIntoTown";
  walk.start_byte = 0x21;  // by itself while the variable is 0
  walk.condition_variable = kBusyDoneVariable;
  walk.commands = {Command({121, kBusyDoneVariable, 1, 0, 0}), Command({230}),
                   Command({130, -1, testsupport::kDemoTownArrivalX, testsupport::kDemoTownArrivalY,
                            testsupport::kDemoTownMap, kTransferWithFade}),
                   Command({0})};
  return walk;
}

// Once the clock runs: shows ten pictures over the town, then opens a message that
// waits for a key which never comes.
testsupport::StoredCommonEvent BusyScene() {
  using testsupport::Command;
  testsupport::StoredCommonEvent busy;
  busy.name = "BusyScene";
  busy.start_byte = 0x21;  // by itself while the variable is 1
  busy.condition_variable = 2000000 + testsupport::kDemoClockOnVariable;
  busy.condition_value = 1;
  busy.commands.clear();
  for (int i = 0; i < kPictures; ++i) {
    const char* file = i % 2 ? testsupport::kDemoFaceFile : testsupport::kDemoBannerFile;
    busy.commands.push_back(Command(
        {150, 0x00, kFirstPicture + i, 0, 1, 1, 1, 160 + 8 * i, 20 + 56 * i, 30 + 36 * i, 100, 0}, 0, {file}));
  }
  busy.commands.push_back(Command({101}, 0, {kBusyText}));
  busy.commands.push_back(Command({0}));
  return busy;
}

bool WriteBusyGame(const std::filesystem::path& folder) {
  const std::string path = folder.string() + "/";
  if (!testsupport::WriteDemoGame(path)) return false;
  std::vector<testsupport::StoredCommonEvent> records = testsupport::DemoCommonEventRecords(1);
  records.push_back(WalkIntoTown());
  records.push_back(BusyScene());
  return testsupport::WriteFileBytes(path + "Data/BasicData/CommonEvent.dat", testsupport::CommonEventFile(records));
}

struct FrameTimes {
  int64_t last_seen = -1;
  Clock::time_point start, end;
  double cpu_start = 0, cpu_end = 0;
  bool started = false, ended = false;
  // What the timed frames showed: the whole scene at their start, and a townsman who
  // kept walking through them.
  bool scene_complete = false;
  int32_t walker_x = 0, walker_y = 0;
  bool walker_moved = false;
};

// This thread's processor time in seconds: on a busy machine the wall time between
// flips also holds the time other programs had the processor.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

FrameTimes& Times() {
  static FrameTimes times;
  return times;
}

// No script command sets a screen filter yet, so the scene turns one on itself: a hue
// turn over everything drawn.
void TurnOnFilter() {
  SystemState.FilterActive = 1;
  SystemState.LastHueMode = kHueRelative;
  SystemState.LastHue = 40;
  SystemState.LastSaturation = -20;
}

int ShownPictures() {
  int shown = 0;
  for (const Game_Picture& p : PictureList.records) shown += p.erased == 0;
  return shown;
}

// The town, its clock running, the ten pictures and the clock's, the message and the
// filter on screen.
bool SceneComplete() {
  return Map.CurrentMapNumber == testsupport::kDemoTownMap &&
         VariableStore.GetInt(2000000 + testsupport::kDemoClockOnVariable) == 1 && ShownPictures() > kPictures &&
         Screen.LastMessageText == kBusyText && SystemState.FilterActive == 1;
}

void WatchWalker(FrameTimes& t) {
  const Game_Event* walker = Map.EventById(testsupport::kDemoLamplighterEventId);
  if (!walker) return;
  if (t.started && (walker->DrawnX != t.walker_x || walker->DrawnY != t.walker_y)) t.walker_moved = true;
  t.walker_x = walker->DrawnX;
  t.walker_y = walker->DrawnY;
}

void WatchFlips() {
  FrameTimes& t = Times();
  const int64_t flips = platform::FlipCount();
  if (flips == t.last_seen) return;
  t.last_seen = flips;
  if (flips == kSettleFrames / 2) TurnOnFilter();
  if (flips == kSettleFrames) t.scene_complete = SceneComplete();
  WatchWalker(t);
  if (flips == kSettleFrames) t.start = Clock::now(), t.cpu_start = ThreadSeconds(), t.started = true;
  if (flips == kSettleFrames + kTimedFrames) t.end = Clock::now(), t.cpu_end = ThreadSeconds(), t.ended = true;
}

void BM_BusiestGameFrame(benchmark::State& state) {
  const std::filesystem::path game = std::filesystem::temp_directory_path() / "bench_game_frame_game";
  std::filesystem::remove_all(game);
  if (!WriteBusyGame(game)) {
    state.SkipWithError("cannot write the game");
    return;
  }
  bench_support::PrepareGameInProcess("bench_game_frame", game, kSettleFrames + kTimedFrames + 1, true, WatchFlips);

  for (auto _ : state) GameMain("");

  std::filesystem::remove_all(game);
  const FrameTimes& t = Times();
  if (!t.started || !t.ended) {
    state.SkipWithError("the game ended before the timed frames");
    return;
  }
  if (!t.scene_complete || !t.walker_moved) {
    state.SkipWithError("the timed frames did not show the whole busy scene");
    return;
  }
  const double per_frame = std::chrono::duration<double>(t.end - t.start).count() / kTimedFrames;
  state.counters["ms_per_frame"] = per_frame * 1000;
  state.counters["of_frame_budget"] = per_frame / kFrameBudgetSeconds;
  const double cpu_per_frame = (t.cpu_end - t.cpu_start) / kTimedFrames;
  state.counters["cpu_ms_per_frame"] = cpu_per_frame * 1000;
  state.counters["cpu_of_frame_budget"] = cpu_per_frame / kFrameBudgetSeconds;
}
BENCHMARK(BM_BusiestGameFrame)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
