// A ZELT_INPUT script read by the real frame loop: a line for frame N is seen by the
// input step of the frame that the N-th flip begins.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fake_frame_kit.h"
#include "state/game_input_fixture.h"
#include "platform/presentation.h"
#include "shell/game_scene.h"
#include "state/game_screen.h"
#include "support/input_script_writer.h"

namespace {

// The real flip, input step and message processing on the fake clock.
class ScriptedKit : public FakeFrameKit {
 public:
  // (flips so far, Enter held in the input record) for each frame.
  std::vector<std::pair<int64_t, int>> seen;

  void Flip() override { platform::Flip(); }
  void UpdateInput() override { Game_Input::Update(); }
  int ProcessMessages() override { return platform::ProcessMessages(); }
  void UpdateFrame(Game_Scene& scene) override {
    seen.emplace_back(platform::FlipCount(), Input.KeyState[28]);
    scene.FlipPending = 1;
    if (seen.size() == 16) Screen.SceneState = -1;
  }
};

class ScriptedFrameLoopTest : public InputStepTest {
 protected:
  void TearDown() override {
    platform::testing::SetInputScript("");
    Screen = Game_Screen();
    InputStepTest::TearDown();
  }
  test_support::TempFolder folder_;
};

TEST_F(ScriptedFrameLoopTest, EnterAtFrameTenIsHeldInFramesTenAndEleven) {
  const int64_t start = platform::FlipCount();
  test_support::UseInputScript(folder_, {{10, "key 28 down"}, {12, "key 28 up"}});
  Screen.SceneState = 1;
  Game_Scene scene;
  ScriptedKit kit;
  scene.Run(kit);
  std::vector<int64_t> held;
  for (const auto& [flips, enter] : kit.seen)
    if (enter) held.push_back(flips - start);
  EXPECT_EQ(held, (std::vector<int64_t>{10, 11}));
}

}  // namespace
