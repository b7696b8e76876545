/*
 * Checks the frame loop and the title loop around it by comparing logged step names with expected
 * sequences. The first fixture calls Run on a real scene with a fake kit, whose callbacks change
 * global state in the middle of an iteration, and the loop's reaction shows in the log and in
 * those globals. The second replaces whole scene runs and the title sequence with logging stubs,
 * so only the switching between them is tested. Both loops are steered by Screen.SceneState and
 * can also be ended by a non-zero message result.
 */
#include "shell/main_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/start_up_values.h"
#include "fake_frame_kit.h"
#include "interpreter/main_interpreter.h"
#include "shell/game_scene.h"
#include "state/game_input.h"
#include "state/game_input_replay.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"

namespace {

class FrameLoopTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  // The loop works on globals, so they are reset on both sides of a test; otherwise a leftover
  // scene state or playback flag would steer the next one.
  static void Reset() {
    Screen = Game_Screen();
    SystemState = Game_SystemState();
    RenewMainInterpreter(MainInterpreter);
    Input = Game_Input();
    ReplayPlaybackActive = 0;
    ReplayPlaybackEnded = 0;
    FrameFactor = 1;
  }
  // The log from the first input step on (entry steps dropped).
  std::vector<std::string> Iterations() const {
    // If no input step was logged, both iterators are the end and the result is empty.
    auto first = std::find(kit_.log.begin(), kit_.log.end(), "input");
    return {first, kit_.log.end()};
  }

  Game_Scene scene_;
  FakeFrameKit kit_;
};

TEST_F(FrameLoopTest, IterationsRunInOrderAndCleanUpWhenTheStateLeavesOne) {
  Screen.SceneState = 1;
  SystemState.LoopFps = 30;
  kit_.on_frame = [](int frame) {
    if (frame == 2) Screen.SceneState = 0;  // an event command returns to the title
  };
  scene_.Run(kit_);
  EXPECT_EQ(kit_.log.front(), "reset");
  // Each drawn frame is flipped at the start of the next iteration.
  const std::vector<std::string> expected = {
      "input",   "frame", "keys",  "counter", "flip", "input",   "frame",         "keys",
      "counter", "flip",  "input", "frame",   "keys", "counter", "close windows", "stop sounds"};
  EXPECT_EQ(Iterations(), expected);
  EXPECT_EQ(Screen.SceneState, 0);
}

TEST_F(FrameLoopTest, StateMinusOneLeavesRightAfterTheFrame) {
  Screen.SceneState = 1;
  // Unlike state 0, which still runs the keys, counter and clean-up steps, -1 ends the log at the
  // frame.
  kit_.on_frame = [](int) { Screen.SceneState = -1; };
  scene_.Run(kit_);
  EXPECT_EQ(Iterations(), (std::vector<std::string>{"input", "frame"}));
}

TEST_F(FrameLoopTest, KitEndReportLeavesWithTheStateUnchanged) {
  Screen.SceneState = 1;
  // Entry: three message calls; the fourth is the end of the first iteration.
  kit_.message_results = {0, 0, 0, 1};
  scene_.Run(kit_);
  EXPECT_EQ(Iterations(), (std::vector<std::string>{"input", "frame", "keys", "counter"}));
  EXPECT_EQ(Screen.SceneState, 1);

  // An end reported at entry runs no frame at all.
  kit_ = FakeFrameKit();
  kit_.message_results = {0, 0, 1};
  scene_.Run(kit_);
  EXPECT_EQ(kit_.log, std::vector<std::string>{"reset"});
}

TEST_F(FrameLoopTest, HatNotCentredAtEntryIsNotUsedForDirections) {
  Screen.SceneState = 1;
  // Ending at entry keeps the frame steps out, so PovUsable shows what the entry code alone
  // decided.
  kit_.message_results = {0, 0, 1};
  for (int hat : {-1, 9000}) {
    // Cleared for each hat value, so the 1 expected for -1 has to come from this run.
    Input.PovUsable = 0;
    kit_.pad_hat = hat;
    kit_.message_calls = 0;
    scene_.Run(kit_);
    EXPECT_EQ(Input.PovUsable, hat == -1 ? 1 : 0) << hat;
  }
}

TEST_F(FrameLoopTest, ReplaySpeedFollowsTheButtonsThePlayerHolds) {
  Screen.SceneState = 1;
  ReplayPlaybackActive = 1;
  // Per input step: decide, decide and sub, nothing.
  kit_.on_input = [](int step) {
    Input.ButtonsReal[kButtonDecide] = step < 2;
    Input.ButtonsReal[kButtonSub] = step == 1;
  };
  std::vector<int32_t> periods;
  kit_.on_frame = [&](int frame) {
    periods.push_back(scene_.FramePeriod);
    if (frame == 3) Screen.SceneState = -1;
  };
  scene_.Run(kit_);
  // The period set after a frame is the one the next frame was paced with.
  EXPECT_EQ(periods, (std::vector<int32_t>{17, 5, 1, 17}));
  EXPECT_EQ(ReplayPlaybackActive, 1);
}

