// The panorama and the fog: their scroll step, the text form of their file names,
// setting them up by number and by file with a real graphic cache, and their drawing.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "base/shell_globals.h"
#include "data/database.h"
#include "interpreter/game_variable_store.h"
#include "map/game_fog.h"
#include "map/game_panorama.h"
#include "map/image_text_form.h"
#include "tilemap_fixture.h"

namespace map_test {
namespace {

using platform::testing::DrawLogEntry;

// Drives Game_Panorama and Game_Fog through the global state: a test sets SystemState, Screen and
// Map, calls UpdateScroll or Draw, then reads back the object, the globals, the draw log or the
// reported errors. Draw handles a changed number before a pending refresh flag, so the file step
// has the last word when both are due. In the number fields -1 stands for no image and -2 for one
// set up by file name. Offsets count eighths of a pixel and wrap at eight times the image size.
// Pictures must be written before the draw that loads them.
constexpr int32_t kImageListType = 13;

// The screen is set to the size of the usual 64 x 48 test picture, so a test about larger screens
// must raise ScreenWidth and ScreenHeight itself.
class PanoramaTest : public TilemapTest {
 protected:
  void SetUp() override {
    // The base set-up runs first, so the values below are the ones in force when the test body
    // starts.
    TilemapTest::SetUp();
    ScreenWidth = 64;
    ScreenHeight = 48;
    FrameFactor = 1;
    SoftModeFlag = 0;
  }
  void TearDown() override {
    // The image list lives in a global database; emptying it keeps one test's rows from being
    // found by the next.
    SystemDatabase = Game_Database();
    FrameFactor = frame_factor_;
    SoftModeFlag = soft_mode_;
    TilemapTest::TearDown();
  }

  // A plain image of one colour, with a marker column at x = 0.
  void WritePicture(const std::string& name, int width, int height, uint32_t colour = 0xFF3060A0u) {
    // The pixels are stored row by row, so the first pixel of row y sits at y * width.
    std::vector<uint32_t> argb(static_cast<size_t>(width * height), colour);
    for (int y = 0; y < height; ++y) argb[static_cast<size_t>(y * width)] = 0xFFFFFFFFu;
    WriteImage(name, argb, width, height);
  }
  // The image list with `fields` fields (name, speed X, speed Y, divisor): one row per
  // entry.
  struct Row {
    std::string name;
    int32_t speed_x = 0, speed_y = 0, divisor = 0;
  };
  // Builds a fresh system database holding just this list. `fields` may be 1 to 4: the name plus
  // up to three numbers, since `values` below has three entries. With 3 fields the divisor column
  // does not exist at all, which differs from a divisor of 0.
  static void ImageList(const std::vector<Row>& rows, int fields) {
    SystemDatabase = Game_Database();
    SystemDatabase.kind = Game_Database::kSystem;
    // Both vectors are sized before the reference to the type is taken, since a later resize could
    // move the element and leave the reference dangling.
    SystemDatabase.types.resize(kImageListType + 1);
    SystemDatabase.definitions.resize(kImageListType + 1);
    Game_DatabaseType& type = SystemDatabase.types[kImageListType];
    type.field_codes = {2000};
    // The name column has code 2000 and the number columns count up from 1000: fields = 4 gives
    // 2000, 1000, 1001, 1002.
    for (int f = 1; f < fields; ++f) type.field_codes.push_back(1000 + f - 1);
    SystemDatabase.ResizeType(kImageListType, static_cast<int32_t>(rows.size()));
    for (size_t d = 0; d < rows.size(); ++d) {
      const int32_t n = static_cast<int32_t>(d);
      SystemDatabase.SetString(kImageListType, n, 0, rows[d].name);
      const int32_t values[] = {rows[d].speed_x, rows[d].speed_y, rows[d].divisor};
      // Column f takes values[f - 1], because column 0 is the name.
      for (int f = 1; f < fields; ++f) SystemDatabase.SetInt(kImageListType, n, f, values[f - 1]);
    }
  }
  // The first handle the cache holds for a picture. The name must already be in the cache, so call
  // this after the draw that loads it.
  static int HandleOf(const std::string& name) {
    return GraphicCache.HandleLists[static_cast<size_t>(GraphicCache.IndexByName.at(name))][0];
  }
  template <class F>
  static std::vector<DrawLogEntry> DrawLog(F draw) {
    // Logging covers the call of `draw` alone, so what a test drew before is not counted.
    platform::testing::StartDrawLog();
    draw();
    std::vector<DrawLogEntry> out;
    for (auto& entry : platform::testing::TakeDrawLog()) {
      // A match at position 0 means the name starts with DrawImage, which keeps both DrawImagePart
      // and DrawImageStretched and drops other logged operations.
      if (entry.operation.rfind("DrawImage", 0) == 0) out.push_back(entry);
    }
    platform::testing::StopDrawLog();
    return out;
  }
  static std::vector<std::string> FirstLines(const std::vector<ReportedError>& reports) {
    std::vector<std::string> out;
    for (const ReportedError& r : reports) out.push_back(r.first);
    return out;
  }

