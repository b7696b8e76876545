// The choice window: opening, the input table with results, sounds and the published
// cursor, the wait for a message shown with it, its geometry and images.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/localize.h"
#include "data/game_settings.h"
#include "window_fixture.h"

namespace text_test {
namespace {

namespace hooks = platform::testing;

// Steps a choice window through global state and reads back what it decides. Show fills the Screen
// fields that request a choice, OpenAndWait runs frames until input is accepted, and a test then
// sets Input fields and runs another step. Results are read from the waiting interpreter's branch
// state and wait flag, the cursor published in Screen and the sounds played; the geometry and fade
// tests read the draw log instead. Cases that reuse the window close it and run a frame before the
// next Show.
constexpr int kSlot = 3;

class ChoiceWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    message_.LoadCursorImage();
    choice_.LoadSkin();
    // Reports left over from loading are thrown away, so a test that counts reports sees only its
    // own.
    TakeReportedErrorsForTest();
  }
  // Shows a choice as the choice command does, with the interpreter waiting.
  void Show(const std::string& text, int count, int cancel = -1, int flags = 0) {
    Screen.PendingChoiceText = text;
    Screen.ChoiceCount = count;
    // The cancel index is permission and result in one: -1 forbids cancelling, while 4 is
    // published as the cursor and written as branch state 4 + 2 = 6.
    Screen.ChoiceCancelIndex = cancel;
    // The flags are bits: 1 lets left end the choice, 2 lets right do so, and 4 turns a skip into
    // result 102 instead of the cursor's line.
    Screen.ChoiceFlags = flags;
    Screen.ChoiceResultSlot = kSlot;
    Screen.ChoiceInterpreter = &waiting_;
    // The flag stays 1 while the choice is open and drops to 0 with a result, which is how the
    // tests tell an ended choice from an ignored key.
    waiting_.MessageWait = 1;
  }
  // Opens the window and runs its four frames of delay: the next update takes input.
  void OpenAndWait() {
    // The first frame opens the window and the rest count its delay down to 0.
    for (int i = 0; i < 1 + Game_ChoiceWindow::kOpenDelay; ++i) Frame();
    ASSERT_TRUE(choice_.isOpen);
    ASSERT_EQ(choice_.delayFrames, 0);
    // The returned sounds are dropped on purpose, so later checks see only those of the input
    // under test.
    PlayedEffects();
  }
  // The drawing calls of one draw of the choice window.
  static std::vector<hooks::DrawLogEntry> DrawLog(Game_ChoiceWindow& window) {
    hooks::StartDrawLog();
    window.Draw();
    auto log = hooks::TakeDrawLog();
    hooks::StopDrawLog();
    std::vector<hooks::DrawLogEntry> images;
    for (auto& e : log) {
      // Only stretched images are kept, which leaves the parts of the skin and the cursor, nine
      // each; text and other drawing do not count.
      if (e.operation == "DrawImageStretched") images.push_back(e);
    }
    return images;
  }
};

TEST_F(ChoiceWindowTest, OpenTakesTheInitialLineAndSkipsHiddenLines) {
  // Index 5 lies beyond the three lines and is held at the last one, 2. Opening uses the value up
  // and sets it back to 0, so it does not carry over to the next choice.
  SystemState.ChoiceInitialIndex = 5;
  Show("one\ntwo\nthree\n", 3);
  OpenAndWait();
  EXPECT_EQ(choice_.cursorIndex, 2);
  EXPECT_EQ(SystemState.ChoiceInitialIndex, 0);
  choice_.Close();
  Frame();

  // The middle choice expands to nothing: no height, and the cursor steps over it.
  SystemState.ChoiceInitialIndex = 1;
  Show("one\n\nthree\n", 3);
  OpenAndWait();
  EXPECT_EQ(choice_.text.lineHeights[1], 0);
  EXPECT_EQ(choice_.cursorIndex, 2);
  Input.Dir4Repeat = 8;
  Frame();
  EXPECT_EQ(choice_.cursorIndex, 0);
  Input.Dir4Repeat = 2;
  Frame();
  EXPECT_EQ(choice_.cursorIndex, 2);
  EXPECT_EQ(Screen.ChoiceCursor, 2);
}

