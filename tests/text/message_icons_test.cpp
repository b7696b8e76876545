// Message icons in a game folder: from the icon list file (loose or in an archive) or
// from loose icon files, with their sizes, and reloaded without leaving images behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/data_folder.h"
#include "base/error_report.h"
#include "base/test_play_mode.h"
#include "data/archive_file_system.h"
#include "platform/fonts.h"
#include "platform/graphics.h"
#include "platform/graphics_testing.h"
#include "support/archive_writer.h"
#include "support/data_file_writer.h"
#include "support/icon_list_writer.h"
#include "support/image_files.h"
#include "support/temp_folder.h"
#include "text/game_font_cache.h"

namespace {

// Runs FontCache.LoadIcons on real PNG files in a temporary folder, or on an archive beside it,
// and checks what it leaves in the icon tables, the image count and the error report. The fixture
// points the global DataFolder at the temporary folder before each test and puts the old value
// back afterwards. Within a test the icons that should load differ in size, so a recorded size
// tells which file filled a number.
std::string Png(int width, int height) {
  return test_support::PngFile(std::vector<uint32_t>(static_cast<size_t>(width) * height, 0xFF20A040u), width,
                               height);
}

class MessageIconsTest : public ::testing::Test {
 protected:
  // The cache, the folder and the report log are globals that the tests share, so each test starts
  // with a new cache and an emptied log. The old folder is saved before it is replaced, because
  // TearDown needs it.
  void SetUp() override {
    platform::testing::ResetGraphics();
    data_folder_ = DataFolder;
    DataFolder = folder_ / "Data/";
    TestPlayMode = 0;
    FontCache = Game_FontCache();
    TakeReportedErrorsForTest();
  }
  void TearDown() override {
    // The cache is renewed before the fonts are deleted, so it keeps no handle to a font that is
    // gone.
    FontCache = Game_FontCache();
    platform::DeleteAllFontHandles();
    DataFolder = data_folder_;
    TakeReportedErrorsForTest();
    platform::testing::ResetGraphics();
  }
  void Write(const std::string& name, const std::string& bytes) { folder_.Write("Data/BasicData/" + name, bytes); }
  // at() throws for a number outside the size tables, so a table that is too short fails the test
  // instead of being read past its end.
  static std::pair<int, int> Recorded(int number) {
    return {FontCache.IconWidths.at(number), FontCache.IconHeights.at(number)};
  }
  // Both values start at -1, which no image has as a size; the reload test takes that pair as the
  // sign of a deleted handle.
  static std::pair<int, int> SizeOf(int handle) {
    int w = -1, h = -1;
    platform::GetImageSize(handle, &w, &h);
    return {w, h};
  }

  test_support::TempFolder folder_;
  std::string data_folder_;
};

TEST_F(MessageIconsTest, ListFileLinesGiveNumbersFromTheirFifthToEighthCharacters) {
  Write("icon0001.png", Png(2, 3));
  Write("icon0001b.png", Png(4, 5));
  Write("Icon0002.png", Png(6, 7));
  Write("sub/icon12.png", Png(8, 9));
  // This file exists, so reading on after the NUL byte would load it and stretch the handle table
  // to ten entries.
  Write("icon0009.png", Png(1, 1));
  Write("icon0005.png", Png(1, 1));
  // The list mixes both line ends and has lines too short to hold a number. In "icon0001b.png" the
  // fifth to eighth characters are "0001", so it names icon 1 again; in "icon-005.png" they are
  // "-005". The last part needs its length of 14 (NUL, 12 characters, line feed), since a string
  // made from the bare literal would stop at the NUL.
  const std::string list =
      testsupport::IconListFile({"icon0001.png", "", "ab", "Icon0002.png", "icon-005.png", "icon0001b.png"}, "\r\n") +
      testsupport::IconListFile({"sub/icon12.png", "icon0003.png"}, "\n", /*last_line_end=*/false) +
      std::string("\0icon0009.png\n", 14);
  Write("EncodedIconList.xxxxx", list);
  FontCache.LoadIcons();

  // Icons 0 to 2 only: icon 3's file is missing, the negative line is skipped and
  // nothing after the NUL byte is read.
  ASSERT_EQ(FontCache.IconHandles.size(), 3u);
  EXPECT_EQ(FontCache.IconWidths.size(), 10000u);
  EXPECT_EQ(FontCache.IconHeights.size(), 10000u);
  // The later line for icon 1 wins; in "sub/icon12.png" the number is read from
  // "icon", which gives 0.
  EXPECT_EQ(SizeOf(FontCache.IconHandles[1]), (std::pair{4, 5}));
  EXPECT_EQ(Recorded(1), (std::pair{4, 5}));
  EXPECT_EQ(Recorded(2), (std::pair{6, 7}));
  EXPECT_EQ(Recorded(0), (std::pair{8, 9}));
  // The overwritten image of icon 1 is not left loaded.
  EXPECT_EQ(platform::ImageCount(), 3);
  // Only the missing file is reported; the empty, short and negative lines pass silently.
  const std::vector<ReportedError> reports = TakeReportedErrorsForTest();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].first.find("icon0003.png"), std::string::npos) << reports[0].first;
}

