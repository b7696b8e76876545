// Save reads where the folders around the saves cost the most:
// - a save menu reads value 1 of 20 slots a frame (ten saved, ten empty), then the frame's
//   flush, with 3,000 other files in its Save folder and no change notices (the user's
//   watches used up): settled, or with a file coming or going beside the saves each frame;
// - a game reads a save in each of 100 folders a frame, with notices and without;
// - the first read of a save in a Save folder of 100,000 entries, with the memory that
//   stays kept for it;
// - in that folder, without notices, the 20-slot menu for 240 frames with the game's own
//   save at frame 30, frames run back to back as on the frame clock;
// - in that folder, with notices, a frame of the menu after a tool set the folder's
//   times (`touch Save`).
// Reported as shares of the 16.6 ms frame budget, the memory in megabytes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "base/data_folder.h"
#include "base/shell_globals.h"
#include "data/database_files.h"
#include "data/game_settings.h"
#include "entered_game.h"
#include "interpreter/game_variable_store.h"
#include "platform/files.h"
#include "platform/files_testing.h"
#include "platform/testing.h"
#include "save/game_save_manager.h"
#include "short_form.h"
#include "state/game_screen.h"
#include "support/demo_game_writer.h"
#include "support/script_builder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kFrameBudgetSeconds = 0.0166;
constexpr int kSlots = 20;
constexpr int kOtherSaveFolderFiles = 3000;
constexpr int kFolders = 100;
const int kHugeSaveFolderEntries = bench_support::FullOrShort(100000, 10000);
constexpr int32_t kReadVariable = test_support::NormalVariable(1);
const char* const kPrefix = "Save/SaveData";

void Touch(const fs::path& path) { std::ofstream(path) << "x"; }

// Changed `ago` before now, as a folder nothing wrote into since.
void Settle(const fs::path& path, std::chrono::seconds ago = std::chrono::hours(1)) {
  fs::last_write_time(path, fs::file_time_type::clock::now() - ago);
}

// Bytes taken from the heap and in blocks of their own.
double HeapBytes() {
  const struct mallinfo2 info = ::mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd);
}

// A game folder of its own for each benchmark, entered as the running game's.
class Game {
 public:
  explicit Game(const std::string& name)
      : root_(fs::temp_directory_path() / ("bench_save_folders_" + name + "_" + std::to_string(::getpid()))) {
    fs::remove_all(root_);
    game_ = root_.string() + "/";
    testsupport::WriteDemoGame(game_);
    fs::remove_all(game_ + "Save");
    fs::create_directories(game_ + "Save");
    Enter();
  }
  ~Game() { fs::remove_all(root_); }
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  fs::path operator/(const std::string& relative) const { return root_ / relative; }

  // Saves the live game with `value` in the read variable into the file of `slot` and
  // `prefix`.
  void Save(int32_t slot, const std::string& prefix, int32_t value) {
    VariableStore.SetInt(kReadVariable, value);
    SaveManager.SaveSlot(slot, prefix);
    SaveManager = Game_SaveManager();
  }

  void Enter() { bench_support::EnterDemoGame(game_); }

 private:
  fs::path root_;
  std::string game_;
};

// Runs `frame` once per iteration, reporting its time as the frame budget's share.
void RunFrames(benchmark::State& state, const std::function<void()>& before,
               const std::function<void()>& frame) {
  double seconds = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    before();
    const Clock::time_point start = Clock::now();
    frame();
    SaveManager.FlushPending();  // the frame's end
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(took);
    seconds += took;
    ++frames;
  }
  const double per_frame = seconds / static_cast<double>(frames);
  state.counters["us_per_frame"] = per_frame * 1e6;
  state.counters["frame_budget_share_percent"] = 100.0 * per_frame / kFrameBudgetSeconds;
}

