// Loading picture images through the shared cache: sharing, divisions, the release at
// the frame's end, reloads of captures, failures and the movie fields.
#include <chrono>
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "data/archive_file_system.h"
#include "picture_fixture.h"
#include "support/archive_writer.h"
#include "support/unreadable_files.h"

namespace picture_test {
namespace {

using PictureImageCacheTest = PictureTest;

// The cache key is the name together with the divisions, so three pictures of one file give two
// entries: 1 x 1, used twice, and 2 x 1.
TEST_F(PictureImageCacheTest, SameNameAndDivisionsShareOneEntry) {
  File("a.png", Png(16, 8));
  ASSERT_TRUE(Add(1, "a.png").LoadSource(1, 1, "a.png"));
  ASSERT_TRUE(Add(2, "a.png").LoadSource(1, 1, "a.png"));
  ASSERT_TRUE(Add(3, "a.png").LoadSource(2, 1, "a.png"));
  EXPECT_EQ(PictureImageCache.Size(), 2);
  // Pictures are looked up again by number because a later Add can move the records and leave
  // earlier references dangling.
  EXPECT_EQ(At(1).imageHandle, At(2).imageHandle);
  EXPECT_EQ(At(1).divisionHandles, At(2).divisionHandles);
  EXPECT_NE(At(3).imageHandle, At(1).imageHandle);
  EXPECT_EQ(At(3).divisionHandles.size(), 2u);
  EXPECT_EQ(At(3).cellWidth, 8);
  EXPECT_EQ(At(3).cellHeight, 8);
  // The private copy is made of the whole image.
  EXPECT_EQ(At(3).imageWidth, 16);
  EXPECT_EQ(At(3).imageHeight, 8);
  EXPECT_EQ(At(3).divisionsX, 2);
  EXPECT_EQ(At(3).shapeKind, -1);
}

TEST_F(PictureImageCacheTest, CellSizesOldSizesAndImpossibleDivisions) {
  File("a.png", Png(8, 6));
  File("wide.png", Png(20, 10));
  Game_Picture& p = Add(1, "a.png");
  // Divisions of zero or less are no error: no cells are cut and the cell size is that of the
  // whole image.
  ASSERT_TRUE(p.LoadSource(0, -2, "a.png"));
  EXPECT_TRUE(p.divisionHandles.empty());
  EXPECT_EQ(p.cellWidth, 8);
  EXPECT_EQ(p.cellHeight, 6);
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());

  ASSERT_TRUE(p.LoadSource(10, 1, "wide.png"));
  // A successful load moves the former cell size, 8 x 6, to the start fields before storing the
  // new one, 20 / 10 = 2 wide.
  EXPECT_EQ(p.cellWidthStart, 8);
  EXPECT_EQ(p.cellHeightStart, 6);
  EXPECT_EQ(p.cellWidth, 2);