TEST_F(ChoiceWindowTest, NoLineLaidOutClosesAtOnceWithTheCancelResult) {
  // Both lines are empty, so there is nothing to stand on. A single frame, without any opening
  // delay, gives the cancel result: cursor 4, branch state 6.
  Show("\n\n", 2, 4);
  Frame();
  EXPECT_FALSE(choice_.isOpen);
  EXPECT_EQ(choice_.active, 0);
  EXPECT_EQ(Screen.ChoiceCursor, 4);
  EXPECT_EQ(waiting_.BranchState[kSlot], 6);
  EXPECT_EQ(waiting_.MessageWait, 0);
  EXPECT_TRUE(DrawLog(choice_).empty());
}

TEST_F(ChoiceWindowTest, NoChoicesLeaveTheCursorAlone) {
  // The text has two lines but the count is 0, and the count decides: the window opens, yet
  // neither direction moves the cursor or makes a sound.
  Show("one\ntwo\n", 0);
  OpenAndWait();
  SystemState.MouseForWindows = 1;
  for (int dir : {8, 2}) {
    Input.Dir4Repeat = dir;
    Frame();
  }
  EXPECT_EQ(choice_.cursorIndex, 0);
  EXPECT_TRUE(PlayedEffects().empty());
  EXPECT_TRUE(choice_.isOpen);
}

