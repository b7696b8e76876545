// The private copy that filters change: the filter calls, the cells cut from the copy,
// dropping it, and the software drawing mode.
#include <climits>
#include <string>
#include <vector>

#include "picture_command_args.h"
#include "picture_fixture.h"
#include "support/image_files.h"

namespace picture_test {
namespace {

// Checks that filters change a picture's own copy and leave the image shared through the cache
// untouched. ApplyFilter makes the copy on first use, keeps the shared handles in the saved fields
// and points the picture at the copy and at cells cut from it; DropPrivateScreen deletes these and
// puts the shared handles back. The tests follow this cycle through the draw log, the image count
// and the pixels. SoftModeFlag switches to software drawing, where the copy is made in another way
// but must behave the same.
class PicturePrivateScreenTest : public PictureTest {
 protected:
  Game_Picture& Loaded(int32_t columns, int32_t rows) {
    File("a.png", Png(8, 4));
    Game_Picture& p = Add(1, "a.png");
    // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns one.
    EXPECT_TRUE(p.LoadSource(columns, rows, "a.png"));
    return p;
  }
  // The filter calls one ApplyFilter makes.
  static std::vector<platform::testing::DrawLogEntry> FilterCalls(Game_Picture& p, const std::vector<int32_t>& entry) {
    platform::testing::StartDrawLog();
    p.ApplyFilter(entry);
    std::vector<platform::testing::DrawLogEntry> calls;
    for (auto& call : platform::testing::TakeDrawLog()) {
      // Keeps the operations whose name begins with "Filter"; others logged on the way, such as
      // those that make the copy, would upset the counts.
      if (call.operation.rfind("Filter", 0) == 0) calls.push_back(call);
    }
    platform::testing::StopDrawLog();
    return calls;
  }
};

TEST_F(PicturePrivateScreenTest, FilterCallsAndClamps) {
  struct Case {
    std::vector<int32_t> entry;
    std::string operation;  // "" when no filter runs
    std::vector<double> args;  // after the image handle
  };
  // In mode 0 a hue of 190 becomes 190 - 360 = -170 and 540 becomes 180 - 360 = -180 after a full
  // turn is removed, while -190 passes unchanged; mode 1 keeps 240. For the blur, a negative
  // strength gives 0 and INT_MAX must saturate instead of overflowing. The level values are
  // clamped to 0 to 255, so -5 gives 0 and 999 gives 255.
  const std::vector<Case> cases = {
      {{0, 190, 20, -30, 0}, "FilterHsb", {0, -170, 20, -30}},
      {{0, -190, 0, 0, 0}, "FilterHsb", {0, -190, 0, 0}},
      {{0, 540, 0, 0, 0}, "FilterHsb", {0, -180, 0, 0}},
      {{1, 240, 50, 10, 0}, "FilterHsb", {1, 240, 50, 10}},
      {{2, 5, 0, 0, 0}, "FilterGaussianBlur", {8, 300}},
      {{2, 8, 0, 0, 0}, "FilterGaussianBlur", {16, 720}},
      {{2, 12, 0, 0, 0}, "FilterGaussianBlur", {32, 1560}},
      {{2, 20, 0, 0, 0}, "FilterGaussianBlur", {32, 3360}},
      {{2, -3, 0, 0, 0}, "FilterGaussianBlur", {8, 0}},
      {{2, INT_MAX, 0, 0, 0}, "FilterGaussianBlur", {32, INT_MAX}},
      {{3, 0, 0, 0, 0}, "FilterInvert", {}},
      {{5, -5, 300, 7, 999}, "FilterLevel", {0, 255, 100, 7, 255}},
      // A short entry (a damaged save's) stays unapplied.
      {{5, 10, 20}, "", {}},
      {{4, 1, 2, 3, 4}, "", {}},
      {{9, 1, 2, 3, 4}, "", {}},
  };
  Game_Picture& p = Loaded(1, 1);
  for (const Case& c : cases) {
    const std::vector<platform::testing::DrawLogEntry> calls = FilterCalls(p, c.entry);
    // Holds for entries that run no filter too: the copy made by the first case stays in place for
    // the whole table.
    ASSERT_NE(p.privateScreen, -1);
    if (c.operation.empty()) {
      EXPECT_TRUE(calls.empty()) << c.entry[0];
      continue;
    }
    ASSERT_EQ(calls.size(), 1u) << c.operation;
    EXPECT_EQ(calls[0].operation, c.operation);
    // The filter has to be aimed at the private copy. The shared handle here would change other
    // pictures that use the same file.
    EXPECT_EQ(calls[0].args[0], p.privateScreen);
    EXPECT_EQ(std::vector<double>(calls[0].args.begin() + 1, calls[0].args.end()), c.args) << c.operation;
  }
}

TEST_F(PicturePrivateScreenTest, TheCopyIsFilteredAndTheSharedImageIsNot) {
  Game_Picture& p = Loaded(2, 1);
  const int32_t shared = p.imageHandle;
  const std::vector<int32_t> cells = p.divisionHandles;
  p.ApplyFilter({3, 0, 0, 0, 0});
  EXPECT_EQ(p.savedImageHandle, shared);
  EXPECT_EQ(p.savedDivisionHandles, cells);
  EXPECT_EQ(p.imageHandle, p.privateScreen);
  ASSERT_EQ(p.divisionHandles.size(), 2u);
  EXPECT_EQ(Size(p.divisionHandles[1]), (std::pair{4, 4}));
  // Red with its three colour bytes inverted and its alpha kept. Reading it through a cell shows
  // that the cells belong to the filtered copy.
  EXPECT_EQ(platform::testing::ReadImagePixels(p.divisionHandles[1]).front(), 0xFF00FFFFu);
  EXPECT_EQ(platform::testing::ReadImagePixels(shared).front(), kRed);

  // Filled by hand so that the drop has a list to empty.
  p.filters = {{3, 0, 0, 0, 0}};
  p.DropPrivateScreen();
  EXPECT_EQ(p.imageHandle, shared);
  EXPECT_EQ(p.divisionHandles, cells);
  EXPECT_EQ(p.privateScreen, -1);
  EXPECT_EQ(p.savedImageHandle, -1);
  EXPECT_TRUE(p.filters.empty());
}

TEST_F(PicturePrivateScreenTest, CellsOfCutOutsAndWindowPictures) {
  // A cut-out's cells are the image's, whatever its cut.
  Game_Picture& cut = Loaded(2, 2);
  cut.cutOut = 1;
  cut.cellWidth = cut.cellHeight = 1;
  cut.MakePrivateScreen();
  ASSERT_EQ(cut.divisionHandles.size(), 4u);
  // 8 / 2 by 4 / 2, from the image and its divisions. The record's cell size of 1 x 1 describes
  // the cut and must not be used here.
  EXPECT_EQ(Size(cut.divisionHandles[3]), (std::pair{4, 2}));

  Game_Picture& window = Window(2, "skin.png", 9, 120, 40);
  window.ApplyFilter({0, 90, 0, 0, 0});
  ASSERT_EQ(window.divisionHandles.size(), 9u);
  // The cells come from the skin image; the 120 and 40 passed for the window have no part in their
  // size.
  EXPECT_EQ(Size(window.divisionHandles[8]), (std::pair{3, 3}));
}

TEST_F(PicturePrivateScreenTest, RepeatedApplyAndDropDoNotGrowTheImageCount) {
  Game_Picture& p = Loaded(2, 2);
  const int images = platform::ImageCount();
  for (int round = 0; round < 3; ++round) {
    p.ApplyFilter({3, 0, 0, 0, 0});
    p.ApplyFilter({2, 4, 0, 0, 0});
    // The copy and its four cells. The second filter works on the same copy, so the count does not
    // rise again.
    EXPECT_EQ(platform::ImageCount(), images + 5);
    p.DropPrivateScreen();
    EXPECT_EQ(platform::ImageCount(), images);
  }
  // A drop without a copy must do nothing, in particular not delete the shared handles.
  p.DropPrivateScreen();
  EXPECT_EQ(platform::ImageCount(), images);
}

TEST_F(PicturePrivateScreenTest, PicturesWithoutAnImageToFilter) {
  Game_Picture text;
  text.isString = 1;
  Game_Picture shape;
  shape.isShape = 1;
  shape.shapeKind = 0;
  // A real image handle, so that the refusal below can come only from the picture being a shape.
  shape.imageHandle = Loaded(1, 1).imageHandle;
  Game_Picture erased;  // imageHandle 0
  for (Game_Picture* p : {&text, &shape, &erased}) {
    EXPECT_TRUE(FilterCalls(*p, {3, 0, 0, 0, 0}).empty());
    EXPECT_EQ(p->privateScreen, -1);
    EXPECT_EQ(p->savedImageHandle, -1);
  }
}

TEST_F(PicturePrivateScreenTest, SoftwareDrawingReloadsFilesAndCopiesCaptures) {
  SoftModeFlag = 1;
  Game_Picture& p = Loaded(2, 1);
  const int32_t shared = p.imageHandle;
  const int images = platform::ImageCount();
  p.ApplyFilter({3, 0, 0, 0, 0});
  // The shared image stays loaded beside the new one, so the drop can go back to its handle
  // without loading the file.
  EXPECT_NE(p.imageHandle, shared);
  EXPECT_EQ(p.privateScreen, p.imageHandle);
  EXPECT_EQ(p.savedImageHandle, shared);
  EXPECT_EQ(p.divisionHandles.size(), 2u);
  EXPECT_EQ(platform::testing::ReadImagePixels(p.divisionHandles[0]).front(), 0xFF00FFFFu);
  EXPECT_EQ(platform::testing::ReadImagePixels(shared).front(), kRed);
  p.DropPrivateScreen();
  EXPECT_EQ(platform::ImageCount(), images);
  EXPECT_EQ(p.imageHandle, shared);

  SystemState.FullCaptureImage = platform::MakeImage(4, 4);
  Game_Picture& capture = Add(2, "<SCREENSHOT>");
  ASSERT_TRUE(capture.LoadSource(1, 1, "<SCREENSHOT>"));
  // Set by hand, since this test loads the capture directly and not through a show command.
  capture.screenshotKind = 2;
  const std::vector<int32_t> cells = capture.divisionHandles;
  capture.MakePrivateScreen();
  EXPECT_FALSE(platform::ImageHasAlpha(capture.privateScreen));
  // The cache's cells are kept, not deleted.
  EXPECT_EQ(capture.savedDivisionHandles, cells);
  // The size can still be read, so the cell was kept alive while the copy took its place.
  EXPECT_EQ(Size(cells[0]), (std::pair{4, 4}));
}

// A 16 x 16 image of four 8 x 8 cells: red, green, blue and olive.
constexpr uint32_t kCellColours[] = {kRed, 0xFF00FF00, kBlue, 0xFF808000};
std::string FourCells() {
  std::vector<uint32_t> pixels;
  for (int y = 0; y < 16; ++y) {
    // Cells are numbered row by row: x 9, y 3 gives 0 * 2 + 1, the green one.
    for (int x = 0; x < 16; ++x) pixels.push_back(kCellColours[y / 8 * 2 + x / 8]);
  }
  return test_support::PngFile(pixels, 16, 16);
}
// Flips the colour bytes and forces full alpha: olive 0xFF808000 becomes 0xFF7F7FFF.
uint32_t Inverted(uint32_t colour) { return 0xFF000000u | (~colour & 0xFFFFFFu); }

// The live pictures drawn at the top left of a grey 24 x 24 screen.
std::vector<uint32_t> DrawnPictures() {
  constexpr uint32_t kGrey = 0xFF404040;
  const int screen = platform::MakeScreen(24, 24, false);
  // The target must be set before the box and the pictures are drawn, or they would land on
  // another screen.
  platform::SetDrawTarget(screen);
  platform::DrawBox(0, 0, 24, 24, kGrey, true);
  PictureList.DrawLayer(0);
  return platform::testing::ReadImagePixels(screen);
}
// Pixels lie row by row, 24 to a row, so x and y must be from 0 to 23.
uint32_t Pixel(const std::vector<uint32_t>& pixels, int x, int y) { return pixels[static_cast<size_t>(y * 24 + x)]; }

// A filter keeps a cut-out's size and every cell of a divided cut-out, in both drawing
// modes, and also filters a map-layer capture in software drawing.
TEST_F(PicturePrivateScreenTest, FilteredCutOutsKeepTheirCutAndCells) {
  File("cells.png", FourCells());
  struct Case {
    const char* what;
    int32_t divisions, pattern;
    const char* source;
    int32_t width, height;
    uint32_t colour;
  };
  // A range's end is exclusive: X2-6 and Y1-3 give 4 x 2. Patterns count from 1, so pattern 4 is
  // the colour at index 3, and the cut is measured inside that cell.
  const Case cases[] = {
      {"a 4 x 2 cut of an undivided image", 1, 1, "<CUT/X2-6/Y1-3>cells.png", 4, 2, kRed},
      {"a cut of the fourth of four cells", 2, 4, "<CUT/X1-5/Y2-4>cells.png", 4, 2, kCellColours[3]},
  };
  for (int32_t soft : {0, 1}) {
    SoftModeFlag = soft;
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << (soft ? " in software drawing" : ""));
      // Empties the cache as well, so that a case does not reuse images loaded under the other
      // drawing mode.
      PictureList.Clear(true);
      Game_Picture& p = Add(1);
      Show(p, {.source = c.source, .dx = c.divisions, .dy = c.divisions, .pattern = c.pattern});
      p.filters = {{3, 0, 0, 0, 0}};
      // The list is what a reload applies again, while this call filters the picture now. An
      // inversion run twice would bring the old colour back, so the pixel checks also catch a
      // filter applied once too often.
      p.ApplyFilter(p.filters[0]);
      // And again after a reload, which makes the filtered copy anew.
      for (bool reloaded : {false, true}) {
        SCOPED_TRACE(reloaded ? "reloaded" : "filtered");
        if (reloaded) p.ReloadSource();
        EXPECT_EQ(p.cellWidth, c.width);
        EXPECT_EQ(p.cellHeight, c.height);
        const std::vector<uint32_t> pixels = DrawnPictures();
        EXPECT_EQ(Pixel(pixels, 0, 0), Inverted(c.colour));
        EXPECT_EQ(Pixel(pixels, c.width - 1, c.height - 1), Inverted(c.colour));
        // The first pixels right of and below the cut must still be the grey background; for 4 x 2
        // these are (4, 0) and (0, 2).
        EXPECT_EQ(Pixel(pixels, c.width, 0), 0xFF404040u);
        EXPECT_EQ(Pixel(pixels, 0, c.height), 0xFF404040u);
      }
    }
  }
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());

  SoftModeFlag = 1;
  SystemState.MapCaptureImage = platform::MakeScreen(4, 4, false);
  // The capture is a screen, so it can be drawn on directly to give it a known colour.
  platform::SetDrawTarget(SystemState.MapCaptureImage);
  platform::DrawBox(0, 0, 4, 4, kBlue, true);
  Game_Picture& capture = Add(2, "<MAP_SCREENSHOT>");
  ASSERT_TRUE(capture.LoadSource(1, 1, "<MAP_SCREENSHOT>"));
  EXPECT_EQ(FilterCalls(capture, {3, 0, 0, 0, 0}).size(), 1u);
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
  ASSERT_NE(capture.privateScreen, -1);
  EXPECT_EQ(platform::testing::ReadImagePixels(capture.divisionHandles.at(0)).front(), Inverted(kBlue));
  // The system's own capture must keep its blue, since other pictures may show it too.
  EXPECT_EQ(platform::testing::ReadImagePixels(SystemState.MapCaptureImage).front(), kBlue);
}

}  // namespace
}  // namespace picture_test