 private:
  // These initialisers run when the fixture is constructed, before SetUp overwrites the globals,
  // so they hold the values TearDown must put back.
  int32_t frame_factor_ = FrameFactor;
  int32_t soft_mode_ = SoftModeFlag;
};

// An image of 64 x 48 pixels: 512 and 384 eighths a lap.
void Ready(Game_Panorama& p) {
  // Index 0 names no loaded picture here. The scroll step needs an image other than -1 and the
  // size to wrap at, so these tests can skip the cache.
  p.Image = 0;
  p.Width = 64;
  p.Height = 48;
}
void Ready(Game_Fog& f) {
  f.Image = 0;
  f.Width = 64;
  f.Height = 48;
}

// Runs one step function for a few frames from offset 0 and compares the horizontal offset. The
// inputs under test are horizontal, so the vertical offset must stay 0.
TEST_F(PanoramaTest, ScrollStepFollowsSpeedMapScrollAndShake) {
  struct Case {
    const char* name;
    bool fog;
    int32_t frame_factor, speed, divisor, map_scroll, shake, frames;
    int32_t want_offset;
  };
  // The frame factor works in opposite ways: speed 8 at factor 2 moves the panorama 8 * 2 = 16 but
  // the fog 8 / 2 = 4. Map scroll counts four to a pixel, so it is doubled to eighths and divided
  // by the divisor: 128 * 2 / 2 = 128 back, which wraps from 0 to 512 - 128 = 384. Shake is added
  // without scaling.
  const Case cases[] = {
      {"speed 8 at 60 fps", false, 1, 8, 0, 0, 0, 1, 8},
      {"speed 8 at 30 fps: two pixels", false, 2, 8, 0, 0, 0, 1, 16},
      {"fog speed 8 at 30 fps: half a pixel", true, 2, 8, 0, 0, 0, 1, 4},
      {"fog speed 8 at 60 fps", true, 1, 8, 0, 0, 0, 3, 24},
      {"divisor 2, map 32 px right: 16 px back", false, 1, 0, 2, 128, 0, 1, 512 - 128},
      {"divisor 0 ignores the map", false, 1, 0, 0, 128, 0, 1, 0},
      {"shake pixels count as eighths", false, 1, 0, 0, 0, 16, 1, 16},
      {"a jump far into the map", false, 1, 0, 1, 1000000, 0, 1, 512 - 2000000 % 512},
      {"negative speed wraps to the end", false, 1, -8, 0, 0, 0, 2, 512 - 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameFactor = c.frame_factor;
    Map.ScrollX = c.map_scroll;
    Map.ShakePixelsX = c.shake;
    SystemState.PanoramaNumber = SystemState.FogNumber = 0;
    SystemState.PanoramaSpeedX = SystemState.FogSpeedX = c.speed;
    SystemState.PanoramaParallax = SystemState.FogParallax = c.divisor;
    Game_Panorama panorama;
    Game_Fog fog;
    Ready(panorama);
    Ready(fog);
    for (int i = 0; i < c.frames; ++i) c.fog ? fog.UpdateScroll() : panorama.UpdateScroll();
    EXPECT_EQ(c.fog ? fog.OffsetX : panorama.OffsetX, c.want_offset);
    EXPECT_EQ(c.fog ? fog.OffsetY : panorama.OffsetY, 0);
  }
}

// Compares each frame with an exact 64-bit total, so a step that overflowed 32 bits or lost part
// of a lap would show up at the frame where it happened.
TEST_F(PanoramaTest, ScrollStaysInRangeAtExtremeSpeedsAndShowsTheSamePicture) {
  for (int32_t speed : {INT32_MIN, INT32_MIN + 7, -4097, INT32_MAX}) {
    SCOPED_TRACE(speed);
    SystemState.PanoramaNumber = 0;
    SystemState.PanoramaSpeedX = speed;
    SystemState.PanoramaSpeedY = speed;
    Game_Panorama p;
    Ready(p);
    // 500 frames of INT32_MIN add up to about -1.07e12, far outside 32 bits but well within 64.
    int64_t travelled = 0;
    for (int i = 1; i <= 500; ++i) {
      p.UpdateScroll();
      travelled += speed;
      // The C++ remainder keeps the sign of the dividend, so a lap is added and the remainder
      // taken again. Speed -4097 gives -1 for 512, hence 511 after one frame, and -257 for 384,
      // hence 127. INT32_MIN is a multiple of 512, so x stays 0 while y moves on by 256 a frame.
      const int64_t want_x = ((travelled % 512) + 512) % 512, want_y = ((travelled % 384) + 384) % 384;
      ASSERT_EQ(p.OffsetX, want_x) << "frame " << i;
      ASSERT_EQ(p.OffsetY, want_y) << "frame " << i;
    }
  }
}

// Either -1 is enough to stop the scroll: the number in the system state or the image index in the
// object. Each is tried with the other one valid.
TEST_F(PanoramaTest, NothingScrollsWithoutAnImage) {
  SystemState.PanoramaSpeedX = 8;
  Game_Panorama p;
  Ready(p);
  SystemState.PanoramaNumber = -1;
  p.UpdateScroll();
  EXPECT_EQ(p.OffsetX, 0);
  SystemState.PanoramaNumber = 0;
  p.Image = -1;
  p.UpdateScroll();
  EXPECT_EQ(p.OffsetX, 0);
}

TEST(ImageTextFormTest, ReadsLinesAsTheCLibraryReadsNumbers) {
  struct Case {
    std::string text;
    std::string name;
    std::optional<int32_t> x, y, divisor;
  };
  // A line that is missing leaves its field without a value, which is not the same as 0. Numbers
  // skip leading blanks and stop at the first other character, so "  -3x" reads as -3, and values
  // too large for 32 bits stop at INT32_MAX or INT32_MIN. Carriage returns are dropped wherever
  // they stand.
  const Case cases[] = {
      {"far.png\r\n8\r\n0\r\n2000\r\n", "far.png", 8, 0, 2000},
      {"far.png\n1\n2\n-5000", "far.png", 1, 2, -5000},
      {"only a name.png", "only a name.png", {}, {}, {}},
      {"a.png\n7", "a.png", 7, {}, {}},
      {"a.png\n12abc\n  -3x", "a.png", 12, -3, {}},
      {"a.png\n99999999999\n-99999999999", "a.png", INT32_MAX, INT32_MIN, {}},
      {"", "", {}, {}, {}},
      {"a\rb.png", "ab.png", {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ImageTextForm form = ReadImageTextForm(c.text);
    EXPECT_EQ(form.name, c.name);
    EXPECT_EQ(form.speed_x, c.x);
    EXPECT_EQ(form.speed_y, c.y);
    EXPECT_EQ(form.divisor, c.divisor);
  }
  // A carriage return alone leaves no text, while a line feed still counts as text even though the
  // name before it is empty.
  EXPECT_TRUE(ReadImageTextForm("\r").Empty());
  EXPECT_FALSE(ReadImageTextForm("\n").Empty());
}

// Lines that are present replace the settings 5, 6 and 7; missing ones leave them. With
// "far.png\n3" only speed X changes, giving 3, 6, 7. The divisor is held to -999..999, so 2000
// becomes 999.
TEST_F(PanoramaTest, ByFileTakesSpeedsAndClampsTheDivisor) {
  WritePicture("far.png", 64, 48);
  struct Case {
    std::string text;
    int32_t x, y, divisor;
  };
  const Case cases[] = {
      {"far.png\r\n8\r\n0\r\n2000", 8, 0, 999},
      {"far.png\n1\n2\n-5000", 1, 2, -999},
      {"far.png", 5, 6, 7},
      {"far.png\n3", 3, 6, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SystemState.PanoramaSpeedX = 5;
    SystemState.PanoramaSpeedY = 6;
    SystemState.PanoramaParallax = 7;
    SystemState.PanoramaFile = c.text;
    Screen.PanoramaRefresh = 1;
    Game_Panorama p;
    // Equal numbers mean the number step sees no change, so whatever happens in this draw comes
    // from the refresh flag alone.
    p.LoadedNumber = SystemState.PanoramaNumber = 4;
    p.Draw();
    EXPECT_EQ(Screen.PanoramaRefresh, 0);
    EXPECT_EQ(SystemState.PanoramaNumber, -2);
    EXPECT_EQ(p.LoadedNumber, -2);
    EXPECT_EQ(p.Width, 64);
    EXPECT_EQ(SystemState.PanoramaSpeedX, c.x);
    EXPECT_EQ(SystemState.PanoramaSpeedY, c.y);
    EXPECT_EQ(SystemState.PanoramaParallax, c.divisor);
    // The text stays as it was set.
    EXPECT_EQ(SystemState.PanoramaFile, c.text);
  }
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

// With 3 fields the list has no divisor column, so the earlier divisor 7 must survive even though
// the row was given 3; with 4 fields the 3 is taken.
TEST_F(PanoramaTest, ByNumberReadsTheImageListAndItsDivisorOnlyWhenPresent) {
  WritePicture("far.png", 64, 48);
  for (int fields : {3, 4}) {
    SCOPED_TRACE(fields);
    ImageList({{"x.png"}, {"far.png", 8, -2, 3}}, fields);
    SystemState.PanoramaParallax = 7;
    SystemState.PanoramaNumber = 1;
    Game_Panorama p;
    p.Draw();
    EXPECT_EQ(p.LoadedNumber, 1);
    EXPECT_EQ(p.Image, GraphicCache.IndexByName.at("far.png"));
    EXPECT_EQ(SystemState.PanoramaFile, "far.png");
    EXPECT_EQ(SystemState.PanoramaSpeedX, 8);
    EXPECT_EQ(SystemState.PanoramaSpeedY, -2);
    EXPECT_EQ(SystemState.PanoramaParallax, fields == 4 ? 3 : 7);
    // Set up with one scroll step already taken.
    EXPECT_EQ(p.OffsetX, 8);
    // Speed Y is -2, so the first step goes below 0 and wraps to the end of the 48 * 8 = 384
    // eighths.
    EXPECT_EQ(p.OffsetY, 384 - 2);
  }
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

// Repeated draws must not repeat the report. By number, the failed number is remembered in
// LoadedNumber; by file, the refresh request is not acted on again.
TEST_F(PanoramaTest, MissingImagesAreReportedOnce) {
  ImageList({{"gone.png"}}, 3);
  SystemState.FogNumber = 0;
  SystemState.FogFile = "old.png";
  Game_Fog fog;
  // Five draws with a single pair of reports show that the failed load is not tried again each
  // frame.
  for (int i = 0; i < 5; ++i) fog.Draw();
  std::vector<ReportedError> reports = TakeReportedErrorsForTest();
  // The cache's report of the file, then the fog's.
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[1].first, "フォグ画像0番に変更されましたが、画像がありません！");
  EXPECT_EQ(reports[1].second, "gone.png");
  EXPECT_EQ(reports[1].third, "");
  // The old name is cleared when the number's image cannot be loaded, so it does not go on naming
  // a picture that is no longer shown.
  EXPECT_EQ(SystemState.FogFile, "");
  EXPECT_EQ(fog.LoadedNumber, 0);
  EXPECT_EQ(fog.Image, -1);

  SystemState.PanoramaNumber = 5;
  SystemState.PanoramaFile = "gone.png\n4";
  Screen.PanoramaRefresh = 1;
  Game_Panorama p;
  // Matching numbers keep the number step out, leaving the file step as the sole source of the
  // next reports.
  p.LoadedNumber = 5;
  for (int i = 0; i < 5; ++i) p.Draw();
  reports = TakeReportedErrorsForTest();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[1].first, "遠景画像が変更されましたが、以下の画像はありません！");
  // The report carries the name line alone, without the speed line that follows it in the string.
  EXPECT_EQ(reports[1].second, "gone.png");
  // A failed set-up by file leaves the number at 5; it changes to -2 when the file loads.
  EXPECT_EQ(SystemState.PanoramaNumber, 5);
  EXPECT_EQ(p.Image, -1);
}

// A picture smaller than the screen in a set-up by file brings one warning, not one a frame, and
// is still drawn in its four pieces. The same picture set by number brings no warning.
TEST_F(PanoramaTest, ImagesSmallerThanTheScreenAreReportedOnlyByFile) {
  ScreenWidth = 640;
  ScreenHeight = 480;
  WritePicture("small.png", 320, 240);
  SystemState.PanoramaFile = "small.png";
  Screen.PanoramaRefresh = 1;
  Game_Panorama p;
  std::vector<DrawLogEntry> log;
  for (int i = 0; i < 3; ++i) log = DrawLog([&] { p.Draw(); });
  EXPECT_EQ(log.size(), 4u);
  std::vector<ReportedError> reports = TakeReportedErrorsForTest();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first,
            "変更された遠景画像が、１画面以上のサイズになっていません！ > 横320 縦240 (必須 640x480以上)");
  EXPECT_EQ(reports[0].second, "small.png");
  EXPECT_EQ(reports[0].third, "このままでは正常に表示されません、画像のサイズを１画面分に増やしてください");

  ImageList({{"small.png"}}, 3);
  SystemState.FogNumber = 0;
  Game_Fog fog;
  fog.Draw();
  EXPECT_EQ(fog.Width, 320);
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

// The two settings are kept in step: taking away the number empties the file name, and a file text
// without a name sets the number to -1.
TEST_F(PanoramaTest, NumberMinusOneClearsTheFileAndByFileWithAnEmptyNameClearsTheNumber) {
  WritePicture("far.png", 64, 48);
  SystemState.PanoramaFile = "far.png";
  Screen.PanoramaRefresh = 1;
  Game_Panorama p;
  p.Draw();
  ASSERT_EQ(SystemState.PanoramaNumber, -2);
  SystemState.PanoramaNumber = -1;
  EXPECT_TRUE(DrawLog([&] { p.Draw(); }).empty());
  EXPECT_EQ(SystemState.PanoramaFile, "");
  EXPECT_EQ(p.Image, -1);

  SystemState.FogNumber = 3;
  SystemState.FogFile = "\n8";
  Screen.FogRefresh = 1;
  Game_Fog fog;
  fog.LoadedNumber = 3;
  fog.Draw();
  EXPECT_EQ(SystemState.FogNumber, -1);
  // The speed line is applied even though the name line is empty.
  EXPECT_EQ(SystemState.FogSpeedX, 8);
}

// A number set after a file name: the number's set-up writes its own name, which the
// file step then reads, so the number's image shows and stays set up by file.
TEST_F(PanoramaTest, ChangeAndChangeByFileCanBothRunInOneDraw) {
  // The two pictures differ in name and width, so the index check below tells which of them ended
  // up on show. two.png was asked for by file but its name is overwritten before the file step
  // reads it.
  WritePicture("one.png", 64, 48);
  WritePicture("two.png", 80, 48);
  ImageList({{"x.png"}, {"one.png", 8}}, 3);
  SystemState.PanoramaNumber = 1;
  SystemState.PanoramaFile = "two.png";
  Screen.PanoramaRefresh = 1;
  Game_Panorama p;
  p.Draw();
  EXPECT_EQ(p.Image, GraphicCache.IndexByName.at("one.png"));
  EXPECT_EQ(SystemState.PanoramaFile, "one.png");
  EXPECT_EQ(SystemState.PanoramaNumber, -2);
  EXPECT_EQ(p.LoadedNumber, -2);
  EXPECT_EQ(Screen.PanoramaRefresh, 0);
  // The file step starts the scroll afresh after the number's first step.
  EXPECT_EQ(p.OffsetX, 0);
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

// A scene reset keeps the settings in the system state; the new object sets itself up
// from the name line alone, and the speed lines stay in the string.
TEST_F(PanoramaTest, ByFileImageComesBackAfterASceneReset) {
  // The first object's draw uses up the refresh flag, so the second has only the number -2 in the
  // system state to tell it that a file image is due.
  WritePicture("far.png", 64, 48);
  SystemState.PanoramaFile = "far.png\n8\n0\n2";
  Screen.PanoramaRefresh = 1;
  Game_Panorama first;
  first.Draw();
  ASSERT_EQ(SystemState.PanoramaNumber, -2);

  // A new object has not loaded anything yet, so its LoadedNumber differs from -2 and the set-up
  // runs again.
  Game_Panorama again;
  EXPECT_EQ(DrawLog([&] { again.Draw(); }).size(), 4u);
  EXPECT_EQ(again.LoadedNumber, -2);
  EXPECT_EQ(again.Image, GraphicCache.IndexByName.at("far.png"));
  EXPECT_EQ(SystemState.PanoramaSpeedX, 8);
  EXPECT_EQ(SystemState.PanoramaParallax, 2);
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

// Reloading gives the picture a new handle while its index in the cache still serves. An object
// that kept the handle from its set-up would go on drawing with the old one.
TEST_F(PanoramaTest, DrawingLooksTheHandleUpAfterAReload) {
  WritePicture("far.png", 64, 48);
  SystemState.PanoramaFile = "far.png";
  Screen.PanoramaRefresh = 1;
  Game_Panorama p;
  p.Draw();
  const int before = HandleOf("far.png");
  ReLoadGraphic(1);
  const int after = HandleOf("far.png");
  ASSERT_NE(before, after);
  const std::vector<DrawLogEntry> log = DrawLog([&] { p.Draw(); });
  ASSERT_EQ(log.size(), 4u);
  // Argument 6 of DrawImagePart is the handle.
  for (const DrawLogEntry& e : log) EXPECT_EQ(e.args[6], after);
}

// The image cut at its offset so that one copy fills the screen from the corner.
TEST_F(PanoramaTest, PlainDrawCutsTheImageAtItsOffset) {
  ScreenWidth = 640;
  ScreenHeight = 480;
  WritePicture("far.png", 640, 480);
  SystemState.PanoramaFile = "far.png";
  Screen.PanoramaRefresh = 1;
  Game_Panorama p;
  p.Draw();
  // 80 eighths are 10 pixels, so the picture starts at x = 10 and its last 10 columns, from source
  // x 630, fill the gap on the left. With offset Y at 0 the two pieces for the vertical wrap have
  // height 0 but are still issued, so the count stays at four.
  p.OffsetX = 80;
  p.OffsetY = 0;
  const std::vector<DrawLogEntry> log = DrawLog([&] { p.Draw(); });
  ASSERT_EQ(log.size(), 4u);
  // x, y, source x, source y, width, height, handle, transparent.
  const int h = HandleOf("far.png");
  const std::vector<std::vector<double>> want = {{10, 0, 0, 0, 630, 480, double(h), 0},
                                                 {0, 0, 630, 480, 10, 0, double(h), 0},
                                                 {0, 0, 630, 0, 10, 480, double(h), 0},
                                                 {10, 0, 0, 480, 630, 0, double(h), 0}};
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(log[i].operation, "DrawImagePart");
    EXPECT_EQ(log[i].args, want[i]) << i;
    EXPECT_EQ(log[i].context.blend_mode, platform::kBlendNone);
  }
}

TEST_F(PanoramaTest, ScaledScreenAtHalfZoomDrawsPlainAndOtherZoomsStretch) {
  WritePicture("far.png", 64, 48);
  SystemState.FogFile = "far.png";
  Screen.FogRefresh = 1;
  Game_Fog fog;
  fog.Draw();
  // Scale 2 at 50 percent comes to 2 * 50 = 100, so nothing needs stretching and the plain calls
  // are used.
  ScreenScale = 2;
  Map.ZoomCurrentPercent = 50;
  std::vector<DrawLogEntry> log = DrawLog([&] { fog.Draw(); });
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].operation, "DrawImagePart");
  EXPECT_EQ(log[0].args[7], 1);  // the fog keeps transparency

  ScreenScale = 1;
  Map.ZoomCurrentPercent = 150;
  Map.ZoomCurrentX = 32;
  Map.ZoomCurrentY = 24;
  // Before a stretched draw the offset is rounded up to a whole pixel, 5 to 8, while 16 is already
  // whole and stays. The corners below are worked out from the rounded values 1 and 2.
  fog.OffsetX = 5;
  fog.OffsetY = 16;
  // The count is compared after the draw, so a stretched draw that left a temporary image behind
  // would be noticed.
  const int images = platform::ImageCount();
  log = DrawLog([&] { fog.Draw(); });
  EXPECT_EQ(fog.OffsetX, 8);
  EXPECT_EQ(fog.OffsetY, 16);
  EXPECT_EQ(platform::ImageCount(), images);
  // d = 50; ox = 1, oy = 2: L = -16, MX = (1 - 32) * 50 / 100 + 1 = -14, R = 16 + 64 = 80;
  // top -12, MY = (2 - 24) * 50 / 100 + 2 = -9, bottom 12 + 48 = 60.
  const std::vector<std::vector<double>> want = {
      {-14, -9, 80, 60}, {-16, -12, -14, -9}, {-16, -9, -14, 60}, {-14, -12, 80, -9}};
  ASSERT_EQ(log.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(log[i].operation, "DrawImageStretched");
    EXPECT_EQ(std::vector<double>(log[i].args.begin(), log[i].args.begin() + 4), want[i]) << i;
    EXPECT_EQ(log[i].args[5], 1);
  }
}

TEST_F(PanoramaTest, BlendFollowsSoftModeFogBlendAndOpacity) {
  WritePicture("far.png", 64, 48);
  struct Case {
    bool fog;
    int32_t soft, blend, opacity;
    int want_mode, want_param;
  };
  // Mode and parameter -1: the blend left as it was (the test presets add / 77).
  const Case cases[] = {
      {false, 0, 0, 0, platform::kBlendNone, 255},       {false, 1, 0, 0, platform::kBlendAlpha, 254},
      {false, 2, 0, 0, platform::kBlendAdd, 77},         {true, 0, -1, 128, platform::kBlendAlpha, 128},
      {true, 0, 0, 128, platform::kBlendAlpha, 128},     {true, 0, 1, 128, platform::kBlendAdd, 128},
      {true, 0, 2, 128, platform::kBlendSubtract, 128},  {true, 0, 3, 128, platform::kBlendMultiply, 128},
      {true, 0, 4, 128, platform::kBlendMultiply, 128},  {true, 0, 0, 300, platform::kBlendAlpha, 255},
      {true, 1, 0, 300, platform::kBlendAlpha, 254},     {true, 0, 0, -5, platform::kBlendAlpha, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fog << " soft " << c.soft << " blend " << c.blend << " opacity "
                                    << c.opacity);
    SoftModeFlag = c.soft;
    SystemState.FogBlendMode = c.blend;
    SystemState.FogOpacity = c.opacity;
    SystemState.PanoramaFile = SystemState.FogFile = "far.png";
    Screen.PanoramaRefresh = Screen.FogRefresh = 1;
    Game_Panorama p;
    Game_Fog f;
    // A preset that differs from the other expected results makes "left as it was" visible. It has
    // to come right before the draw, as the case before has changed the blend.
    platform::SetBlendMode(platform::kBlendAdd, 77);
    const std::vector<DrawLogEntry> log = DrawLog([&] { c.fog ? f.Draw() : p.Draw(); });
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].context.blend_mode, c.want_mode);
    EXPECT_EQ(log[0].context.blend_param, c.want_param);
  }
}

// Scripts set the image by number through system variables 61 and 66, which set the
// scene's image up at once, and by file through system strings 30 and 31, which wait
// for the next draw; a save snapshot's store only stores.
TEST_F(PanoramaTest, SystemVariablesAndStringsReachTheScenesImages) {
  WritePicture("far.png", 64, 48);
  ImageList({{"far.png", 8}}, 3);
  Game_Panorama panorama;
  Game_Fog fog;
  Screen.PanoramaRef = &panorama;
  Screen.FogRef = &fog;
  Game_VariableStore store;
  store.System = &SystemState;
  store.SetSystemVariable(66, 0);
  // No Draw follows before the checks, so a matching LoadedNumber proves that setting the variable
  // did the set-up itself.
  store.SetSystemVariable(61, 0);
  EXPECT_EQ(panorama.LoadedNumber, 0);
  EXPECT_EQ(fog.LoadedNumber, 0);
  EXPECT_EQ(fog.Image, GraphicCache.IndexByName.at("far.png"));
  const std::pair<int32_t, int32_t*> stored[] = {
      {62, &SystemState.FogSpeedX},       {63, &SystemState.FogSpeedY},       {64, &SystemState.FogBlendMode},
      {65, &SystemState.FogOpacity},      {67, &SystemState.PanoramaSpeedX}, {68, &SystemState.PanoramaSpeedY}};
  for (const auto& [n, field] : stored) {
    // Each variable gets its own value, so two numbers mapped to each other's fields would fail.
    store.SetSystemVariable(n, 1000 + n);
    EXPECT_EQ(*field, 1000 + n) << n;
  }
  // The string is stored whole, speed line included; splitting it is left to the draw that answers
  // the refresh flag.
  store.SetSystemString(30, "far.png\n4");
  store.SetSystemString(31, "fog.png");
  EXPECT_EQ(SystemState.PanoramaFile, "far.png\n4");
  EXPECT_EQ(SystemState.FogFile, "fog.png");
  EXPECT_EQ(Screen.PanoramaRefresh, 1);
  EXPECT_EQ(Screen.FogRefresh, 1);

  Game_SystemState snapshot;
  Game_VariableStore saved;
  // The stores differ in the state they point to. This one writes to a snapshot, so the scene's
  // fog must keep its loaded number and no refresh may be requested.
  saved.System = &snapshot;
  saved.SetSystemVariable(61, -1);
  EXPECT_EQ(snapshot.FogNumber, -1);
  EXPECT_EQ(fog.LoadedNumber, 0);
  // The flag is still 1 from the scene's store above, so it is lowered first to show that the
  // snapshot's store does not raise it.
  Screen.FogRefresh = 0;
  saved.SetSystemString(31, "other.png");
  EXPECT_EQ(snapshot.FogFile, "other.png");
  EXPECT_EQ(Screen.FogRefresh, 0);
  // Screen outlives this test while the two images are locals, so the pointers must be cleared
  // before they dangle.
  Screen.PanoramaRef = nullptr;
  Screen.FogRef = nullptr;
}

}  // namespace
}  // namespace map_test
