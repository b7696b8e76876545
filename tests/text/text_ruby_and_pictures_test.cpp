// Ruby, icons and images in running text, and the reports a draw pass makes once.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "base/shell_globals.h"
#include "data/graphic_cache.h"
#include "platform/file_source.h"
#include "platform/files.h"
#include "state/game_input.h"
#include "support/acknowledging_report_kit.h"
#include "support/image_files.h"
#include "support/temp_folder.h"
#include "text_codes.h"
#include "text_fixture.h"

namespace {

using namespace text_test;

// Serves files by the end of their path; anything else is missing.
class NamedFiles final : public platform::FileSource {
 public:
  std::map<std::string, std::string> files;
  const std::string* Find(std::string_view path) const {
    // Names are tried in map order and the first one that ends the path wins, so two registered
    // names that both fit are settled by sort order, not by length.
    for (const auto& [name, bytes] : files)
      if (path.size() >= name.size() && path.substr(path.size() - name.size()) == name) return &bytes;
    return nullptr;
  }
  // A missing name returns false and leaves the output vector as it was.
  bool ReadWhole(std::string_view path, std::vector<uint8_t>* out) override {
    const std::string* bytes = Find(path);
    if (!bytes) return false;
    out->assign(bytes->begin(), bytes->end());
    return true;
  }
  bool Exists(std::string_view path) override { return Find(path) != nullptr; }
};

// Adds a source of named files, one loaded 16 x 16 icon and the platform's draw log to the text
// fixture, so a test can check glyphs through Drawn and images through ImageDraws.
class TextPicturesTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    platform::InstallFileSource(&files_);
    icon_ = platform::MakeScreen(16, 16, true);
    platform::testing::WriteImagePixels(icon_, std::vector<uint32_t>(256, 0xFFFF0000u));
    // Index 0 holds no image and index 1 the test icon. The size tables are far longer than the
    // handle list, so a number such as 7 has a size entry of 0 but no handle.
    FontCache.IconHandles = {0, icon_};
    FontCache.IconWidths.assign(10000, 0);
    FontCache.IconHeights.assign(10000, 0);
    FontCache.IconWidths[1] = 16;
    FontCache.IconHeights[1] = 16;
    platform::testing::StartDrawLog();
  }
  void TearDown() override {
    platform::testing::StopDrawLog();
    ClearGraphicCache();
    // The platform was given a pointer to files_, so it must be withdrawn before the fixture and
    // its members are destroyed.
    platform::InstallFileSource(nullptr);
    TextTest::TearDown();
  }
  static std::vector<platform::testing::DrawLogEntry> ImageDraws() {
    std::vector<platform::testing::DrawLogEntry> out;
    // The prefix match takes in the variants of the image call, such as DrawImageStretched.
    for (auto& e : platform::testing::TakeDrawLog())
      if (e.operation.rfind("DrawImage", 0) == 0) out.push_back(e);
    return out;
  }

  NamedFiles files_;
  int icon_ = -1;
};

TEST_F(TextPicturesTest, AWideReadingIsCentredOverItsBase) {
  Game_TextContext c = Context(Ruby("a", "abcdef"));
  c.Render(true, 0, 1, 1);
  const auto drawn = Drawn();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].text, "a");
  EXPECT_EQ(drawn[1].text, "abcdef");
  // Half the base less half the reading: a reading wider than its base gets a negative x and
  // overhangs the line start on both sides equally.
  EXPECT_EQ(drawn[1].x, Width("a", 24) / 2 - Width("abcdef", 10) / 2);
  EXPECT_EQ(drawn[1].y, 24 - 10 - 24);  // line height - ruby size - base size
  EXPECT_EQ(drawn[1].handle, Handle(10));
}

// Each of the two reading characters is centred in its own half of the base. With a base of 48 and
// reading characters 10 wide, the cells are 24 wide and the characters start at 7 and 31.
TEST_F(TextPicturesTest, ANarrowReadingIsSpreadOverEqualCells) {
  Game_TextContext c = Context(Ruby("漢字", "かん") + "x");
  c.Render(true, 0, 1, 1);
  const auto drawn = Drawn();
  ASSERT_EQ(drawn.size(), 5u);
  const int base = Width("漢", 24) + Width("字", 24);
  EXPECT_EQ(drawn[2].text, "か");
  EXPECT_EQ(drawn[2].x, (base / 2 - Width("か", 10)) / 2);
  EXPECT_EQ(drawn[3].x, base / 2 + (base / 2 - Width("ん", 10)) / 2);
  EXPECT_EQ(drawn[4].text, "x");
  EXPECT_EQ(drawn[4].x, base);  // the base alone advances
}