  // Ten columns do not fit in 8 pixels, as 8 / 10 gives cells of width 0. The load still succeeds,
  // but it reports the problem and falls back to one cell holding the whole image.
  ASSERT_TRUE(p.LoadSource(10, 1, "a.png"));
  const std::vector<ReportedError> reports = TakeReportedErrorsForTest();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first, "分割数が画像サイズより大きすぎます！ 横10分割 縦1分割  サイズX=8 Y=6");
  EXPECT_EQ(reports[0].third, "");
  EXPECT_EQ(p.divisionsX, 1);
  EXPECT_EQ(p.divisionsY, 1);
  EXPECT_EQ(p.divisionHandles.size(), 1u);
  EXPECT_EQ(Size(p.divisionHandles[0]), (std::pair{8, 6}));
  // The entry stays under the asked divisions: a second show reuses it silently.
  Game_Picture again;
  ASSERT_TRUE(again.LoadSource(10, 1, "a.png"));
  EXPECT_EQ(again.divisionsX, 1);
  EXPECT_EQ(again.imageHandle, p.imageHandle);
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

TEST_F(PictureImageCacheTest, ReleaseAtTheFrameEnd) {
  File("a.png", Png(4, 4));
  File("b.png", Png(4, 4));
  // Taken before any load, so that the last check can show that every image made here was freed.
  const int empty = platform::ImageCount();
  // Add runs before the argument that calls At(n), since C++17 evaluates the object of a call
  // before its arguments. Pictures 1 and 2 share a.png and picture 3 has b.png.
  for (int32_t n : {1, 2, 3}) ASSERT_TRUE(Add(n, n == 3 ? "b.png" : "a.png").LoadSource(1, 1, At(n).sourceName));

  // One of two users erased: the other still shows the image.
  Erase(1);
  // Erasing only marks the picture and queues its name; the update removes the record and decides
  // about the image. Picture 2 still uses a.png, so both entries stay, yet the queue is emptied.
  PictureList.Update();
  EXPECT_EQ(PictureImageCache.Size(), 2);
  EXPECT_TRUE(PictureImageCache.pendingRelease.empty());
  EXPECT_TRUE(PictureImageCache.lastEraser.empty());

  // The picture that gave a name up is not counted, whatever it shows.
  PictureImageCache.pendingRelease.insert("b.png");
  // Picture 3 still shows b.png, but as the recorded eraser it is left out of the count, so no
  // user remains and the entry goes.
  PictureImageCache.lastEraser["b.png"] = 3;
  PictureList.Update();
  EXPECT_EQ(PictureImageCache.Find("b.png", 1, 1), -1);

  // The last user erased: every division of the name goes.
  Game_Picture other;
  // This picture is outside the live list, so it does not count as a user. It only adds a second
  // entry, 2 x 2, under the same name.
  ASSERT_TRUE(other.LoadSource(2, 2, "a.png"));
  Erase(2);
  PictureList.Update();
  EXPECT_EQ(PictureImageCache.Size(), 0);
  EXPECT_TRUE(PictureList.records.size() == 1u && PictureList.records[0].number == 3);
  EXPECT_EQ(PictureList.count, 1);
  PictureList.records.clear();
  // The picture `other` is still in scope with its handles, which shows that holding shared
  // handles does not keep the images alive.
  EXPECT_EQ(platform::ImageCount(), empty);
}

TEST_F(PictureImageCacheTest, ANameGivenUpBeforeAClearIsNotReleasedAfterANewLoad) {
  File("a.png", Png(4, 4));
  ASSERT_TRUE(Add(1, "a.png").LoadSource(1, 1, "a.png"));
  Erase(1);
  // A save is loaded within the frame: the list and the cache are cleared, and the
  // loaded picture shows the name again.
  PictureList.Clear(true);
  ASSERT_TRUE(Add(1, "a.png").LoadSource(1, 1, "a.png"));
  PictureList.Update();
  ASSERT_EQ(PictureImageCache.Size(), 1);
  EXPECT_EQ(Size(At(1).imageHandle), (std::pair{4, 4}));
}

TEST_F(PictureImageCacheTest, FailuresLeaveThePictureUnchanged) {
  File("a.png", Png(4, 4));
  File("broken.png", "not an image");
  struct Case {
    std::string name;
    std::string second;  // "" when nothing is reported
  };
  const std::string path = DataFolderPath;
  // An empty name and the error marker fail silently. An unknown name in angle brackets is treated
  // as a file name and reported as missing.
  const std::vector<Case> cases = {
      {"missing.png", path + "missing.png が見つかりません"},
      {"", ""},
      {"<<ERROR>>", ""},
      {"<OTHER>", path + "<OTHER> が見つかりません"},
      {"broken.png", path + "broken.png を読み込みましたが画像データにできませんでした。メモリ不足の疑いがあります。"},
  };
  Game_Picture p;
  ASSERT_TRUE(p.LoadSource(1, 1, "a.png"));
  // A copy of the loaded picture, against which each failed load is compared. The start size
  // matters as well, because a successful load would have overwritten it.
  const Game_Picture before = p;
  const int images = platform::ImageCount();
  for (const Case& c : cases) {
    EXPECT_FALSE(p.LoadSource(1, 1, c.name)) << c.name;
    const std::vector<ReportedError> reports = TakeReportedErrorsForTest();
    if (c.second.empty()) {
      EXPECT_TRUE(reports.empty()) << c.name;
    } else {
      ASSERT_EQ(reports.size(), 1u) << c.name;
      EXPECT_EQ(reports[0].first, "【ピクチャ表示】ファイル読み込みエラー");
      EXPECT_EQ(reports[0].second, c.second);
    }
    EXPECT_EQ(p.imageHandle, before.imageHandle);
    EXPECT_EQ(p.divisionHandles, before.divisionHandles);
    EXPECT_EQ(p.cellWidthStart, before.cellWidthStart);
    EXPECT_EQ(p.movieLoop, before.movieLoop);
  }
  // A failed load leaves no entry behind, so only a.png is cached, and the unreadable file leaves
  // no image either.
  EXPECT_EQ(PictureImageCache.Size(), 1);
  EXPECT_EQ(platform::ImageCount(), images);
}

// Start-up installs the archive layer, through which every picture is found and read.
// A pipe or a huge sparse file in a picture's place is reported at once as the missing
// file it is, and the script goes on; an ordinary and an archived picture beside them
// load, and an empty file is found but is no image. Test play reads still images whole,
// so both loaders are asked.
TEST_F(PictureImageCacheTest, PipesAndHugeFilesUnderTheArchiveLayerAreMissingFiles) {
  const std::string png = Png(4, 2);
  const std::vector<uint8_t> packed = archive_test::BuildArchive({{"packed.png", {png.begin(), png.end()}}});
  // The archive goes to the top of the game folder, not into the data folder where File writes.
  // Its extension has to match the one set below.
  folder_.Write("Data.zelt", std::string(packed.begin(), packed.end()));
  File("plain.png", png);
  File("empty.png", "");
  const std::vector<std::string> pipes = {DataFolderPath + "title.png"};
  ASSERT_TRUE(test_support::MakePipe(pipes[0]));
  ASSERT_TRUE(
      test_support::MakeSparseFile(DataFolderPath + "huge.png", png, test_support::kHugeSparseFileBytes));
  data::SetArchiveExtension("zelt");
  data::SetUseArchives(true);
  const std::string missing = " が見つかりません";
  const std::string no_image =
      " を読み込みましたが画像データにできませんでした。メモリ不足の疑いがあります。";
  const std::vector<std::pair<std::string, std::string>> cases = {{"title.png", missing},
                                                                  {"huge.png", missing},
                                                                  {"empty.png", no_image},
                                                                  {"plain.png", ""},
                                                                  {"packed.png", ""}};
  // The peak never falls, so its growth afterwards bounds the extra memory the loads needed at any
  // one time.
  const uint64_t peak_before = test_support::PeakResidentBytes();
  const bool in_time = test_support::FinishesWithin(
      std::chrono::seconds(10),
      [&] {
        for (int test_play : {0, 1}) {
          TestPlayMode = test_play;
          for (const auto& [name, report] : cases) {
            SCOPED_TRACE(name + (test_play ? " in test play" : ""));
            Game_Picture picture;
            // An empty report text marks the files that must load.
            EXPECT_EQ(picture.LoadSource(1, 1, name), report.empty());
            const std::vector<ReportedError> reports = TakeReportedErrorsForTest();
            if (report.empty()) {
              EXPECT_TRUE(reports.empty());
              EXPECT_EQ(picture.cellWidth, 4);
            } else {
              // A failed ASSERT here returns from the lambda only, so the archive settings below
              // are still restored.
              ASSERT_EQ(reports.size(), 1u);
              EXPECT_EQ(reports[0].second, DataFolderPath + name + report);
            }
          }
          // Without this the second pass would find plain.png and packed.png in the cache and
          // never reach the other loader.
          PictureImageCache.Clear();
        }
      },
      pipes);
  // The archive settings are global and the fixture does not reset them, so they are undone before
  // the final checks.
  data::SetUseArchives(false);
  data::ArchiveFs_CloseUnused(true);
  data::SetArchiveExtension("");
  EXPECT_TRUE(in_time) << "a picture load waited on a pipe";
  // Reading the huge file whole would raise the peak by about its full size, well over this
  // quarter.
  EXPECT_LT(test_support::PeakResidentBytes() - peak_before, test_support::kHugeSparseFileBytes / 4);
}

TEST_F(PictureImageCacheTest, TestPlayReadsStillImagesFromMemory) {
  // The base fixture sets the mode back to 0. The cells must come out as they do from a normal
  // load: 6 / 3 = 2 pixels wide.
  TestPlayMode = 1;
  File("a.png", Png(6, 2));
  Game_Picture p;
  ASSERT_TRUE(p.LoadSource(3, 1, "a.png"));
  EXPECT_EQ(p.divisionHandles.size(), 3u);
  EXPECT_EQ(p.cellWidth, 2);
}

TEST_F(PictureImageCacheTest, CapturesAndTheirReload) {
  SystemState.FullCaptureImage = platform::MakeScreen(4, 2, true);
  platform::testing::WriteImagePixels(SystemState.FullCaptureImage, std::vector<uint32_t>(8, kRed));
  Game_Picture& p = Add(1, "<SCREENSHOT>");
  p.screenshotKind = 2;
  ASSERT_TRUE(p.LoadSource(1, 1, "<SCREENSHOT>"));
  // The picture shows the capture's own handle, not a copy of it.
  EXPECT_EQ(p.imageHandle, SystemState.FullCaptureImage);
  At(1).filters = {{3, 0, 0, 0, 0}};
  // Filter 3 inverts: red FF0000 becomes 00FFFF. The result lands in a private copy, to which the
  // division handles then point.
  At(1).ApplyFilter(At(1).filters[0]);
  EXPECT_EQ(platform::testing::ReadImagePixels(At(1).divisionHandles[0])[0], 0xFF00FFFFu);

  // A new capture: the system state's old image goes with the cache entry.
  SystemState.FullCaptureImage = platform::MakeScreen(4, 2, true);
  platform::testing::WriteImagePixels(SystemState.FullCaptureImage, std::vector<uint32_t>(8, kBlue));
  const int images = platform::ImageCount();
  // Names are matched without regard to case.
  EXPECT_TRUE(PictureList.ReloadImage("<screenshot>"));
  EXPECT_EQ(platform::ImageCount(), images - 1);
  const Game_Picture& now = At(1);
  // While a private copy is shown, the shared handle is kept in the saved field.
  EXPECT_EQ(now.savedImageHandle, SystemState.FullCaptureImage);
  EXPECT_NE(now.privateScreen, -1);
  EXPECT_EQ(now.filters.size(), 1u);
  ASSERT_EQ(now.divisionHandles.size(), 1u);
  // The kept filter is applied again to the new capture, so blue 0000FF reads as FFFF00, while the
  // capture itself stays blue.
  EXPECT_EQ(platform::testing::ReadImagePixels(now.divisionHandles[0])[0], 0xFFFFFF00u);
  EXPECT_EQ(platform::testing::ReadImagePixels(SystemState.FullCaptureImage)[0], kBlue);
}

TEST_F(PictureImageCacheTest, ACaptureNotTakenYetGivesAnEmptyEntryUntilItsReload) {
  Game_Picture& p = Add(1, "<MAP_SCREENSHOT>");
  // With no capture taken the load still succeeds and caches an entry without an image. Unlike a
  // missing file, this is not reported.
  ASSERT_TRUE(p.LoadSource(1, 1, "<MAP_SCREENSHOT>"));
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
  EXPECT_EQ(p.imageHandle, -1);
  EXPECT_TRUE(p.divisionHandles.empty());

  SystemState.MapCaptureImage = platform::MakeScreen(6, 6, true);
  PictureList.ReloadImage("<MAP_SCREENSHOT>");
  EXPECT_EQ(At(1).imageHandle, SystemState.MapCaptureImage);
  EXPECT_EQ(At(1).divisionHandles.size(), 1u);
}

TEST_F(PictureImageCacheTest, ReloadKeepsTheDivisionsOfWindowPictures) {
  // A window's division fields hold its size, here 200 x 80, so a reload must take the 3 x 3 cut
  // from the cache entry. Cutting a 12-pixel image into 200 columns would be reported and leave
  // one cell.
  Window(1, "skin.png", 12, 200, 80);
  File("sheet.png", Png(12, 12));
  ASSERT_TRUE(Add(2, "sheet.png").LoadSource(2, 3, "sheet.png"));
  PictureList.ReloadImage("SKIN.PNG");
  PictureList.ReloadImage("sheet.png");
  EXPECT_EQ(At(1).divisionHandles.size(), 9u);
  EXPECT_EQ(At(1).divisionsX, 200);
  EXPECT_EQ(At(1).divisionsY, 80);
  EXPECT_EQ(At(2).divisionHandles.size(), 6u);
  EXPECT_EQ(PictureImageCache.Size(), 2);
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

TEST(PictureMovieVolume, MasterVolumeTable) {
  // The values follow 10000 * (1 - (1 - m / 100)^3): for 50 that is 10000 * (1 - 0.125) = 8750.
  // The master volume is limited to 0 to 100, and this has to happen before any subtraction, or
  // INT_MIN would overflow.
  const std::vector<std::pair<int32_t, int32_t>> cases = {
      {100, 10000}, {90, 9990}, {50, 8750}, {0, 0}, {150, 10000}, {-50, 0}, {2000, 10000}, {INT_MIN, 0}};
  for (const auto& [master, volume] : cases) EXPECT_EQ(MovieStartVolume(master), volume) << master;
}

TEST_F(PictureImageCacheTest, StillImagesTakeTheMovieFieldsOnlyWhenLoaded) {
  for (const char* name : {"a_loop.png", "b_LOOP.png", "c_Loop.png"}) File(name, Png(2, 2));
  // Only the all-lower and all-upper spellings of the suffix switch looping on; the mixed one does
  // not.
  const std::vector<std::pair<std::string, int32_t>> cases = {{"a_loop.png", 1}, {"b_LOOP.png", 1}, {"c_Loop.png", 0}};
  for (const auto& [name, loop] : cases) {
    Game_Picture p;
    ASSERT_TRUE(p.LoadSource(1, 1, name));
    EXPECT_EQ(p.movieLoop, loop) << name;
    EXPECT_EQ(p.isMovie, 0);
    EXPECT_EQ(p.moviePosition, 0);
    EXPECT_EQ(p.moviePlaying, 1);
  }
  // A cache hit restarts nothing.
  Game_Picture hit;
  // Values a fresh load would not leave, so that any reset on the cache hit would show. Only the
  // loop flag is set on a hit.
  hit.moviePosition = 777;
  hit.moviePlaying = 0;
  hit.movieVolume = 40;
  hit.movieSpeed = 300;
  ASSERT_TRUE(hit.LoadSource(1, 1, "a_loop.png"));
  EXPECT_EQ(hit.movieLoop, 1);
  EXPECT_EQ(hit.moviePosition, 777);
  EXPECT_EQ(hit.moviePlaying, 0);
  EXPECT_EQ(hit.movieVolume, 40);
  EXPECT_EQ(hit.movieSpeed, 300);
}

TEST_F(PictureImageCacheTest, MovieFilesFailAsNoImageForNow) {
  // The bytes begin like an Ogg file but hold no stream, so the file is found and read, then
  // reported as no image rather than as missing.
  File("intro.ogv", "OggS not decoded yet");
  Game_Picture p;
  EXPECT_FALSE(p.LoadSource(1, 1, "intro.ogv"));
  const std::vector<ReportedError> reports = TakeReportedErrorsForTest();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].second.find("画像データにできませんでした"), std::string::npos);
}

}  // namespace
}  // namespace picture_test
