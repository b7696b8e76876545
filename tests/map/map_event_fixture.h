#pragma once
// A clean map for event tests: a 20 x 15 open map with the hero far away, 100 normal
// variables, an idle main interpreter, a seeded random generator and events added
// straight into the game map's list.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "base/start_up_values.h"
#include "data/game_settings.h"
#include "data/random.h"
#include "interpreter/game_variable_store.h"
#include "interpreter/main_interpreter.h"
#include "map/game_event.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "map_builder.h"
#include "page_builder.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"
#include "support/script_builder.h"

namespace map_test {

inline void SetSelf(int32_t id, int32_t slot, int32_t value) {
  VariableStore.SetInt(1'000'000 + id * 10 + slot, value);
}
inline int32_t Var(int32_t n) { return VariableStore.NumberSets[0][static_cast<size_t>(n)]; }
// A script of `count` additions of 1 to normal variable `n`.
inline std::vector<Game_EventCommand> Counting(int32_t n, int count = 1) {
  test_support::ScriptBuilder b;
  for (int i = 0; i < count; ++i) b.AddOne(n);
  return b.Build();
}

class MapEventTest : public ::testing::Test {
 protected:
  static constexpr int32_t kMapWidth = 20;
  static constexpr int32_t kMapHeight = 15;

  void SetUp() override { ResetState(); }
  void TearDown() override { ResetState(); }

  static void ResetState() {
    Game_Settings::SetDefaults();
    Screen = Game_Screen();
    Screen.SceneState = 1;
    Map = Game_Map();
    MapBuilder(Map, kMapWidth, kMapHeight);
    // References into the list stay valid while a test adds its events.
    Map.Events.reserve(16);
    Player = Game_Player();
    Player.X = 30;
    Player.Y = 25;
    VariableStore = Game_VariableStore();
    VariableStore.NumberSets[0].assign(100, 0);
    MainInterpreter = Game_EventInterpreter();
    SystemState.MovesDuringEvents = 0;
    FrameFactor = 1;
    TileSize = 32;
    KeepEventLooks = 0;
    Random(kRandomSeed, 12345);
  }

  static Game_Event& Add(Game_MapEventData definition) {
    return Map.Events.emplace_back(1, std::move(definition));
  }
  // Event `id` at tile (x, y) with one page.
  static Game_Event& AddOne(int32_t id, int32_t x, int32_t y, Game_EventPage page) {
    return Add(EventDefinition(id, x, y, {std::move(page)}));
  }
  static void RunScriptInMainInterpreter() {
    MainInterpreter.CommandList = Game_CommandListRef::Own();
  }
};

}  // namespace map_test
