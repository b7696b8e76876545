// The picture list: its pages, its keys, its texts and its filter, driven by input
// scripts through the list's own loop.
#include "testplay/picture_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/test_play_mode.h"
#include "catalogue/localize.h"
#include "map/game_map.h"
#include "pictures/game_picture_list.h"
#include "platform/fonts_testing.h"
#include "platform/graphics.h"
#include "platform/input_testing.h"
#include "platform/presentation.h"
#include "platform/testing.h"
#include "support/golden_images.h"
#include "testplay/function_key_fixture.h"

namespace testplay_test {
namespace {

// Fills the global picture list with hand-made records, opens the list through its function key
// and judges it by the texts it drew. Run drives one whole opening, from the key press to the
// scripted key or click that closes it, and its log is then cut into footers and picture numbers.
// The page shown is remembered between openings, so the tests also set and read that page
// directly. The last test compares the presented image instead of the texts.
constexpr const char* kFooterStart = "■■■■  ";
constexpr const char* kIdStart = "■ID: ";

// Start and target values are equal, so the picture is at rest and its printed position does not
// depend on the frame. The drawn box is left, right, top, bottom: 10 + 100 = 110 and 10 + 40 = 50.
// A test that moves or resizes the picture has to change the box itself.
Game_Picture Ordinary(int32_t number) {
  Game_Picture p;
  p.number = number;
  p.hidden = 0;
  p.xTarget = p.xStart = 10;
  p.yTarget = p.yStart = 10;
  p.cellWidth = 100;
  p.cellHeight = 40;
  p.opacityTarget = p.opacityStart = 255;
  p.sourceName = "Pictures/p.png";
  p.drawnBox = {10, 110, 10, 50};
  return p;
}

// The records are replaced directly, so the index has to be rebuilt to match them.
void UsePictures(std::vector<Game_Picture> pictures) {
  PictureList.records = std::move(pictures);
  PictureList.RebuildIndex();
}

// Numbers run from 0 to n - 1, so a picture's number is also its place in the list, which the
// paging checks rely on.
void UseCountOf(int n) {
  std::vector<Game_Picture> pictures;
  for (int i = 0; i < n; ++i) pictures.push_back(Ordinary(i));
  UsePictures(std::move(pictures));
}

// The remembered page and the map scroll are globals that outlive a test, so both are zeroed
// before and after each one.
class PictureListTest : public TestPlayListTest {
 protected:
  void SetUp() override {
    TestPlayListTest::SetUp();
    SetPictureListPage(0);
    Map.ScrollX = Map.ScrollY = 0;
  }
  void TearDown() override {
    SetPictureListPage(0);
    Map.ScrollX = Map.ScrollY = 0;
    TestPlayListTest::TearDown();
  }

  // Opens the list with F7 (and the extra keys held), runs the script, and gives the
  // texts drawn meanwhile.
  std::vector<platform::testing::DrawnText> Run(const std::vector<std::pair<int, std::string>>& script,
                                                std::initializer_list<int> held = {}, int mouse_x = 0,
                                                int mouse_y = 0) {
    // The script, the mouse place and the text log must be ready before the key goes down, because
    // HandleFunctionKeys returns only when the list has closed. Every script therefore has to end
    // with something that closes it. The keys are released afterwards, so that a second Run in the
    // same test sees a fresh press.
    Script(script);
    platform::testing::InjectMouseMove(mouse_x, mouse_y);
    platform::testing::StartTextLog();
    std::vector<int> codes(held);
    codes.push_back(key::kF7);
    for (int c : codes) platform::testing::InjectKey(c, true);
    Step();
    HandleFunctionKeys();
    for (int c : codes) platform::testing::InjectKey(c, false);
    Step();
    EXPECT_EQ(Screen.SceneState, 1) << "the script did not end the list";
    return platform::testing::TakeTextLog();
  }

  // Keeps the drawing order and strips the start, so callers can parse from the first character.
  static std::vector<std::string> Starting(const std::vector<platform::testing::DrawnText>& texts,
                                           const std::string& start) {
    std::vector<std::string> found;
    for (const auto& t : texts) {
      if (t.text.starts_with(start)) found.push_back(t.text.substr(start.size()));
    }
    return found;
  }
  // The footers in order; a page drawn again in a row counts once.
  static std::vector<std::string> Footers(const std::vector<platform::testing::DrawnText>& texts) {
    std::vector<std::string> footers;
    for (std::string f : Starting(texts, kFooterStart)) {
      // Cuts after the total: in "10 / 25 more" the slash is at 3, the search for a space starts
      // at 5 and finds 7, which leaves "10 / 25". With no later space the whole text stays.
      f = f.substr(0, f.find(' ', f.find('/') + 2));
      if (footers.empty() || footers.back() != f) footers.push_back(f);
    }
    return footers;
  }
  // The numbers of the pictures listed.
  static std::vector<int> Ids(const std::vector<platform::testing::DrawnText>& texts) {
    std::vector<int> ids;
    // The conversion stops at the first character after the digits, so "7 / X:100" gives 7. Unlike
    // the footers, repeats are kept: a page drawn twice would give its numbers twice.
    for (const std::string& t : Starting(texts, kIdStart)) ids.push_back(std::stoi(t));
    return ids;
  }

