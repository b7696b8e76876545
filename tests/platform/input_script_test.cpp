/*
 * Runs input scripts, whose lines pair a frame number with an event, and checks that the events
 * reach the same read functions that real devices feed. UseScript writes and installs a script;
 * Step or ProcessMessages then runs the events due in the current frame, and Flip moves on to the
 * next one. Other tests hand single lines straight to the line runner, or install a file with
 * faulty lines, to check that bad input is refused without side effects.
 */
#include <string>
#include <vector>

#include "input_test_fixture.h"
#include "platform/internal/input_devices.h"
#include "platform/presentation.h"
#include "support/input_script_writer.h"

namespace {

namespace pt = platform::testing;

class InputScriptTest : public InputTest {
 protected:
  // The script setting is replaced before the base class tears down. folder_ is a member, so it
  // outlives both steps and goes only when the fixture is destroyed.
  void TearDown() override {
    pt::SetInputScript("");
    InputTest::TearDown();
  }
  // Writes the lines, with frame numbers counted from now, and runs them.
  void UseScript(const std::vector<std::pair<int, std::string>>& lines) {
    test_support::UseInputScript(folder_, lines);
  }
  test_support::TempFolder folder_;
};

TEST_F(InputScriptTest, EnterPressedAtFrameTenIsHeldInThatFrame) {
  UseScript({{10, "key 28 down"}, {12, "key 28 up"}});
  std::vector<int> frames_held;
  for (int frame = 0; frame < 15; ++frame) {
    // Events due in a frame are run here, before the keyboard is read, so the press already shows
    // in frame 10 and the release in frame 12. The key is therefore held in frames 10 and 11 only.
    ASSERT_EQ(platform::ProcessMessages(), 0);
    uint8_t keys[platform::kKeyCount];
    platform::ReadKeyboard(keys);
    if (keys[28]) frames_held.push_back(frame);
    platform::Flip();
  }
  EXPECT_EQ(frames_held, (std::vector<int>{10, 11}));
}

TEST_F(InputScriptTest, EveryDeviceCanBeScripted) {
  // The text and compose lines name no target; they go to the active key input, so one has to
  // exist and be active before the script runs.
  int field = platform::MakeKeyInput(32, true);
  platform::SetActiveKeyInput(field);
  UseScript({
      {0, "mouse 100 50 left"},  // a click: released at the next frame
      {0, "mouse 100 50 right down"},
      {0, "wheel -2"},
      {0, "pad 1 button 2 down"},
      {0, "pad 1 axis y -1000"},
      {0, "pad 1 hat 1 9000"},
      {0, "pad 1 trigger left 255"},
      {0, "pad 2 connect joystick"},
      {0, "touch 5 30 40 down"},
      {0, "text hello world"},
      {0, "compose かな"},
      {1, "focus out"},
      {2, "focus in"},
  });
  Step();
  int x = 0, y = 0;
  platform::ReadMousePosition(&x, &y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 50);
  EXPECT_EQ(platform::ReadMouseButtons(), platform::kMouseLeft | platform::kMouseRight);
  EXPECT_EQ(platform::ReadMouseWheel(), -2);
  // No script line connects pad 1: its first event is enough to make it present, and it acts as a
  // game controller, since the extended read below succeeds. Pad 2 is connected explicitly as a
  // joystick and is refused there.
  EXPECT_EQ(platform::ReadPadButtons(1), 0x20);
  platform::PadRecord r;
  ASSERT_EQ(platform::ReadPadRecord(1, &r), 0);
  EXPECT_EQ(r.y, -1000);
  EXPECT_EQ(r.pov[0], 9000);
  platform::PadExtendedRecord extended;
  ASSERT_EQ(platform::ReadPadExtended(1, &extended), 0);
  EXPECT_EQ(extended.left_trigger, 255);
  EXPECT_EQ(platform::ReadPadExtended(2, &extended), -1);
  EXPECT_EQ(platform::TouchCount(), 1);
  // The exact match also shows that the composition text stays apart from the committed string.
  EXPECT_EQ(platform::GetKeyInputString(field), "hello world");
  EXPECT_EQ(platform::GetKeyInputComposition(field).text, "かな");

  platform::Flip();
  Step();
  // Both buttons are up by frame 1 for different reasons: the left click ends by itself, while the
  // right button was scripted as held.
  EXPECT_EQ(platform::ReadMouseButtons(), 0) << "the focus loss let go of the held right button";
  EXPECT_FALSE(platform::IsWindowActive());
  platform::Flip();
  Step();
  EXPECT_TRUE(platform::IsWindowActive());
}

TEST_F(InputScriptTest, PadValuesReadBackAsScripted) {
  // Any dead zone would distort the small values: with 0.15, an axis at 50 of 1000 would read 0.
  platform::SetPadDeadZone(1, 0.0);
  const struct {
    const char* line;
    int left_trigger, x;
  } cases[] = {
      {"pad 1 trigger left 1", 1, 0}, {"pad 1 trigger left 10", 10, 0}, {"pad 1 trigger left 254", 254, 0},
      {"pad 1 axis x 50", 0, 50},     {"pad 1 axis x -500", 0, -500},   {"pad 1 axis x 999", 0, 999},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Pad 1 keeps its state from one case to the next, so trigger and axis are zeroed first;
    // otherwise the axis cases would still find the trigger at 254. Lines for the same frame run
    // in file order, so the tested line comes last and wins.
    UseScript({{0, "pad 1 trigger left 0"}, {0, "pad 1 axis x 0"}, {0, c.line}});
    Step();
    platform::PadRecord r;
    platform::PadExtendedRecord extended;
    ASSERT_EQ(platform::ReadPadRecord(1, &r), 0);
    ASSERT_EQ(platform::ReadPadExtended(1, &extended), 0);
    EXPECT_EQ(extended.left_trigger, c.left_trigger);
    EXPECT_EQ(r.x, c.x);
  }
}

TEST_F(InputScriptTest, MalformedLinesChangeNothing) {
  // The lines cover missing words, unknown words, surplus words and numbers just or far outside
  // their range. Hat 36000 is refused rather than wrapped to 0, and the last key number is too
  // large even for 64 bits.
  const char* lines[] = {
      "key 0 down",
      "key 256 down",
      "key 28",
      "key 28 pressed",
      "key x down",
      "mouse 1",
      "mouse 1 2 back",
      "mouse 1 2 left sideways",
      "wheel",
      "pad 0 button 1 down",
      "pad 5 button 1 down",
      "pad 1 button 33 down",
      "pad 1 axis w 5",
      "pad 1 axis x 5000",
      "pad 1 hat 1 36000",
      "pad 1 trigger middle 3",
      "pad 1 connect wheel",
      "pad 1",
      "touch 1 2 3",
      "touch 1 2 3 tap",
      "focus sideways",
      "key 99999999999999999999 down",
  };
  for (const char* line : lines) {
    std::string s = line;
    size_t space = s.find(' ');
    std::string verb = s.substr(0, space);
    // A line of one word, such as "wheel", has no space. Without this check npos + 1 would wrap to
    // 0 and the verb would be passed again as its own argument.
    std::string rest = space == std::string::npos ? "" : s.substr(space + 1);
    EXPECT_FALSE(platform::internal::RunInputScriptLine(verb, rest)) << line;
  }
  uint8_t keys[platform::kKeyCount];
  platform::ReadKeyboard(keys);
  for (uint8_t k : keys) EXPECT_EQ(k, 0);
  // Refused pad lines must not connect a pad either, although a good pad line does so by itself.
  EXPECT_EQ(platform::PadCount(), 0);
  EXPECT_EQ(platform::TouchCount(), 0);
  EXPECT_EQ(platform::ReadMouseButtons(), 0);
  EXPECT_TRUE(platform::IsWindowActive());
}

// Every line that is neither blank, a comment nor a readable event is told with its
// line number as soon as the script is read, and none of them is run.
TEST_F(InputScriptTest, BadLinesAreToldWithTheirNumbersWhenTheScriptIsRead) {
  // The wording depends on where reading stops: "O10" starts with a letter and so has no frame
  // number, "12" has a number but nothing after it, and "1O" starts with a digit but cannot be
  // read. A # starts a comment only at the beginning of a line, not after an event.
  struct Line {
    const char* text;
    const char* report;  // nullptr: a good line
  } lines[] = {
      {"# Enter at frame one", nullptr},
      {"", nullptr},
      {"   \t", nullptr},
      {"  # an indented comment", nullptr},
      {"O10 key 28 down", "no frame number"},
      {"1O key 28 down", "cannot read"},
      {"12", "no event"},
      {"3 key 28 pressed", "cannot read"},
      {"3 jump 1", "cannot read"},
      {"3 close now", "cannot read"},
      {"3 pad 9 button 1 down", "cannot read"},
      {"3 key 30 down # trailing words", "cannot read"},
      {"1 key 44 down", nullptr},
      {"key 28 down", "no frame number"},
  };
  std::string script;
  // The carriage returns must be dropped by the reader: the expected reports do not contain them,
  // and an empty line has to stay blank.
  for (const Line& l : lines) script += std::string(l.text) + "\r\n";
  folder_.Write("bad.txt", script);
  pt::SetInputScript(folder_ / "bad.txt");

  ::testing::internal::CaptureStderr();
  Step();  // reads the script
  const std::string told = ::testing::internal::GetCapturedStderr();
  std::string expected;
  for (size_t i = 0; i < std::size(lines); ++i) {
    if (lines[i].report) {
      expected += "ZELT_INPUT:" + std::to_string(i + 1) + ": " + lines[i].report + ": " + lines[i].text + "\n";
    }
  }
  EXPECT_EQ(told, expected);

  // Four flips pass frame 3, where most of the bad lines would have taken effect had they been
  // run.
  for (int frame = 0; frame < 4; ++frame) {
    platform::Flip();
    Step();
  }
  uint8_t keys[platform::kKeyCount];
  platform::ReadKeyboard(keys);
  // Only the good line "1 key 44 down" may leave a mark; key 28 appears in several bad lines and
  // must stay up.
  for (int code = 0; code < platform::kKeyCount; ++code) EXPECT_EQ(keys[code] != 0, code == 44) << code;
  EXPECT_EQ(platform::PadCount(), 0);
  EXPECT_EQ(platform::ProcessMessages(), 0) << "the malformed close line must not end the run";
}

}  // namespace
