// Commands over number ranges: shows that insert in place, copies, effects and masks on
// existing pictures, the span report and the record cap; and the test-play watch line.
#include <climits>
#include <string>
#include <vector>

#include "base/event_location.h"
#include "map/game_map.h"
#include "picture_command_args.h"
#include "picture_fixture.h"
#include "testplay/debug_window.h"

namespace picture_test {
namespace {

// Runs range commands on the global PictureList and checks which records exist, in what order and
// with what contents. The list may hold an erased record beside a live one of the same number, so
// Numbers returns them all and LiveNumbers leaves the erased ones out. In several tests xTarget
// serves as a mark that shows whether a record was shown again, copied or left alone.
class PictureRangeTest : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    File("a.png", Png(8, 8));
  }
  // The watch set, the debug window and the running-event globals outlive a test, so they go back
  // to idle values, where -1 stands for no event.
  void TearDown() override {
    PictureWatchSet.clear();
    DestroyDebugWindow();
    RunningMapEventId = RunningCommonEventId = -1;
    RunningLineNumber = 0;
    PictureTest::TearDown();
  }
  static void Squares(int32_t from, int32_t to) {
    PictureList.ShowRange(from, to, "<SQUARE>", 4, 4, 1, 2, 1, 255, 0, 0, 100, 100, 0, 0, kNeutralColour, 0, false,
                          true);
  }
  static std::vector<int32_t> Numbers() {
    std::vector<int32_t> numbers;
    for (const Game_Picture& p : PictureList.records) numbers.push_back(p.number);
    return numbers;
  }
  static std::vector<int32_t> LiveNumbers() {
    std::vector<int32_t> numbers;
    for (const Game_Picture& p : PictureList.records) {
      if (p.erased == 0) numbers.push_back(p.number);
    }
    return numbers;
  }
};

TEST_F(PictureRangeTest, ShowRangesInsertInPlace) {
  // A reversed show range is empty, unlike a reversed copy, which still fills as many numbers.
  Squares(5, 3);
  EXPECT_TRUE(PictureList.records.empty());
  Add(11).xTarget = 99;
  Map.CurrentMapNumber = 4;
  RunningMapEventId = 2;
  RunningCommonEventId = -1;
  RunningLineNumber = 8;
  Squares(10, 12);
  EXPECT_EQ(Numbers(), (std::vector<int32_t>{10, 11, 12}));
  EXPECT_EQ(At(11).xTarget, 1) << "shown again in place";
  EXPECT_EQ(At(12).lastShowLocation, (std::array<int32_t, 4>{4, 2, -1, 8}));
  EXPECT_EQ(PictureList.count, 3);
  EXPECT_EQ(PictureList.FindIndex(12), 2);
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());

  // These are both ends of the int32_t range: a loop that steps past INT_MAX before it compares
  // would overflow.
  PictureList.ShowTextRange(INT_MAX - 1, INT_MAX, "t", 0, 0, 1, 255, 0, 0, 100, 100, 0, 0, kNeutralColour, 0, false);
  PictureList.ShowFourCornerRange(INT_MIN, INT_MIN, "a.png", 1, 1, {0, 0, 1, 0, 0, 1, 1, 1}, 1, 255, 0, 0, 100, 100,
                                  0, 0, kNeutralColour, 0, false);
  EXPECT_EQ(Numbers(), (std::vector<int32_t>{INT_MIN, 10, 11, 12, INT_MAX - 1, INT_MAX}));
  EXPECT_EQ(At(INT_MAX).isString, 1);
  EXPECT_EQ(At(INT_MIN).fourCorner, 1);
}

