// The real program in test play, headless, on the demo game with an input script:
// P shows the demo's two pictures, F7 opens the picture list (a page key, then Ctrl
// leaves), F9 the variable list (decide goes through it), PrintScreen saves a
// screenshot; the run ends by its script and its frames show both lists.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/graphics_testing.h"
#include "support/demo_game_writer.h"
#include "support/demo_map_writer.h"
#include "support/temp_folder.h"

namespace {

constexpr int kFrames = 240;
constexpr uint32_t kHeadingYellow = 0xFFFFFF6Fu;

std::string RunCommand(const test_support::TempFolder& folder, const std::string& bin) {
  return "cd " + folder.path() +
         " && ZELT_VIDEO=headless ZELT_AUDIO=null ZELT_CLOCK=frames ZELT_EXIT_AFTER_FRAMES=" + std::to_string(kFrames) +
         " ZELT_INPUT=" + (folder / "input.txt") + " ZELT_SCREENSHOT_EVERY=1 ZELT_SCREENSHOT_DIR=" +
         (folder / "frames") + " timeout 300 " + bin + "/Game --game " + folder.path() + " Test_Of_Main > " +
         (folder / "log.txt") + " 2>&1";
}

// Whether some pixel of rows top..bottom - 1 has the lists' heading colour.
bool YellowInRows(const std::vector<uint32_t>& pixels, int top, int bottom) {
  for (int y = top; y < bottom; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (pixels[static_cast<size_t>(y) * 640 + x] == kHeadingYellow) return true;
    }
  }
  return false;
}

TEST(DemoLists, TestPlayShowsBothListsAndSavesAScreenshot) {
  const char* bin = std::getenv("GAME_BINARY_DIR");
  if (!bin) GTEST_SKIP() << "GAME_BINARY_DIR not set";
  test_support::TempFolder folder;
  ASSERT_TRUE(testsupport::WriteDemoGame(folder.path()));
  ASSERT_TRUE(std::filesystem::create_directory(folder / "frames"));
  const std::string p = std::to_string(testsupport::kDemoPicturesKey);
  folder.Write("input.txt", "10 key " + p + " down\n12 key " + p + " up\n" +
                                "# F7, the down key (one page only), Ctrl\n"
                                "30 key 65 down\n32 key 65 up\n40 key 208 down\n42 key 208 up\n"
                                "50 key 29 down\n52 key 29 up\n"
                                "# F9, then decide through every page\n"
                                "70 key 67 down\n72 key 67 up\n80 key 44 down\n82 key 44 up\n"
                                "90 key 44 down\n92 key 44 up\n100 key 44 down\n102 key 44 up\n"
                                "# PrintScreen\n"
                                "150 key 183 down\n152 key 183 up\n");
  const int status = std::system(RunCommand(folder, bin).c_str());
  ASSERT_TRUE(WIFEXITED(status)) << folder.Read("log.txt");
  ASSERT_EQ(WEXITSTATUS(status), 0) << folder.Read("log.txt");
  EXPECT_EQ(folder.Read("Game_ErrorLog.txt"), "");

  int screenshots = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    screenshots += entry.path().filename().string().starts_with("ScreenShot_") ? 1 : 0;
  }
  EXPECT_EQ(screenshots, 1);

  // The picture list's heading stands in the first line, the variable list's below
  // the white location header.
  bool picture_list = false, variable_list = false;
  platform::testing::ResetGraphics();
  for (const auto& entry : std::filesystem::directory_iterator(folder / "frames")) {
    const int frame = platform::LoadImage(entry.path().string());
    ASSERT_GT(frame, 0) << entry.path();
    const std::vector<uint32_t> pixels = platform::testing::ReadImagePixels(frame);
    platform::DeleteImage(frame);
    if (YellowInRows(pixels, 0, 10)) {
      picture_list = true;
    } else if (YellowInRows(pixels, 10, 20)) {
      variable_list = true;
    }
  }
  EXPECT_TRUE(picture_list);
  EXPECT_TRUE(variable_list);
}

}  // namespace
