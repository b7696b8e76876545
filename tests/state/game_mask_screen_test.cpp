// The mask screen: fills and mask images drawn, recorded, and replayed by a rebuild.
#include "state/game_mask_screen.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "base/error_report.h"
#include "base/shell_globals.h"
#include "base/start_up_values.h"
#include "catalogue/localize.h"
#include "platform/masks.h"
#include "shell/shell_fixture.h"
#include "support/image_files.h"
#include "support/temp_folder.h"

namespace {

using Entry = std::array<int32_t, 3>;
// Takes the place of x in a recorded entry, which tells a fill from a mask image.
constexpr int32_t kFill = Game_MaskScreen::kFillMarker;

// A white (open) box of the given size.
std::string WhitePng(int width, int height) {
  // The cast applies to width before the multiplication, so the product is computed as size_t and
  // not as int.
  return test_support::PngFile(std::vector<uint32_t>(static_cast<size_t>(width) * height, 0xFFFFFFFF), width,
                               height);
}

// Gives each test a temporary data folder with two white images and a fresh mask record.
class MaskScreenTest : public shell_test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // The shared path is saved before it is redirected, because TearDown has to put it back.
    data_folder_path_ = DataFolderPath;
    DataFolderPath = folder_ / "Data/";
    folder_.Write("Data/box.png", WhitePng(8, 8));
    folder_.Write("Data/wide.png", WhitePng(64, 48));
    LanguageIndex = 0;
    mask_ = Game_MaskScreen();
    // Reports left from the set-up are dropped, so a test counts just its own.
    TakeReportedErrorsForTest();
  }
  void TearDown() override {
    platform::DeleteMaskScreen();
    platform::DeleteAllMasks();
    DataFolderPath = data_folder_path_;
    LanguageIndex = 1;
    TakeReportedErrorsForTest();
    ShellTest::TearDown();
  }

  test_support::TempFolder folder_;
  std::string data_folder_path_;
  Game_MaskScreen mask_;
};

TEST_F(MaskScreenTest, FirstMaskMakesTheScreenAndRecordsAFillFirst) {
  // The arguments are x, y, mode, the centring flag and the file name; x, y and mode go into the
  // entry.
  mask_.DrawMask(3, 4, 1, 0, "box.png");
  EXPECT_EQ(mask_.Created, 1);
  EXPECT_TRUE(platform::MaskScreenExists());
  EXPECT_EQ(mask_.Commands, (std::vector<Entry>{{kFill, -1, 0}, {3, 4, 1}}));
  EXPECT_EQ(mask_.CommandFiles, (std::vector<std::string>{"", "box.png"}));
}

TEST_F(MaskScreenTest, PositionsAreScaledCentredAndKeptAboveTheFillMarker) {
  ScreenScale = 2;
  // The position is scaled but the image size is not: 100 * 2 - 64 / 2 = 168 and 200 - 48 / 2 =
  // 176.
  mask_.DrawMask(100, 100, 0, 1, "wide.png");  // 64 x 48, centred
  // x would be -10000 and is held at -9998, so it cannot be mistaken for the fill marker. y
  // carries no marker and keeps its -14000.
  mask_.DrawMask(-5000, -7000, 0, 0, "box.png");
  EXPECT_EQ(mask_.Commands[1], (Entry{168, 176, 0}));
  EXPECT_EQ(mask_.Commands[2], (Entry{-9998, -14000, 0}));
}

TEST_F(MaskScreenTest, OtherModesLoadButNeitherDrawNorRecord) {
  // Mode 2 still creates the mask screen with its opening fill and loads the file, but adds no
  // entry of its own.
  mask_.DrawMask(0, 0, 2, 0, "box.png");
  EXPECT_EQ(mask_.Created, 1);
  EXPECT_EQ(mask_.MaskHandles.count("box.png"), 1u);
  EXPECT_EQ(mask_.Commands, (std::vector<Entry>{{kFill, -1, 0}}));
}

