#pragma once
// A small game for the variable store's tests: ten number sets (set 0 with 100
// entries, set 1 with 3, the others empty), four common events, a current map 7 with map events 5 and
// 6, one database type in each database, and reports collected in Japanese.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/error_report.h"
#include "base/event_location.h"
#include "data/database.h"
#include "data/database_builders.h"
#include "data/japanese_messages.h"
#include "interpreter/common_events.h"
#include "interpreter/game_variable_store.h"
#include "interpreter/main_interpreter.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"

namespace variable_store_test {

inline constexpr int32_t kCurrentMap = 7;

class VariableStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    database_test::ResetGlobalDatabases();
    for (int t = 0; t < 24; ++t) {
      const int items = t == 14 ? 100 : t == 15 ? 3 : t == 0 ? 2 : 0;
      database_test::AddType(SystemDatabase, {1000, 2000}, items);
    }
    database_test::AddType(UserDatabase, {1000, 2000}, 2);
    database_test::AddType(ChangeableDatabase, {1000, 2000}, 2);
    CommonEventTable.assign(4, Game_CommonEvent());
    SystemState = Game_SystemState();
    RenewMainInterpreter(MainInterpreter);
    Screen = Game_Screen();
    Player = Game_Player();
    Map = Game_Map();
    Map.CurrentMapNumber = kCurrentMap;
    Map.Events.resize(2);
    Map.Events[0].Id = 5;
    Map.Events[1].Id = 6;
    RunningMapEventId = -1;
    RunningCommonEventId = 3;
    RunningLineNumber = 12;
    TakeReportedErrorsForTest();
    store = Game_VariableStore();
  }
  void TearDown() override {
    database_test::ResetGlobalDatabases();
    CommonEventTable.assign(1, Game_CommonEvent());
    SystemState = Game_SystemState();
    RenewMainInterpreter(MainInterpreter);
    Screen = Game_Screen();
    Player = Game_Player();
    Map = Game_Map();
    VariableStore = Game_VariableStore();
    RunningMapEventId = RunningCommonEventId = RunningLineNumber = 0;
    TakeReportedErrorsForTest();
  }

  static std::vector<ReportedError> Reports() { return TakeReportedErrorsForTest(); }
  // The location line of every report made while SetUp's script runs.
  static std::string Where() { return FormatEventLocation(); }

  JapaneseMessages japanese_;
  Game_VariableStore store;
};

inline void ExpectReports(const std::vector<ReportedError>& got, const std::vector<ReportedError>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].first, want[i].first);
    EXPECT_EQ(got[i].second, want[i].second);
    EXPECT_EQ(got[i].third, want[i].third);
  }
}

}  // namespace variable_store_test
