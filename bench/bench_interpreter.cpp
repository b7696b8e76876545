// Dispatch speed of the fast command forms that common-event loops run, against a plain
// C++ loop doing the same wrapping arithmetic on an int32_t array in the same run. The
// interpreter runs an endless loop until the frame's budget stops it, 5,000,000
// commands a call; the counters give the commands one 16.6 ms frame allows and their
// share of the budget.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <ctime>
#include <vector>

#include "interpreter/common_events.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/game_variable_store.h"
#include "state/game_screen.h"
#include "support/script_builder.h"

namespace {

// CPU time of this thread, so other work on the machine does not skew the rates.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}
using test_support::NormalVariable;
using test_support::ScriptBuilder;

constexpr double kFrameSeconds = 0.0166;
// Commands of one loop turn: four arithmetic forms, the branch, its body and end, the
// comment run and the loop end.
constexpr int kCommandsPerTurn = 9;

double reference_commands_per_second = 0;

std::vector<Game_EventCommand> BuildLoop() {
  using Op = Game_EventOperand;
  auto var = [](int32_t n, int32_t id_integer) { return Op::NumberSet(0, n, id_integer); };
  ScriptBuilder b;
  b.Loop();                                                                              // 0
  b.Add({210000, NormalVariable(0), NormalVariable(1), 3}, 1).Operands({var(0, 1), var(1, 2), Op::OwnInteger(3)});
  b.Add({210010, NormalVariable(2), NormalVariable(0), 1}, 1).Operands({var(2, 1), var(0, 2), Op::OwnInteger(3)});
  b.Add({210021, NormalVariable(3), NormalVariable(2), NormalVariable(0)}, 1)
      .Operands({var(3, 1), var(2, 2), var(0, 3)});
  b.Add({210032, NormalVariable(4), NormalVariable(1), 3}, 1).Operands({var(4, 1), var(1, 2), Op::OwnInteger(3)});
  std::vector<int32_t> jumps(12, 0);
  jumps[0] = jumps[1] = 1;
  jumps[6] = 6;
  jumps[10] = 8;
  b.Add({111000, 1, NormalVariable(0), 5, 0x10}, 1).Jumps(jumps).Operands({var(0, 2), Op::OwnInteger(3)});  // 5
  b.Case(1, 1).Jumps({2, 8});                                                                                // 6
  b.Add({210010, NormalVariable(5), 1, 0}, 2).Operands({var(5, 1), Op::OwnInteger(2), Op::OwnInteger(3)});  // 7
  b.BranchEnd(1);                                                                                            // 8
  b.Add({103000}, 1).Jumps({10});                                                                            // 9
  b.Comment(1);                                                                                              // 10
  b.Add({498000}).Jumps({0});                                                                                // 11
  return b.Build();
}

void BM_ReferenceLoop(benchmark::State& state) {
  std::vector<int32_t> v(100, 0);
  v[1] = 3;
  auto wrap = [](uint32_t x) { return static_cast<int32_t>(x); };
  int64_t turns = 0;
  const double start = ThreadSeconds();
  for (auto _ : state) {
    for (int i = 0; i < Game_EventInterpreter::kCommandBudget / kCommandsPerTurn; ++i) {
      v[0] = wrap(uint32_t(v[1]) + 3u);
      v[2] = wrap(uint32_t(v[2]) + uint32_t(v[0]) + 1u);
      v[3] = wrap(uint32_t(v[3]) - (uint32_t(v[2]) - uint32_t(v[0])));
      v[4] = wrap(uint32_t(v[4]) * (uint32_t(v[1]) * 3u));
      if (v[0] > 5) v[5] = wrap(uint32_t(v[5]) + 1u);
      benchmark::DoNotOptimize(v.data());
    }
    turns += Game_EventInterpreter::kCommandBudget / kCommandsPerTurn;
  }
  const double seconds = ThreadSeconds() - start;
  reference_commands_per_second = turns * kCommandsPerTurn / seconds;
  state.SetItemsProcessed(turns * kCommandsPerTurn);
}
BENCHMARK(BM_ReferenceLoop)->Unit(benchmark::kMillisecond);

// Runs the interpreter's list a budget per iteration and reports its speed.
void RunBudgets(benchmark::State& state, Game_EventInterpreter& interpreter) {
  int64_t commands = 0;
  const double start = ThreadSeconds();
  for (auto _ : state) {
    Screen.CommandCounter = 0;
    interpreter.ExecuteCommands();
    ++interpreter.CurrentLine;
    commands += Screen.CommandCounter;
  }
  const double seconds = ThreadSeconds() - start;
  const double per_second = commands / seconds;
  state.SetItemsProcessed(commands);
  state.counters["commands_per_second"] = per_second;
  if (reference_commands_per_second > 0) {
    state.counters["ratio_to_reference"] = per_second / reference_commands_per_second;
  }
  state.counters["commands_per_frame"] = per_second * kFrameSeconds;
  state.counters["budget_share_percent"] = 100.0 * per_second * kFrameSeconds / Game_EventInterpreter::kCommandBudget;
  benchmark::DoNotOptimize(VariableStore.NumberSets[0].data());
}

void ResetVariables() {
  CommonEventTable.assign(1, Game_CommonEvent());
  VariableStore = Game_VariableStore();
  VariableStore.NumberSets[0].assign(100, 0);
  VariableStore.NumberSets[0][1] = 3;
  Screen.SceneState = 1;
}

void BM_InterpreterFastForms(benchmark::State& state) {
  ResetVariables();
  Game_EventInterpreter interpreter;
  interpreter.OwnCommands = BuildLoop();
  interpreter.StartList(Game_CommandListRef::Own(), -1, 0);
  RunBudgets(state, interpreter);
}
BENCHMARK(BM_InterpreterFastForms)->Unit(benchmark::kMillisecond);

// The same loop in ordinary commands, as a map file or the common-event file holds it.
std::vector<Game_EventCommand> BuildOrdinaryLoop() {
  ScriptBuilder b;
  b.Loop();
  b.Add({121, NormalVariable(0), NormalVariable(1), 3, 0x0000}, 1);
  b.Add({121, NormalVariable(2), NormalVariable(0), 1, 0x0100}, 1);
  b.Add({121, NormalVariable(3), NormalVariable(2), NormalVariable(0), 0x1200}, 1);
  b.Add({121, NormalVariable(4), NormalVariable(1), 3, 0x2300}, 1);
  b.Add({111, 1, NormalVariable(0), 5, 0x10}, 1);
  b.Case(1, 1).AddOne(5, 2).BranchEnd(1);
  b.Comment(1).Comment(1);
  b.LoopEnd();
  return b.Build();
}

// Prepared by the pre-pass into the hand-built fast forms above.
void BM_InterpreterPreparedByPrepass(benchmark::State& state) {
  ResetVariables();
  CommonEventTable[0].Commands = BuildOrdinaryLoop();
  PrepareCommonEventJumps();
  const std::vector<Game_EventCommand> by_hand = BuildLoop();
  const std::vector<Game_EventCommand>& prepared = CommonEventTable[0].Commands;
  for (size_t line = 0; line < by_hand.size(); ++line) {
    // The pre-pass also keeps its form numbers in the jump list; the codes must match.
    if (prepared[line].Ints[0] != by_hand[line].Ints[0]) {
      state.SkipWithError("the pre-pass made other forms than the hand-built loop");
      return;
    }
  }
  Game_EventInterpreter interpreter;
  interpreter.StartList(Game_CommandListRef::CommonEvent(0), -1, 0);
  RunBudgets(state, interpreter);
}
BENCHMARK(BM_InterpreterPreparedByPrepass)->Unit(benchmark::kMillisecond);

// Unprepared, as a map event runs it: ids decoded, branch and loop ends searched.
void BM_InterpreterOrdinaryMapEvent(benchmark::State& state) {
  ResetVariables();
  Game_EventInterpreter interpreter;
  interpreter.OwnCommands = BuildOrdinaryLoop();
  interpreter.StartList(Game_CommandListRef::Own(), 0, -1);
  RunBudgets(state, interpreter);
}
BENCHMARK(BM_InterpreterOrdinaryMapEvent)->Unit(benchmark::kMillisecond);

// 2,000 common events of 100 commands each: the pre-pass against copying the table.
constexpr int kPrepassEvents = 2000;
constexpr int kPrepassLoops = 10;  // ten copies of the ten-command loop body per event

std::vector<Game_CommonEvent> BuildLargeTable() {
  std::vector<Game_EventCommand> loop = BuildOrdinaryLoop();
  loop.pop_back();  // the end command
  Game_CommonEvent event;
  event.Commands.clear();
  for (int i = 0; i < kPrepassLoops; ++i) event.Commands.insert(event.Commands.end(), loop.begin(), loop.end());
  event.Commands.resize(99);
  event.Commands.emplace_back().Ints = {-1};
  return std::vector<Game_CommonEvent>(kPrepassEvents, event);
}

double copy_seconds_per_table = 0;

void BM_CopyCommonEventTable(benchmark::State& state) {
  const std::vector<Game_CommonEvent> table = BuildLargeTable();
  int64_t copies = 0;
  const double start = ThreadSeconds();
  for (auto _ : state) {
    std::vector<Game_CommonEvent> copy = table;
    benchmark::DoNotOptimize(copy.data());
    ++copies;
  }
  copy_seconds_per_table = (ThreadSeconds() - start) / copies;
}
BENCHMARK(BM_CopyCommonEventTable)->Unit(benchmark::kMillisecond);

void BM_PrepareCommonEventTable(benchmark::State& state) {
  ResetVariables();
  CommonEventTable = BuildLargeTable();
  int64_t runs = 0;
  const double start = ThreadSeconds();
  for (auto _ : state) {
    PrepareCommonEventJumps();
    ++runs;
  }
  const double seconds_per_run = (ThreadSeconds() - start) / runs;
  state.counters["commands_per_second"] = kPrepassEvents * 100 / seconds_per_run;
  if (copy_seconds_per_table > 0) state.counters["ratio_to_copy"] = seconds_per_run / copy_seconds_per_table;
  CommonEventTable.assign(1, Game_CommonEvent());
}
BENCHMARK(BM_PrepareCommonEventTable)->Unit(benchmark::kMillisecond);

}  // namespace
