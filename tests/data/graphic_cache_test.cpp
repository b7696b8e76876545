// The graphic cache: loads by name with divisions, reloads after a restore, clear, and
// the divided loads outside the cache.
#include "data/graphic_cache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/data_folder.h"
#include "base/error_report.h"
#include "base/test_play_mode.h"
#include "catalogue/localize.h"
#include "platform/graphics.h"
#include "platform/graphics_testing.h"
#include "support/image_files.h"
#include "support/temp_folder.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;

std::string Png(int width, int height, uint32_t colour) {
  return test_support::PngFile(std::vector<uint32_t>(static_cast<size_t>(width) * height, colour), width,
                               height);
}

// The cache, the data folder, the language, the test play mode and the list of reports are global,
// so both ends of a test put them in a known state. Language 0 gives the Japanese texts that the
// tests compare. Taking the reports empties the list, which lets a test count only its own.
class GraphicCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::testing::ResetGraphics();
    ClearGraphicCache();
    data_folder_ = DataFolder;
    // The closing slash is needed because file names are appended to the folder as they are.
    DataFolder = folder_ / "Data/";
    LanguageIndex = 0;
    TestPlayMode = 0;
    TakeReportedErrorsForTest();
  }
  void TearDown() override {
    // The cache goes first, while the images behind its handles still exist; the graphics reset
    // comes last.
    ClearGraphicCache();
    DataFolder = data_folder_;
    LanguageIndex = 1;
    TestPlayMode = 0;
    TakeReportedErrorsForTest();
    platform::testing::ResetGraphics();
  }
  void Write(const std::string& name, const std::string& bytes) { folder_.Write("Data/" + name, bytes); }
  // The path is name to index, then index to handle list; at() throws for a name that is not
  // cached. The reference follows the live list, so tests that compare across a reload or a clear
  // take a copy.
  static const std::vector<int32_t>& Handles(const std::string& name) {
    return GraphicCache.HandleLists.at(GraphicCache.IndexByName.at(name));
  }
  // A deleted handle gives a width of -1, which is how the tests see that an image is gone.
  static std::pair<int, int> Size(int handle) {
    int w = -1, h = -1;
    platform::GetImageSize(handle, &w, &h);
    return {w, h};
  }

  test_support::TempFolder folder_;
  std::string data_folder_;
};

TEST_F(GraphicCacheTest, DivisionsCellsAndTheFirstLoadWins) {
  Write("chara.png", Png(96, 192, kRed));
  // Mode 1 reads the two numbers as a cell size, not as columns and rows: 96 / 32 = 3 columns and
  // 192 / 48 = 4 rows. The list holds the whole image first and then the 12 cells, 13 handles in
  // all.
  ASSERT_TRUE(LoadGraphic(32, 48, 1, "chara.png"));
  const std::vector<int32_t>& handles = Handles("chara.png");
  ASSERT_EQ(handles.size(), 13u);
  EXPECT_EQ(GraphicCache.Columns[0], 3);
  EXPECT_EQ(GraphicCache.Rows[0], 4);
  EXPECT_EQ(Size(handles[0]), (std::pair{96, 192}));
  EXPECT_EQ(Size(handles[12]), (std::pair{32, 48}));
  // Asked again with another division: cached as it was.
  EXPECT_TRUE(LoadGraphic(1, 1, 0, "chara.png"));
  EXPECT_EQ(Handles("chara.png").size(), 13u);
  EXPECT_EQ(GraphicCache.IndexByName.size(), 1u);
  // An empty name loads nothing and is no failure.
  EXPECT_TRUE(LoadGraphic(1, 1, 0, ""));
  EXPECT_EQ(GraphicCache.IndexByName.size(), 1u);
}

