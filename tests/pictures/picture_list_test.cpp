// The picture record's defaults and copies, and the sorted list with its coarse index.
#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "picture_fixture.h"

namespace picture_test {
namespace {

// Checks the sorted picture list's FindIndex against a plain binary search, then the record's
// defaults, Reset, copies and the ownership of image handles. ListOf fills records in the order
// given and rebuilds the index, so the numbers must be ascending for either search to be right.
// The index tests then change records or count by hand without a rebuild, to see that a stale
// index still gives exact positions. The fixture tests at the end work on the shared PictureList
// and PictureImageCache.
Game_PictureList ListOf(const std::vector<int32_t>& numbers) {
  Game_PictureList list;
  for (int32_t n : numbers) {
    list.records.emplace_back();
    list.records.back().number = n;
  }
  list.RebuildIndex();
  return list;
}

// What the lookup must give: the first record not below the number.
int32_t Expected(const Game_PictureList& list, int32_t number) {
  // When no record reaches the number the result is the list's size: with {-100000, -1, 0,
  // 100000}, the number 200000 gives 4.
  return static_cast<int32_t>(
      std::lower_bound(list.records.begin(), list.records.end(), number,
                       [](const Game_Picture& p, int32_t n) { return p.number < n; }) -
      list.records.begin());
}

void ExpectExactLookups(const Game_PictureList& list, int32_t from, int32_t to) {
  // A failed ASSERT returns from this helper alone, so the calling test goes on. The upper bound
  // must stay below INT_MAX, or ++n would overflow.
  for (int32_t n = from; n <= to; ++n) ASSERT_EQ(list.FindIndex(n), Expected(list, n)) << "number " << n;
}

TEST(PictureListIndex, LookupTable) {
  EXPECT_EQ(Game_PictureList().FindIndex(INT_MIN), 0);
  EXPECT_EQ(Game_PictureList().FindIndex(12345), 0);

  const Game_PictureList list = ListOf({-100000, -1, 0, 100000});
  const std::vector<std::pair<int32_t, int32_t>> cases = {
      {INT_MIN, 0}, {-100000, 0}, {-99999, 1}, {-1, 1}, {0, 2}, {1, 3}, {100000, 3}, {200000, 4}, {INT_MAX, 4}};
  for (const auto& [number, position] : cases) EXPECT_EQ(list.FindIndex(number), position) << number;
}

TEST(PictureListIndex, ThousandRecordsStayExactAcrossInsertsWithoutRebuild) {
  std::vector<int32_t> numbers;
  for (int32_t i = 0; i < 1000; ++i) numbers.push_back(i * 3 - 500);
  Game_PictureList list = ListOf(numbers);
  ExpectExactLookups(list, -510, 2510);

  // The copy range operation inserts without a rebuild: samples only move right.
  for (int32_t n : {-502, -1, 700, 1201, 2499, 5000}) {
    Game_Picture picture;
    picture.number = n;
    // FindIndex gives the place that keeps the order. 700 and 1201 are already listed (400 * 3 -
    // 500 and 567 * 3 - 500), so they go in before their equals, while count still says 1000.
    list.records.insert(list.records.begin() + list.FindIndex(n), picture);
  }
  ASSERT_TRUE(std::is_sorted(list.records.begin(), list.records.end(),
                             [](const Game_Picture& a, const Game_Picture& b) { return a.number < b.number; }));
  ExpectExactLookups(list, -510, 5010);
}

TEST(PictureListIndex, StaleCountNeverLeavesTheList) {
  std::vector<int32_t> numbers;
  for (int32_t i = 0; i < 200; ++i) numbers.push_back(i * 10);
  Game_PictureList list = ListOf(numbers);
  // Records gone without a rebuild: the index still names numbers up to 1,990.
  list.records.erase(list.records.begin() + 40, list.records.end());
  // The 40 records left end at 390, so a number from 391 up must give 40, although the index was
  // built for 200 records.
  ExpectExactLookups(list, -5, 2100);
  // A count far above the real size must not lead the search past the end of records.
  list.count = 100000;
  ExpectExactLookups(list, -5, 2100);
}

TEST(PictureListIndex, CopyAndMoveCarryTheIndex) {
  Game_PictureList list = ListOf({1, 5, 9});
  list.lookupPosition = 2;
  const Game_PictureList copy = list;
  EXPECT_EQ(copy.count, 3);
  EXPECT_EQ(copy.coarseIndex, list.coarseIndex);
  EXPECT_EQ(copy.lookupPosition, 2);
  const Game_PictureList moved = std::move(list);
  EXPECT_EQ(moved.records.size(), 3u);
  EXPECT_EQ(moved.coarseIndex, copy.coarseIndex);
  EXPECT_EQ(moved.lookupPosition, 2);
}

TEST(PictureRecord, Defaults) {
  const Game_Picture p;
  EXPECT_EQ(p.imageHandle, 0);
  EXPECT_EQ(p.pattern, 1);
  EXPECT_EQ(p.number, -1);
  EXPECT_EQ(p.hidden, 1);
  EXPECT_EQ(p.zoomXTarget, 100);
  EXPECT_EQ(p.zoomYStart, 100);
  EXPECT_EQ(p.divisionsX, 1);
  EXPECT_EQ(p.divisionsY, 1);
  EXPECT_EQ(p.drawnBox, (std::array<double, 4>{-100, -100, -100, -100}));
  EXPECT_EQ(p.toneTarget, 6579300);
  EXPECT_EQ(p.toneStart, 6579300);
  EXPECT_EQ(p.zoomFactorYStart, 100);
  EXPECT_EQ(p.pointZoomStart, 100);
  EXPECT_EQ(p.lastShowLocation, (std::array<int32_t, 4>{-1, -1, -1, -1}));
  EXPECT_EQ(p.lastMoveLocation, (std::array<int32_t, 4>{-1, -1, -1, -1}));
  EXPECT_EQ(p.shapeKind, -1);
  EXPECT_EQ(p.shapeParam, -1);
  EXPECT_EQ(p.shapeFill, 1);
  EXPECT_EQ(p.moviePosition, -1);
  EXPECT_EQ(p.moviePlaying, -1);
  EXPECT_EQ(p.movieVolume, 100);
  EXPECT_EQ(p.movieSpeed, 100);
  EXPECT_EQ(p.privateScreen, -1);
  EXPECT_EQ(p.savedImageHandle, -1);
  EXPECT_EQ(p.drawnOpacity, -1);
  static_assert(std::is_same_v<decltype(p.anchor), uint16_t>);
  static_assert(std::is_same_v<decltype(p.anchorStart), uint16_t>);
}

TEST(PictureRecord, ResetRestoresPlainFieldsAndDropsQueuedArguments) {
  Game_Picture p;
  p.number = 7;
  p.zoomXTarget = 250;
  p.sourceName = "a.png";
  p.delayedArgs = {{1, 2}};
  p.delayedTexts = {{"x"}};
  p.Reset();
  EXPECT_EQ(p.number, -1);
  EXPECT_EQ(p.zoomXTarget, 100);
  EXPECT_TRUE(p.delayedArgs.empty());
  // Reset leaves sourceName and delayedTexts as they were, so a reused record still carries them.
  EXPECT_EQ(p.sourceName, "a.png");
  EXPECT_EQ(p.delayedTexts.size(), 1u);
}

using PictureListTest = PictureTest;

TEST_F(PictureListTest, CopiesShareHandlesAndDestructionDeletesNothing) {
  File("a.png", Png(8, 8));
  const int before = platform::ImageCount();
  {
    Game_Picture first;
    ASSERT_TRUE(first.LoadSource(2, 2, "a.png"));
    const int loaded = platform::ImageCount();
    // One whole image plus 2 x 2 cells.
    EXPECT_EQ(loaded, before + 5);
    {
      Game_Picture copy = first;
      EXPECT_EQ(copy.imageHandle, first.imageHandle);
      EXPECT_EQ(copy.divisionHandles, first.divisionHandles);
      Game_Picture moved = std::move(copy);
      EXPECT_EQ(moved.divisionHandles.size(), 4u);
      EXPECT_TRUE(copy.divisionHandles.empty());
    }
    EXPECT_EQ(platform::ImageCount(), loaded);
  }
  // The end of the last record also leaves the five images alive: they are freed through the
  // cache, as Clear(true) does in the next test.
  EXPECT_EQ(platform::ImageCount(), before + 5);
}

TEST_F(PictureListTest, ClearReleasesTheCacheOnlyWhenAsked) {
  File("a.png", Png(8, 8));
  ASSERT_TRUE(Add(1, "a.png").LoadSource(1, 1, "a.png"));
  const int loaded = platform::ImageCount();
  Game_PictureList snapshot = PictureList;
  snapshot.Clear(false);
  EXPECT_TRUE(snapshot.records.empty());
  EXPECT_EQ(snapshot.count, 0);
  EXPECT_EQ(PictureImageCache.Size(), 1);
  EXPECT_EQ(platform::ImageCount(), loaded);

  PictureImageCache.pendingRelease.insert("a.png");
  PictureList.Clear(true);
  EXPECT_TRUE(PictureList.records.empty());
  EXPECT_EQ(PictureList.coarseIndex, (std::array<int32_t, 31>{}));
  EXPECT_EQ(PictureImageCache.Size(), 0);
  EXPECT_TRUE(PictureImageCache.pendingRelease.empty());
  // An undivided picture still has one cell, so the whole image and that cell go.
  EXPECT_EQ(platform::ImageCount(), loaded - 2);
}

TEST_F(PictureListTest, SourceText) {
  // The explicit length 13 keeps the zero byte inside the string; SourceText must stop there and
  // give "face".
  Add(1, std::string("face\0tail.png", 13));
  Game_Picture& text = Add(2, "ignored");
  text.isString = 1;
  text.textContext.sourceText = "Hello\\c[2]";
  Add(3, "b.png");
  EXPECT_EQ(PictureList.SourceText(1), "face");
  EXPECT_EQ(PictureList.SourceText(2), "Hello\\c[2]");
  EXPECT_EQ(PictureList.SourceText(3), "b.png");
  // A lookup position alone proves nothing: 0 finds the place of record 1, and 4 the end of the
  // list. The record's number has to match as well.
  for (int32_t missing : {0, 4, -1, INT_MIN}) EXPECT_EQ(PictureList.SourceText(missing), "<<NotFound>>");
}

}  // namespace
}  // namespace picture_test
