// Page conditions: the comparisons, the first unused condition ending the test, and
// which ids stand for the event's own self variables and character information.
#include <gtest/gtest.h>

#include "interpreter/game_variable_store.h"
#include "map/game_map.h"
#include "map_builder.h"
#include "page_builder.h"

namespace map_test {
namespace {

class PageConditionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Map = Game_Map();
    VariableStore = Game_VariableStore();
    MapBuilder(Map, 20, 15);
  }
  void TearDown() override {
    Map = Game_Map();
    VariableStore = Game_VariableStore();
  }
};

TEST_F(PageConditionsTest, ComparisonsByTheHighFourBits) {
  struct Case {
    int comparison;
    int32_t left, right;
    bool holds;
  };
  const Case cases[] = {
      {0, 5, 4, true},   {0, 4, 4, false}, {1, 4, 4, true},  {1, 3, 4, false}, {2, 4, 4, true},
      {2, 5, 4, false},  {3, 4, 4, true},  {3, 5, 4, false}, {4, 3, 4, true},   {4, 4, 4, false},
      {5, 5, 4, true},   {5, 4, 4, false}, {6, 13, 5, true}, {6, 12, 5, false}, {6, 0, 0, true},
      {7, 4, 4, false},  {8, 5, 4, false}, {11, 0, 0, false}, {15, 1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.comparison << ": " << c.left << " vs " << c.right);
    const Game_EventPage page = PageBuilder().Condition(0, InUse(c.comparison), c.left, c.right);
    EXPECT_EQ(page.ConditionsMet(3), c.holds);
  }
}

TEST_F(PageConditionsTest, AConditionNotInUseEndsTheTest) {
  // The second byte's comparison 2 would fail and the fourth is in use and fails.
  const Game_EventPage later_unused =
      PageBuilder().Condition(0, InUse(2), 1, 1).Condition(1, 0x20, 1, 2).Condition(3, InUse(7), 0, 0);
  EXPECT_TRUE(later_unused.ConditionsMet(3));
  const Game_EventPage first_unused = PageBuilder().Condition(0, 0x70, 1, 2).Condition(1, InUse(7), 0, 0);
  EXPECT_TRUE(first_unused.ConditionsMet(3));
  // Every condition in use is read: the fourth decides.
  Game_EventPage all = PageBuilder();
  for (int k = 0; k < 3; ++k) all.ConditionBytes[static_cast<size_t>(k)] = InUse(2);
  all.ConditionBytes[3] = InUse(0);
  EXPECT_FALSE(all.ConditionsMet(3));
  all.ConditionValues[3] = -1;
  EXPECT_TRUE(all.ConditionsMet(3));
}

TEST_F(PageConditionsTest, OwnSelfVariablesAndCharacterInformation) {
  // Event 3 slots 5 and 9 hold 35 and 39; event 0 slot 5 holds 5; event 9999 slot 9 99.
  VariableStore.SetInt(1'000'035, 35);
  VariableStore.SetInt(1'000'039, 39);
  VariableStore.SetInt(1'000'005, 5);
  VariableStore.SetInt(1'099'999, 99);
  Game_Event event;
  event.Id = 3;
  event.X = 14;
  Map.Events.push_back(event);
  struct Case {
    int32_t left, right, equal_to;
    bool holds;
  };
  const Case cases[] = {
      // The left side maps from 1,000,000: any event's form reads this event's slot.
      {1'000'005, 0, 35, true},
      {1'100'005, 0, 35, true},
      {1'199'999, 0, 39, true},
      {999'999, 0, 999'999, true},
      // The right side maps only from 1,100,000: below it names another event's slot.
      {35, 1'000'005, 0, false},
      {5, 1'000'005, 0, true},
      {99, 1'099'999, 0, true},
      {35, 1'100'005, 0, true},
      // The running event's character information: half-tile X is field 2.
      {9'190'002, 0, 14, true},
      {9'199'992, 0, 14, true},
      {9'189'992, 0, 14, false},
      {14, 9'190'002, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << " vs " << c.right);
    // Compared for equality with `equal_to`, or with the right side when it is an id.
    const int32_t right = c.right != 0 ? c.right : c.equal_to;
    const Game_EventPage page = PageBuilder().Condition(0, InUse(2), c.left, right);
    EXPECT_EQ(page.ConditionsMet(3), c.holds);
  }
}

}  // namespace
}  // namespace map_test
