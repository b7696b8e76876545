// The message window: the reveal timeline, pauses, key waits, auto-close, the close
// request, closing, its position and the waiting cursor's three placements.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "text_codes.h"
#include "window_fixture.h"

namespace text_test {
namespace {

namespace hooks = platform::testing;

class MessageWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    message_.LoadCursorImage();
  }
  // Shows `text` as the message command does, with the interpreter waiting.
  void Show(const std::string& text) {
    Screen.PendingMessageText = text;
    Screen.MessageWaitMode = 1;
    Screen.MessageInterpreter = &waiting_;
    waiting_.MessageWait = 1;
  }
  // An update and a draw; the text drawn.
  std::string Step() {
    Frame();
    DrawFrame();
    ClearInput();
    return DrawnTexts();
  }
  // Updates until the text is whole; the number of updates.
  int RevealAll() {
    Screen.MessageComplete = 0;
    int n = 0;
    while (!Screen.MessageComplete && n < 100) {
      Step();
      ++n;
    }
    return n;
  }
};

TEST_F(MessageWindowTest, RevealTimelineFollowsFrameStepDelayAndSpeed) {
  struct Row {
    int frame_factor, delay, speed;
    // The first update that shows the whole text; 0 when no update shows half of it.
    int complete, half;
  };
  const Row rows[] = {
      {1, 0, 120, 3, 2},      {1, 1, 120, 4, 3},      {2, 0, 120, 2, 0},      {2, 1, 120, 3, 0},
      {1, 0, 1000000, 2, 0},  {1, 1, 1000000, 3, 0},  {2, 0, 1000000, 2, 0},  {2, 1, 1000000, 3, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "factor " << row.frame_factor << " delay " << row.delay << " speed "
                                    << row.speed);
    message_.Close();
    message_.Update();
    FrameFactor = row.frame_factor;
    SystemState.MessageDelay = row.delay;
    SystemState.MessageSpeed = row.speed;
    Show("abcdefgh");
    for (int update = 1; update <= row.complete + 1; ++update) {
      SCOPED_TRACE(update);
      const std::string drawn = Step();
      const std::string expected = update >= row.complete ? "abcdefgh" : (update == row.half ? "abcd" : "");
      EXPECT_EQ(drawn, expected);
      EXPECT_EQ(Screen.MessageShown, update >= 2 ? 1 : 0);
      EXPECT_EQ(Screen.MessageComplete, update >= row.complete ? 1 : 0);
    }
  }
  // A huge speed stops at the cap.
  message_.Close();
  message_.Update();
  SystemState.MessageDelay = 0;
  SystemState.MessageSpeed = 2000000000;
  Show("ab");
  Step();
  Step();
  EXPECT_EQ(message_.text.revealed, Game_MessageWindow::kRevealCap);
}

TEST_F(MessageWindowTest, PauseHoldsTheRevealForItsFrames) {
  SystemState.MessageDelay = 0;
  SystemState.MessageSpeed = 30;  // one unit per update
  Show("a" + Pause() + "b");
  Step();                       // opens
  EXPECT_EQ(Step(), "a");       // 1 unit
  EXPECT_EQ(Step(), "a");       // 2 units: the pause takes effect
  EXPECT_EQ(message_.text.pauseFrames, 16);
  int held = 0;
  std::string drawn;
  while ((drawn = Step()) == "a" && held < 40) ++held;
  EXPECT_EQ(held, 15);
  EXPECT_EQ(drawn, "ab");
}

TEST_F(MessageWindowTest, KeyWaitNeedsOnePressAndTheNextPressCloses) {
  SystemState.MessageDelay = 0;
  SystemState.MessageSpeed = 30;
  Show("ab" + KeyWait() + "cd");
  Step();
  // Presses while the text reveals do nothing and are not remembered.
  Input.ButtonsPressed[kButtonDecide] = 1;
  EXPECT_EQ(Step(), "a");
  EXPECT_TRUE(message_.isOpen);
  for (int i = 0; i < 10 && !message_.text.keyWait; ++i) Step();
  ASSERT_TRUE(message_.text.keyWait);
  EXPECT_EQ(Step(), "ab");
  EXPECT_TRUE(message_.cursorVisible);
  Input.ButtonsPressed[kButtonCancel] = 1;
  Step();
  EXPECT_FALSE(message_.text.keyWait);
  EXPECT_TRUE(message_.isOpen);
  RevealAll();
  EXPECT_EQ(Step(), "abcd");
  EXPECT_EQ(waiting_.MessageWait, 1);
  SystemState.MouseForWindows = 1;
  Input.MouseButtonsPressed[kMouseIndexLeft] = 1;
  Step();
  EXPECT_FALSE(message_.isOpen);
  EXPECT_EQ(waiting_.MessageWait, 0);
}