TEST_F(PictureRangeTest, LargeSpansAreReportedAndTheListIsCapped) {
  // 0 to 10000 is 10001 numbers. The report is a warning, since every one of them is still shown.
  Squares(0, 10000);
  std::vector<ReportedError> reports = TakeReportedErrorsForTest();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first,
            "[ピクチャ表示] 10000枚以上のピクチャを同時表示しようとしています！　クラッシュの危険性があります！");
  EXPECT_EQ(reports[0].second, "0 - 10000");
  EXPECT_EQ(PictureList.records.size(), 10001u);

  // Beyond the most a save holds, further numbers are skipped; existing ones still show.
  PictureList.Clear(true);
  Add(INT_MAX - 5).xTarget = 50;
  // The span holds 2^32 numbers, more than an int32_t can count. New records take INT_MIN to
  // INT_MIN + 32765, that is 32766 of them, and with the existing INT_MAX - 5 the list reaches
  // 32767.
  Squares(INT_MIN, INT_MAX);
  reports = TakeReportedErrorsForTest();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].second, "-2147483648 - 2147483647");
  EXPECT_EQ(PictureList.records.size(), 32767u);
  EXPECT_EQ(At(INT_MAX - 5).xTarget, 1);
  EXPECT_EQ(PictureList.records[32765].number, INT_MIN + 32765);

  // Three numbers find no room, but the command reports once.
  PictureList.CopyRange(INT_MAX - 10, INT_MAX - 8, INT_MIN, false);
  EXPECT_EQ(TakeReportedErrorsForTest().size(), 1u);
  EXPECT_EQ(PictureList.records.size(), 32767u);
}

TEST_F(PictureRangeTest, CopyRanges) {
  Add(7).xTarget = 70;
  Add(21).xTarget = 21;
  // The old 21 is not overwritten: it is marked erased, and the copy goes in before it, at index
  // 2.
  PictureList.CopyRange(20, 22, 7, false);
  EXPECT_EQ(Numbers(), (std::vector<int32_t>{7, 20, 21, 21, 22}));
  EXPECT_EQ(PictureList.records[2].xTarget, 70);
  EXPECT_EQ(PictureList.records[3].erased, 1);
  EXPECT_EQ(PictureList.records[3].xTarget, 21);

  // Copy then show in one frame: the walk steps over the erased record.
  Squares(20, 23);
  EXPECT_EQ(Numbers(), (std::vector<int32_t>{7, 20, 21, 21, 22, 23}));
  EXPECT_EQ(PictureList.records[2].isShape, 1);
  EXPECT_EQ(PictureList.records[3].isShape, 0);
  // And a second copy over the same numbers.
  PictureList.CopyRange(20, 21, 7, false);
  EXPECT_EQ(LiveNumbers(), (std::vector<int32_t>{7, 20, 21, 22, 23}));
  const std::vector<int32_t> numbers = Numbers();
  EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
}

TEST_F(PictureRangeTest, ReversedCopiesFillUpwardsAndStaySorted) {
  Add(7);
  // From 9 down to 5 is five numbers, so five copies are made, counted up from 9 to 13.
  PictureList.CopyRange(9, 5, 7, false);
  EXPECT_EQ(Numbers(), (std::vector<int32_t>{7, 9, 10, 11, 12, 13}));
  PictureList.CopyRange(1, 3, 99, false);
  EXPECT_EQ(Numbers().size(), 6u) << "a missing source copies nothing";
}

TEST_F(PictureRangeTest, MovingCopiesEraseTheSourceAndFadingTargets) {
  Add(5).xTarget = 5;
  Add(6);
  At(6).erasing = 1;
  At(6).remainingFrames = 30;
  // The source is in its own target range: its copy goes in front of it, and the original ends up
  // erased, like the fading 6 with 30 frames left.
  PictureList.CopyRange(5, 6, 5, true);
  EXPECT_EQ(LiveNumbers(), (std::vector<int32_t>{5, 6}));
  EXPECT_EQ(Numbers(), (std::vector<int32_t>{5, 5, 6, 6}));
  EXPECT_EQ(PictureList.records[0].xTarget, 5) << "the source received a copy of itself";
  EXPECT_EQ(PictureList.records[3].erased, 1) << "the fading picture is erased at once";
}

