// The variable list: columns, pages, sections and the keys that turn pages, driven by
// input scripts through the list's own loop.
#include "testplay/variable_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/test_play_mode.h"
#include "catalogue/localize.h"
#include "data/database.h"
#include "interpreter/game_variable_store.h"
#include "interpreter/main_interpreter.h"
#include "platform/fonts_testing.h"
#include "platform/graphics.h"
#include "platform/graphics_testing.h"
#include "platform/presentation.h"
#include "platform/testing.h"
#include "support/golden_images.h"
#include "testplay/function_key_fixture.h"

namespace testplay_test {
namespace {

// Runs the variable list's own loop on scripted key presses and judges it by the texts and boxes
// it draws. UseNameCounts builds a system database whose name counts decide how many entries each
// section lists, Run plays a script and returns the texts of all pages together, and Entry picks
// one number entry out of them. UseNameCounts also renews the variable store, so a test has to set
// its values after calling it and before Run.
constexpr int32_t kNumberNames = 14;
constexpr int32_t kStringNames = 4;
constexpr int32_t kSystemStringNames = 5;
constexpr int32_t kSystemVariableNames = 6;
constexpr int kLastNameType = 23;

// A system database whose name types hold the given counts (0: the type is empty).
void UseNameCounts(int numbers, int strings, int system_variables, int system_strings) {
  SystemDatabase = Game_Database();
  SystemDatabase.kind = Game_Database::kSystem;
  // Types are addressed by index, so 24 of them are needed for index 23 to exist.
  SystemDatabase.types.resize(kLastNameType + 1);
  SystemDatabase.definitions.resize(kLastNameType + 1);
  for (auto& type : SystemDatabase.types) type.items.clear();
  auto name = [](int32_t type, int count, const std::string& prefix) {
    SystemDatabase.types[type].items.resize(count);
    SystemDatabase.definitions[type].data_names.clear();
    for (int j = 0; j < count; ++j) SystemDatabase.definitions[type].data_names.push_back(prefix + std::to_string(j));
  };
  name(kNumberNames, numbers, "n");
  name(kStringNames, strings, "s");
  name(kSystemVariableNames, system_variables, "v");
  name(kSystemStringNames, system_strings, "t");
  // The store is replaced once the names are in place; values set before this point are lost.
  VariableStore = Game_VariableStore();
  VariableStore.Reset();
}

class VariableListTest : public TestPlayListTest {
 protected:
  void TearDown() override {
    SystemDatabase = Game_Database();
    VariableStore = Game_VariableStore();
    TestPlayListTest::TearDown();
  }

  std::vector<platform::testing::DrawnText> Run(const std::vector<std::pair<int, std::string>>& script) {
    Script(script);
    platform::testing::StartTextLog();
    ShowVariableList(true);
    // This is an EXPECT and not an ASSERT, so the texts still reach the caller for its own checks.
    EXPECT_EQ(Screen.SceneState, 1) << "the script did not end the list";
    return platform::testing::TakeTextLog();
  }

  // Decide presses from frame 3 on, four frames apart: a page's flip counts as a frame
  // too, and a release needs an input step of its own.
  static std::vector<std::pair<int, std::string>> Decides(int count) {
    std::vector<std::pair<int, std::string>> lines;
    // Decides(2) gives down at 3, up at 5, down at 7 and up at 9. One press is spent on each page,
    // the last one ending the list.
    for (int i = 0; i < count; ++i) {
      lines.emplace_back(3 + 4 * i, "key 44 down");
      lines.emplace_back(5 + 4 * i, "key 44 up");
    }
    return lines;
  }