TEST_F(ChoiceWindowTest, InputTable) {
  enum Mouse { kNoPointer, kOverLine1, kOnEdge };
  struct Row {
    const char* name;
    int start, dir4;
    bool decide, cancel, left, right, skip, left_click, right_click;
    Mouse pointer;
    int mouse_operation, cancel_result, flags;
    // The branch state written (0: none), the wait flag, the sounds, the cursor published.
    int branch, wait;
    std::vector<int> sounds;
    // A skip ends the choice silently and publishes -1, whatever branch state it writes.
    int published;
  };
  const Row rows[] = {
      {"up", 0, 8, 0, 0, 0, 0, 0, 0, 0, kNoPointer, 0, -1, 0, 0, 1, {kCursorSe}, 2},
      {"down", 0, 2, 0, 0, 0, 0, 0, 0, 0, kNoPointer, 0, -1, 0, 0, 1, {kCursorSe}, 1},
      {"decide", 1, 0, 1, 0, 0, 0, 0, 0, 0, kNoPointer, 0, -1, 0, 3, 0, {kDecideSe}, 1},
      {"cancel", 0, 0, 0, 1, 0, 0, 0, 0, 0, kNoPointer, 0, 4, 0, 6, 0, {kCancelSe}, 4},
      {"cancel not allowed", 0, 0, 0, 1, 0, 0, 0, 0, 0, kNoPointer, 0, -1, 0, 0, 1, {}, 0},
      {"left allowed", 0, 0, 0, 0, 1, 0, 0, 0, 0, kNoPointer, 0, -1, 1, 100, 0, {kCancelSe}, 98},
      {"left not allowed", 0, 0, 0, 0, 1, 0, 0, 0, 0, kNoPointer, 0, -1, 2, 0, 1, {}, 0},
      {"right allowed", 0, 0, 0, 0, 0, 1, 0, 0, 0, kNoPointer, 0, -1, 2, 101, 0, {kCancelSe}, 99},
      {"right not allowed", 0, 0, 0, 0, 0, 1, 0, 0, 0, kNoPointer, 0, -1, 1, 0, 1, {}, 0},
      {"skip to 100", 1, 0, 0, 0, 0, 0, 1, 0, 0, kNoPointer, 0, -1, 4, 102, 0, {}, -1},
      {"skip on the line", 1, 0, 0, 0, 0, 0, 1, 0, 0, kNoPointer, 0, -1, 0, 3, 0, {}, -1},
      {"click without mouse operation", 0, 0, 0, 0, 0, 0, 0, 1, 0, kOverLine1, 0, -1, 0, 0, 1, {}, 0},
      {"pointer selects", 0, 0, 0, 0, 0, 0, 0, 0, 0, kOverLine1, 1, -1, 0, 0, 1, {}, 1},
      {"click on a line", 0, 0, 0, 0, 0, 0, 0, 1, 0, kOverLine1, 1, -1, 0, 3, 0, {kDecideSe}, 1},
      {"edge is outside", 2, 0, 0, 0, 0, 0, 0, 1, 0, kOnEdge, 1, -1, 0, 4, 0, {kDecideSe}, 2},
      {"right click cancels", 0, 0, 0, 0, 0, 0, 0, 0, 1, kOverLine1, 1, 0, 0, 2, 0, {kCancelSe}, 0},
      {"right click not allowed", 0, 0, 0, 0, 0, 0, 0, 0, 1, kOverLine1, 1, -1, 0, 0, 1, {}, 1},
      // Decide closes first and the script takes line 2; cancel then moves the cursor.
      {"decide and cancel", 2, 0, 1, 1, 0, 0, 0, 0, 0, kNoPointer, 0, 0, 0, 4, 0, {kDecideSe, kCancelSe}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    choice_.Close();
    Frame();
    // Cleared so that a row expecting no result does not read the one left by the row before.
    waiting_.BranchState[kSlot] = 0;
    // The start line is used up on opening, so it has to be set before OpenAndWait.
    SystemState.ChoiceInitialIndex = row.start;
    SystemState.MouseForWindows = row.mouse_operation;
    Show("one\ntwo\nthree\n", 3, row.cancel_result, row.flags);
    OpenAndWait();
    Input.Dir4Repeat = row.dir4;
    Input.ButtonsPressed[kButtonDecide] = row.decide;
    Input.ButtonsPressed[kButtonCancel] = row.cancel;
    Input.DirectionPressed[kDirLeft] = row.left;
    Input.DirectionPressed[kDirRight] = row.right;
    Input.MouseButtonsPressed[kMouseIndexLeft] = row.left_click;
    Input.MouseButtonsPressed[kMouseIndexRight] = row.right_click;
    Screen.ChoiceCloseRequest = row.skip;
    // The rectangles depend on the layout of the open window, so they are read only after opening.
    const Game_ChoiceWindow::Rect line1 = choice_.LineRect(1), line0 = choice_.LineRect(0);
    Input.MouseX = row.pointer == kOnEdge ? line0.x1 : (row.pointer == kOverLine1 ? (line1.x1 + line1.x2) / 2 : -100);
    Input.MouseY = row.pointer == kOnEdge ? (line0.y1 + line0.y2) / 2 : (line1.y1 + line1.y2) / 2;
    // Update is called directly, so the row's input acts exactly once; clearing it afterwards
    // keeps it out of the next row's closing and opening frames.
    choice_.Update();
    ClearInput();
    EXPECT_EQ(waiting_.BranchState[kSlot], row.branch);
    EXPECT_EQ(waiting_.MessageWait, row.wait);
    EXPECT_EQ(PlayedEffects(), row.sounds);
    EXPECT_EQ(Screen.ChoiceCursor, row.published);
  }
}

TEST_F(ChoiceWindowTest, WithAMessageItWaitsForTheRevealAndBothCloseInOneFrame) {
  SystemState.MessageDelay = 1;
  Screen.PendingMessageText = "abcdefghijkl";
  Screen.MessageWaitMode = 1;
  Screen.MessageInterpreter = &waiting_;
  Screen.ChoiceWithMessage = 1;
  Show("yes\nno\n", 2);
  int frames = 0;
  // The limit of 20 frames keeps a message that never completes from hanging the test.
  while (!Screen.MessageComplete && frames < 20) {
    Frame();
    ++frames;
    if (!Screen.MessageComplete) {
      EXPECT_EQ(Screen.ChoiceCursor, -1);
      EXPECT_FALSE(choice_.isOpen);
    }
  }
  // The choice opens with the message's delay.
  Frame();
  ASSERT_TRUE(choice_.isOpen);
  EXPECT_EQ(choice_.delayFrames, SystemState.MessageDelay);
  // These frames use up the delay of 1, so the decide that follows is accepted.
  for (int i = 0; i < 2; ++i) Frame();
  EXPECT_FALSE(message_.cursorVisible);
  Input.ButtonsPressed[kButtonDecide] = 1;
  Frame();
  EXPECT_FALSE(choice_.isOpen);
  EXPECT_FALSE(message_.isOpen);
  EXPECT_EQ(waiting_.BranchState[kSlot], 2);
  EXPECT_EQ(Screen.MessageInterpreter, nullptr);
}

// Expected skin rectangle from the table of window margins and tile sizes.
Game_ChoiceWindow::Rect ExpectedSkin(const Game_ChoiceWindow& w, int version, int tile) {
  const int x = w.windowX, y = w.windowY, ww = w.windowWidth, wh = w.windowHeight;
  // From version 230 on, the tile size plays no part: 14 on each side, nothing above and 28 below.
  if (version >= 230) return {x - 14, y, x + ww + 14, y + wh + 28};
  switch (tile) {
    case 48:
      return {x, y, x + ww + 16, y + wh + 12};
    case 40:
      // Tile size 40 is the only one here whose margin differs between 227 and 228.
      return {x, y, x + ww + 13, y + wh + (version >= 228 ? 8 : 2)};
    case 32:
      return {x, y, x + ww + 3, y + wh + 2};
    default:
      // The smallest tiles draw the skin narrower than the window: for a width of 100 it runs from
      // x - 1 to x + 92.
      return {x - 1, y, x + ww - 8, y + wh - 10};
  }
}

TEST_F(ChoiceWindowTest, SkinAndCursorGeometryByDataVersionTileAndScale) {
  struct Row {
    int version, tile, scale;
  };
  std::vector<Row> rows = {{230, 32, 1}, {230, 32, 2}};
  for (int version : {229, 228, 227}) {
    for (int tile : {16, 32, 40, 48}) rows.push_back({version, tile, 1});
  }
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.version << " tile " << row.tile << " scale " << row.scale);
    choice_.Close();
    Frame();
    Game_Settings::SetValue(kSettingValueDataVersion, static_cast<int16_t>(row.version));
    TileSize = row.tile;
    ScreenScale = row.scale;
    SystemState.ChoiceSpacingX = SystemState.ChoiceSpacingY = 14;
    Show("one\ntwo\n", 2);
    OpenAndWait();
    for (int i = 0; i < 4; ++i) Frame();  // the skin fades in
    // The cursor is drawn only once the skin is opaque, so the 18 draws expected below depend on
    // this.
    ASSERT_EQ(choice_.skinAlpha, 255);
    const int padding = row.version < 230 ? 26 : 0;
    EXPECT_EQ(choice_.windowWidth, choice_.text.maxLineWidth + padding);
    const auto draws = DrawLog(choice_);
    ASSERT_EQ(draws.size(), 18u);  // nine skin parts, nine cursor parts
    const Game_ChoiceWindow::Rect skin = ExpectedSkin(choice_, row.version, row.tile);
    // The log holds screen pixels while the window's fields are unscaled, so each expected value
    // is multiplied by the scale.
    const int s = row.scale;
    EXPECT_EQ(draws[0].args[0], skin.x1 * s);
    EXPECT_EQ(draws[0].args[1], skin.y1 * s);
    EXPECT_EQ(draws[0].args[2], (skin.x1 + kSkinPart) * s);
    EXPECT_EQ(draws[8].args[2], skin.x2 * s);
    EXPECT_EQ(draws[8].args[3], skin.y2 * s);
    EXPECT_EQ(draws[0].context.blend_mode, platform::kBlendNone);
    // The cursor's corners: the line rectangle of the cursor's line.
    const int top = choice_.text.lineTops[0], height = choice_.text.lineHeights[0];
    Game_ChoiceWindow::Rect line;
    if (row.version >= 230) {
      // The division drops the remainder: at scale 2 the margins are 2 and 1, which come out as 4
      // and 2 pixels, against 4 and 3 at scale 1.
      const int e = 4 / s, d = 3 / s;
      line = {choice_.windowX - e, choice_.windowY + top + 14 - d, choice_.windowX + choice_.windowWidth + e,
              choice_.windowY + top + height + 14 + d};
    } else {
      // The tile size becomes a rank from 0 to 3 that selects the fixed offsets below.
      const int a = row.tile == 48 ? 3 : row.tile == 40 ? 2 : row.tile == 32 ? 1 : 0;
      // Both are whole-number divisions: tile 32 gives 12 and 6, tile 48 gives 19 and 9. For tile
      // 32 the left edge is then windowX - 9 + 6 + 1 + 12 = windowX + 10.
      const int t4 = 4 * row.tile / 10, t2 = 2 * row.tile / 10;
      line.x1 = choice_.windowX - 9 + (a == 0 ? 5 : 0) + t2 + (a < 3 ? 1 : -4) + t4;
      line.x2 = choice_.windowX + choice_.windowWidth - t4 + (a == 0 ? -9 : 3) + (a >= 2 ? 10 : 0) + (a == 3 ? 8 : 0);
      line.y1 = choice_.windowY + top + t4 + (a == 0 ? 1 : 0);
      line.y2 = choice_.windowY + top + height + t4 + 3;
    }
    EXPECT_EQ(draws[9].args[0], line.x1 * s);
    EXPECT_EQ(draws[9].args[1], line.y1 * s);
    EXPECT_EQ(draws[17].args[2], line.x2 * s);
    EXPECT_EQ(draws[17].args[3], line.y2 * s);
  }
}