  // Ctrl closes the list from any page and keeps that page, so one opening shows exactly one page.
  std::vector<std::pair<int, std::string>> CtrlSoon() { return {{3, "key 29 down"}, {4, "key 29 up"}}; }
};

// Both ends are included, and an end below the start gives an empty list, as the case of no
// pictures needs with Range(0, -1).
std::vector<int> Range(int from, int to) {
  std::vector<int> r;
  for (int i = from; i <= to; ++i) r.push_back(i);
  return r;
}

TEST_F(PictureListTest, PagesOverlapByOnePictureAndTheRememberedPageIsClampedToTheLast) {
  const struct {
    int count, height, tile;
    int per_page, last_page;
  } cases[] = {
      {0, 480, 32, 10, 0},  {1, 480, 32, 10, 0},   {10, 480, 32, 10, 0}, {11, 480, 32, 10, 1},
      {25, 480, 32, 10, 2}, {25, 600, 32, 13, 1},  {25, 240, 32, 4, 6},  {25, 60, 32, 1, 24},
      {25, 480, 16, 12, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " pictures, height " << c.height << ", tile " << c.tile);
    ScreenHeight = c.height;
    platform::SetScreenMode(640, c.height);
    TileSize = c.tile;
    UseCountOf(c.count);
    SetPictureListPage(0);
    const auto first = Run(CtrlSoon());
    // Each picture takes four text lines and the first starts two lines down. At height 480 with a
    // line of 10, (480 - 28 - 20 + 39) / 40 gives 11 pictures drawn, while a page turn advances by
    // only 10; the eleventh is the overlap. At height 60 just one fits, so nothing overlaps.
    const int line = c.tile == 16 ? 9 : 10;
    // The page is full once the next picture would start at or below height - 28.
    const int fits = std::max(1, (c.height - 28 - 2 * line + 4 * line - 1) / (4 * line));
    EXPECT_EQ(Ids(first), Range(0, std::min(c.count, fits) - 1));
    // The footer counts up to the page's advance and leaves out the overlapping picture: with 11
    // pictures the first page draws all 11 but says "10 / 11".
    EXPECT_EQ(Footers(first), std::vector<std::string>{std::to_string(std::min(c.per_page, c.count)) + " / " +
                                                       std::to_string(c.count)});
    // Far beyond any last page in the table, so the opening has to clamp it. For 25 pictures at
    // height 480 that gives page 2, pictures 20 to 24 and "25 / 25"; closing with Ctrl then leaves
    // the clamped number to be read back.
    SetPictureListPage(1000);
    const auto last = Run(CtrlSoon());
    const int start = c.per_page * c.last_page;
    EXPECT_EQ(Ids(last), Range(start, std::min(c.count, start + fits) - 1));
    EXPECT_EQ(Footers(last), std::vector<std::string>{std::to_string(c.count) + " / " + std::to_string(c.count)});
    EXPECT_EQ(PictureListPage(), c.last_page);
  }
}

TEST_F(PictureListTest, DecideTurnsPagesAndLeavesFromTheLastForgettingThePage) {
  UseCountOf(25);
  // The key is released between presses so that each counts as a new one. Two presses go from page
  // 0 to 2, and the left click, which counts as Decide too, leaves from there.
  const auto texts = Run({{3, "key 44 down"}, {4, "key 44 up"}, {6, "key 44 down"}, {7, "key 44 up"},
                          {9, "mouse 10 10 left"}});
  EXPECT_EQ(Footers(texts), (std::vector<std::string>{"10 / 25", "20 / 25", "25 / 25"}));
  EXPECT_EQ(Ids(texts).front(), 0);
  EXPECT_EQ(PictureListPage(), 0);
}

TEST_F(PictureListTest, CtrlKeepsThePageForTheNextOpeningEvenWithFewerPictures) {
  UseCountOf(25);
  Run({{3, "key 208 down"}, {4, "key 208 up"}, {6, "key 208 down"}, {7, "key 208 up"}, {9, "key 29 down"},
       {10, "key 29 up"}});
  EXPECT_EQ(PictureListPage(), 2);
  // With 15 pictures the last page is 1, starting at picture 10, so the remembered 2 is lowered
  // when the list opens again.
  UseCountOf(15);
  EXPECT_EQ(Footers(Run(CtrlSoon())), std::vector<std::string>{"15 / 15"});
  EXPECT_EQ(PictureListPage(), 1);
}

TEST_F(PictureListTest, TheWheelTurnsPagesButNeverLeaves) {
  UseCountOf(25);
  SetPictureListPage(2);
  // Both downward turns arrive on the last page, where Decide would leave. The upward turn still
  // reaches "20 / 25", which shows the list was open after them.
  const auto texts = Run({{3, "wheel -1"}, {5, "wheel -1"}, {7, "wheel 1"}, {9, "key 29 down"}, {10, "key 29 up"}});
  EXPECT_EQ(Footers(texts), (std::vector<std::string>{"25 / 25", "20 / 25"}));
}

TEST_F(PictureListTest, HeldKeysRepeatAfterTwelveFramesAndAHeldDownKeyNeverLeaves) {
  UseCountOf(25);
  const int64_t start = platform::testing::HarnessFrames();
  // Each key is held long enough for its press and at least one repeat, so one hold crosses two
  // pages. Further repeats at either end change nothing, and only Ctrl at frame 72 closes the
  // list, hence the lower bound on the frames.
  const auto texts = Run({{3, "key 208 down"}, {40, "key 208 up"}, {42, "key 200 down"}, {70, "key 200 up"},
                          {72, "key 29 down"}, {73, "key 29 up"}});
  EXPECT_EQ(Footers(texts), (std::vector<std::string>{"10 / 25", "20 / 25", "25 / 25", "20 / 25", "10 / 25"}));
  EXPECT_GE(platform::testing::HarnessFrames() - start, 72);
}

TEST_F(PictureListTest, LinesTellPositionAnchorSizeSourceMotionAndLocations) {
  Game_Picture ordinary = Ordinary(7);
  ordinary.xTarget = ordinary.xStart = 100.7;
  ordinary.yTarget = ordinary.yStart = 50;
  ordinary.anchor = 1;
  ordinary.cellWidth = 64;
  ordinary.cellHeight = 32;
  ordinary.sourceName = "Pictures/a.png";
  ordinary.opacityTarget = 255;
  // Halfway through the motion, with 5 of 10 frames left, the list prints the value in between: 55
  // + (255 - 55) * 5 / 10 = 155.
  ordinary.opacityStart = 55;
  ordinary.remainingFrames = 5;
  ordinary.durationFrames = 10;
  ordinary.angleTarget = ordinary.angleStart = 900;
  ordinary.zoomXTarget = ordinary.zoomXStart = 150;
  ordinary.zoomYTarget = ordinary.zoomYStart = 50;
  ordinary.delayedArgs = {{12, 2}};
  // The order is map, map event, common event, line, with -1 for a part that does not apply. A
  // common event number replaces the map and event in the text, and a line of -1 is left out.
  ordinary.lastShowLocation = {3, 5, -1, 12};
  ordinary.lastMoveLocation = {-1, -1, 7, -1};
  Game_Picture shape = Ordinary(8);
  shape.isShape = 1;
  shape.anchor = 9;
  // A shape's size comes from its divisions scaled by the zoom, not from its cell: 80 at 50% is 40
  // and 30 at 200% is 60. Anchor 9 has no name, so its brackets stay empty.
  shape.divisionsX = 80;
  shape.zoomXTarget = 50;
  shape.divisionsY = 30;
  shape.zoomYTarget = 200;
  shape.sourceName = "<SQUARE>";
  shape.lastMoveLocation = {2, 4, -1, -1};
  Game_Picture string = Ordinary(9);
  string.isString = 1;
  // Longer than the list prints: the text is cut to 150 characters.
  string.textContext.sourceText = std::string(200, 'a');
  Game_Picture corners = Ordinary(10);
  corners.fourCorner = 1;
  corners.cornerXTarget = corners.cornerXStart = {10, 110, 10, 110};
  corners.cornerYTarget = corners.cornerYStart = {20, 20, 80, 80};
  corners.sourceName = "Pictures/b.png";
  Game_Picture follows = Ordinary(11);
  follows.followsMap = 1;
  follows.xTarget = follows.xStart = 300;
  follows.yTarget = follows.yStart = 100;
  follows.mapWrapY = 10;
  // The scroll counts quarter pixels, so this is 64 across and 20 down. The following picture is
  // listed at 300 - 64 = 236 and 100 - 20 + 10 = 90, the 10 being its map wrap.
  Map.ScrollX = 4 * 64;
  Map.ScrollY = 4 * 20;
  UsePictures({ordinary, shape, string, corners, follows});
  const auto texts = Run(CtrlSoon());
  std::vector<std::string> drawn;
  for (const auto& t : texts) drawn.push_back(t.text);
  const std::string expected[] = {
      "■ID: 7 / X:100 Y:50 [中心] サイズ=X:64 Y:32 / ファイル:Pictures/a.png",
      "　不透明度:155 / 角度:900 / 拡大率 横150％ 縦50％ /動作フレーム:残5(ディレイ:12)",
      "　最後に[表示]したEv 【 Map3 Ev5 / 12行 】 /  最後に[移動]したEv 【 コモン7】",
      "■ID: 8 / X:10 Y:10 [] サイズ=X:40 Y:60 / ウィンドウ:<SQUARE>",
      "　最後に[表示]したEv 【】 /  最後に[移動]したEv 【 Map2 MapEv4】",
      "■ID: 9 / X:10 Y:10 [左上] サイズ=X:100 Y:40 / 文字列:" + std::string(150, 'a'),
      "■ID: 10 / 左上[10,20] 右上[110,20] 左下[10,80] 右下[110,80] / 自由変形:Pictures/b.png",
      "■ID: 11 / X:236 Y:90 [左上] サイズ=X:100 Y:40 / ファイル:Pictures/p.png",
  };
  // Lines are looked up whole but in no set order, and lines not named here go unchecked.
  for (const std::string& line : expected) {
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), line), drawn.end()) << line;
  }
}