  // The number sets' entry j as drawn.
  static const platform::testing::DrawnText* Entry(const std::vector<platform::testing::DrawnText>& texts, int j) {
    char prefix[32];
    // The number is padded to two digits, so 5 is looked up as 05, and the closing colon keeps
    // entry 10 from matching entry 100. The first match wins, and the pointer is good only as long
    // as the caller's vector.
    std::snprintf(prefix, sizeof prefix, "■V0-%.2i:", j);
    for (const auto& t : texts) {
      if (t.text.starts_with(prefix)) return &t;
    }
    return nullptr;
  }
};

TEST_F(VariableListTest, OneHundredItemsFillTwoColumnsThenBreakThePageBeforeTheNinetyFirst) {
  UseNameCounts(100, 0, 0, 0);
  // Key 2000005 is entry 5 of number set 0. Its value is drawn right-aligned in five columns,
  // hence the three spaces before 42.
  VariableStore.SetInt(2000005, 42);
  MainInterpreter.MapEventId = 5;
  MainInterpreter.CommonEventId = -1;
  MainInterpreter.CurrentLine = 7;
  const auto texts = Run(Decides(2));
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0].text, "Ev5 CommonEv-1 7行");
  EXPECT_EQ(texts[0].y, 0);
  // Rows are 10 apart from y 0 to 450, 46 to a column. The status line and the section heading
  // take the first two on page one, so its first column ends with entry 43 and its second with 89.
  // On page two, entry 99 sits at (99 - 90) * 10 = 90.
  const struct {
    int j;
    double x, y;
  } places[] = {{0, 0, 20}, {43, 0, 450}, {44, 320, 0}, {89, 320, 450}, {90, 0, 0}, {99, 0, 90}};
  for (const auto& p : places) {
    const auto* e = Entry(texts, p.j);
    ASSERT_NE(e, nullptr) << p.j;
    EXPECT_EQ(e->x, p.x) << p.j;
    EXPECT_EQ(e->y, p.y) << p.j;
  }
  EXPECT_EQ(Entry(texts, 5)->text, "■V0-05:   42(n5)");
  // Missing types list nothing but keep their headings, below the last entry.
  const std::vector<std::string> headings = {"■文字列変数---", "■ｼｽﾃﾑ変数-----", "■ｼｽﾃﾑ文字列(読み取り専用)---"};
  // Entry 99 is at y 90, so the three headings follow at 100, 110 and 120.
  for (size_t i = 0; i < headings.size(); ++i) {
    bool found = false;
    for (const auto& t : texts) found = found || (t.text == headings[i] && t.y == 100 + 10 * i);
    EXPECT_TRUE(found) << headings[i];
  }
}

TEST_F(VariableListTest, ColumnsPerPageFollowTheScreenWidth) {
  // A column is 320 wide and there is at least one. Width 1280 has four, so page one holds 44 + 3
  // * 46 = 182 entries; 800 still has two, and 200 has one with 44. The scale changes nothing.
  const struct {
    int width, scale, first_of_page_two;
  } cases[] = {{640, 1, 90}, {800, 1, 90}, {1280, 1, 182}, {200, 1, 44}, {640, 2, 90}};
  UseNameCounts(200, 0, 0, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " at scale " << c.scale);
    ScreenWidth = c.width;
    ScreenScale = c.scale;
    platform::SetScreenMode(c.width, 480);
    // Five presses cover the longest case: at width 200 the pages start at entries 0, 44, 90, 136
    // and 182.
    const auto texts = Run(Decides(5));
    const auto* first = Entry(texts, c.first_of_page_two);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->x, 0);
    EXPECT_EQ(first->y, 0);
    EXPECT_EQ(Entry(texts, c.first_of_page_two - 1)->y, 450);  // the page ended with a full column
  }
}

