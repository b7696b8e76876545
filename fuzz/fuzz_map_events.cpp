// A map file on hostile bytes whose events, when it reads, are built on the map and
// run for 60 frames with the hero near them: pages of every start and move type,
// conditions on self variables, reaches, routes and half-tile offsets. The map loops
// or not as the input says. Scripts keep only their variable operations, so that
// parallel pages switch pages without running into the other commands' own fuzzers.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/data_folder.h"
#include "data/game_data_file_stream.h"
#include "data/random.h"
#include "event_script_baseline.h"
#include "event_script_fuzz_input.h"
#include "fuzz_clean_state.h"
#include "interpreter/common_events.h"
#include "interpreter/game_variable_store.h"
#include "interpreter/main_interpreter.h"
#include "map/game_map.h"
#include "map/game_map_data.h"
#include "map/game_player.h"
#include "seeded_input.h"
#include "state/game_system_state.h"
#include "support/map_file_writer.h"
#include "support/memory_file_source.h"

namespace {

MemoryFileSource files;
event_script_fuzz::AcknowledgingKit kit;

constexpr int32_t kVariableOperation = 121;
constexpr int32_t kFrames = 60;

std::vector<uint8_t> Seed(bool scrambled, bool utf8) {
  using namespace testsupport;
  StoredMap map;
  map.width = 6;
  map.height = 5;
  map.tiles = std::vector<int32_t>(90, 100000);
  std::vector<StoredEvent> events;
  for (uint8_t type = 0; type <= 4; ++type) {
    StoredPage page;
    page.start_type = type;
    page.graphic_file = type % 2 ? "a.png" : "";
    page.route.settings = {static_cast<uint8_t>(type % 4), 3, 3, 0, static_cast<uint8_t>(type * 0x28), 3};
    for (uint8_t code : {2, 17, 1}) {
      StoredMoveCommand step;
      step.code = code;
      page.route.commands.push_back(step);
    }
    page.range_bytes = {0, type, 1};
    // Counts up this event's self variable 0; the second page holds once it is 3.
    page.commands = {Command({kVariableOperation, 1'100'000, 1, 0, 0x100}), Command({0})};
    StoredPage later = page;
    later.condition_bytes[0] = 0x11;
    later.condition_variables[0] = 1'100'000;
    later.condition_values[0] = 3;
    later.start_type = static_cast<uint8_t>(4 - type);
    StoredEvent e;
    e.id = type;
    e.x = type;
    e.y = type % 3;
    e.pages = {page, later};
    events.push_back(e);
  }
  map.events = events;
  DataFileOptions options;
  options.scrambled = scrambled;
  options.seeds = {static_cast<uint8_t>(scrambled ? 3 : 0), 0, 5};
  options.utf8 = utf8;
  return MapFile(map, options);
}

void KeepVariableOperations(std::vector<Game_EventCommand>& commands) {
  std::erase_if(commands, [](const Game_EventCommand& c) {
    return c.Ints.empty() || (c.Ints[0] != kVariableOperation && c.Ints[0] != Game_EventCommand::kEndCode);
  });
}

}  // namespace

// A report draws its panel; the font library's first use keeps allocations that the
// leak check counts as lost.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  event_script_fuzz::Initialize("fuzz_map_events_XXXXXX", kit);
  platform::InstallFileSource(&files);
  SetDataFileExitHandler([](int) {});
  DataFolder = "Data/";
  event_script_fuzz::ResetGameState();
  Player = Game_Player();
  VariableStore = Game_VariableStore();
  CommonEventTable.assign(1, Game_CommonEvent());
  event_script_fuzz::TakeBaseline();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<uint8_t> seeds[4] = {Seed(false, true), Seed(false, false), Seed(true, true),
                                                Seed(true, false)};
  fuzz_support::StartFromCleanState();
  if (size < 4) return 0;
  // The last four bytes place the hero and pick the loops; the rest is the file.
  const uint8_t* tail = data + size - 4;
  files.contents = SeededInput(data, size - 4, seeds);
  if (files.contents.empty()) return 0;
  Game_MapData read;
  if (!read.ReadFile("map")) return 0;

  kit.LimitReportsFromNow(event_script_fuzz::kReportsPerInput);
  MainInterpreter = Game_EventInterpreter();
  Random(kRandomSeed, 1 + tail[0]);
  Map.Data = std::move(read);
  Map.Flags.assign(64, 0);
  Map.Tags.assign(64, 0);
  Map.LoopHorizontal = tail[0] & 1;
  Map.LoopVertical = (tail[0] >> 1) & 1;
  Player.X = static_cast<int8_t>(tail[1]);
  Player.Y = static_cast<int8_t>(tail[2]);
  Player.TwoRowsTall = tail[3] & 1;
  SystemState.MovesDuringEvents = (tail[3] >> 1) & 1;
  for (Game_MapEventData& definition : Map.Data.Events) {
    for (Game_EventPage& page : definition.Pages) KeepVariableOperations(page.Commands);
  }
  Map.Events.reserve(Map.Data.Events.size());
  for (const Game_MapEventData& definition : Map.Data.Events) Map.Events.emplace_back(1, definition);
  // Until the window closes, as the game's frame loop does.
  for (int frame = 0; frame < kFrames && Screen.SceneState != -1; ++frame) Map.Update();
  event_script_fuzz::RestoreBaseline();
  return 0;
}
