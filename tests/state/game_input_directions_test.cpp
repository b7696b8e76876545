// Directions of the input step: the axis and four-way winners, the eight-way value,
// their edges and repeats, and the pad's stick and POV hat.

#include <string>
#include <vector>

#include "game_input_fixture.h"

namespace {

namespace pt = platform::testing;
constexpr int kUp = 200, kDown = 208, kLeft = 203, kRight = 205;

class DirectionsTest : public InputStepTest {
 protected:
  // Holds exactly the arrows named in `held` ("U", "D", "L", "R") for one step.
  void Hold(const std::string& held) {
    Keys({kUp, kDown, kLeft, kRight}, false);
    for (char c : held) {
      Keys({c == 'U' ? kUp : c == 'D' ? kDown : c == 'L' ? kLeft : kRight}, true);
    }
    Step();
  }
};

struct DirStep {
  std::string held;
  int dir8, dir4, dir4_pressed, dir8_changed;
};

struct DirScenario {
  std::string name;
  std::vector<DirStep> steps;
};

class DirectionScenarioTest : public DirectionsTest, public ::testing::WithParamInterface<DirScenario> {};

TEST_P(DirectionScenarioTest, WinnersFollowTheLastPress) {
  int n = 0;
  for (const DirStep& s : GetParam().steps) {
    Hold(s.held);
    ++n;
    EXPECT_EQ(Input.Dir8, s.dir8) << "step " << n;
    EXPECT_EQ(Input.Dir4, s.dir4) << "step " << n;
    EXPECT_EQ(Input.Dir4Pressed, s.dir4_pressed) << "step " << n;
    EXPECT_EQ(Input.Dir8Changed, s.dir8_changed) << "step " << n;
  }
}

const DirScenario kScenarios[] = {
    // The released winner hands over to the opposite direction still held.
    {"LeftThenRightThenRightReleased", {{"L", 4, 4, 4, 4}, {"LR", 6, 6, 6, 6}, {"L", 4, 4, 0, 4}}},
    // Pressed together: down and right win their axes; right is handled last.
    {"UpAndDownTogether", {{"UD", 2, 2, 2, 2}}},
    {"UpAndRightTogether", {{"UR", 9, 6, 6, 9}}},
    {"UpHeldRightAdded", {{"U", 8, 8, 8, 8}, {"UR", 9, 6, 6, 9}, {"U", 8, 8, 0, 8}}},
    {"FourWayFallsBackInListOrder", {{"LD", 1, 4, 4, 1}, {"LDU", 7, 8, 8, 7}, {"LD", 1, 2, 0, 1}}},
    {"HeldWithoutChange", {{"D", 2, 2, 2, 2}, {"D", 2, 2, 0, 0}, {"", 0, 0, 0, 0}}},
};

INSTANTIATE_TEST_SUITE_P(Table, DirectionScenarioTest, ::testing::ValuesIn(kScenarios),
                         [](const auto& info) { return info.param.name; });

TEST_F(DirectionsTest, ReleasedWinnerLeavesNothingPressed) {
  Hold("L");
  Hold("LR");
  Hold("L");
  for (int d = 0; d < 4; ++d) EXPECT_EQ(Input.DirectionPressed[d], 0);
  EXPECT_EQ(Input.DirHorizontal, 4);
  EXPECT_EQ(Input.DirHorizontalPressed, 0);
}

TEST_F(DirectionsTest, AxisValuesAndTheirEdges) {
  Hold("UR");
  EXPECT_EQ(Input.DirVertical, 8);
  EXPECT_EQ(Input.DirVerticalPressed, 8);
  EXPECT_EQ(Input.DirHorizontalPressed, 6);
  Hold("URD");
  EXPECT_EQ(Input.DirVertical, 2);
  EXPECT_EQ(Input.DirVerticalPressed, 2);
  EXPECT_EQ(Input.DirHorizontalPressed, 0);
}

// The first step gives the direction as a press; the hold counter then reaches the
// delay 16 in the 17th step and ticks every interval 5 after it.
TEST_F(DirectionsTest, HeldDirectionRepeatsAfterTheDelay) {
  std::vector<int> steps_with_repeat, vertical_repeats;
  for (int step = 1; step <= 40; ++step) {
    Hold("R");
    if (Input.Dir4Repeat == 6) steps_with_repeat.push_back(step);
    EXPECT_EQ(Input.Dir8Repeat, Input.Dir4Repeat) << step;
    EXPECT_EQ(Input.DirHorizontalRepeat, Input.Dir4Repeat) << step;
  }
  EXPECT_EQ(steps_with_repeat, (std::vector<int>{1, 17, 22, 27, 32, 37}));
}

TEST_F(DirectionsTest, ChangingTheEightWayValueRestartsTheRepeat) {
  for (int i = 0; i < 10; ++i) Hold("U");
  std::vector<int> repeats;
  for (int step = 1; step <= 17; ++step) {
    Hold("UR");
    if (Input.Dir8Repeat) repeats.push_back(step);
  }
  EXPECT_EQ(repeats, (std::vector<int>{1, 17}));
}

TEST_F(DirectionsTest, ScriptAndEnablesOfDirections) {
  Input.InputEnabled[kControlUp] = 0;
  Hold("U");
  EXPECT_EQ(Input.DirectionHeld[kDirUp], 0);
  Input.ForceButton[kControlLeft] = 1;
  Hold("");
  EXPECT_EQ(Input.DirectionHeld[kDirLeft], 1);
  Hold("");
  EXPECT_EQ(Input.DirectionHeld[kDirLeft], 0);
}

TEST_F(DirectionsTest, KeypadKeysHoldDirections) {
  Keys({72, 77}, true);  // keypad 8 and 6
  Step();
  EXPECT_EQ(Input.Dir8, 9);
}

// Raw axis units with no dead zone: 1639 reads 50, 1638 reads 49.
TEST_F(DirectionsTest, StickCountsFromFiftyWhileAllowed) {
  pt::InjectPadConnect(1, false);
  platform::SetPadDeadZone(1, 0.0);
  pt::InjectPadAxis(1, pt::PadAxis::kY, -1639);
  Step();
  ASSERT_EQ(Input.StickY, -50);
  EXPECT_EQ(Input.DirectionHeld[kDirUp], 1);

  pt::InjectPadAxis(1, pt::PadAxis::kY, -1605);
  Step();
  ASSERT_EQ(Input.StickY, -49);
  EXPECT_EQ(Input.DirectionHeld[kDirUp], 0);

  pt::InjectPadAxis(1, pt::PadAxis::kX, 32767);
  SystemState.PadStickAsDirection = 0;
  Step();
  EXPECT_EQ(Input.StickX, 1000);
  EXPECT_EQ(Input.DirectionHeld[kDirRight], 0);
}

struct PovCase {
  std::string name;
  std::vector<int> angles;  // one per step
  int four_way;             // PovFourWay after the last
};

class PovTest : public InputStepTest, public ::testing::WithParamInterface<PovCase> {};

TEST_P(PovTest, DiagonalTurnsToTheCardinalNotHeldLast) {
  pt::InjectPadConnect(1, false);
  for (int a : GetParam().angles) {
    pt::InjectPadHat(1, 1, a);
    Step();
  }
  EXPECT_EQ(Input.PovFourWay, GetParam().four_way);
}

const PovCase kPovCases[] = {
    {"UpThenUpRight", {0, 4500}, 9000},        {"RightThenUpRight", {9000, 4500}, 0},
    {"FirstReadingUpRight", {4500}, 0},        {"FirstReadingDownLeft", {22500}, 18000},
    {"LeftThenUpLeft", {27000, 31500}, 0},     {"DownThenDownRight", {18000, 13500}, 9000},
    {"CentredKeepsTheLast", {9000, -1}, 9000},
};

INSTANTIATE_TEST_SUITE_P(Table, PovTest, ::testing::ValuesIn(kPovCases),
                         [](const auto& info) { return info.param.name; });

TEST_F(DirectionsTest, HatDiagonalHoldsBothDirectionsWhateverTheEnables) {
  pt::InjectPadConnect(1, false);
  Input.InputEnabled[kControlUp] = 0;
  Input.InputEnabled[kControlRight] = 0;
  pt::InjectPadHat(1, 1, 4500);
  Step();
  EXPECT_EQ(Input.DirectionHeld[kDirUp], 1);
  EXPECT_EQ(Input.DirectionHeld[kDirRight], 1);
  EXPECT_EQ(Input.Dir8, 9);

  SystemState.PadPovAsDirection = 0;
  Step();
  EXPECT_EQ(Input.Dir8, 0);
}

// A hat that has not been seen centred gives no directions until it is.
TEST_F(DirectionsTest, HatCountsOnceSeenCentred) {
  pt::InjectPadConnect(1, false);
  pt::InjectPadHat(1, 1, 18000);
  Input.PovUsable = 0;
  Step();
  EXPECT_EQ(Input.DirectionHeld[kDirDown], 0);
  pt::InjectPadHat(1, 1, -1);
  Step();
  EXPECT_EQ(Input.PovUsable, 1);
  pt::InjectPadHat(1, 1, 18000);
  Step();
  EXPECT_EQ(Input.DirectionHeld[kDirDown], 1);
}

}  // namespace