TEST_F(FrameLoopTest, CancelHeldEndsThePlaybackAtTheNextIterationKeepingTheSounds) {
  Screen.SceneState = 1;
  ReplayPlaybackActive = 1;
  // Held only in step 1: that iteration still completes, and playback ends after the third input
  // step although the button is up again by then.
  kit_.on_input = [](int step) { Input.ButtonsReal[kButtonCancel] = step == 1; };
  scene_.Run(kit_);
  EXPECT_EQ(Iterations(),
            (std::vector<std::string>{"input", "frame", "keys", "counter", "flip", "input", "frame", "keys",
                                      "counter", "flip", "input", "close windows"}));
  EXPECT_EQ(Screen.SceneState, 0);
  EXPECT_EQ(ReplayPlaybackActive, 0);
  EXPECT_EQ(ReplayPlaybackEnded, 0);
}

TEST_F(FrameLoopTest, UpdateTimesShiftAndTakeTheFrameStart) {
  Screen.SceneState = 1;
  Screen.UpdateTimes = {10, 20, 30, 40, 50};
  std::array<int64_t, 5> seen{};
  kit_.on_frame = [&](int) {
    // Copied during the frame; the old 50 drops off the end as the other four move up one place.
    seen = Screen.UpdateTimes;
    Screen.SceneState = -1;
  };
  scene_.Run(kit_);
  EXPECT_EQ(seen[0], kit_.now_us);
  EXPECT_EQ((std::array<int64_t, 4>{seen[1], seen[2], seen[3], seen[4]}),
            (std::array<int64_t, 4>{10, 20, 30, 40}));
}

// The main loop with the scene, the title sequence and the saves logged.
class LoggingMainLoop : public MainLoopServices {
 public:
  std::vector<std::string> log;
  std::vector<int32_t> states_after_scene;  // what each scene run leaves
  int scene_runs = 0;
  // The count starts at 0, so -1 matches no call and no end is reported.
  int end_at_message = -1;
  int messages = 0;
  bool title_fails = false;

  int ProcessMessages() override { return messages++ == end_at_message ? 1 : 0; }
  void RunMapScene(Game_Scene&) override {
    log.push_back("scene");
    // Once the scripted states run out, a run leaves 1 and the loop goes on, so a test needs a
    // final quitting state or an end report.
    Screen.SceneState =
        scene_runs < static_cast<int>(states_after_scene.size()) ? states_after_scene[scene_runs] : 1;
    ++scene_runs;
  }
  bool RunTitleStart(Game_Scene&) override {
    log.push_back("title");
    Screen.SceneState = 1;
    return !title_fails;
  }
  void DestroyScene(std::unique_ptr<Game_Scene>& scene) override {
    log.push_back("teardown");
    scene.reset();
  }
  void FlushPendingSaves() override { log.push_back("flush"); }
};

class MainLoopTest : public ::testing::Test {
 protected:
  void TearDown() override {
    Screen = Game_Screen();
    MapScene.reset();
  }
  LoggingMainLoop services_;
};

TEST_F(MainLoopTest, ReturnsToTheTitleThenQuitsAndFlushesSavesBeforeTheExit) {
  // State 0 brings the title back, 1 runs the scene again and -1 quits.
  services_.states_after_scene = {0, 1, -1};
  EXPECT_EQ(RunTitleAndMainLoop(services_), 0);
  EXPECT_EQ(services_.log,
            (std::vector<std::string>{"title", "scene", "title", "scene", "scene", "teardown", "flush"}));
  EXPECT_EQ(MapScene, nullptr);
}

TEST_F(MainLoopTest, KitEndReportEndsTheLoop) {
  // Calls 0 and 1 return 0 and the third returns 1, which leaves room for two scene runs.
  services_.end_at_message = 2;
  RunTitleAndMainLoop(services_);
  EXPECT_EQ(services_.log, (std::vector<std::string>{"title", "scene", "scene", "teardown", "flush"}));
  EXPECT_EQ(Screen.SceneState, 1);
}

TEST_F(MainLoopTest, FailedTitleSequenceLeavesSceneAndSavesAlone) {
  services_.title_fails = true;
  RunTitleAndMainLoop(services_);
  EXPECT_EQ(services_.log, std::vector<std::string>{"title"});
}

TEST_F(MainLoopTest, UnknownSceneStateQuitsInsteadOfSpinning) {
  services_.states_after_scene = {7};
  RunTitleAndMainLoop(services_);
  EXPECT_EQ(services_.log, (std::vector<std::string>{"title", "scene", "teardown", "flush"}));
}

}  // namespace
