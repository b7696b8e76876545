// The test-play reload's steps in their order, with what each step finds done before it.
#include "interpreter/reload_game_data.h"

#include <string>
#include <vector>

#include "interpreter_fixture.h"

namespace {

using Log = std::vector<std::string>;

// Stands in for the reload's loaders and records each call in a log, adding to some entries what
// the shared state looked like at that moment. ReloadGameData calls the steps and does its own
// clearing and name mapping between them, so the log proves both the order and that work. The test
// fills the globals with stale values first, then compares the log and what is left.
class LoggingReloadServices : public ReloadGameDataServices {
 public:
  Log log;
  void LoadCommonEvents() override {
    log.push_back("common events" + std::string(CommonEventNameMap.empty() && CommonEventFileMap.empty()
                                                    ? " after the name maps were emptied"
                                                    : ""));
    // Only event 1 has a name, so the rebuilt name map must hold that single entry.
    CommonEventTable.assign(2, Game_CommonEvent());
    CommonEventTable[1].Name = "New";
    CommonEventTable[1].Number = 1;
  }
  void LoadDatabases() override {
    // The new name can only be found if the map was rebuilt between the two loads.
    log.push_back("databases" + std::string(CommonEventNameMap.count("New") ? " after the names" : "") +
                  (SystemState.PanoramaNumber == -1 ? " and the panorama" : ""));
  }
  void BuildDatabaseNameMaps() override { log.push_back("database names"); }
  void PrepareCommonEventJumps() override { log.push_back("pre-pass"); }
  void LoadTileSets() override { log.push_back("tilesets"); }
  void ResetSound() override { log.push_back("sound"); }
  void ResetMainInterpreter() override {
    log.push_back("main interpreter" + std::string(Map.ParallelSlots.empty() ? " after the slots" : ""));
  }
  void LinkDatabases() override { log.push_back("link databases"); }
  void LoadMap(int32_t number) override {
    log.push_back("map " + std::to_string(number));
    // Loses the scroll position on purpose, so the test can tell that the reload puts it back.
    Map.ScrollX = Map.ScrollY = 0;
  }
  void PlayMapSounds() override { log.push_back("map sounds"); }
};

using ReloadGameDataTest = test_support::InterpreterTest;

TEST_F(ReloadGameDataTest, StepsRunInOrderAndTheScrollStays) {
  Map.CurrentMapNumber = 4;
  Map.ScrollX = 120;
  Map.ScrollY = -8;
  // The slots must not be empty beforehand, or the log could not show that they were cleared.
  Map.ParallelSlots.resize(2);
  CommonEventNameMap["Old"] = 0;
  CommonEventFileMap["old.common"] = 0;
  SystemState.PanoramaNumber = 3;
  LoggingReloadServices services;
  ReloadGameData(services);
  EXPECT_EQ(services.log, (Log{"common events after the name maps were emptied",
                               "databases after the names and the panorama", "database names", "pre-pass",
                               "tilesets", "sound", "main interpreter after the slots", "link databases", "map 4",
                               "map sounds"}));
  EXPECT_EQ(CommonEventNameMap, (std::map<std::string, int32_t>{{"New", 1}}));
  EXPECT_TRUE(CommonEventFileMap.empty());
  EXPECT_EQ(Map.ScrollX, 120);
  EXPECT_EQ(Map.ScrollY, -8);
  // The map is global and would carry the new name into later tests.
  CommonEventNameMap.clear();
}

}  // namespace
