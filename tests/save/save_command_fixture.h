#pragma once
// The running demo game with the real save manager, for the save commands: frames of
// the map scene, scripts run as a map event's, the reports taken, and everything a
// save or a load set put back afterwards.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../shell/demo_game_fixture.h"
#include "base/error_report.h"
#include "interpreter/game_event_interpreter.h"
#include "platform/testing.h"
#include "save/deferred_load.h"
#include "save/game_save_manager.h"
#include "save/save_file_testing.h"
#include "shell/scene_frame_services.h"
#include "support/acknowledging_report_kit.h"

namespace save_test {

inline Game_EventCommand Cmd(std::vector<int32_t> ints, std::vector<std::string> strings = {}) {
  Game_EventCommand c;
  c.Ints = std::move(ints);
  c.Strings = std::move(strings);
  return c;
}

class SaveCommandTest : public shell_test::DemoGameTest {
 protected:
  void SetUp() override {
    DemoGameTest::SetUp();
    SetErrorReportKitForTest(&kit_);
    SetSaveClockForTest([] { return int64_t{9}; });
    ASSERT_NO_FATAL_FAILURE(StartDemo(scene_));
    platform::testing::SetExecutableFolder(folder_.path());
    SceneMessageWindow = &scene_.MessageWindow;
    SceneChoiceWindow = &scene_.ChoiceWindow;
    std::filesystem::remove_all(folder_ / "Save");
    Frames(3);
    TakeReportedErrorsForTest();
  }
  void TearDown() override {
    DropEventLoad();
    SaveLoadedByEvent = 0;
    SaveManager = Game_SaveManager();
    SceneMessageWindow = nullptr;
    SceneChoiceWindow = nullptr;
    SetSaveClockForTest(nullptr);
    SetErrorReportKitForTest(nullptr);
    platform::testing::SetExecutableFolder("");
    DemoGameTest::TearDown();
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene_.UpdateFrame(services_);
  }
  // Runs `list` for one frame as a script of its own (a map event's; parallel when
  // `parallel` is set).
  static void Run(std::vector<Game_EventCommand> list, int32_t parallel = 0) {
    Game_EventInterpreter in;
    in.OwnCommands = std::move(list);
    in.OwnCommands.push_back(Cmd({0}));
    in.StartList(Game_CommandListRef::Own(), 0, -1);
    in.ParallelFlag = parallel;
    in.Update();
  }
  bool Exists(const std::string& relative) const { return std::filesystem::exists(folder_ / relative); }
  // The first lines of the reports made since the last call.
  static std::vector<std::string> Firsts() {
    std::vector<std::string> out;
    for (const ReportedError& r : TakeReportedErrorsForTest()) out.push_back(r.first);
    return out;
  }

  Game_Scene scene_;
  SceneFrameServices services_;
  test_support::AcknowledgingReportKit kit_;
};

}  // namespace save_test