TEST_F(MessageWindowTest, LeftClickCountsOnlyWithMouseOperation) {
  SystemState.MessageDelay = 0;
  Show("ab");
  RevealAll();
  Input.MouseButtonsPressed[kMouseIndexLeft] = 1;
  Step();
  EXPECT_TRUE(message_.isOpen);
  SystemState.MouseForWindows = 1;
  Input.MouseButtonsPressed[kMouseIndexLeft] = 1;
  Step();
  EXPECT_FALSE(message_.isOpen);
}

TEST_F(MessageWindowTest, AutoCloseClosesOnceRevealed) {
  SystemState.MessageDelay = 0;
  Show("ab" + Seq(16));
  RevealAll();
  // The code is met by the draw pass of the completing frame.
  EXPECT_TRUE(message_.text.autoClose);
  Step();
  EXPECT_FALSE(message_.isOpen);
  EXPECT_EQ(waiting_.MessageWait, 0);
}

TEST_F(MessageWindowTest, CloseRequestIsIgnoredWithAChoice) {
  for (bool with_choice : {false, true}) {
    SCOPED_TRACE(with_choice);
    message_.Close();
    SystemState.MessageDelay = 0;
    Show("ab");
    Screen.ChoiceWithMessage = with_choice;
    Step();
    Screen.MessageCloseRequest = 1;
    Step();
    EXPECT_EQ(message_.isOpen, with_choice ? 1 : 0);
  }
}

TEST_F(MessageWindowTest, CloseResetsEveryFieldAndReleasesTheScript) {
  SystemState.MessageDelay = 0;
  Show("ab");
  Screen.ChoiceWithMessage = Screen.CloseMessageAfterChoice = Screen.MessageCloseRequest = 1;
  Step();
  message_.cursorVisible = 1;
  message_.Close();
  EXPECT_FALSE(message_.isOpen);
  EXPECT_FALSE(message_.cursorVisible);
  EXPECT_TRUE(message_.text.sourceText.empty());
  EXPECT_TRUE(Screen.PendingMessageText.empty());
  EXPECT_EQ(Screen.MessageWaitMode, -1);
  EXPECT_EQ(Screen.MessageInterpreter, nullptr);
  EXPECT_EQ(Screen.WindowOpen, 0);
  EXPECT_EQ(Screen.ChoiceWithMessage + Screen.CloseMessageAfterChoice + Screen.MessageCloseRequest, 0);
  EXPECT_EQ(waiting_.MessageWait, 0);
  // The window stays placed until an update finds nothing pending.
  Screen.WindowOpen = 1;
  message_.Update();
  EXPECT_EQ(message_.placed, 0);
  EXPECT_EQ(Screen.WindowOpen, 0);
}

TEST_F(MessageWindowTest, AnEmptyMessageOpensAndWaitsForAKey) {
  SystemState.MessageDelay = 0;
  Show(" ");
  RevealAll();
  EXPECT_TRUE(message_.isOpen);
  EXPECT_TRUE(message_.cursorVisible);
  Input.ButtonsPressed[kButtonDecide] = 1;
  Step();
  EXPECT_FALSE(message_.isOpen);
}

TEST_F(MessageWindowTest, OriginAtDefaultAndSetPositionsAndScales) {
  struct Row {
    int scale, x, y;
    float origin_x, origin_y;
  };
  const Row rows[] = {{1, -1, -1, 16, 304}, {1, 30, 200, 30, 200}, {2, -1, -1, 16, 304}, {2, 30, 200, 60, 400}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.scale * 1000 + row.x);
    message_.Close();
    ScreenScale = row.scale;
    SystemState.MessageTextX = row.x;
    SystemState.MessageTextY = row.y;
    Show("ab");
    Step();
    EXPECT_EQ(message_.text.originX, row.origin_x);
    EXPECT_EQ(message_.text.originY, row.origin_y);
    EXPECT_EQ(message_.placed, 1);
  }
}