TEST_F(TextPicturesTest, TheRevealCutsARubyBaseAndHoldsItsReading) {
  Game_TextContext c = Context(Ruby("漢字", "かん") + "x", false);
  // The first pass resets the context for its new text, so a reveal set before it would be lost.
  c.Render(true, 0, 1, 1);
  // At 4 both base characters show but the reading is still held back; it appears at 5, together
  // with the x.
  const std::pair<double, const char*> cases[] = {{1, "漢"}, {4, "漢字"}, {5, "漢字かんx"}};
  for (const auto& [revealed, shown] : cases) {
    c.revealed = revealed;
    Drawn();
    c.Render(true, 0, 1, 1);
    EXPECT_EQ(DrawnTexts(), shown) << revealed;
  }
}

TEST_F(TextPicturesTest, InstantTextShowsAWholeRuby) {
  Game_TextContext c = Context(InstantOn() + Ruby("漢字", "かん") + "x", false);
  c.Render(true, 0, 1, 1);
  c.revealed = 1;
  Drawn();
  c.Render(true, 0, 1, 1);
  EXPECT_EQ(DrawnTexts(), "漢字かんx");
  // The pass writes the raised reveal back: two units for each base character and one for the x
  // make 5, and the reading adds none.
  EXPECT_EQ(c.revealed, 5.0);
}

TEST_F(TextPicturesTest, OldDataRevealsAWholeRubyAtOnce) {
  // The data version selects the older ruby counting, under which a single unit shows base and
  // reading together while the d still waits.
  Game_Settings::SetValue(kSettingValueDataVersion, 229);
  Game_TextContext c = Context(Ruby("ab", "c") + "d", false);
  c.Render(true, 0, 1, 1);
  c.revealed = 1;
  Drawn();
  c.Render(true, 0, 1, 1);
  EXPECT_EQ(DrawnTexts(), "abc");
  // The reveal jumps to the reading's end less the base; the base's bytes leave the count.
  EXPECT_EQ(c.revealed, 8 - 3);
  EXPECT_EQ(c.skippedBytes, 0);
}

TEST_F(TextPicturesTest, IconsDrawAtTheIconSizeOnTheLineBottom) {
  Game_TextContext c = Context("a" + IconSize(50) + Icon(1) + "b" + Icon(7) + Icon(0) + "c");
  c.Render(true, 0, 1, 1);
  const auto images = ImageDraws();
  ASSERT_EQ(images.size(), 1u);  // icon 7 is not loaded, icon 0 has no image
  const double x = Width("a", 24);
  EXPECT_EQ(images[0].operation, "DrawImageStretched");
  // Half of 16 is 8, so the icon spans 16 to 24 vertically, flush with the bottom of the 24-high
  // line.
  EXPECT_EQ(images[0].args, (std::vector<double>{x, 24 - 8, x + 8, 24, double(icon_), 1}));
  const auto drawn = Drawn();
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[1].x, x + 8);
  // The c follows the b directly, so the two icons without an image take up no width.
  EXPECT_EQ(drawn[2].x, x + 8 + Width("b", 24));
}

TEST_F(TextPicturesTest, IconsAtTextScale200AreTwiceTheirLayoutSize) {
  FontCache.TextScale = 200;
  Game_TextContext c = Context(Icon(1) + "b");
  c.Render(true, 0, 1, 1);
  const auto images = ImageDraws();
  ASSERT_EQ(images.size(), 1u);
  // The 16-pixel icon is drawn 32 x 32 with its bottom kept at 16, which puts its top at -16. The
  // b after it starts at 32, so the advance doubles too.
  EXPECT_EQ(images[0].args, (std::vector<double>{0, -16, 32, 16, double(icon_), 1}));
  const auto drawn = Drawn();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].x, 32);
}

TEST_F(TextPicturesTest, NearestIconsRestoreTheOwnersFilter) {
  struct Case {
    int filter_mode;
    uint8_t smooth;
    int expected;
  };
  // Every case starts from bilinear, so the two that end in nearest show that the mode afterwards
  // follows filterMode and SmoothScaling rather than the mode found before the pass.
  for (const Case k : {Case{0, 1, platform::kDrawBilinear}, Case{0, 0, platform::kDrawNearest},
                       Case{1, 1, platform::kDrawNearest}}) {
    SmoothScaling = k.smooth;
    platform::SetDrawMode(platform::kDrawBilinear);
    Game_TextContext c = Context(Icon(1, true));
    c.filterMode = k.filter_mode;
    c.Render(true, 0, 1, 1);
    const auto images = ImageDraws();
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].context.draw_mode, platform::kDrawNearest);
    EXPECT_EQ(platform::GetDrawContext().draw_mode, k.expected);
  }
  SmoothScaling = 0;
}