void BM_SaveMenuWithoutNotices(benchmark::State& state) {
  const bool busy = state.range(0) != 0;
  static Game game("menu");
  static const bool made = [] {
    for (int i = 0; i < kOtherSaveFolderFiles; ++i)
      Touch(game / ("Save/screenshot_" + std::to_string(i) + ".png"));
    for (int slot = 1; slot <= kSlots; slot += 2) game.Save(slot, kPrefix, slot * 11);
    return true;
  }();
  benchmark::DoNotOptimize(made);
  game.Enter();
  for (const char* folder : {"", "Save"}) Settle(game / folder);
  platform::testing::RefuseChangeNotices(true);
  SaveManager = Game_SaveManager();
  const fs::path beside = game / "Save/screenshot_more.png";
  RunFrames(
      state,
      [&] {
        if (!busy) return;
        if (fs::exists(beside)) {
          fs::remove(beside);
        } else {
          Touch(beside);
        }
      },
      [] {
        for (int slot = 1; slot <= kSlots; ++slot)
          benchmark::DoNotOptimize(SaveManager.ReadSlotNumber(slot, kReadVariable, kPrefix));
      });
  platform::testing::RefuseChangeNotices(false);
}
BENCHMARK(BM_SaveMenuWithoutNotices)
    ->ArgName("busy")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

std::string FolderSave(int i) { return "Save/Folder" + std::to_string(i) + "/Sys.sav"; }

void BM_SaveReadsInAHundredFolders(benchmark::State& state) {
  const bool notices = state.range(0) != 0;
  static Game game("folders");
  static const bool made = [] {
    for (int i = 0; i < kFolders; ++i) fs::create_directories(game / ("Save/Folder" + std::to_string(i)));
    game.Save(0, FolderSave(0), 5);
    for (int i = 1; i < kFolders; ++i) fs::copy_file(game / FolderSave(0), game / FolderSave(i));
    return true;
  }();
  benchmark::DoNotOptimize(made);
  game.Enter();
  for (int i = 0; i < kFolders; ++i) Settle(game / ("Save/Folder" + std::to_string(i)));
  Settle(game / "Save");
  Settle(game / "");
  platform::testing::RefuseChangeNotices(!notices);
  SaveManager = Game_SaveManager();
  RunFrames(
      state, [] {},
      [] {
        for (int i = 0; i < kFolders; ++i)
          benchmark::DoNotOptimize(SaveManager.ReadSlotNumber(0, kReadVariable, FolderSave(i)));
      });
  platform::testing::RefuseChangeNotices(false);
}
BENCHMARK(BM_SaveReadsInAHundredFolders)
    ->ArgName("notices")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The game whose Save folder holds 100,000 entries beside ten saves (the odd slots),
// made once for the whole run.
Game& HugeGame() {
  static Game game("huge");
  static const bool made = [] {
    for (int slot = 1; slot <= kSlots; slot += 2) game.Save(slot, kPrefix, slot * 11);
    for (int i = 0; i < kHugeSaveFolderEntries; ++i)
      Touch(game / ("Save/entry_" + std::to_string(i) + ".dat"));
    return true;
  }();
  benchmark::DoNotOptimize(made);
  game.Enter();
  return game;
}

void ReadMenu() {
  for (int slot = 1; slot <= kSlots; ++slot)
    benchmark::DoNotOptimize(SaveManager.ReadSlotNumber(slot, kReadVariable, kPrefix));
}

