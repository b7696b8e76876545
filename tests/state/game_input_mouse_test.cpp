// Mouse of the input step: position clamped and scaled, buttons inside the screen
// and while dragged out, script buttons, the wheel and the cursor's visibility.

#include <vector>

#include "game_input_fixture.h"

namespace {

namespace pt = platform::testing;

using MouseTest = InputStepTest;

TEST_F(MouseTest, PositionIsClampedInclusivelyThenScaled) {
  // With a scale of 2, x = 645 is first clamped to 640 and then halved to 320. Halving first would
  // give 322, which no clamp to 640 would catch, so the order matters.
  ScreenScale = 2;
  pt::InjectMouseMove(ScreenWidth + 5, -3);
  Step();
  EXPECT_EQ(Input.MouseX, ScreenWidth / 2);
  EXPECT_EQ(Input.MouseY, 0);
  // The raw pair keeps the reading from before clamping and scaling, even when it lies off the
  // screen.
  EXPECT_EQ(Input.MouseRawX, ScreenWidth + 5);
  EXPECT_EQ(Input.MouseRawY, -3);

  pt::InjectMouseMove(101, 61);
  Step();
  EXPECT_EQ(Input.MouseX, 50);
  EXPECT_EQ(Input.MouseY, 30);
  // Deltas are in scaled units against the previous step's result: 50 - 320 = -270 for x and 30 -
  // 0 for y.
  EXPECT_EQ(Input.MouseDeltaX, 50 - ScreenWidth / 2);
  EXPECT_EQ(Input.MouseDeltaY, 30);
  EXPECT_EQ(Input.MouseLastX, 50);
}

TEST_F(MouseTest, PressOutsideIsNotSeenButADragOutKeepsTheButton) {
  pt::InjectMouseMove(-10, 50);
  pt::InjectMouseButton(platform::kMouseLeft, true);
  Step();
  EXPECT_EQ(Input.MouseButtons[kMouseIndexLeft], 0);

  // The release comes first so that the next press is a fresh one, made while the pointer is
  // inside.
  pt::InjectMouseButton(platform::kMouseLeft, false);
  pt::InjectMouseMove(ScreenWidth, ScreenHeight);  // the edge is inside
  pt::InjectMouseButton(platform::kMouseLeft, true);
  Step();
  EXPECT_EQ(Input.MouseButtons[kMouseIndexLeft], 1);
  EXPECT_EQ(Input.MouseButtonsPressed[kMouseIndexLeft], 1);

  // The button was taken inside, so it stays held at x = 680. Its pressed flag drops to 0 because
  // the press belongs to the step before.
  pt::InjectMouseMove(ScreenWidth + 40, 50);
  Step();
  EXPECT_EQ(Input.MouseButtons[kMouseIndexLeft], 1);
  EXPECT_EQ(Input.MouseButtonsPressed[kMouseIndexLeft], 0);
}

TEST_F(MouseTest, KitButtonsMapToLeftRightMiddle) {
  pt::InjectMouseMove(10, 10);
  pt::InjectMouseButton(platform::kMouseRight, true);
  pt::InjectMouseButton(platform::kMouseMiddle, true);
  Step();
  EXPECT_EQ(Input.MouseButtons[kMouseIndexLeft], 0);
  EXPECT_EQ(Input.MouseButtons[kMouseIndexRight], 1);
  EXPECT_EQ(Input.MouseButtons[kMouseIndexMiddle], 1);
}

// Scripts give the buttons as left, middle, right; the record keeps left, right, middle.
TEST_F(MouseTest, ScriptButtonsLandInRecordOrderForOneStep) {
  struct Case {
    int forced, held;
  } cases[] = {{kForcedMouseLeft, kMouseIndexLeft},
               {kForcedMouseMiddle, kMouseIndexMiddle},
               {kForcedMouseRight, kMouseIndexRight}};
  Input.MouseEnabled = 0;  // script buttons need no device
  for (const Case& c : cases) {
    Input.ForceMouseButton[c.forced] = 1;
    Step();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Input.MouseButtons[i], i == c.held ? 1 : 0) << c.forced;
    // The request is not set again, so this step proves that the previous one used it up.
    Step();
    EXPECT_EQ(Input.MouseButtons[c.held], 0);
  }
}