TEST_F(ChoiceWindowTest, SkinFadesInAndTheCursorWaitsForIt) {
  for (int skin_setting : {1, 0}) {
    SCOPED_TRACE(skin_setting);
    choice_.Close();
    Frame();
    // With 1 the skin gains 64 a frame, capped at 255, and the cursor's nine parts join on the
    // fourth frame. With 0 the skin is left out, so the nine draws are the cursor's own and do not
    // wait for a fade.
    SystemState.SystemValue14 = static_cast<uint8_t>(skin_setting);
    SystemState.ChoiceSkinBlend = 2;
    Show("one\ntwo\n", 2);
    OpenAndWait();
    std::vector<int> alphas;
    std::vector<size_t> draws;
    for (int i = 0; i < 5; ++i) {
      Frame();
      alphas.push_back(choice_.skinAlpha);
      draws.push_back(DrawLog(choice_).size());
    }
    if (skin_setting == 1) {
      EXPECT_EQ(alphas, (std::vector<int>{64, 128, 192, 255, 255}));
      EXPECT_EQ(draws, (std::vector<size_t>{9, 9, 9, 18, 18}));
    } else {
      EXPECT_EQ(alphas, (std::vector<int>{0, 0, 0, 0, 0}));
      EXPECT_EQ(draws, (std::vector<size_t>{9, 9, 9, 9, 9}));
    }
    // Variable 22 picks the cursor's blend; the blink sets its strength.
    const auto log = DrawLog(choice_);
    EXPECT_EQ(log.back().context.blend_mode, platform::kBlendSubtract);
    EXPECT_EQ(log.back().context.blend_param, choice_.blinkAlpha);
  }
}

