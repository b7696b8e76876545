// A save menu's frame: a script reads value 1 of 20 slots (the read command, 221), ten
// of them saved and ten empty, run to its end as the game's own update runs it, then the
// frame's end flushes the save files. The game folder lies inside a folder of 3,000
// entries (a downloads folder) and its Save folder holds 200 other files. With busy
// folders, both gain or lose an entry between frames, as while something downloads and
// something else writes beside the saves; settled, neither changes. Reported as the
// frame's share of the 16.6 ms frame budget, split into the save manager's share (the
// same 20 reads and flush asked of it directly, in the same iterations) and the
// command's own (its name checks and dispatch: the rest).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "entered_game.h"
#include "base/data_folder.h"
#include "base/shell_globals.h"
#include "data/database_files.h"
#include "data/game_settings.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/game_variable_store.h"
#include "platform/files.h"
#include "platform/testing.h"
#include "save/game_save_manager.h"
#include "save/save_file_names.h"
#include "state/game_screen.h"
#include "support/demo_game_writer.h"
#include "support/script_builder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kFrameBudgetSeconds = 0.0166;
constexpr int kSlots = 20;
constexpr int kEntriesBesideTheGame = 3000;
constexpr int kOtherSaveFolderFiles = 200;
constexpr int32_t kReadVariable = test_support::NormalVariable(1);

void Touch(const fs::path& path) { std::ofstream(path) << "x"; }

// The downloads folder with the game in it, made once for the whole run.
class Desk {
 public:
  Desk() : root_(fs::temp_directory_path() / ("bench_save_menu_" + std::to_string(::getpid()))) {
    fs::remove_all(root_);
    fs::create_directories(root_);
    for (int i = 0; i < kEntriesBesideTheGame; ++i)
      Touch(root_ / ("download_" + std::to_string(i) + ".part"));
    game_ = (root_ / "game").string() + "/";
    testsupport::WriteDemoGame(game_);
    fs::remove_all(game_ + "Save");
    fs::create_directories(game_ + "Save");
    for (int i = 0; i < kOtherSaveFolderFiles; ++i)
      Touch(game_ + "Save/screenshot_" + std::to_string(i) + ".png");
    EnterGame();
    // Every other slot saved by the game itself.
    for (int slot = 1; slot <= kSlots; slot += 2) {
      VariableStore.SetInt(kReadVariable, slot * 11);
      SaveManager.SaveSlot(slot, "Save/SaveData");
    }
    SaveManager = Game_SaveManager();
  }
  ~Desk() { fs::remove_all(root_); }

  // Changed an hour ago, as folders that nothing writes into.
  void SettleFolders() {
    const auto then = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const fs::path& folder : {root_, fs::path(game_), fs::path(game_) / "Save"})
      fs::last_write_time(folder, then);
  }

  // One entry more or less in each folder, as between two frames of a busy desktop.
  void ChangeFolders() {
    const fs::path download = root_ / "download_more.part";
    const fs::path beside_saves = fs::path(game_) / "Save/screenshot_more.png";
    if (fs::exists(download)) {
      fs::remove(download);
      fs::remove(beside_saves);
    } else {
      Touch(download);
      Touch(beside_saves);
    }
  }

 private:
  void EnterGame() { bench_support::EnterDemoGame(game_); }

  fs::path root_;
  std::string game_;
};

// Slot n is read into its own variable, so that a frame shows it read every slot.
int32_t TargetOf(int slot) { return test_support::NormalVariable(100 + slot); }
int32_t ExpectedValue(int slot) { return slot % 2 == 1 ? slot * 11 : 0; }

std::vector<Game_EventCommand> SaveMenuReads() {
  test_support::ScriptBuilder b;
  for (int slot = 1; slot <= kSlots; ++slot) b.Add({221, TargetOf(slot), slot, kReadVariable});
  return b.Build();
}

void ClearTargets() {
  for (int slot = 1; slot <= kSlots; ++slot) VariableStore.SetInt(TargetOf(slot), -1);
}

bool EverySlotRead() {
  for (int slot = 1; slot <= kSlots; ++slot) {
    if (VariableStore.GetInt(TargetOf(slot)) != ExpectedValue(slot)) return false;
  }
  return true;
}

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The frame as the game runs it: the interpreter's update runs the list to its end.
double CommandFrame(Game_EventInterpreter& interpreter) {
  const Clock::time_point start = Clock::now();
  Screen.CommandCounter = 0;
  interpreter.StartList(Game_CommandListRef::Own(), 0, -1);
  interpreter.Update();
  SaveManager.FlushPending();  // the frame's end
  return SecondsSince(start);
}

// The same reads asked of the save manager directly: its share of the frame.
double SaveManagerFrame() {
  const Clock::time_point start = Clock::now();
  for (int slot = 1; slot <= kSlots; ++slot)
    VariableStore.SetInt(TargetOf(slot), SaveManager.ReadSlotNumber(slot, kReadVariable, kDefaultSavePrefix));
  SaveManager.FlushPending();
  return SecondsSince(start);
}

void SaveMenuFrames(benchmark::State& state, bool busy) {
  static Desk desk;
  SaveManager = Game_SaveManager();
  Game_EventInterpreter interpreter;
  interpreter.OwnCommands = SaveMenuReads();
  if (!busy) desk.SettleFolders();
  double frame_seconds = 0, manager_seconds = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    if (busy) desk.ChangeFolders();
    ClearTargets();
    manager_seconds += SaveManagerFrame();
    if (!EverySlotRead()) state.SkipWithError("the save manager did not read every slot");
    if (busy) desk.ChangeFolders();
    ClearTargets();
    const double frame = CommandFrame(interpreter);
    if (!EverySlotRead() || interpreter.CommandList.IsSet())
      state.SkipWithError("the frame did not run every read to the list's end");
    state.SetIterationTime(frame);
    frame_seconds += frame;
    ++frames;
  }
  Screen.RunningInterpreter = nullptr;
  const double per_frame = frame_seconds / static_cast<double>(frames);
  const double manager_per_frame = manager_seconds / static_cast<double>(frames);
  state.counters["frame_us"] = per_frame * 1e6;
  state.counters["save_manager_us"] = manager_per_frame * 1e6;
  state.counters["command_us"] = (per_frame - manager_per_frame) * 1e6;
  state.counters["frame_budget_share_percent"] = 100.0 * per_frame / kFrameBudgetSeconds;
  state.counters["save_manager_share_percent"] = 100.0 * manager_per_frame / kFrameBudgetSeconds;
  state.counters["command_share_percent"] = 100.0 * (per_frame - manager_per_frame) / kFrameBudgetSeconds;
}

void BM_SaveMenuSettledFolders(benchmark::State& state) { SaveMenuFrames(state, false); }
BENCHMARK(BM_SaveMenuSettledFolders)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_SaveMenuBusyFolders(benchmark::State& state) { SaveMenuFrames(state, true); }
BENCHMARK(BM_SaveMenuBusyFolders)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