TEST_F(PictureRangeTest, CopiesMakeTheirOwnFilteredCopy) {
  Game_Picture& source = Add(1);
  Show(source, {.source = "a.png"});
  // Kind 3 inverts. Applied twice it would give the plain pixels back, so the equal pixels below
  // show that a copy is neither left plain nor inverted again.
  source.filters.push_back({3, 0, 0, 0, 0});
  source.ApplyFilter(source.filters[0]);
  const uint32_t inverted = platform::testing::ReadImagePixels(source.imageHandle).at(0);
  PictureList.CopyRange(2, 3, 1, true);
  for (int32_t n : {2, 3}) {
    const Game_Picture& copy = At(n);
    ASSERT_NE(copy.privateScreen, -1);
    EXPECT_NE(copy.privateScreen, At(1).privateScreen);
    EXPECT_EQ(platform::testing::ReadImagePixels(copy.imageHandle).at(0), inverted) << "filtered once, not twice";
  }
}

TEST_F(PictureRangeTest, ApplyRangeActsOnExistingPicturesOnly) {
  Add(3);
  Add(50);
  PictureList.ApplyRange(0, 100, Game_PictureList::kApplyMaskOn, 0, 0, 0, 0);
  PictureList.ApplyRange(0, 100, 1, 200, 0, 0, 10);
  EXPECT_EQ(Numbers(), (std::vector<int32_t>{3, 50}));
  EXPECT_EQ(At(3).maskMode, 1);
  EXPECT_EQ(At(50).maskMode, 1);
  PictureList.ApplyRange(4, 50, Game_PictureList::kApplyMaskOff, 0, 0, 0, 0);
  EXPECT_EQ(At(3).maskMode, 1);
  EXPECT_EQ(At(50).maskMode, 0);
  // Copying is the one operation here that adds records; 3 is the source number.
  PictureList.ApplyRange(60, 61, Game_PictureList::kApplyCopy, 3, 0, 0, 0);
  EXPECT_EQ(Numbers(), (std::vector<int32_t>{3, 50, 60, 61}));
}

TEST_F(PictureRangeTest, WatchLines) {
  Game_Picture p;
  p.number = 5;
  RunningMapEventId = 3;
  RunningLineNumber = 12;
  // A line needs both the number in this set and an open debug window; otherwise it is empty.
  PictureWatchSet = {5};
  EXPECT_EQ(p.MakePictureWatchLine(0), "") << "the debug window is closed";
  CreateDebugWindow();
  // An event id of -1 is left out of the location, and an operation without a name, such as 9,
  // leaves the name empty.
  struct Case {
    int32_t operation, map_event, common_event;
    std::string line;
  };
  const std::vector<Case> cases = {
      {0, 3, -1, "# PictureWatch=> 5 <New/D>\r\n     -->[MapEv3/12行]"},
      {1, -1, 7, "# PictureWatch=> 5 <Move/D>\r\n     -->[ｺﾓﾝ7/12行]"},
      {2, 3, 7, "# PictureWatch=> 5 <Delete/D>\r\n     -->[MapEv3/ｺﾓﾝ7/12行]"},
      {9, -1, -1, "# PictureWatch=> 5 </D>\r\n     -->[12行]"},
  };
  for (const Case& c : cases) {
    RunningMapEventId = c.map_event;
    RunningCommonEventId = c.common_event;
    EXPECT_EQ(p.MakePictureWatchLine(c.operation), c.line);
  }
  p.number = 6;
  EXPECT_EQ(p.MakePictureWatchLine(0), "");

  // Queued in test play, the line goes along as the second text.
  TestPlayMode = 1;
  p.number = 5;
  p.Erase(0, 2, 0);
  p.number = 6;
  p.Erase(0, 2, 0);
  EXPECT_EQ(p.delayedTexts[0], (std::vector<std::string>{"", "# PictureWatch=> 5 <Delete/D>\r\n     -->[12行]"}));
  EXPECT_EQ(p.delayedTexts[1], (std::vector<std::string>{"", ""}));
  DestroyDebugWindow();
  p.Erase(0, 2, 0);
  EXPECT_EQ(p.delayedTexts[2].size(), 1u);
}

}  // namespace
}  // namespace picture_test