TEST_F(ChoiceWindowTest, LoadSkinWithMissingImagesAndAFlatCursor) {
  BuildSystemDatabase({kCursorFile, 1}, {"System/none.png", 1}, {"System/none.png", 1});
  choice_.LoadSkin();
  EXPECT_FALSE(choice_.skinLoaded);
  EXPECT_FALSE(choice_.cursorLoaded);
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
  Show("one\n", 1);
  OpenAndWait();
  // The window opens all the same; it just has no image to draw.
  EXPECT_TRUE(DrawLog(choice_).empty());
  choice_.Close();

  // More frames than the image has rows of three: reported once, nothing drawn.
  BuildSystemDatabase({kCursorFile, 1}, {kSkinFile, 1}, {kChoiceCursorFile, 100});
  choice_.LoadSkin();
  const auto reports = TakeReportedErrorsForTest();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first, Localize("システムデータベース タイプ10「ウィンドウ画像」、データ2の"));
  EXPECT_EQ(reports[0].second, Localize("選択肢カーソル指定の「縦分割数」が[画像サイズ/3]を超えています！"));
  EXPECT_EQ(choice_.cursorPartHeight, 0);
  // This setting leaves the skin out, so an empty log shows that the cursor is not drawn either.
  SystemState.SystemValue14 = 0;
  Frame();
  Show("one\n", 1);
  OpenAndWait();
  EXPECT_TRUE(DrawLog(choice_).empty());

  // A reload gives its images back first.
  BuildSystemDatabase({kCursorFile, 1}, {kSkinFile, 1}, {kChoiceCursorFile, kFrames});
  choice_.LoadSkin();
  // Counted after a first load, so an equal count after the second shows that the reload leaves no
  // image behind.
  const int images = platform::ImageCount();
  choice_.LoadSkin();
  EXPECT_EQ(platform::ImageCount(), images);
  EXPECT_EQ(choice_.skinParts.size(), 10u);
  // Nine parts for each frame of the cursor image, and one entry besides.
  EXPECT_EQ(choice_.cursorParts.size(), 1u + 9u * kFrames);
}

}  // namespace
}  // namespace text_test
