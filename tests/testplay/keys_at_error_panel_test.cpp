// F11 and F12 pressed while an error panel waits, on the running demo game: the report
// is made from deep inside a script, a picture walk or a save read, and the reload or
// the return to the title must wait until that code has returned. Run under the
// sanitizers, a reload or reset at the panel shows as a use after free or a broken walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "base/error_report.h"
#include "base/test_play_mode.h"
#include "interpreter/common_events.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/game_variable_store.h"
#include "interpreter/main_interpreter.h"
#include "pictures/game_picture_list.h"
#include "platform/testing.h"
#include "save/deferred_load.h"
#include "save/game_save_manager.h"
#include "shell/demo_game_fixture.h"
#include "shell/scene_frame_services.h"
#include "state/game_input.h"
#include "support/script_builder.h"
#include "testplay/function_keys.h"

namespace {

using test_support::ScriptBuilder;

enum class Key { kF11, kF12 };

constexpr int32_t Nv(int32_t n) { return 2'000'000 + n; }
// Normal variables that no demo event uses.
constexpr int32_t kProbe = 76;
// The demo's parallel common event counts the frames here.
constexpr int32_t kFrameCount = 10;
constexpr int32_t kCalledCommonEvent = 39;
constexpr int32_t kTitleReturnVariable = 120;
constexpr int32_t kTitleReturnByResetKey = 1;
constexpr int32_t kLoadMode = 1;
constexpr const char* kMissingPicture = "Picture/missing.png";

// The player presses the key at the first panel; later panels are acknowledged.
class KeyAtPanelKit : public ErrorReportKit {
 public:
  Key key = Key::kF11;
  int panels = 0;

  void FlushPendingSaves() override {}
  bool WindowAskedToClose() override { return false; }
  void Flip() override { ++panels; }
  void ModalTick() override {}
  int ProcessMessages() override { return 0; }
  void UpdateInput() override {
    const bool press = panels == 1;
    Input.F11Held = Input.F11Pressed = press && key == Key::kF11;
    Input.F12Held = Input.F12Pressed = press && key == Key::kF12;
    Input.Buttons[kButtonDecide] = Input.ButtonsPressed[kButtonDecide] = !press;
  }
  void WaitMs(int) override {}
};

Game_EventCommand Cmd(std::vector<int32_t> ints, std::vector<std::string> strings = {}) {
  Game_EventCommand c;
  c.Ints = std::move(ints);
  c.Strings = std::move(strings);
  return c;
}

// A show of picture `from`, or of `from` to `to`, whose image file is missing.
Game_EventCommand ShowMissingPicture(int32_t from, int32_t to) {
  constexpr int32_t kRangeBit = 1 << 24;
  constexpr int32_t kColour = 0x646464;
  return Cmd({150, from == to ? 0 : kRangeBit, from, 0, 1, 1, 1, 255, 0, 0, 100, 0, 0, kColour, 0, to},
             {kMissingPicture});
}

Game_EventCommand Probe() { return ScriptBuilder().AddOne(kProbe).Build()[0]; }

class KeysAtErrorPanelTest : public shell_test::DemoGameTest {
 protected:
  void SetUp() override {
    DemoGameTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(StartDemo(scene_));
    platform::testing::SetExecutableFolder(folder_.path());
    SetErrorReportKitForTest(&kit_);
    TestPlayMode = 1;
    Frames(2);
    TakeReportedErrorsForTest();
    kit_.panels = 0;
  }
  void TearDown() override {
    DropEventLoad();
    SaveLoadedByEvent = 0;
    SaveManager = Game_SaveManager();
    SetErrorReportKitForTest(nullptr);
    TakeReportedErrorsForTest();
    PictureList.Clear(true);
    TestPlayMode = 0;
    Input = Game_Input();
    platform::testing::SetExecutableFolder("");
    DemoGameTest::TearDown();
  }