TEST_F(GraphicCacheTest, CellsRoundDownAndImpossibleDivisionsAreClamped) {
  struct Case {
    int32_t columns, rows, cell_size_mode;
    int32_t want_columns, want_rows;
    int cell_width, cell_height;
  };
  // Mode 0 takes columns and rows, kept between 1 and the image's pixels: 22 / 3 gives cells 7
  // wide, using 21 of 22 pixels. Mode 1 divides the image by the cell size and falls back to 1
  // where the cell is 0 or larger than the image: for {0, 5} that is one column and 10 / 5 = 2
  // rows.
  const Case cases[] = {
      {3, 2, 0, 3, 2, 7, 5},      // the right-most pixel is lost
      {0, -2, 0, 1, 1, 22, 10},   // no cells asked for: the whole image
      {40, 1, 0, 22, 1, 1, 10},   // more columns than pixels: cells of one pixel
      {0, 5, 1, 1, 2, 22, 5},     // a cell width of 0
      {30, 20, 1, 1, 1, 22, 10},  // cells larger than the image
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "odd" + std::to_string(n++) + ".png";
    Write(name, Png(22, 10, kBlue));
    SCOPED_TRACE(name);
    ASSERT_TRUE(LoadGraphic(c.columns, c.rows, c.cell_size_mode, name));
    const int32_t index = GraphicCache.IndexByName.at(name);
    EXPECT_EQ(GraphicCache.Columns[index], c.want_columns);
    EXPECT_EQ(GraphicCache.Rows[index], c.want_rows);
    const std::vector<int32_t>& handles = Handles(name);
    ASSERT_EQ(handles.size(), static_cast<size_t>(1 + c.want_columns * c.want_rows));
    // The last handle is a cell even for a 1 x 1 division, since the whole image has its own entry
    // in front.
    EXPECT_EQ(Size(handles.back()), (std::pair{c.cell_width, c.cell_height}));
  }
}

TEST_F(GraphicCacheTest, MissingAndUnreadableFilesAreReportedAndNotCached) {
  EXPECT_FALSE(LoadGraphic(1, 1, 0, "none.png"));
  auto reports = TakeReportedErrorsForTest();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first, "■LoadGraphic error:以下のファイルが見つかりません");
  EXPECT_EQ(reports[0].second, "■エラー:「" + DataFolder + "none.png」が見つかりません\n");
  EXPECT_EQ(reports[0].third, "ファイル読み込みエラー　※このままプレイを続行すると強制終了の恐れがあります");

  // Both files hold the same bytes, so only the extension can explain the different reports; the
  // mixed case of "Mp4" must still count as a video.
  Write("clip.Mp4", "not an image");
  Write("broken.png", "not an image");
  EXPECT_FALSE(LoadGraphic(1, 1, 0, "clip.Mp4"));
  EXPECT_FALSE(LoadGraphic(1, 1, 0, "broken.png"));
  reports = TakeReportedErrorsForTest();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].first, "■LoadGraphic error:動画ファイルは読み込めません");
  EXPECT_EQ(reports[0].second, "clip.Mp4");
  EXPECT_EQ(reports[1].first, "【アクセスエラー】ファイルにアクセスできませんでした。 ");
  EXPECT_EQ(reports[1].third, "broken.png");
  EXPECT_TRUE(GraphicCache.IndexByName.empty());

  // A later call tries again.
  Write("none.png", Png(4, 4, kRed));
  EXPECT_TRUE(LoadGraphic(1, 1, 0, "none.png"));
}

