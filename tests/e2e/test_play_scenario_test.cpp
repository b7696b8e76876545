// The sample game in test play ("Test_Of_Main", with "Use_Debug_Window" opening the
// debug window at the start, where the field's debug-line event writes): P shows two
// pictures; F7 draws the picture list and Ctrl leaves it; F9 draws the variable list
// and decide pages through it; F8 held draws the information overlay; PrintScreen saves
// the frame as a file. Each list, the overlay and the field after them are checked
// against reviewed goldens, as are the saved screenshot and the window's text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "scenario.h"
#include "support/demo_map_writer.h"

namespace {

using testsupport::kDemoDebugLineText;
using testsupport::kDemoPicturesKey;

// Key codes as the games number them.
constexpr int kEnter = e2e::kKeyEnter;
constexpr int kCtrl = e2e::kKeyCtrl;
constexpr int kDecide = e2e::kKeyZ;
constexpr int kF7 = 65;
constexpr int kF8 = 66;
constexpr int kF9 = 67;
constexpr int kPrintScreen = 183;

// Input frames count the lists' waiting turns too; shots are named by flips only.
constexpr int kNewGame = 40;
constexpr int kPicturesKey = 60;
constexpr int kPictureListKey = 90;
constexpr int kLeaveListKey = 110;
constexpr int kVariableListKey = 140;
constexpr int kPageKeys[] = {150, 160, 170, 175};
constexpr int kOverlayHeld = 180;
constexpr int kOverlayLetGo = 186;
constexpr int kScreenshotKey = 200;
constexpr int kFrames = 220;

// Flips: the picture list's page, the field right after it, the variable list's first
// and last pages, the field after it, and the overlay while F8 is held. (The band that
// names the saved screenshot is checked by the reproducible-run scenario.)
constexpr int kPictureListShot = 91;
constexpr int kFieldAfterPictureListShot = 93;
constexpr int kVariableListShot = 122;
constexpr int kVariableListLastPageShot = 125;
constexpr int kFieldAfterVariableListShot = 127;
constexpr int kOverlayShot = 134;

std::vector<std::string> Input() {
  std::vector<std::string> lines;
  auto press = [&](int frame, int key, int hold = 2) {
    for (const std::string& line : e2e::PressKey(frame, key, hold)) lines.push_back(line);
  };
  press(kNewGame, kEnter);
  press(kPicturesKey, kDemoPicturesKey);
  press(kPictureListKey, kF7);
  press(kLeaveListKey, kCtrl);
  press(kVariableListKey, kF9);
  for (int frame : kPageKeys) press(frame, kDecide);
  press(kOverlayHeld, kF8, kOverlayLetGo - kOverlayHeld);
  press(kScreenshotKey, kPrintScreen);
  return lines;
}

// The files PrintScreen saved in the game folder.
std::vector<std::string> SavedScreenshots(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("ScreenShot_") && name.ends_with(".png")) names.push_back(name);
  }
  return names;
}

TEST(TestPlayScenario, FunctionKeysListsScreenshotAndDebugText) {
  e2e::Scenario run;
  if (!run.HasProgram()) GTEST_SKIP() << "GAME_BINARY_DIR not set";
  ASSERT_TRUE(run.WriteGame());
  const e2e::RunResult result = run.Run(kFrames, Input(), 1, "Test_Of_Main Use_Debug_Window");
  run.ExpectExited(result, 0);

  run.ExpectScreenshot(kPictureListShot, "e2e_testplay_picture_list");
  run.ExpectScreenshot(kFieldAfterPictureListShot, "e2e_testplay_field_pictures");
  run.ExpectScreenshot(kVariableListShot, "e2e_testplay_variable_list");
  run.ExpectScreenshot(kVariableListLastPageShot, "e2e_testplay_variable_list_last_page");
  run.ExpectScreenshot(kFieldAfterVariableListShot, "e2e_testplay_field_after_lists");
  run.ExpectScreenshot(kOverlayShot, "e2e_testplay_information");

  const std::vector<std::string> saved = SavedScreenshots(run.Folder());
  ASSERT_EQ(saved.size(), 1u);
  run.ExpectImage(saved[0], "e2e_testplay_print_screen", "PrintScreen");

  // The window's text: the line the field's event wrote, with where it was written.
  run.ExpectFileText("debug_text.txt", std::string(kDemoDebugLineText) + " -->[MapEv12/0行]\r\n");
  run.ExpectNoFile("Game_ErrorLog.txt");
}

}  // namespace
