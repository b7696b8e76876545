// The database command on an integer cell: one million reads and writes per
// iteration, as an ordinary command (a map event's script: ids decoded, kinds tested)
// and in the fast forms the common-event pre-pass makes of it. Reported as the ratio of
// the fast forms' time to the ordinary form's, and as the share of a 16.6 ms frame that
// 10,000 commands take.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <ctime>
#include <vector>

#include "data/database.h"
#include "data/database_name_maps.h"
#include "interpreter/common_events.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/game_variable_store.h"
#include "state/game_screen.h"
#include "support/script_builder.h"

namespace {

using test_support::NormalVariable;
using test_support::ScriptBuilder;

constexpr double kFrameSeconds = 0.0166;
constexpr int kBodyCommands = 100;  // 50 writes and 50 reads a turn
constexpr int kTurns = 10'000;      // 1,000,000 database commands an iteration
constexpr int64_t kDatabaseCommands = int64_t{kBodyCommands} * kTurns;

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// Seconds per database command of each form, for the ratio.
double ordinary_seconds = 0;

// Cell (0, 3, 0) of the changeable database += normal variable 2, then read into
// normal variable 1, fifty times a turn.
std::vector<Game_EventCommand> BuildList() {
  ScriptBuilder b;
  b.CountedLoop(kTurns);
  for (int i = 0; i < kBodyCommands / 2; ++i) {
    b.Add({250, 0, 3, 0, 0x0010, NormalVariable(2)}, 1, {"", "", "", ""});
    b.Add({250, 0, 3, 0, 0x1000, NormalVariable(1)}, 1, {"", "", "", ""});
  }
  b.LoopEnd();
  return b.Build();
}

void ResetGame() {
  ChangeableDatabase = Game_Database();
  Game_DatabaseType type;
  type.field_codes = {1000};
  type.items.resize(10);
  for (Game_DatabaseItem& item : type.items) type.SizeItemValues(item);
  ChangeableDatabase.types = {type};
  ChangeableDatabase.definitions.resize(1);
  BuildDatabaseNameMaps();
  CommonEventTable.assign(1, Game_CommonEvent());
  VariableStore = Game_VariableStore();
  VariableStore.NumberSets[0].assign(100, 0);
  VariableStore.NumberSets[0][2] = 1;
  Screen.SceneState = 1;
}

// Runs the list from its start once per iteration; seconds per database command.
double RunList(benchmark::State& state, Game_EventInterpreter& interpreter, Game_CommandListRef list,
               int32_t map_event, int32_t common_event) {
  int64_t commands = 0;
  const double start = ThreadSeconds();
  for (auto _ : state) {
    Screen.CommandCounter = 0;
    interpreter.StartList(list, map_event, common_event);
    interpreter.ExecuteCommands();
    commands += kDatabaseCommands;
  }
  const double per_command = (ThreadSeconds() - start) / static_cast<double>(commands);
  state.SetItemsProcessed(commands);
  state.counters["frame_share_percent_per_10000"] = 100.0 * per_command * 10'000 / kFrameSeconds;
  benchmark::DoNotOptimize(VariableStore.NumberSets[0].data());
  return per_command;
}

void BM_DatabaseCommandOrdinary(benchmark::State& state) {
  ResetGame();
  Game_EventInterpreter interpreter;
  interpreter.OwnCommands = BuildList();
  ordinary_seconds = RunList(state, interpreter, Game_CommandListRef::Own(), 0, -1);
}
BENCHMARK(BM_DatabaseCommandOrdinary)->Unit(benchmark::kMillisecond);

void BM_DatabaseCommandFastForms(benchmark::State& state) {
  ResetGame();
  CommonEventTable[0].Commands = BuildList();
  PrepareCommonEventJumps();
  if (CommonEventTable[0].Commands[1].Ints[0] != 250100 || CommonEventTable[0].Commands[2].Ints[0] != 250101) {
    state.SkipWithError("the pre-pass made no fast forms");
    return;
  }
  Game_EventInterpreter interpreter;
  const double fast_seconds = RunList(state, interpreter, Game_CommandListRef::CommonEvent(0), -1, 0);
  if (ordinary_seconds > 0) state.counters["ratio_fast_to_ordinary"] = fast_seconds / ordinary_seconds;
}
BENCHMARK(BM_DatabaseCommandFastForms)->Unit(benchmark::kMillisecond);

}  // namespace