TEST_F(GraphicCacheTest, ReloadKeepsHandlesInModeZeroAndMakesNewOnesInModeOne) {
  Write("skin.png", Png(8, 4, kRed));
  ASSERT_TRUE(LoadGraphic(2, 1, 0, "skin.png"));
  // A copy, because the reload works on the list that Handles refers to.
  const std::vector<int32_t> before = Handles("skin.png");

  Write("skin.png", Png(8, 4, kBlue));
  // Mode 0 puts new pixels behind the old handles, so code that kept a handle goes on drawing with
  // it.
  ReLoadGraphic(0);
  EXPECT_EQ(Handles("skin.png"), before);
  // The cells share the whole image's pixels, so they show the new file too.
  EXPECT_EQ(platform::testing::ReadImagePixels(before[2]).front(), kBlue);

  Write("skin.png", Png(12, 4, kRed));
  // Mode 1 makes new images from the stored 2 x 1 division, so the wider file gives cells of 12 /
  // 2 = 6 pixels.
  ReLoadGraphic(1);
  const std::vector<int32_t> after = Handles("skin.png");
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(Size(after[1]), (std::pair{6, 4}));  // the stored division, derived again
  for (int32_t handle : before) {
    // A new image may be given the number of a deleted one, so only old handles missing from the
    // new list must be dead.
    if (std::find(after.begin(), after.end(), handle) == after.end()) {
      EXPECT_EQ(Size(handle).first, -1);
    }
  }
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

TEST_F(GraphicCacheTest, ReloadOfAFileThatHasGoneReportsItAndKeepsItsHandles) {
  Write("gone.png", Png(4, 4, kRed));
  ASSERT_TRUE(LoadGraphic(1, 1, 0, "gone.png"));
  const std::vector<int32_t> before = Handles("gone.png");
  std::remove((folder_ / "Data/gone.png").c_str());
  // Mode 1 would normally replace the handles, so keeping them shows that the old images are not
  // deleted when there is no file to replace them.
  ReLoadGraphic(1);
  EXPECT_EQ(Handles("gone.png"), before);
  EXPECT_EQ(Size(before[0]), (std::pair{4, 4}));
  auto reports = TakeReportedErrorsForTest();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first,
            "■ReLoadGraphic error:ファイル " + DataFolder + "gone.png が見つかりません\ngone.png");
  EXPECT_EQ(reports[0].second, "ファイル読み込みエラー");
}

TEST_F(GraphicCacheTest, ClearDeletesEveryHandle) {
  Write("a.png", Png(4, 4, kRed));
  ASSERT_TRUE(LoadGraphic(2, 2, 0, "a.png"));
  // A copy again: the clear destroys the list itself, and the five handles are still needed to ask
  // whether their images are gone.
  const std::vector<int32_t> handles = Handles("a.png");
  EXPECT_TRUE(ClearGraphicCache());
  EXPECT_TRUE(GraphicCache.IndexByName.empty());
  EXPECT_TRUE(GraphicCache.HandleLists.empty());
  for (int32_t handle : handles) EXPECT_EQ(Size(handle).first, -1);
}

TEST_F(GraphicCacheTest, DividedLoadsOutsideTheCache) {
  Write("cursor.png", Png(16, 8, kRed));
  // The 99 is a marker: a divided load must replace the list, not append to it, and an undivided
  // one must leave it as it is.
  std::vector<int32_t> cells{99};
  int32_t whole = LoadDividedGraphic(2, 1, &cells, 0, "cursor.png");
  ASSERT_GT(whole, 0);
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(cells[0], whole);
  EXPECT_EQ(Size(cells[2]), (std::pair{8, 8}));
  // These handles are not in the cache, so clearing it does not delete them; they are the caller's
  // to release.
  EXPECT_TRUE(GraphicCache.IndexByName.empty());

  // Undivided: the list is left alone. Test play reads the bytes itself.
  TestPlayMode = 1;
  cells = {99};
  EXPECT_GT(LoadDividedGraphic(1, 1, &cells, 0, "cursor.png"), 0);
  EXPECT_EQ(cells, std::vector<int32_t>{99});

  // The result tells the failures apart: -4 for an empty name, 0 for a missing file and -1 for a
  // file that is no image. The list may be null here, even with a division, because these calls
  // stop before there are cells to store.
  EXPECT_EQ(LoadDividedGraphic(1, 1, nullptr, 0, ""), -4);
  // A fourth argument of 1 keeps a missing file quiet, for callers that only try a name; the same
  // call with 0 below reports it.
  EXPECT_EQ(LoadDividedGraphic(3, 2, nullptr, 1, "none.png"), 0);
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
  EXPECT_EQ(LoadDividedGraphic(3, 2, nullptr, 0, "none.png"), 0);
  Write("junk.png", "not an image");
  EXPECT_EQ(LoadDividedGraphic(3, 2, &cells, 0, "junk.png"), -1);
  auto reports = TakeReportedErrorsForTest();
  // One report for the missing file asked for with 0 and one for the unreadable file; the earlier
  // calls added none.
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].first, "■ファイル " + DataFolder + "none.png (分割 3,2)が見つかりません\n");
  EXPECT_EQ(reports[0].second, "ファイル読み込みエラー");
  EXPECT_EQ(reports[1].first, "【ERROR】 ファイル[ junk.png ]が正常に読み込めませんでした。");
}

}  // namespace
