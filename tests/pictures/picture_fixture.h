#pragma once
// Shared set-up of the picture tests: a temporary game folder for image files, a fresh
// drawing state, an empty live picture list and image cache, and the reports taken.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/data_folder.h"
#include "base/error_report.h"
#include "base/shell_globals.h"
#include "catalogue/localize.h"
#include "interpreter/main_interpreter.h"
#include "pictures/game_picture_list.h"
#include "platform/graphics.h"
#include "platform/graphics_testing.h"
#include "state/game_system_state.h"
#include "support/image_files.h"
#include "support/temp_folder.h"

namespace picture_test {

inline constexpr uint32_t kRed = 0xFFFF0000;
inline constexpr uint32_t kBlue = 0xFF0000FF;

inline std::string Png(int width, int height, uint32_t colour = kRed) {
  return test_support::PngFile(std::vector<uint32_t>(static_cast<size_t>(width) * height, colour), width, height);
}

class PictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::testing::ResetGraphics();
    LanguageIndex = 0;
    DataFolderPath = folder_.path() + DataFolder;
    TestPlayMode = 0;
    SoftModeFlag = 0;
    SystemState = Game_SystemState();
    RenewMainInterpreter(MainInterpreter);
    PictureList = Game_PictureList();
    PictureImageCache = Game_PictureImageCache();
    TakeReportedErrorsForTest();
  }
  void TearDown() override {
    PictureList.Clear(true);
    PictureImageCache = Game_PictureImageCache();
    SystemState = Game_SystemState();
    RenewMainInterpreter(MainInterpreter);
    DataFolderPath = data_folder_path_;
    LanguageIndex = language_;
    TestPlayMode = 0;
    SoftModeFlag = 0;
    TakeReportedErrorsForTest();
    platform::testing::StopDrawLog();
    platform::testing::ResetGraphics();
  }

  // Writes an image file under the data folder.
  void File(const std::string& name, const std::string& bytes) { folder_.Write(DataFolder + name, bytes); }

  // A picture of the live list, inserted in number order.
  Game_Picture& Add(int32_t number, const std::string& source = {}) {
    Game_Picture picture;
    picture.number = number;
    picture.sourceName = source;
    auto& records = PictureList.records;
    auto at = records.insert(records.begin() + PictureList.FindIndex(number), std::move(picture));
    PictureList.RebuildIndex();
    return *at;
  }

  // A window picture as the show command makes one: the image cut 3 x 3, its division
  // fields holding the window's size.
  Game_Picture& Window(int32_t number, const std::string& name, int image_size, int32_t width, int32_t height) {
    File(name, Png(image_size, image_size));
    Game_Picture& window = Add(number, name);
    EXPECT_TRUE(window.LoadSource(3, 3, name));
    window.isShape = 1;
    window.divisionsX = width;
    window.divisionsY = height;
    return window;
  }

  static Game_Picture& At(int32_t number) { return PictureList.records[PictureList.FindIndex(number)]; }

  // As the erase does: the picture goes at the next update and gives its name up.
  static void Erase(int32_t number) {
    Game_Picture& picture = At(number);
    picture.erased = 1;
    PictureImageCache.pendingRelease.insert(picture.sourceName);
    PictureImageCache.lastEraser[picture.sourceName] = number;
  }

  static std::pair<int, int> Size(int handle) {
    int w = -1, h = -1;
    platform::GetImageSize(handle, &w, &h);
    return {w, h};
  }

  test_support::TempFolder folder_;

 private:
  int language_ = LanguageIndex;
  std::string data_folder_path_ = DataFolderPath;
};

}  // namespace picture_test
