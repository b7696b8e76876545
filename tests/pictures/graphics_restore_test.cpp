// Graphics restore: the fixed order in both modes, and what it brings back.
#include "pictures/graphics_restore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/shell_globals.h"
#include "interpreter/main_interpreter.h"
#include "platform/files.h"
#include "platform/masks.h"
#include "platform/system.h"
#include "shell/shell_fixture.h"
#include "state/game_mask_screen.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"
#include "support/image_files.h"
#include "support/temp_folder.h"

namespace {

// Tests the graphics restore from two sides. These services do no work and only append each call
// to a log, so the order of steps can be compared as a list of strings. The other test loses the
// mask screen and masks for real, fires the platform's restore callback and looks at the state
// that comes back. Both expect the tilemap to be marked for a refresh at the end.
class LoggingRestoreServices : public GraphicsRestoreServices {
 public:
  std::vector<std::string> log;
  void SetCurrentFolderToGameFolder() override { log.push_back("game folder"); }
  void LoadChoiceSkin() override { log.push_back("choice skin"); }
  void LoadCursorImage() override { log.push_back("cursor image"); }
  void ReLoadGraphic(int32_t mode) override { log.push_back("graphic cache " + std::to_string(mode)); }
  void LoadIcons() override { log.push_back("icons"); }
  void ReloadPictures(int32_t mode) override { log.push_back("pictures " + std::to_string(mode)); }
  void MakeTransitionBuffers() override { log.push_back("transition screens"); }
  void ReloadTransitionPattern() override { log.push_back("transition pattern"); }
};

// Puts back the process-wide state that the tests change, so that a later test does not inherit a
// deleted temporary folder or a registered callback.
class GraphicsRestoreTest : public shell_test::ShellTest {
 protected:
  void TearDown() override {
    // Unregistered first, so that no restore can be fired into state that is being reset below.
    platform::SetGraphicsRestoreCallback(nullptr);
    platform::SetCurrentFolder(previous_folder_);
    GameFolder = game_folder_;
    DataFolderPath = data_folder_path_;
    MaskScreen = Game_MaskScreen();
    Screen = Game_Screen();
    SystemState = Game_SystemState();
    RenewMainInterpreter(MainInterpreter);
    ShellTest::TearDown();
  }

  // These initialisers run when the fixture is constructed, before the test body changes the
  // folders, so they hold the values to return to.
  std::string previous_folder_ = platform::GetCurrentFolder();
  std::string game_folder_ = GameFolder;
  std::string data_folder_path_ = DataFolderPath;
};

TEST_F(GraphicsRestoreTest, BothModesRunTheSameStepsInTheirFixedOrder) {
  for (int32_t mode : {0, 1}) {
    LoggingRestoreServices services;
    // Cleared in each round; otherwise the 1 left by mode 0 would let mode 1 pass without setting
    // it.
    Screen.TilemapRefresh = 0;
    RunGraphicsRestore(mode, services);
    const std::string m = std::to_string(mode);
    // The mode reaches only the graphic cache and the pictures; the other steps are the same for 0
    // and 1.
    EXPECT_EQ(services.log, (std::vector<std::string>{"game folder", "choice skin", "cursor image",
                                                      "graphic cache " + m, "icons", "pictures " + m,
                                                      "transition screens", "transition pattern"}));
    EXPECT_EQ(Screen.TilemapRefresh, 1);
  }
}

TEST_F(GraphicsRestoreTest, DeviceRestoreBringsMasksAndCapturesBackAndTheGameFolder) {
  test_support::TempFolder folder;
  GameFolder = folder.path();
  DataFolderPath = folder / "Data/";
  // 64 white pixels make an 8 x 8 image, used as the mask drawn at the top left corner.
  folder.Write("Data/box.png", test_support::PngFile(std::vector<uint32_t>(64, 0xFFFFFFFF), 8, 8));
  // The file's content does not matter; it makes the folder exist so that it can become the
  // current one.
  folder.Write("elsewhere/x", "");
  MaskScreen.Fill(1);
  MaskScreen.DrawMask(8, 8, 0, 0, "box.png");
  SystemState.CaptureScreen(Game_SystemState::kCaptureMapLayer);
  const int old_capture = SystemState.MapCaptureImage;
  // A capture must exist beforehand, or the check after the restore would say nothing about
  // bringing one back.
  ASSERT_NE(old_capture, -1);

  // The device loses the mask screen; another operation left another folder current.
  platform::DeleteMaskScreen();
  platform::DeleteAllMasks();
  platform::SetCurrentFolder(folder / "elsewhere");
  platform::SetGraphicsRestoreCallback(OnDeviceRestore);
  platform::FireGraphicsRestore();

  EXPECT_EQ(platform::GetCurrentFolder(), GameFolder);
  // (10, 10) lies outside the 8 x 8 box and shows the fill, while (2, 2) lies inside it. Checking
  // both proves that the fill and the mask drawn over it were both restored.
  EXPECT_EQ(platform::MaskScreenValue(10, 10), platform::kMaskOpen);
  EXPECT_EQ(platform::MaskScreenValue(2, 2), platform::kMaskBlocked);
  EXPECT_NE(SystemState.MapCaptureImage, -1);
  EXPECT_EQ(Screen.TilemapRefresh, 1);
}

}  // namespace
