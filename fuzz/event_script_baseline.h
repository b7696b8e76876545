#pragma once
// The game state an event script may change, kept as it stood before the first input
// and put back at the end of every input. What an input allocates is then freed before
// it ends: the fuzzer runs an input a second time, and then scans the whole heap for
// leaks, after every input that leaves more allocated than it found, and an input that
// freed the last input's state instead ends with more or less at random.
#include <vector>

#include "base/debug_text.h"
#include "base/test_play_mode.h"
#include "data/database.h"
#include "data/database_files.h"
#include "data/database_name_maps.h"
#include "fuzz_clean_state.h"
#include "interpreter/common_events.h"
#include "interpreter/game_variable_store.h"
#include "interpreter/main_interpreter.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "pictures/game_picture_list.h"
#include "save/deferred_load.h"
#include "save/game_save_manager.h"
#include "sound/game_sound.h"
#include "state/game_input.h"
#include "state/game_input_replay.h"
#include "state/game_mask_screen.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"
#include "testplay/debug_window.h"

namespace event_script_fuzz {

inline constexpr int kGlobalDatabaseCount = 3;
inline Game_Database* const kGlobalDatabases[kGlobalDatabaseCount] = {&ChangeableDatabase, &SystemDatabase,
                                                                      &UserDatabase};

struct Baseline {
  Game_Map map;
  Game_Player player;
  Game_Input input;
  Game_SystemState system;
  Game_VariableStore variables;
  std::vector<Game_CommonEvent> common_events;
  Game_InputReplay replay;
  Game_MaskScreen mask;
  Game_Sound sound;
  Game_Database databases[kGlobalDatabaseCount];
  DatabaseNameMap name_maps[kGlobalDatabaseCount];
};

inline Baseline& TheBaseline() {
  static Baseline* baseline = new Baseline;
  return *baseline;
}

// Called once the harness has set up the state its inputs start from.
inline void TakeBaseline() {
  Baseline& b = TheBaseline();
  b.map = Map;
  b.player = Player;
  b.input = Input;
  b.system = SystemState;
  b.variables = VariableStore;
  b.common_events = CommonEventTable;
  b.replay = InputReplay;
  b.mask = MaskScreen;
  b.sound = Sound;
  for (int i = 0; i < kGlobalDatabaseCount; ++i) {
    b.databases[i] = *kGlobalDatabases[i];
    b.name_maps[i] = DatabaseNameMaps[i];
  }
}

// Puts the databases back as the baseline holds them.
inline void RestoreDatabases(const Game_Database (&databases)[kGlobalDatabaseCount],
                             const DatabaseNameMap (&name_maps)[kGlobalDatabaseCount]) {
  for (int i = 0; i < kGlobalDatabaseCount; ++i) {
    *kGlobalDatabases[i] = Game_Database(databases[i]);
    DatabaseNameMaps[i] = name_maps[i];
  }
  LinkDatabases();
}

// Puts back everything an input may have changed, and drops what the harness recorded.
// A harness that puts its own databases in place leaves them out.
inline void RestoreBaseline(bool databases = true) {
  const Baseline& b = TheBaseline();
  // A load that a command asked for is the frame's to run, which these targets leave out.
  DropEventLoad();
  SaveLoadedByEvent = 0;
  SaveManager = Game_SaveManager();
  ReplayPlaybackActive = 0;
  InputReplay = b.replay;
  // A map scene, as every input starts in.
  Screen = Game_Screen();
  Screen.SceneState = 1;
  SystemState = b.system;
  RenewMainInterpreter(MainInterpreter);
  Input = b.input;
  // Fresh copies, not assignments over the input's: those would keep the buffers the
  // input grew, and the next input, growing them less, would allocate less than it frees.
  // The variable store is assigned: a fresh copy of it costs more than the inputs whose
  // growth it keeps.
  Map = Game_Map(b.map);
  CommonEventTable = std::vector<Game_CommonEvent>(b.common_events);
  VariableStore = b.variables;
  Player = b.player;
  PictureList.Clear(true);
  MaskScreen = b.mask;
  Sound = b.sound;
  if (databases) RestoreDatabases(b.databases, b.name_maps);
  ChangeableItemCounts.clear();
  TestPlayMode = 0;
  PictureWatchSet.clear();
  ValWatchSet.clear();
  DestroyDebugWindow();
  DebugText.clear();
  fuzz_support::StartFromCleanState();
}

}  // namespace event_script_fuzz
