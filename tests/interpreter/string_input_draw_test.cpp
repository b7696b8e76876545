// Drawing the string-input field of the deepest called script, in the colours of the
// system database's colour list and the field's font type and place.
#include <string>

#include "message_command_fixture.h"
#include "platform/fonts.h"
#include "platform/fonts_testing.h"
#include "platform/input.h"
#include "platform/system.h"
#include "platform/testing.h"

namespace {

class StringInputDrawTest : public test_support::MessageCommandTest {
 protected:
  void SetUp() override {
    MessageCommandTest::SetUp();
    platform::testing::ResetHarness();
    ASSERT_EQ(platform::Start(), 0);
    SystemState.StringInputX = 100;
    SystemState.StringInputY = 50;
    platform::SetDefaultFont("IPAGothic");
    platform::SetKeyInputColors(platform::KeyInputColors());
  }
  void TearDown() override {
    platform::SetKeyInputColors(platform::KeyInputColors());
    platform::testing::ResetHarness();
    MessageCommandTest::TearDown();
  }
  // Colour list entries 10 to 12.
  static void AddFieldColours() {
    Game_DatabaseType& colours = SystemDatabase.types[12];
    colours.items.resize(13, {{0, 0, 0}, {}});
    colours.items[10].ints = {10, 20, 30};
    colours.items[11].ints = {-5, 50, 60};
    colours.items[12].ints = {70, 80, 90};
  }
  static int OpenField(Game_EventInterpreter& owner) {
    const int handle = platform::MakeKeyInput(40, true);
    platform::SetKeyInputString(handle, "abc");
    // The active field draws its cursor, a box of the cursor colour.
    platform::SetActiveKeyInput(handle);
    owner.TextInput.handle = handle;
    return handle;
  }
  // Pixels of `rgb` where the field is drawn, and of any colour anywhere else.
  static int PixelsOf(uint32_t rgb) {
    const std::vector<uint32_t> pixels = platform::testing::ReadBackScreenPixels();
    int n = 0;
    for (int y = 50; y < 90; ++y) {
      for (int x = 100; x < 200; ++x) n += (pixels[static_cast<size_t>(y) * ScreenWidth + x] & 0xFFFFFF) == rgb;
    }
    return n;
  }
};

TEST_F(StringInputDrawTest, ColoursFontTypeAndPlaceReachTheKit) {
  AddFieldColours();
  Game_EventInterpreter interpreter;
  OpenField(interpreter);
  const int font_types[] = {platform::kFontTypeNormal, platform::kFontTypeAntialiasing8x8, platform::kFontTypeEdge,
                            platform::kFontTypeAntialiasingEdge8x8};
  for (int32_t setting = 0; setting < 4; ++setting) {
    SCOPED_TRACE(setting);
    SystemState.SystemValue42 = setting;
    platform::testing::ResetGraphics();
    interpreter.DrawStringInput();
    EXPECT_EQ(platform::GetDefaultFontType(), font_types[setting]);
    EXPECT_GT(PixelsOf(0x0A141E), 0);
  }
  const platform::KeyInputColors& c = platform::GetKeyInputColors();
  EXPECT_EQ(c.text, 0x0A141Eu);
  EXPECT_EQ(c.cursor, 0x0A141Eu);
  EXPECT_EQ(c.composition_background, 0x00323Cu);
  EXPECT_EQ(c.composition_cursor, 0x0A141Eu);
  EXPECT_EQ(c.conversion_line, 0x46505Au);
  EXPECT_EQ(c.selected_candidate, 0x0A141Eu);
  EXPECT_EQ(c.ime_mode_text, 0x46505Au);
  EXPECT_EQ(c.text_edge | c.selected_candidate_edge | c.ime_mode_text_edge, 0u);
  EXPECT_EQ(c.candidate_window_edge, platform::KeyInputColors().candidate_window_edge);
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

// Only the deepest called script's field counts, even when a caller holds one.
TEST_F(StringInputDrawTest, OnlyTheDeepestChildsFieldIsDrawn) {
  AddFieldColours();
  for (bool child_has_field : {false, true}) {
    SCOPED_TRACE(child_has_field);
    Game_EventInterpreter parent;
    Game_EventInterpreter& child = parent.Children.Append();
    child.Parent = &parent;
    OpenField(parent);
    if (child_has_field) OpenField(child);
    platform::testing::ResetGraphics();
    platform::SetKeyInputColors(platform::KeyInputColors());
    parent.DrawStringInput();
    EXPECT_EQ(PixelsOf(0x0A141E) > 0, child_has_field);
    EXPECT_EQ(platform::GetKeyInputColors().text, child_has_field ? 0x0A141Eu : platform::KeyInputColors().text);
  }
}

// A missing colour is reported once for each field, not in every frame it is drawn,
// and the interpreter does not take the report for one of its commands.
TEST_F(StringInputDrawTest, MissingColourIsReportedOncePerField) {
  Game_EventInterpreter interpreter;
  OpenField(interpreter);
  for (int frame = 0; frame < 3; ++frame) interpreter.DrawStringInput();
  EXPECT_EQ(TakeReportedErrorsForTest().size(), 1u);
  EXPECT_EQ(DatabaseErrorFlag, 0);
  EXPECT_EQ(platform::GetKeyInputColors().text, 0u);

  platform::DeleteKeyInput(interpreter.TextInput.handle);
  OpenField(interpreter);
  interpreter.DrawStringInput();
  interpreter.DrawStringInput();
  EXPECT_EQ(TakeReportedErrorsForTest().size(), 1u);
}

}  // namespace
