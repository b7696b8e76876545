// Parallel common-event slots as the game map keeps them, and the map's deep copies.
#include <gtest/gtest.h>

#include "interpreter/common_events.h"
#include "interpreter/game_variable_store.h"
#include "map/game_map.h"

namespace map_test {
namespace {

// Checks when a parallel common-event slot gains, keeps or loses its interpreter, and that
// changing a map leaves an earlier copy as it was. A slot carries an event number, and Refresh
// judges that event by its entry in the global CommonEventTable, so the table has to be filled
// first. The map-level test reaches the same rule through RefreshEvents and Update. The table and
// the variable store's map context are put back after each test.
class MapSlotTest : public ::testing::Test {
 protected:
  void TearDown() override {
    CommonEventTable.assign(1, Game_CommonEvent());
    VariableStore.MapContext = -1;
  }
};

TEST_F(MapSlotTest, RefreshFollowsTheStartCondition) {
  struct Case {
    // The low digit picks the kind of start, the high digit the comparison. 0x73 gains an
    // interpreter although comparison 7 never holds, so kind 3 ignores the condition, while kind 2
    // follows it: 0x62 gains one and 0x72 drops one.
    uint8_t start_byte;
    bool had_interpreter;
    bool has_interpreter;
  };
  // Comparison 6 with value 0 always holds; 7 never does.
  const Case cases[] = {
      {0x03, false, true}, {0x73, false, true}, {0x62, false, true},  {0x72, false, false},
      {0x72, true, false}, {0x01, true, false}, {0x00, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int{c.start_byte} << " " << c.had_interpreter);
    CommonEventTable.assign(3, Game_CommonEvent());
    CommonEventTable[2].StartByte = c.start_byte;
    CommonEventTable[2].ConditionValue = 0;
    Game_ParallelCommonEventSlot slot;
    slot.CommonEventNumber = 2;
    if (c.had_interpreter) slot.Interpreter = std::make_unique<Game_EventInterpreter>();
    slot.Refresh();
    ASSERT_EQ(slot.Interpreter != nullptr, c.has_interpreter);
    if (c.has_interpreter) {
      EXPECT_EQ(slot.Interpreter->TopLevel, 0);
      EXPECT_FALSE(slot.Interpreter->CommandList.IsSet());
    }
  }
  // A running interpreter is kept as it is; a number outside the table drops it.
  Game_ParallelCommonEventSlot slot;
  slot.CommonEventNumber = 2;
  // The table still has the three entries of the loop's last pass, so only the start byte needs
  // setting.
  CommonEventTable[2].StartByte = 0x03;
  slot.Refresh();
  Game_EventInterpreter* running = slot.Interpreter.get();
  // The line number marks the object, because a replacement could land at the same address and
  // pass the pointer check alone.
  running->CurrentLine = 4;
  slot.Refresh();
  EXPECT_EQ(slot.Interpreter.get(), running);
  EXPECT_EQ(running->CurrentLine, 4);
  slot.CommonEventNumber = 3;
  slot.Refresh();
  EXPECT_EQ(slot.Interpreter, nullptr);
}

TEST_F(MapSlotTest, RefreshEventsNeedsAMapAndAlwaysClearsTheFlag) {
  CommonEventTable.assign(2, Game_CommonEvent());
  CommonEventTable[0].StartByte = 0x72;
  CommonEventTable[1].StartByte = 0x03;
  Game_Map map;
  map.ParallelSlots.resize(2);
  // Slot 0 holds an interpreter that event 0 would drop and slot 1 lacks one that event 1 would
  // create, so a refresh without a map would show in either slot.
  map.ParallelSlots[0].Interpreter = std::make_unique<Game_EventInterpreter>();
  map.ParallelSlots[1].CommonEventNumber = 1;
  map.RefreshFlag = 1;
  map.RefreshEvents();
  EXPECT_EQ(map.RefreshFlag, 0);
  // No map: nothing is refreshed.
  EXPECT_NE(map.ParallelSlots[0].Interpreter, nullptr);
  EXPECT_EQ(map.ParallelSlots[1].Interpreter, nullptr);
  EXPECT_EQ(VariableStore.MapContext, -1);

  map.CurrentMapNumber = 6;
  map.RefreshFlag = 1;
  std::swap(map.ParallelSlots[0], map.ParallelSlots[1]);  // the slot that reads no variable last
  map.Update();
  EXPECT_EQ(map.RefreshFlag, 0);
  EXPECT_NE(map.ParallelSlots[0].Interpreter, nullptr);
  EXPECT_EQ(map.ParallelSlots[1].Interpreter, nullptr);
  // The refresh sets the variable store's map context (any read ends it again).
  map.ParallelSlots.pop_back();
  // Only the slot of event 1 is left; its kind 3 start reads no variable, so context 6 is still
  // there to check. RefreshFlag is 0 here, as a direct call does not need it.
  map.RefreshEvents();
  EXPECT_EQ(VariableStore.MapContext, 6);
}

TEST_F(MapSlotTest, CopiesAreDeep) {
  Game_Map map;
  map.ParallelSlots.resize(2);
  map.ParallelSlots[1].CommonEventNumber = 7;
  map.ParallelSlots[1].Interpreter = std::make_unique<Game_EventInterpreter>();
  map.ParallelSlots[1].Interpreter->CurrentLine = 12;
  map.Events.resize(1);
  map.Events[0].Interpreters.resize(1);
  map.Events[0].Interpreters[0].CurrentLine = 3;
  map.EventNames["door"] = 4;

  Game_Map copy = map;
  // Both originals change after the copy, so a shared interpreter would show 13 or 5 there instead
  // of 12 or 3.
  map.ParallelSlots[1].Interpreter->CurrentLine = 13;
  map.Events[0].Interpreters[0].CurrentLine = 5;
  ASSERT_NE(copy.ParallelSlots[1].Interpreter, nullptr);
  EXPECT_NE(copy.ParallelSlots[1].Interpreter.get(), map.ParallelSlots[1].Interpreter.get());
  EXPECT_EQ(copy.ParallelSlots[1].Interpreter->CurrentLine, 12);
  EXPECT_EQ(copy.ParallelSlots[1].CommonEventNumber, 7);
  EXPECT_EQ(copy.ParallelSlots[0].Interpreter, nullptr);
  EXPECT_EQ(copy.Events[0].Interpreters[0].CurrentLine, 3);
  EXPECT_EQ(copy.EventNames.at("door"), 4);

  // Reset empties the events and slots and puts the view back; the tilesets stay.
  copy.TileSets.resize(3);
  copy.ZoomTargetPercent = copy.ZoomCurrentPercent = 40;
  copy.ShakeX.Offset = 9;
  copy.Reset();
  EXPECT_EQ(copy.CurrentMapNumber, -1);
  EXPECT_TRUE(copy.Events.empty());
  EXPECT_TRUE(copy.ParallelSlots.empty());
  EXPECT_EQ(copy.ZoomCurrentPercent, 100);
  EXPECT_EQ(copy.ShakeX.Offset, 0);
  EXPECT_EQ(copy.TileSets.size(), 3u);
}

}  // namespace
}  // namespace map_test
