// A save menu's frame: a script reads value 1 of 20 slots (the read command, 221), ten
// of them saved and ten empty, then the frame's end flushes the save files. The game
// folder lies inside a folder of 3,000 entries (a downloads folder) and its Save folder
// holds 200 other files. With busy folders, both gain or lose an entry between frames,
// as while something downloads and something else writes beside the saves; settled,
// neither changes. Reported as the reads' share of the 16.6 ms frame budget.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/data_folder.h"
#include "base/shell_globals.h"
#include "data/database_files.h"
#include "data/game_settings.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/game_variable_store.h"
#include "platform/files.h"
#include "platform/testing.h"
#include "save/game_save_manager.h"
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
  void EnterGame() {
    GameFolder = game_;
    DataFolder = "Data/";
    DataFolderPath = GameFolder + DataFolder;
    platform::SetCurrentFolder(game_);
    platform::testing::SetExecutableFolder(game_);
    Game_Settings::SetString(0, testsupport::kDemoTitle);
    LoadDatabases(false);
    VariableStore = Game_VariableStore();
    Screen.SceneState = 1;
  }

  fs::path root_;
  std::string game_;
};

std::vector<Game_EventCommand> SaveMenuReads() {
  test_support::ScriptBuilder b;
  for (int slot = 1; slot <= kSlots; ++slot) b.Add({221, kReadVariable, slot, kReadVariable});
  return b.Build();
}

void SaveMenuFrames(benchmark::State& state, bool busy) {
  static Desk desk;
  SaveManager = Game_SaveManager();
  Game_EventInterpreter interpreter;
  interpreter.OwnCommands = SaveMenuReads();
  if (!busy) desk.SettleFolders();
  double seconds = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    if (busy) desk.ChangeFolders();
    const Clock::time_point start = Clock::now();
    Screen.CommandCounter = 0;
    interpreter.StartList(Game_CommandListRef::Own(), 0, -1);
    interpreter.ExecuteCommands();
    SaveManager.FlushPending();  // the frame's end
    const double frame = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(frame);
    seconds += frame;
    ++frames;
  }
  benchmark::DoNotOptimize(VariableStore.GetInt(kReadVariable));
  const double per_frame = seconds / static_cast<double>(frames);
  state.counters["reads_us_per_frame"] = per_frame * 1e6;
  state.counters["frame_budget_share_percent"] = 100.0 * per_frame / kFrameBudgetSeconds;
}

void BM_SaveMenuSettledFolders(benchmark::State& state) { SaveMenuFrames(state, false); }
BENCHMARK(BM_SaveMenuSettledFolders)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_SaveMenuBusyFolders(benchmark::State& state) { SaveMenuFrames(state, true); }
BENCHMARK(BM_SaveMenuBusyFolders)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