TEST_F(MouseTest, ScriptPositionReplacesThePointerForOneStep) {
  pt::InjectMouseMove(200, 100);
  // Only x is forced; y still comes from the pointer, which is why 100 is expected below.
  Input.ForceMouseX = 700;  // clamped like a read one
  Step();
  EXPECT_EQ(Input.MouseX, ScreenWidth);
  EXPECT_EQ(Input.MouseY, 100);
  Step();
  EXPECT_EQ(Input.MouseX, 200);
}

TEST_F(MouseTest, DisabledMouseKeepsThePosition) {
  pt::InjectMouseMove(30, 40);
  Step();
  Input.MouseEnabled = 0;
  // Both the move and the press arrive while the mouse is disabled. The old position stands, so
  // the delta is 0 rather than 270.
  pt::InjectMouseMove(300, 400);
  pt::InjectMouseButton(platform::kMouseLeft, true);
  Step();
  EXPECT_EQ(Input.MouseX, 30);
  EXPECT_EQ(Input.MouseY, 40);
  EXPECT_EQ(Input.MouseDeltaX, 0);
  EXPECT_EQ(Input.MouseButtons[kMouseIndexLeft], 0);
}

TEST_F(MouseTest, WheelIsDroppedForTwoStepsAfterTheWindowComesBack) {
  pt::InjectMouseWheel(3);
  Step();
  EXPECT_EQ(Input.WheelDelta, 3);

  // One inactive step is enough to start the drop. The update remembers the last steps, so the
  // first two active ones still discard their wheel input and the third reports its 2.
  pt::SetWindowActive(false);
  Step();
  pt::SetWindowActive(true);
  std::vector<int> deltas;
  for (int i = 0; i < 3; ++i) {
    pt::InjectMouseWheel(2);
    Step();
    deltas.push_back(Input.WheelDelta);
  }
  EXPECT_EQ(deltas, (std::vector<int>{0, 0, 2}));

  // A forced wheel value replaces the read one for a single step, then goes back to
  // kNoForcedValue.
  Input.ForceWheel = 1;
  Input.ForceWheelValue = -7;
  Step();
  EXPECT_EQ(Input.WheelDelta, -7);
  EXPECT_EQ(Input.ForceWheelValue, kNoForcedValue);
}

TEST_F(MouseTest, HiddenCursorShowsAboveTheScreenAndWhileInactive) {
  SystemState.MouseCursorVisible = 0;
  platform::SetMouseVisible(true);
  pt::InjectMouseMove(10, 10);
  Step();
  EXPECT_FALSE(platform::IsMouseVisible());
  pt::InjectMouseMove(10, -1);  // the top row changes nothing
  Step();
  EXPECT_FALSE(platform::IsMouseVisible());
  pt::InjectMouseMove(10, -2);
  Step();
  EXPECT_TRUE(platform::IsMouseVisible());
  // The row at -1 keeps whatever state was there: hidden when reached from y = 10, shown when
  // reached from y = -2. Without this band the cursor would flicker at the edge.
  pt::InjectMouseMove(10, -1);
  Step();
  EXPECT_TRUE(platform::IsMouseVisible());
  pt::InjectMouseMove(10, 0);
  Step();
  EXPECT_FALSE(platform::IsMouseVisible());
  pt::SetWindowActive(false);
  Step();
  EXPECT_TRUE(platform::IsMouseVisible());
}

TEST_F(MouseTest, VisibleCursorSettingLeavesTheCursorAlone) {
  // MouseCursorVisible keeps its start value of 1 here, so y = -20, which would reveal a hidden
  // cursor, must not touch the platform's setting.
  platform::SetMouseVisible(false);
  pt::InjectMouseMove(10, -20);
  Step();
  EXPECT_FALSE(platform::IsMouseVisible());
}

}  // namespace
