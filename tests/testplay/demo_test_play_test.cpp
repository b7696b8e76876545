// The demo game in test play through the real frame loop, with an input script that
// holds F8 for thirty frames and the debug window open from the start.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/error_report.h"
#include "base/test_play_mode.h"
#include "platform/debug_window.h"
#include "platform/graphics.h"
#include "platform/graphics_testing.h"
#include "platform/input_testing.h"
#include "platform/presentation.h"
#include "platform/system.h"
#include "platform/testing.h"
#include "shell/demo_game_fixture.h"
#include "shell/frame_loop_services.h"
#include "support/demo_map_writer.h"
#include "support/input_script_writer.h"
#include "testplay/debug_overlay.h"
#include "testplay/debug_window.h"
#include "testplay/play_time_counter.h"
#include "testplay/running_caption.h"

namespace {

constexpr int kF8 = 66;
constexpr int kFrames = 120;

// The real loop; before each flip it notes whether the frame just drawn holds the
// overlay's dimming box, by the frame's number (flips before it).
class OverlayWatchKit : public FrameLoopServices {
 public:
  explicit OverlayWatchKit(int64_t first_flip) : first_flip_(first_flip) {}
  std::vector<int64_t> overlay_frames;
  std::vector<std::string> captions;

  void Flip() override {
    const int64_t frame = platform::FlipCount() - first_flip_;
    for (const auto& d : platform::testing::TakeDrawLog()) {
      if (d.operation == "DrawBox" && d.context.blend_mode == platform::kBlendAlpha && d.context.blend_param == 180) {
        overlay_frames.push_back(frame);
        break;
      }
    }
    captions.push_back(platform::WindowCaption());
    FrameLoopServices::Flip();
  }

 private:
  int64_t first_flip_;
};

class DemoTestPlayTest : public shell_test::DemoGameTest {
 protected:
  void SetUp() override {
    DemoGameTest::SetUp();
    TestPlayMode = 1;
    ResetFpsCounter();
    ResetDebugOverlay();
  }
  void TearDown() override {
    platform::testing::StopDrawLog();
    platform::testing::SetExitAfterFrames(0);
    platform::testing::ResetHarness();  // the close the frame limit asked for
    platform::testing::SetInputScript("");
    DestroyDebugWindow();
    DebugText.clear();
    TestPlayMode = 0;
    ResetFpsCounter();
    ResetDebugOverlay();
    DemoGameTest::TearDown();
  }
};

TEST_F(DemoTestPlayTest, F8DrawsTheOverlayWhileHeldAndTheDebugWindowShowsTheDemoLine) {
  Game_Scene scene;
  ASSERT_NO_FATAL_FAILURE(StartDemo(scene));
  CreateDebugWindow();  // as the start-up token asks
  test_support::UseInputScript(folder_, {{60, "key 66 down"}, {90, "key 66 up"}});
  static_assert(kF8 == 66);
  OverlayWatchKit kit(platform::FlipCount());
  platform::testing::SetExitAfterFrames(static_cast<int>(platform::testing::HarnessFrames()) + kFrames);
  platform::testing::StartDrawLog();
  scene.Run(kit);

  std::vector<int64_t> held;
  for (int64_t f = 60; f < 90; ++f) held.push_back(f);
  EXPECT_EQ(kit.overlay_frames, held);
  // The frame-rate caption from the fifth drawn frame on (the title start set it), until
  // the F8 press switches to the plain caption.
  ASSERT_GT(kit.captions.size(), 70u);
  for (size_t i = 5; i <= 60; ++i) EXPECT_TRUE(kit.captions[i].starts_with("FPS[")) << i;
  for (size_t i = 61; i < kit.captions.size(); ++i) EXPECT_EQ(kit.captions[i], PlainCaption()) << i;
  EXPECT_NE(platform::DebugWindowText().find(testsupport::kDemoDebugLineText), std::string::npos)
      << platform::DebugWindowText();
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

}  // namespace