TEST_F(VariableListTest, StringsAreCutAt32BytesAndEverySectionIsNamed) {
  UseNameCounts(1, 1, 1, 1);
  VariableStore.SetString(3000000, std::string(40, 'x'));
  VariableStore.SetInt(9000000, -7);
  const auto texts = Run(Decides(1));
  std::vector<std::string> drawn;
  for (const auto& t : texts) drawn.push_back(t.text);
  const std::vector<std::string> expected = {
      "Ev-1 CommonEv-1 0行",     "■通常変数-----",
      "■V0-00:    0(n0)",        "■文字列変数---",
      "●S00:" + std::string(32, 'x') + "(s0)", "■ｼｽﾃﾑ変数-----",
      "★Sys00:   -7(v0)",        "■ｼｽﾃﾑ文字列(読み取り専用)---",
  };
  // One line more than the expected ones is needed, because the system string entry after them is
  // checked by its prefix alone.
  ASSERT_GE(drawn.size(), expected.size() + 1);
  EXPECT_EQ(std::vector<std::string>(drawn.begin(), drawn.begin() + expected.size()), expected);
  EXPECT_TRUE(drawn[expected.size()].starts_with("※SysS00:")) << drawn[expected.size()];
}

TEST_F(VariableListTest, TheScrollBarIsLeftOutWhenNothingIsListed) {
  // With -1 for each missing set, 20 names come to 20 - 9 = 11 and 3 names to 3 - 9 = -6; the bar
  // needs something left to list.
  const struct {
    int numbers;
    bool bar;
  } cases[] = {{20, true}, {3, false}};  // nine missing number sets count -1 each
  for (const auto& c : cases) {
    UseNameCounts(c.numbers, 0, 0, 0);
    platform::testing::StartDrawLog();
    Run(Decides(1));
    bool bar = false;
    for (const auto& e : platform::testing::TakeDrawLog()) {
      // The bar is told from other boxes by its colour, the fifth argument; the size check keeps
      // shorter argument lists from being read past their end.
      bar = bar || (e.operation == "DrawBox" && e.args.size() > 4 && e.args[4] == platform::ColorOf(225, 225, 255));
    }
    EXPECT_EQ(bar, c.bar) << c.numbers;
  }
}

TEST_F(VariableListTest, CancelNeverLeavesAndAHeldDecideTurnsAPageEveryFramePastThirty) {
  UseNameCounts(200, 0, 0, 0);
  // Cancel (X) at frame 3 does nothing; the decide key pressed at 10 turns the first
  // page, then held turns the second only after 30 frames and ends the list at once.
  const int64_t start = platform::testing::HarnessFrames();
  const auto texts = Run({{3, "key 45 down"}, {4, "key 45 up"}, {10, "key 44 down"}, {100, "key 44 up"}});
  const int64_t frames = platform::testing::HarnessFrames() - start;
  // The pages start at entries 0, 90 and 182, so entry 199 shows that the third and last one was
  // reached.
  EXPECT_NE(Entry(texts, 199), nullptr);
  // The press at frame 10 plus 30 held frames is the earliest end. Staying below 50 shows that the
  // last turns came from the held key, long before its release at frame 100.
  EXPECT_GE(frames, 10 + 30);
  EXPECT_LT(frames, 10 + 30 + 10);
}

TEST_F(VariableListTest, OutsideTestPlayNothingIsShown) {
  TestPlayMode = 0;
  UseNameCounts(3, 0, 0, 0);
  platform::testing::StartTextLog();
  // This test plays no script, so the call has to return by itself.
  ShowVariableList(true);
  EXPECT_TRUE(platform::testing::TakeTextLog().empty());
}

TEST_F(VariableListTest, APageOfEverySectionMatchesItsGolden) {
  UseNameCounts(30, 3, 2, 2);
  // The values run from -100 at j = 0 through 0 at j = 10 to 741 at j = 29, so the image shows
  // signs and different digit counts.
  for (int j = 0; j < 30; ++j) VariableStore.SetInt(2000000 + j, j * j - 100);
  VariableStore.SetString(3000000, "Off to the town!");
  // This text is longer than 32 bytes and is drawn only up to "the water ".
  VariableStore.SetString(3000001, "A note from the well: the water runs deep and cold.");
  // One press is enough: 37 entries, four headings and the status line make 42 rows, which fit the
  // first column of 46.
  Run(Decides(1));
  EXPECT_EQ(test_support::CompareWithGolden("testplay_variable_list", platform::testing::LastPresentedFrame(), 640, 480),
            "");
}

}  // namespace
}  // namespace testplay_test