TEST_F(MessageIconsTest, LooseFilesOfThreeOrFourDigitsWithoutAListFile) {
  Write("icon005.png", Png(3, 3));
  Write("ICON0005.PNG", Png(4, 4));  // four digits below 1,000: not taken
  Write("Icon1234.png", Png(5, 6));
  Write("icon7.png", Png(7, 8));     // "?" also matches nothing before the dot
  // Again four digits below 1,000, so entry 999 must keep the handle 0 although the table reaches
  // past it.
  Write("icon0999.png", Png(9, 9));
  Write("icon12.txt", "not an icon");
  FontCache.LoadIcons();
  // The highest number taken sets the length: entries 0 to 1234, gaps included.
  ASSERT_EQ(FontCache.IconHandles.size(), 1235u);
  EXPECT_EQ(Recorded(5), (std::pair{3, 3}));
  EXPECT_EQ(Recorded(7), (std::pair{7, 8}));
  EXPECT_EQ(Recorded(1234), (std::pair{5, 6}));
  EXPECT_EQ(FontCache.IconHandles[999], 0);
  EXPECT_EQ(platform::ImageCount(), 3);
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

TEST_F(MessageIconsTest, NoListAndNoFilesLeaveAnEmptyTable) {
  FontCache.LoadIcons();
  EXPECT_TRUE(FontCache.IconHandles.empty());
  EXPECT_EQ(FontCache.IconWidths, std::vector<int32_t>(10000, 0));
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

TEST_F(MessageIconsTest, AReloadDeletesThePreviousIconsAndClearsTheFontCache) {
  Write("icon001.png", Png(3, 3));
  Write("icon002.png", Png(4, 4));
  FontCache.LoadIcons();
  // A copy, because the second LoadIcons refills IconHandles and the old handles are still needed
  // for the check below.
  const std::vector<int32_t> first = FontCache.IconHandles;
  ASSERT_EQ(platform::ImageCount(), 2);
  // Creates a font first, so that the checks after the reload have a cached entry to see
  // disappear.
  ASSERT_GE(FontCache.GetHandle(0, 20, 5, 0, 0), 1);

  folder_.Write("Data/BasicData/icon002.png", Png(6, 5));
  FontCache.LoadIcons();
  EXPECT_EQ(platform::ImageCount(), 2);
  for (int32_t handle : first) {
    if (handle > 0) {
      EXPECT_EQ(SizeOf(handle), (std::pair{-1, -1})) << "the old image is deleted";
    }
  }
  EXPECT_EQ(Recorded(2), (std::pair{6, 5}));
  EXPECT_EQ(FontCache.CreationCount, 0);
  EXPECT_EQ(platform::FontHandleCount(), 0);
  EXPECT_EQ(FontCache.Handles[0], std::vector<int32_t>(500, 0));
}

// Archives in use for one test, whatever its outcome.
struct UsingArchives {
  UsingArchives() {
    data::ArchiveFs_CloseUnused(true);
    data::SetArchiveExtension("zelt");
    data::SetArchiveKeyString(std::string_view("icon key"));
    data::SetUseArchives(true);
  }
  // Runs when the local object leaves its scope, also when a failed ASSERT returns from the test
  // early, so the archive settings do not reach later tests.
  ~UsingArchives() {
    data::ArchiveFs_CloseUnused(true);
    data::SetArchiveExtension("");
    data::SetArchiveKeyString(std::nullopt);
    data::SetUseArchives(false);
  }
};

TEST_F(MessageIconsTest, AListFileInsideAnArchiveIsRead) {
  UsingArchives archives;
  auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  archive_test::ArchiveOptions options;
  // Must equal the key string that UsingArchives sets for reading.
  options.key_string = "icon key";
  const std::vector<uint8_t> archive = archive_test::BuildArchive(
      {{testsupport::kIconListPath, bytes(testsupport::IconListFile({"icon0004.png"})), archive_test::Coding::kLz},
       {"BasicData/icon0004.png", bytes(Png(5, 4))}},
      options);
  // The archive stands beside the Data folder, with the same name and the extension set above. No
  // loose file is written, so both the list and the icon must come out of it.
  ASSERT_TRUE(testsupport::WriteFileBytes(folder_ / "Data.zelt", archive));
  FontCache.LoadIcons();
  ASSERT_EQ(FontCache.IconHandles.size(), 5u);
  EXPECT_EQ(Recorded(4), (std::pair{5, 4}));
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

}  // namespace
