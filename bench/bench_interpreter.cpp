// Dispatch speed of the fast command forms that common-event loops run, against a plain
// C++ loop doing the same wrapping arithmetic on an int32_t array in the same run. The
// interpreter runs an endless loop until the frame's budget stops it, 5,000,000
// commands a call; the counters give the commands one 16.6 ms frame allows and their
// share of the budget.

#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdint>
#include <vector>

#include "interpreter/common_events.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/game_variable_store.h"
#include "shell/game_screen.h"
// The benchmarks link no test-support library, so the builder is compiled in here.
#include "support/script_builder.cpp"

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

void BM_InterpreterFastForms(benchmark::State& state) {
  CommonEventTable.assign(1, Game_CommonEvent());
  VariableStore.NumberSets[0].assign(100, 0);
  VariableStore.NumberSets[0][1] = 3;
  Screen.SceneState = 1;
  Game_EventInterpreter interpreter;
  interpreter.OwnCommands = BuildLoop();
  interpreter.StartList(Game_CommandListRef::Own(), -1, 0);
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
BENCHMARK(BM_InterpreterFastForms)->Unit(benchmark::kMillisecond);

}  // namespace