// Each turn reads as if for the first time: a fresh manager, and the Save folder's stamp
// moved, so that no listing of it is kept from the turn before.
void BM_FirstReadInAHundredThousandEntrySaveFolder(benchmark::State& state) {
  Game& game = HugeGame();
  Settle(game / "");
  double seconds = 0;
  double kept_bytes = 0;
  int64_t turns = 0;
  for (auto _ : state) {
    Settle(game / "Save", std::chrono::hours(1) + std::chrono::seconds(turns));
    SaveManager = Game_SaveManager();
    const double before = HeapBytes();
    const Clock::time_point start = Clock::now();
    benchmark::DoNotOptimize(SaveManager.ReadSlotNumber(1, kReadVariable, kPrefix));
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    kept_bytes += HeapBytes() - before;
    state.SetIterationTime(took);
    seconds += took;
    ++turns;
  }
  SaveManager = Game_SaveManager();
  state.counters["first_read_ms"] = 1e3 * seconds / static_cast<double>(turns);
  state.counters["kept_MB"] = kept_bytes / static_cast<double>(turns) / 1e6;
  state.counters["frame_budget_share_percent"] =
      100.0 * seconds / static_cast<double>(turns) / kFrameBudgetSeconds;
}
BENCHMARK(BM_FirstReadInAHundredThousandEntrySaveFolder)
    ->Iterations(bench_support::FullOrShort(3, 1))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

constexpr int kSaveRunFrames = 240;
constexpr int kSaveFrame = 30;

// Each turn starts as the game does: a fresh manager and a settled Save folder. The game
// saves slot 1 at frame 30, which changes the folder; its listing is read again only
// until the folder's new time has settled.
void BM_OwnSaveInAHundredThousandEntrySaveFolderWithoutNotices(benchmark::State& state) {
  Game& game = HugeGame();
  Settle(game / "");
  platform::testing::RefuseChangeNotices(true);
  int64_t listings = 0;
  platform::testing::SetFolderReadHook([&](const std::string&) { ++listings; });
  double seconds = 0, worst = 0;
  int64_t turns = 0;
  for (auto _ : state) {
    Settle(game / "Save");
    SaveManager = Game_SaveManager();
    const Clock::time_point start = Clock::now();
    for (int frame = 1; frame <= kSaveRunFrames; ++frame) {
      const Clock::time_point frame_start = Clock::now();
      ReadMenu();
      if (frame == kSaveFrame) {
        VariableStore.SetInt(kReadVariable, 11);
        SaveManager.SaveSlot(1, kPrefix);
      }
      SaveManager.FlushPending();
      worst = std::max(worst, std::chrono::duration<double>(Clock::now() - frame_start).count());
    }
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(took);
    seconds += took;
    ++turns;
  }
  platform::testing::SetFolderReadHook(nullptr);
  platform::testing::RefuseChangeNotices(false);
  SaveManager = Game_SaveManager();
  const double frames = static_cast<double>(turns) * kSaveRunFrames;
  state.counters["run_ms"] = 1e3 * seconds / static_cast<double>(turns);
  state.counters["listings_per_run"] = static_cast<double>(listings) / static_cast<double>(turns);
  state.counters["frame_budget_share_percent"] = 100.0 * seconds / frames / kFrameBudgetSeconds;
  state.counters["worst_frame_budget_share_percent"] = 100.0 * worst / kFrameBudgetSeconds;
}
BENCHMARK(BM_OwnSaveInAHundredThousandEntrySaveFolderWithoutNotices)
    ->Iterations(bench_support::FullOrShort(3, 1))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A frame of the menu right after a tool set the Save folder's times, taking turns
// between both times now and the modification time an hour ago: the notice of the
// folder's own times tells that its entries are as they were.
void BM_MenuAfterTouchingAHundredThousandEntrySaveFolderWithNotices(benchmark::State& state) {
  Game& game = HugeGame();
  Settle(game / "");
  Settle(game / "Save");
  SaveManager = Game_SaveManager();
  ReadMenu();
  SaveManager.FlushPending();
  int64_t turns = 0;
  RunFrames(
      state,
      [&] {
        const fs::path save = game / "Save";
        if (turns++ % 2 == 0) {
          ::utimensat(AT_FDCWD, save.c_str(), nullptr, 0);  // as `touch Save`
        } else {
          Settle(save);
        }
      },
      ReadMenu);
  SaveManager = Game_SaveManager();
}
BENCHMARK(BM_MenuAfterTouchingAHundredThousandEntrySaveFolderWithNotices)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