  // The frame loop's turn: the input step, the frame, the function keys.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      Game_Input::Update();
      scene_.UpdateFrame(services_);
      HandleFunctionKeys();
    }
  }

  static int32_t Get(int32_t n) { return VariableStore.GetInt(Nv(n)); }

  static void StartOnMain(std::vector<Game_EventCommand> list) {
    Game_EventInterpreter& main = MainInterpreter;
    main.OwnCommands = std::move(list);
    main.OwnCommands.push_back(Cmd({0}));
    main.StartList(Game_CommandListRef::Own(), -1, -1);
  }

  // The demo's parallel common event reports before it counts.
  static void ReportInParallelCommonEvent() {
    ASSERT_FALSE(Map.ParallelSlots.empty());
    const auto number = static_cast<size_t>(Map.ParallelSlots[0].CommonEventNumber);
    std::vector<Game_EventCommand>& commands = CommonEventTable[number].Commands;
    commands.insert(commands.begin(), {ShowMissingPicture(7, 7), Probe()});
    PrepareCommonEventJumps();
  }

  // A map event turns parallel on a script that reports.
  static void ReportInMapEvent() {
    ASSERT_FALSE(Map.Events.empty());
    Game_Event& event = Map.Events.front();
    event.StartType = Game_Event::kStartParallel;
    event.RunningCommands = {ShowMissingPicture(7, 7), Probe(), Cmd({0})};
    Game_EventInterpreter& own = event.Interpreters.emplace_back();
    own.Parent = nullptr;
    own.TopLevel = 0;
    own.ClearRunState();
    own.ParallelFlag = 1;
  }

  static void ReportInCalledCommonEvent() {
    CommonEventTable.resize(std::max<size_t>(CommonEventTable.size(), kCalledCommonEvent + 1));
    CommonEventTable[kCalledCommonEvent].Commands = {ShowMissingPicture(7, 7), Probe(), Cmd({0})};
    PrepareCommonEventJumps();
    StartOnMain({Cmd({210, 500000 + kCalledCommonEvent}), Probe()});
  }

  // A load command whose file turns out damaged at its end byte.
  void ReportInSaveRead() {
    ASSERT_TRUE(SaveManager.SaveSlot(2, "Save/SaveData"));
    SaveManager.FlushPending();
    SaveManager = Game_SaveManager();
    std::string bytes = folder_.Read("Save/SaveData02.sav");
    ASSERT_FALSE(bytes.empty());
    bytes.back() = static_cast<char>(bytes.back() ^ 0x5A);
    folder_.Write("Save/SaveData02.sav", bytes);
    StartOnMain({Cmd({220, kLoadMode, 2}), Probe()});
  }

  // After F11: the data was read again where the frame loop reads it, and the game goes
  // on with the demo's own parallel event counting the frames.
  void ExpectReloadedAndRunning() {
    EXPECT_EQ(Screen.ResetPending, 1);
    EXPECT_EQ(Screen.ClearAfterReset, 1);
    EXPECT_EQ(Screen.SceneState, 1);
    TakeReportedErrorsForTest();
    const int32_t counted = Get(kFrameCount);
    Frames(5);
    EXPECT_EQ(Screen.ResetPending, 0);
    EXPECT_EQ(Get(kFrameCount), counted + 5);
  }

  // After F12: the game is on its way to the title, and the title starts the game again.
  void ExpectBackAtTitleAndRunning() {
    EXPECT_EQ(Screen.SceneState, 0);
    EXPECT_EQ(Screen.ResetPending, 1);
    EXPECT_EQ(VariableStore.GetSystemVariable(kTitleReturnVariable), kTitleReturnByResetKey);
    EXPECT_TRUE(PictureList.records.empty());
    TakeReportedErrorsForTest();
    ASSERT_TRUE(RunTitleStart(scene_));
    scene_.Reset();
    Frames(5);
    EXPECT_EQ(Screen.SceneState, 1);
    EXPECT_EQ(Screen.ResetPending, 0);
  }

  void ExpectKeyCarriedOut(Key key) {
    if (key == Key::kF11) {
      ExpectReloadedAndRunning();
    } else {
      ExpectBackAtTitleAndRunning();
    }
  }

  Game_Scene scene_;
  SceneFrameServices services_;
  KeyAtPanelKit kit_;
};

// The creator's case: a parallel common event reports, F11 at the panel reloads the
// edited data, which replaces the slot that runs the reporting command.
TEST_F(KeysAtErrorPanelTest, F11AtAReportOfAParallelCommonEventReloadsAfterTheCommandReturned) {
  kit_.key = Key::kF11;
  ASSERT_NO_FATAL_FAILURE(ReportInParallelCommonEvent());
  Frames(1);
  EXPECT_EQ(kit_.panels, 1);
  EXPECT_EQ(Get(kProbe), 0) << "the scripts stop for the frame, as the reload's reset asks";
  ExpectReloadedAndRunning();
}

// The player's case: F12 is on by default and a missing picture is a routine report.
// The range walk goes on over a list that the return to the title has not cleared yet.
TEST_F(KeysAtErrorPanelTest, F12AtAReportOfARangeShowReturnsToTheTitleAfterTheWalk) {
  kit_.key = Key::kF12;
  StartOnMain({ShowMissingPicture(3, 9), Probe()});
  Frames(1);
  EXPECT_EQ(kit_.panels, 1) << "the other pictures of the range report silently";
  EXPECT_EQ(Get(kProbe), 0);
  ExpectBackAtTitleAndRunning();
}

// The reporting sites that matter most, each with F11 and with F12 at its panel.
enum class Site {
  kMainInterpreter,
  kParallelCommonEvent,
  kMapEvent,
  kCalledCommonEvent,
  kPictureRange,
  kDatabaseCommand,
  kSaveRead,
};

class EveryReportingSiteTest : public KeysAtErrorPanelTest, public ::testing::WithParamInterface<std::tuple<Site, Key>> {
 protected:
  void Arrange(Site site) {
    switch (site) {
      case Site::kMainInterpreter: StartOnMain({ShowMissingPicture(7, 7), Probe()}); break;
      case Site::kParallelCommonEvent: ReportInParallelCommonEvent(); break;
      case Site::kMapEvent: ReportInMapEvent(); break;
      case Site::kCalledCommonEvent: ReportInCalledCommonEvent(); break;
      case Site::kPictureRange: StartOnMain({ShowMissingPicture(3, 9), Probe()}); break;
      case Site::kDatabaseCommand: StartOnMain({Cmd({250, -1, 0, 0, 0, Nv(2)}), Probe()}); break;
      case Site::kSaveRead: ReportInSaveRead(); break;
    }
  }
};

TEST_P(EveryReportingSiteTest, TheKeyIsCarriedOutOnceTheReportingCodeReturned) {
  const auto [site, key] = GetParam();
  kit_.key = key;
  ASSERT_NO_FATAL_FAILURE(Arrange(site));
  Frames(1);
  EXPECT_EQ(kit_.panels, 1);
  EXPECT_FALSE(TakeReportedErrorsForTest().empty());
  EXPECT_EQ(Get(kProbe), 0);
  ExpectKeyCarriedOut(key);
}

INSTANTIATE_TEST_SUITE_P(SitesAndKeys, EveryReportingSiteTest,
                         ::testing::Combine(::testing::Values(Site::kMainInterpreter, Site::kParallelCommonEvent,
                                                              Site::kMapEvent, Site::kCalledCommonEvent,
                                                              Site::kPictureRange, Site::kDatabaseCommand,
                                                              Site::kSaveRead),
                                            ::testing::Values(Key::kF11, Key::kF12)));

}  // namespace