// The cursor strip drawn once the text is whole: its call, place and blend.
class MessageCursorTest : public MessageWindowTest {
 protected:
  std::vector<hooks::DrawLogEntry> CursorDraw() {
    SystemState.MessageDelay = 0;
    Show("ab");
    RevealAll();
    hooks::StartDrawLog();
    message_.Draw();
    std::vector<hooks::DrawLogEntry> draws;
    for (auto& e : hooks::TakeDrawLog()) {
      if (e.operation.rfind("DrawImage", 0) == 0) draws.push_back(e);
    }
    hooks::StopDrawLog();
    return draws;
  }
};

TEST_F(MessageCursorTest, ThreePlacementsAndTheSoftModeBlend) {
  struct Row {
    int scale, window_y, soft;
    std::string operation;
    std::vector<double> leading;  // the first arguments of the call
    int blend;
  };
  // x = 320 - 16 / 2 = 312. Default y: trunc(480 x 14.2 / 15) = 454. Set y:
  // min(trunc(480 x 14.5 / 15), 100 + 137) = 237.
  const Row rows[] = {
      {1, -1, 0, "DrawImagePart", {312, 454}, platform::kBlendNone},
      {1, 100, 0, "DrawImagePart", {312, 237}, platform::kBlendNone},
      {1, 400, 0, "DrawImagePart", {312, 464}, platform::kBlendNone},
      {1, 100, 1, "DrawImagePart", {312, 237}, platform::kBlendAlpha},
      // Scale 2: (w - w / 2 + 320) x 2 = 656; default y2 = (10 + trunc(32 x 14.2)) x 2.
      {2, -1, 0, "DrawImageStretched", {624, 454, 656, (10 + 454) * 2}, platform::kBlendNone},
      {2, 100, 0, "DrawImageStretched", {624, 474, 656, 474 + 20 / 2 * 2}, platform::kBlendNone},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.operation + " " + std::to_string(row.window_y) + " " + std::to_string(row.soft));
    message_.Close();
    ScreenScale = row.scale;
    SoftModeFlag = row.soft;
    SystemState.MessageTextY = row.window_y;
    const auto draws = CursorDraw();
    ASSERT_FALSE(draws.empty());
    const auto& d = draws[0];
    EXPECT_EQ(d.operation, row.operation);
    EXPECT_EQ(std::vector<double>(d.args.begin(), d.args.begin() + static_cast<long>(row.leading.size())),
              row.leading);
    EXPECT_EQ(d.context.blend_mode, row.blend);
    if (row.soft) {
      EXPECT_EQ(d.context.blend_param, Game_MessageWindow::kSoftModeCursorAlpha);
    }
  }
  SoftModeFlag = 0;
}

TEST_F(MessageCursorTest, FrameFollowsTheTickAndAStripIsCutPerFrame) {
  const auto first = CursorDraw();
  ASSERT_FALSE(first.empty());
  // DrawImagePart(x, y, sx, sy, w, h, ...): the strip of the current frame.
  const int frame = message_.cursorTick / Game_MessageWindow::kTicksPerCursorFrame;
  EXPECT_EQ(first[0].args[3], frame * kCursorStrip);
  EXPECT_EQ(first[0].args[5], kCursorStrip);
  // At scale 2 the cut-out strip is deleted again.
  message_.Close();
  ScreenScale = 2;
  const int images = platform::ImageCount();
  CursorDraw();
  EXPECT_EQ(platform::ImageCount(), images);
}

TEST_F(MessageCursorTest, MissingImageOrTooManyFramesDrawNoCursorAndReportNothing) {
  for (const ImageItem& cursor : {ImageItem{"System/none.png", 1}, ImageItem{kCursorFile, 1000}}) {
    SCOPED_TRACE(cursor.name + std::to_string(cursor.frames));
    BuildSystemDatabase(cursor, {kSkinFile, 1}, {kChoiceCursorFile, kFrames});
    message_.Close();
    message_.LoadCursorImage();
    EXPECT_TRUE(CursorDraw().empty());
    EXPECT_TRUE(TakeReportedErrorsForTest().empty());
  }
  // A reload keeps one cursor image.
  const int images = platform::ImageCount();
  message_.LoadCursorImage();
  EXPECT_EQ(platform::ImageCount(), images);
}

}  // namespace
}  // namespace text_test