TEST_F(MaskScreenTest, AFillStartsTheRecordAfreshAndClearBeforeAnyMaskDoesNothing) {
  mask_.Clear();
  EXPECT_TRUE(mask_.Commands.empty());
  EXPECT_FALSE(platform::MaskScreenExists());

  mask_.Fill(1);
  mask_.DrawMask(0, 0, 0, 0, "box.png");
  mask_.DrawMask(8, 8, 1, 0, "box.png");
  EXPECT_EQ(mask_.Commands.size(), 3u);
  // A fill covers the whole mask screen, so the three earlier entries no longer matter and the
  // record shrinks to one.
  mask_.Fill(0);
  EXPECT_EQ(mask_.Commands, (std::vector<Entry>{{kFill, -1, 0}}));
  EXPECT_EQ(mask_.CommandFiles, std::vector<std::string>{""});

  mask_.DrawMask(0, 0, 0, 0, "box.png");
  // Once a mask screen exists, Clear drops the loaded images and leaves an open fill as the
  // record, while Created stays 1.
  mask_.Clear();
  EXPECT_TRUE(mask_.MaskHandles.empty());
  EXPECT_EQ(mask_.Commands, (std::vector<Entry>{{kFill, -1, 0}}));
  EXPECT_EQ(mask_.Created, 1);
}

TEST_F(MaskScreenTest, RebuildReplaysFillsAndImagesOntoANewMaskScreen) {
  mask_.Fill(1);                          // everything blocked
  mask_.DrawMask(8, 8, 0, 0, "box.png");  // AND opens the box
  mask_.DrawMask(8, 8, 0, 0, "box.png");  // loaded once
  EXPECT_EQ(platform::MaskCount(), 1);
  const auto record = mask_.Commands;
  // The device loses the mask screen and its images.
  platform::DeleteMaskScreen();
  // The record still holds handles to the deleted images, so Rebuild has to load the file again
  // instead of trusting them.
  platform::DeleteAllMasks();
  mask_.Rebuild();
  // The box covers 8 to 15 on both axes: (10, 10) is inside it, while (2, 2) and (16, 16), one
  // pixel past its corner, stay blocked.
  EXPECT_EQ(platform::MaskScreenValue(10, 10), platform::kMaskOpen);
  EXPECT_EQ(platform::MaskScreenValue(2, 2), platform::kMaskBlocked);
  EXPECT_EQ(platform::MaskScreenValue(16, 16), platform::kMaskBlocked);
  // Replaying must not append to the record, or it would grow with every rebuild. Recording has to
  // be back on afterwards.
  EXPECT_EQ(mask_.Commands, record);
  EXPECT_EQ(mask_.Recording, 1);
  EXPECT_EQ(platform::MaskCount(), 1);
}

TEST_F(MaskScreenTest, CentredMaskIsReplayedWhereItWasDrawn) {
  ScreenScale = 2;
  mask_.Fill(1);
  mask_.DrawMask(10, 10, 0, 1, "box.png");  // (20, 20) less half of 8: (16, 16)
  // The entry holds the final position, so the replay must not scale and centre it again: that
  // would move (16, 16) to (28, 28).
  mask_.Rebuild();
  EXPECT_EQ(mask_.Commands.back(), (Entry{16, 16, 0}));
  EXPECT_EQ(platform::MaskScreenValue(16, 16), platform::kMaskOpen);
  EXPECT_EQ(platform::MaskScreenValue(23, 23), platform::kMaskOpen);
  EXPECT_EQ(platform::MaskScreenValue(24, 24), platform::kMaskBlocked);
}

TEST_F(MaskScreenTest, MissingMaskIsReportedOncePerNameAndAgainOnEachRebuild) {
  // A missing image has no size to centre by, so the requested position is recorded unchanged.
  mask_.DrawMask(0, 0, 0, 1, "none.png");
  // The -1 stored under the name counts as an earlier attempt, which keeps the second use from
  // reporting again.
  mask_.DrawMask(5, 5, 1, 0, "none.png");
  auto reports = TakeReportedErrorsForTest();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first, "■LoadGraphic error:以下のファイルが見つかりません");
  EXPECT_EQ(reports[0].second, "none.png");
  EXPECT_EQ(mask_.MaskHandles.at("none.png"), -1);
  // Recorded where they were asked for, so a rebuild tries the file again.
  EXPECT_EQ(mask_.Commands.size(), 3u);
  EXPECT_EQ(mask_.Commands[1], (Entry{0, 0, 0}));
  // The rebuild forgets that attempt and tries the file once more, giving one report for the two
  // entries that name it.
  mask_.Rebuild();
  EXPECT_EQ(TakeReportedErrorsForTest().size(), 1u);
}

}  // namespace