TEST_F(PictureListTest, ShiftListsOnlyThePicturesUnderTheMouseAtOpening) {
  std::vector<Game_Picture> pictures;
  for (int i = 0; i < 45; ++i) {
    pictures.push_back(Ordinary(i));
    // Every third picture lies under (30, 20); the others far to the right.
    if (i % 3 != 0) pictures.back().xTarget = pictures.back().xStart = 400;
  }
  UsePictures(pictures);
  // The mouse moves away once the list is open; the filter keeps the opening's place.
  const auto texts = Run({{2, "mouse 500 400"}, {3, "key 208 down"}, {4, "key 208 up"}, {6, "key 29 down"},
                          {7, "key 29 up"}},
                         {key::kShift}, 30, 20);
  // Page 1 starts after the first ten listed, with the last of page 0 again.
  EXPECT_EQ(Ids(texts), (std::vector<int>{0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 30, 33, 36, 39, 42}));
  // The total is that of the filtered pictures, 15 of the 45, and paging runs over those alone.
  EXPECT_EQ(Footers(texts), (std::vector<std::string>{"10 / 15", "15 / 15"}));
}

TEST_F(PictureListTest, OutsideTestPlayNothingIsShown) {
  TestPlayMode = 0;
  UseCountOf(3);
  platform::testing::StartTextLog();
  // Called directly and not through the key, so it is the list itself that has to refuse. No
  // script is set to close it.
  ShowPictureList();
  EXPECT_TRUE(platform::testing::TakeTextLog().empty());
}

