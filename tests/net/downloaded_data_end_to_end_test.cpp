// The real program, headless, on a copy of the demo game whose far view an earlier run
// downloaded anew: the new image shows from the first frames and the download folder
// is gone.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/internal/image_codecs.h"
#include "support/demo_game_writer.h"
#include "support/demo_map_writer.h"
#include "support/image_files.h"
#include "support/temp_folder.h"

namespace {

// Writes a demo game, puts a plain green PNG into its download folder and runs the game binary
// through the shell for ten frames. The screenshot from that run is then decoded and sampled in
// the columns of the map's hole, where the far view shows through. Green there means the
// downloaded image replaced the old one before drawing began.
constexpr int kT = 32;
constexpr int kScrollX = 16;
constexpr uint32_t kGreen = 0xFF20E020;

TEST(DownloadedDataEndToEnd, DownloadedFarViewShowsAtTheNextStart) {
  const char* bin = std::getenv("GAME_BINARY_DIR");
  // Without the folder of the built binary there is nothing to launch, so the test is skipped and
  // does not fail.
  if (!bin) GTEST_SKIP() << "GAME_BINARY_DIR not set";
  test_support::TempFolder folder;
  ASSERT_TRUE(testsupport::WriteDemoGame(folder.path()));
  const std::vector<uint32_t> green(static_cast<size_t>(testsupport::kDemoFarImageWidth) *
                                        testsupport::kDemoFarImageHeight,
                                    kGreen);
  folder.Write(std::string("Data/_NetDownloadData/") + testsupport::kDemoPanoramaFile,
               test_support::PngFile(green, testsupport::kDemoFarImageWidth, testsupport::kDemoFarImageHeight));
  // A run that hangs is ended by timeout after 120 seconds with a non-zero status, which the exit
  // check below catches.
  const std::string command = "cd " + folder.path() +
                              " && ZELT_VIDEO=headless ZELT_AUDIO=null ZELT_CLOCK=frames "
                              "ZELT_EXIT_AFTER_FRAMES=10 ZELT_SCREENSHOT=" +
                              (folder / "shot.png") + " timeout 120 " + bin + "/Game --game " + folder.path() + " > " +
                              (folder / "log.txt") + " 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << folder.Read("log.txt");
  ASSERT_EQ(WEXITSTATUS(status), 0) << folder.Read("log.txt");
  EXPECT_FALSE(std::filesystem::exists(folder / "Data/_NetDownloadData"));

  const std::string png = folder.Read("shot.png");
  platform::internal::DecodedImage frame;
  ASSERT_TRUE(platform::internal::DecodePng(reinterpret_cast<const uint8_t*>(png.data()), png.size(), &frame));
  ASSERT_EQ(frame.width, 640);
  for (int column = testsupport::kDemoHoleFirstColumn; column <= testsupport::kDemoHoleLastColumn; ++column) {
    // Samples row 48, the middle of the second tile row. The scroll moves the map 16 pixels left,
    // so a column 3 would be read at x = 3 * 32 + 16 - 16 = 96.
    const uint32_t p = frame.pixels[static_cast<size_t>((kT + kT / 2) * frame.width + column * kT + kT / 2 - kScrollX)];
    const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
    SCOPED_TRACE(testing::Message() << column << ": " << r << " " << g << " " << b);
    // kGreen has the channels 32, 224 and 32, a gap of 192, so a margin of 60 also accepts a shade
    // that is not exact.
    EXPECT_GT(g, r + 60);
    EXPECT_GT(g, b + 60);
  }
}

}  // namespace
