// The demo game shows a message with a face and colours and a three-line choice with
// it, as the message and choice commands hand them over after the title start; a fixed
// frame, the text revealed and the skin opaque, matches its golden image.
#include <gtest/gtest.h>

#include <string>

#include "base/error_report.h"
#include "base/start_up_values.h"
#include "demo_game_fixture.h"
#include "drawn_demo_fixture.h"
#include "platform/graphics_testing.h"
#include "platform/system.h"
#include "shell/scene_frame_services.h"
#include "state/game_input.h"
#include "support/golden_images.h"

namespace {

std::string Seq(int code, const std::string& args = {}) {
  return std::string{'\x01', static_cast<char>(args.size() + 2), static_cast<char>(code)} + args;
}
std::string Colour(int n) { return Seq(2, std::string{'\x0E', '\x0E', static_cast<char>(n + 14), '\x01'}); }
std::string Image(const std::string& name) { return Seq(23) + name + "]"; }

using DemoMessageChoiceTest = shell_test::DrawnDemoTest<shell_test::DemoGameTest>;

TEST_F(DemoMessageChoiceTest, MessageWithFaceAndChoiceMatchTheGolden) {
  Game_Scene scene;
  ASSERT_NO_FATAL_FAILURE(StartDemo(scene));
  SceneFrameServices services;
  scene.DrawThisFrame = 1;
  scene.UpdateFrame(services);

  Screen.PendingMessageText = Image(testsupport::kDemoFaceFile) + "\n\n\n" + Colour(1) + "Welcome" + Colour(0) +
                              " to the " + Colour(4) + "demo" + Colour(0) + ".\nWhere shall we go?";
  Screen.ChoiceWithMessage = 1;
  Screen.PendingChoiceText = "The town\nThe forest\n" + Colour(2) + "Stay here\n";
  Screen.ChoiceCount = 3;
  Screen.ChoiceCancelIndex = -1;
  Screen.ChoiceResultSlot = -1;
  for (int frame = 0; frame < 40; ++frame) {
    scene.DrawThisFrame = 1;
    scene.UpdateFrame(services);
  }
  ASSERT_EQ(Screen.MessageComplete, 1);
  ASSERT_EQ(scene.ChoiceWindow.skinAlpha, 255);
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
  EXPECT_EQ(test_support::CompareWithGolden("demo_message_choice", platform::testing::ReadBackScreenPixels(),
                                            ScreenWidth, ScreenHeight),
            "");
}

}  // namespace
