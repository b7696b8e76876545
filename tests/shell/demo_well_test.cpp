// The demo map's well: set off as the decide key does, it reads the text file shipped
// in the data folder with the string command and shows it in a message.
#include <gtest/gtest.h>

#include "demo_game_fixture.h"
#include "platform/testing.h"
#include "shell/scene_frame_services.h"
#include "support/demo_map_writer.h"

namespace {

using DemoWellTest = shell_test::DemoGameTest;
using namespace testsupport;

TEST_F(DemoWellTest, TheWellShowsItsTextFile) {
  Game_Scene scene;
  ASSERT_NO_FATAL_FAILURE(StartDemo(scene));
  // The running program's game folder is the one it was started in.
  platform::testing::SetExecutableFolder(folder_.path());
  SceneFrameServices services;
  scene.UpdateFrame(services);
  Game_Event* well = Map.EventById(kDemoWellEventId);
  ASSERT_NE(well, nullptr);
  well->StartRequest = 1;
  for (int frame = 0; frame < 5; ++frame) scene.UpdateFrame(services);
  // The byte-order mark at the file's start is gone.
  EXPECT_EQ(VariableStore.Strings.at(kDemoWellStringVariable - 3000000), kDemoWellText);
  EXPECT_EQ(Screen.LastMessageText, kDemoWellText);
  platform::testing::SetExecutableFolder("");
}

}  // namespace