TEST_F(TextPicturesTest, GlyphsAndIconsOffTheScreenAreSkippedButAdvance) {
  for (const auto& [x, y] : {std::pair{700.0f, 0.0f}, std::pair{0.0f, -100.0f}, std::pair{-200.0f, 0.0f},
                             std::pair{0.0f, 480.0f}}) {
    Game_TextContext c = Context("a" + Icon(1) + "b");
    c.originX = x;
    c.originY = y;
    c.Render(true, 0, 1, 1);
    EXPECT_TRUE(Drawn().empty()) << x << "," << y;
    EXPECT_TRUE(ImageDraws().empty());
    // The cursor counts from the text's own origin, so the same sum holds for all four positions.
    EXPECT_EQ(c.cursorX, Width("a", 24) + 16 + Width("b", 24));
  }
}

TEST_F(TextPicturesTest, ImagesLoadThroughTheGraphicCacheAndAMissingOneIsReportedOnce) {
  files_.files["face.png"] = test_support::PngFile(std::vector<uint32_t>(20 * 10, 0xFF00FF00u), 20, 10);
  Game_TextContext c = Context(Image("face.png") + "b" + Image("gone.png") + "c" + Image("") + "d");
  c.Render(false, 0, 1, 1);
  for (int frame = 0; frame < 10; ++frame) c.Render(true, 0, 1, 1);
  EXPECT_EQ(TakeReportedErrorsForTest().size(), 1u);
  const auto images = ImageDraws();
  // One draw of face.png for each of the ten passes; the layout pass before them draws nothing.
  ASSERT_EQ(images.size(), 10u);
  EXPECT_EQ(images[0].args[2] - images[0].args[0], 20);
  EXPECT_EQ(images[0].args[3] - images[0].args[1], 10);
  // The text log holds the glyphs of all ten passes, so only the first pass's three are compared.
  EXPECT_EQ(DrawnTexts().substr(0, 3), "bcd");
  // A new text may report again.
  c.sourceText = Image("gone.png");
  c.Render(true, 0, 1, 1);
  EXPECT_EQ(TakeReportedErrorsForTest().size(), 1u);
}

TEST_F(TextPicturesTest, AReportInADrawPassLeavesTheDrawStateAsItWas) {
  test_support::TempFolder folder;  // the report's log goes here
  const std::string old_folder = platform::GetCurrentFolder();
  ASSERT_TRUE(platform::SetCurrentFolder(folder.path()));
  test_support::AcknowledgingReportKit kit;
  SetErrorReportKitForTest(&kit);
  Screen.SceneState = 1;
  const int screen = platform::MakeScreen(64, 64, true);
  platform::SetDrawTarget(screen);
  platform::SetBlendMode(platform::kBlendAdd, 100);
  platform::SetDrawBrightness(10, 20, 30);
  platform::SetDrawMode(platform::kDrawBilinear);
  // Taken after target, blend, brightness and mode have been set, so a report that merely reset
  // them to defaults would show as a difference.
  const platform::DrawContextState before = platform::GetDrawContext();
  Game_TextContext c = Context(Image("gone.png") + "b");
  c.Render(true, 0, 1, 1);
  Screen.SceneState = 0;
  // The kit is a local object, so its pointer is withdrawn before the test ends.
  SetErrorReportKitForTest(nullptr);
  EXPECT_EQ(TakeReportedErrorsForTest().size(), 1u);
  const platform::DrawContextState after = platform::GetDrawContext();
  EXPECT_EQ(after.target, before.target);
  EXPECT_EQ(after.blend_mode, before.blend_mode);
  EXPECT_EQ(after.blend_param, before.blend_param);
  EXPECT_EQ(after.bright_green, before.bright_green);
  EXPECT_EQ(after.draw_mode, before.draw_mode);
  Input = Game_Input();
  // The working folder is put back while the temporary one still exists, since that is removed
  // when the test's locals are destroyed.
  platform::SetCurrentFolder(old_folder);
}

}  // namespace