TEST_F(PictureListTest, APageWithOrdinaryStringAndFourCornerPicturesMatchesItsGolden) {
  Game_Picture ordinary = Ordinary(1);
  ordinary.xTarget = ordinary.xStart = 240;
  ordinary.yTarget = ordinary.yStart = 40;
  ordinary.cellWidth = 160;
  ordinary.cellHeight = 48;
  // Matches the position and cell set above: 240 + 160 = 400 and 40 + 48 = 88.
  ordinary.drawnBox = {240, 400, 40, 88};
  ordinary.sourceName = "Pictures/banner.png";
  ordinary.lastShowLocation = {2, 10, -1, 6};
  Game_Picture string = Ordinary(3);
  string.isString = 1;
  string.xTarget = string.xStart = 40;
  string.yTarget = string.yStart = 380;
  string.drawnBox = {40, 232, 380, 404};
  string.textContext.sourceText = "Pictures and variables";
  string.lastShowLocation = {1, 15, -1, 2};
  Game_Picture corners = Ordinary(4);
  corners.fourCorner = 1;
  // The corners go top left, top right, bottom left, bottom right. No two sides are parallel, so
  // an upright box drawn in place of the real outline would differ from the golden.
  corners.cornerXTarget = corners.cornerXStart = {100, 500, 60, 560};
  corners.cornerYTarget = corners.cornerYStart = {100, 140, 400, 380};
  corners.sourceName = "Pictures/far_view.png";
  corners.lastShowLocation = {-1, -1, 3, 9};
  UsePictures({ordinary, string, corners});
  Run(CtrlSoon());
  EXPECT_EQ(test_support::CompareWithGolden("testplay_picture_list", platform::testing::LastPresentedFrame(), 640, 480),
            "");
}

}  // namespace
}  // namespace testplay_test
