// Saves and loads of the running demo game: a whole game survives a save and a load
// byte for byte, a snapshot is a copy of its own, a load into the live game takes its
// steps in order, and a file that fails leaves the running game as it was.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../shell/demo_game_fixture.h"
#include "base/error_report.h"
#include "base/test_play_mode.h"
#include "data/database.h"
#include "interpreter/main_interpreter.h"
#include "pictures/game_picture_list.h"
#include "platform/files.h"
#include "platform/testing.h"
#include "save/game_save_manager.h"
#include "save/save_file_testing.h"
#include "save_manager_fixture.h"
#include "shell/scene_frame_services.h"
#include "state/game_input_replay.h"
#include "support/acknowledging_report_kit.h"
#include "support/demo_map_writer.h"
#include "support/demo_save_writer.h"
#include "support/save_file_writer.h"

namespace {

using save_test::LoggingRestoreServices;

// Every save and load in these tests passes this prefix, and SlotFile builds its path from it too,
// so the bytes a test reads or plants belong to the slot the manager works on.
constexpr const char* kPrefix = "Save/SaveData";
// The variable the demo's own save sets to kDemoSaveValue. The tests give it one value before a
// save and another after, so its value tells whether a load took effect.
constexpr int32_t kSavedVariable = variable_id::kNumberSets + testsupport::kDemoSaveVariable;
// The demo game adds one to this variable each frame, which is how the damaged-save run knows that
// events still run after a failed load.
constexpr int32_t kFrameCounterVariable = variable_id::kNumberSets + 10;

class LiveLoadTest : public shell_test::DemoGameTest {
 protected:
  // The save clock stands at 9, so no save depends on the time of the run, and a request to leave
  // the game is counted instead of carried out. Taking the reported errors last empties the list
  // of what came before this test.
  void SetUp() override {
    DemoGameTest::SetUp();
    LanguageIndex = 0;
    SetErrorReportKitForTest(&kit_);
    SetSaveClockForTest([] { return int64_t{9}; });
    SetSaveFileExitForTest([this] { ++game_exits_; });
    TakeReportedErrorsForTest();
  }
  // The game's state is global and outlives the fixture, so each part a test changed is replaced
  // by a fresh one. The window pointers, the report kit and the exit hook refer to members of this
  // object and must be unset before it goes. The base class takes its own part down last.
  void TearDown() override {
    SaveManager = Game_SaveManager();
    SceneMessageWindow = nullptr;
    SceneChoiceWindow = nullptr;
    SetSaveRestoreServicesForTest(nullptr);
    SetSaveFileExitForTest(nullptr);
    SetSaveClockForTest(nullptr);
    SetErrorReportKitForTest(nullptr);
    platform::testing::SetExecutableFolder("");
    PictureList = Game_PictureList();
    ChangeableDatabase = Game_Database();
    InputReplay = Game_InputReplay();
    TestPlayMode = 0;
    LanguageIndex = 1;
    DemoGameTest::TearDown();
  }

  // The two window globals point into scene_, as the code under test reaches the windows through
  // them. A fatal failure in here returns only from this function, so callers wrap the call in
  // ASSERT_NO_FATAL_FAILURE.
  void Start() {
    ASSERT_NO_FATAL_FAILURE(StartDemo(scene_));
    platform::testing::SetExecutableFolder(folder_.path());
    SceneMessageWindow = &scene_.MessageWindow;
    SceneChoiceWindow = &scene_.ChoiceWindow;
    // RunDemoLoadingAtFrameThirty counts on exactly three frames having run here; a change to this
    // number must be made there too.
    Frames(3);
    // Drops what the start reported, so that a test's count of reports begins at zero.
    TakeReportedErrorsForTest();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene_.UpdateFrame(services_);
  }
  std::string SlotFile(int32_t slot) { return Game_SaveManager::SlotFileName(slot, kPrefix); }
  std::vector<uint8_t> FileAt(const std::string& path) {
    std::vector<uint8_t> bytes;
    platform::ReadWholeFile(path, &bytes);
    return bytes;
  }
  // The body of a written file, from the first end byte on, unscrambled.
  std::vector<uint8_t> Body(int32_t slot) {
    // The slot must have been written before: the 20 bytes skipped below have to be there.
    std::vector<uint8_t> plain = save_file_writer::Unscramble(FileAt(SlotFile(slot)));
    return {plain.begin() + 20, plain.end()};
  }
  // The live game made busy: variables, a map event in the middle of a script with a
  // called one, a route under way, the hero elsewhere, two pictures and a changed
  // changeable database.
  void MakeTheGameBusy() {
    VariableStore.SetInt(kSavedVariable, 55);
    VariableStore.SetString(variable_id::kStrings + 2, "two");
    Game_Event& event = Map.Events.at(0);
    Game_EventInterpreter& script = event.Interpreters.emplace_back();
    // The script refers to its own event's command list, not to a copy. A copied event therefore
    // has to point its script at the copied list, which the snapshot test checks.
    script.CommandList = Game_CommandListRef::Held(&event.RunningCommands);
    script.CurrentLine = 2;
    // The called script: a child interpreter with a line of its own, so a save has to follow the
    // nesting.
    script.Children.Append().CurrentLine = 1;
    Map.Events.at(1).RoutePosition = 1;
    // Positions count half cells, so 2 is one whole cell. The first party member moves by the same
    // amount.
    Player.X += 2;
    Player.Party[0].X += 2;
    // Shows pictures 5 to 6, hence two records. The argument made of shifts packs 100 into each of
    // three bytes, 0x646464.
    PictureList.ShowRange(5, 6, testsupport::kDemoFaceFile, 1, 1, 10, 20, 0, 255, 0, 0, 100, 100, 0, 0,
                          (100 << 16) | (100 << 8) | 100, 0, false, false);
    ASSERT_EQ(PictureList.records.size(), 2u);
    ChangeableDatabase.SetInt(0, 0, 0, 99);
  }

  void CheckLoadSteps(int32_t test_play);
  void RunDemoLoadingAtFrameThirty(bool damaged);

  // Has to outlive the window globals that Start points into it; TearDown clears them while it
  // still exists.
  Game_Scene scene_;
  SceneFrameServices services_;
  test_support::AcknowledgingReportKit kit_;
  // Raised by the exit hook from SetUp. Tests expect 0, as neither a good load nor a refused file
  // may end the game.
  int game_exits_ = 0;
};

TEST_F(LiveLoadTest, AWholeGameSavedLoadedAndSavedAgainIsTheSameFile) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(MakeTheGameBusy());
  ASSERT_TRUE(SaveManager.SaveSlot(2, kPrefix));
  const std::vector<uint8_t> saved = Body(2);

  // The live values now differ from the saved ones, so the checks after the load pass only if the
  // file's values came back: 55 over 0, two pictures over none, 99 over 1.
  VariableStore.SetInt(kSavedVariable, 0);
  PictureList.Clear(false);
  ChangeableDatabase.SetInt(0, 0, 0, 1);
  ASSERT_TRUE(SaveManager.LoadSlot(2, true, false, kPrefix));
  EXPECT_EQ(VariableStore.GetInt(kSavedVariable), 55);
  EXPECT_EQ(VariableStore.GetString(variable_id::kStrings + 2), "two");
  EXPECT_EQ(PictureList.records.size(), 2u);
  EXPECT_EQ(ChangeableDatabase.GetInt(0, 0, 0), 99);
  EXPECT_TRUE(SaveManager.Snapshots.empty());
  // No frame runs between the load and this save, so the game has had no chance to move on and the
  // two bodies can be compared byte for byte.
  ASSERT_TRUE(SaveManager.SaveSlot(3, kPrefix));
  EXPECT_EQ(Body(3), saved);
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
  EXPECT_EQ(game_exits_, 0);
}

TEST_F(LiveLoadTest, ASnapshotKeepsWhatTheGameHeldWhenItWasSaved) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(MakeTheGameBusy());
  const int32_t event_x = Map.Events.at(0).X;
  const size_t route_length = Map.Events.at(1).Route.Commands.size();
  // With an empty route, clearing the live one below would prove nothing.
  ASSERT_GT(route_length, 0u);
  ASSERT_TRUE(SaveManager.SaveSlot(2, kPrefix));

  // Each change touches something that a shallow copy would share with the snapshot or that the
  // snapshot must hold by value: nested interpreters, route commands, pictures and the database.
  VariableStore.SetInt(kSavedVariable, 1);
  PictureList.Clear(false);
  Map.Events.at(0).X += 4;
  Map.Events.at(0).Interpreters.at(0).Children.clear();
  Map.Events.at(1).Route.Commands.clear();
  ChangeableDatabase.SetInt(0, 0, 0, 2);

  // at() throws when the save kept no snapshot under this key, which fails the test here.
  Game_SaveState& snapshot = SaveManager.Snapshots.at(SaveManager.KeyOf(SlotFile(2)));
  EXPECT_EQ(snapshot.Variables.GetInt(kSavedVariable, 0, &snapshot.Database), 55);
  EXPECT_EQ(snapshot.Pictures.records.size(), 2u);
  EXPECT_EQ(snapshot.Pictures.count, 2);
  EXPECT_EQ(snapshot.MapState.Events.at(0).X, event_x);
  ASSERT_EQ(snapshot.MapState.Events.at(0).Interpreters.size(), 1u);
  EXPECT_EQ(snapshot.MapState.Events.at(0).Interpreters[0].Children.size(), 1u);
  // The copied script runs the copied event's commands.
  EXPECT_EQ(snapshot.MapState.Events.at(0).Interpreters[0].CommandList.held,
            &snapshot.MapState.Events.at(0).RunningCommands);
  // The parallel common event runs on an interpreter of the snapshot's own.
  ASSERT_EQ(snapshot.MapState.ParallelSlots.size(), Map.ParallelSlots.size());
  // Without any slot the loop below would check nothing and still pass.
  ASSERT_FALSE(Map.ParallelSlots.empty());
  for (size_t i = 0; i < Map.ParallelSlots.size(); ++i) {
    if (!Map.ParallelSlots[i].Interpreter) continue;
    ASSERT_NE(snapshot.MapState.ParallelSlots[i].Interpreter, nullptr);
    // Comparing the pointers shows that the interpreter was copied; a shared one would run on with
    // the live game and change the snapshot.
    EXPECT_NE(snapshot.MapState.ParallelSlots[i].Interpreter.get(), Map.ParallelSlots[i].Interpreter.get());
  }
  EXPECT_EQ(snapshot.MapState.Events.at(1).Route.Commands.size(), route_length);
  EXPECT_EQ(snapshot.Database.GetInt(0, 0, 0), 99);
  // The variables reach the system block through a pointer, which in the copy must lead to the
  // snapshot's own block and not to the live one.
  EXPECT_EQ(snapshot.Variables.System, &snapshot.System);
  // The live system block, not the snapshot's, took the slot.
  EXPECT_EQ(SystemState.LastSaveSlot, 2);
  // The snapshot was taken before the slot number was noted, so it still holds -1 while the live
  // block holds 2.
  EXPECT_EQ(snapshot.System.LastSaveSlot, -1);
}

void LiveLoadTest::CheckLoadSteps(int32_t test_play) {
  {
    ASSERT_NO_FATAL_FAILURE(Start());
    TestPlayMode = test_play;
    VariableStore.SetInt(kSavedVariable, 55);
    // These three numbers come back from the file in the log as the step "transition 3 12 1".
    SystemState.TransitionNumber = 3;
    SystemState.TransitionFrames = 12;
    SystemState.TransitionFlag = 1;
    // The empty names matter: the load passes on all five slots, so the log also holds "font 1 ",
    // "font 3 " and "font 4 ".
    SystemState.FontSlotNames = {"Serif", "", "Mono", "", ""};
    SystemState.SystemValue36 = 2;
    ASSERT_TRUE(SaveManager.SaveSlot(4, kPrefix));
    // Zero marks the variables as not yet read: LoadDatabases below looks at this value to tell
    // whether the file's 55 has arrived too soon.
    VariableStore.SetInt(kSavedVariable, 0);
    // The player switched to the slowest frame mode since.
    FrameModeSetting = 2;
    Screen.InfoMode = 5;

    class Services : public LoggingRestoreServices {
     public:
      // Checks the order between a logged step and one that logs nothing. If the variables were
      // already replaced, an extra entry goes into the log and the comparison with the expected
      // steps fails.
      void LoadDatabases() override {
        LoggingRestoreServices::LoadDatabases();
        if (VariableStore.GetInt(kSavedVariable) != 0) log.push_back("read too early");
      }
    } services;
    SetSaveRestoreServicesForTest(&services);
    ASSERT_TRUE(SaveManager.LoadSlot(4, true, false, kPrefix));
    // The services are a local object, so the global must stop pointing at them before this block
    // ends.
    SetSaveRestoreServicesForTest(nullptr);

    std::vector<std::string> expected = {"stop 0", "stop 1", "clear graphic cache", "delete images",
                                         "transition buffers", "default fonts, reset pending", "clear fonts",
                                         "icons", "clear pictures"};
    // Only test play reads the common events again, and it does so after the pictures are cleared
    // and before the effects are forgotten.
    if (test_play) expected.push_back("common events");
    for (const char* step : {"forget effects", "databases", "transition 3 12 1", "font 0 Serif", "font 1 ",
                             "font 2 Mono", "font 3 ", "font 4 "})
      expected.push_back(step);
    EXPECT_EQ(services.log, expected);
    // Test play keeps the 5 set before the load; otherwise the load puts its own mode in its
    // place.
    EXPECT_EQ(Screen.InfoMode, test_play ? 5 : kInfoModeRebuildPlain);
    EXPECT_EQ(Screen.ResetPending, 1);
    EXPECT_EQ(VariableStore.System, &SystemState);
    EXPECT_EQ(VariableStore.GetInt(kSavedVariable), 55);
    EXPECT_EQ(VariableStore.GetInt(variable_id::kSystemVariables + 25), 4);
    EXPECT_EQ(VariableStore.GetInt(variable_id::kSystemVariables + 24), 0);
    EXPECT_EQ(Player.RangeBytes.at(0), 2);
    EXPECT_EQ(Map.RefreshFlag, 1);
    // The mode chosen after the save wins over the one in the file: the system block takes the
    // setting's 2, and the draw rate factor is the 0.25 that goes with it.
    EXPECT_EQ(SystemState.FrameMode, 2);
    EXPECT_EQ(SystemState.DrawRateFactor, 0.25f);
    EXPECT_EQ(FrameModeSetting, 2);
  }
}

TEST_F(LiveLoadTest, ALoadTakesItsStepsInOrder) { CheckLoadSteps(0); }
TEST_F(LiveLoadTest, ALoadInTestPlayReadsTheCommonEventsAgainAndKeepsTheInformationMode) { CheckLoadSteps(1); }

TEST_F(LiveLoadTest, ALoadClosesTheWindowsBeforeTheGameIsReplaced) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(SaveManager.SaveSlot(1, kPrefix));
  // A choice waits for the player, its result going to the main interpreter.
  Screen.PendingChoiceText = "yes";
  // The same index as the BranchState entry checked at the end, where an answer still under way
  // would arrive.
  Screen.ChoiceResultSlot = 3;
  Screen.ChoiceInterpreter = &MainInterpreter;
  MainInterpreter.MessageWait = 1;
  ASSERT_TRUE(SaveManager.LoadSlot(1, true, false, kPrefix));
  EXPECT_EQ(Screen.ChoiceInterpreter, nullptr);
  EXPECT_EQ(Screen.ChoiceResultSlot, -1);
  Frames(2);
  // Two frames would have been enough to show a late answer; the entry is still 0, so the choice
  // dropped by the load did not write into the loaded interpreter.
  EXPECT_EQ(MainInterpreter.BranchState[3], 0);
}

TEST_F(LiveLoadTest, AFileThatFailsLeavesTheRunningGameAsItWas) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(MakeTheGameBusy());
  ASSERT_TRUE(SaveManager.SaveSlot(1, kPrefix));
  const std::vector<uint8_t> body = Body(1);
  // Where the blocks start in the body: six bytes and the title come before them, so a title of 10
  // bytes puts them at 16.
  const size_t blocks_at = 1 + 2 + std::string(testsupport::kDemoTitle).size() + 1 + 2;
  save_file_writer::Options good;
  good.title = testsupport::kDemoTitle;
  good.seeds = {1, 2, 3};
  // Leaves out the body's last byte as well as its start, since Build writes what stands round the
  // blocks itself.
  good.blocks.assign(body.begin() + static_cast<ptrdiff_t>(blocks_at), body.end() - 1);

  struct Case {
    const char* what;
    // Spoils one thing in an otherwise good file, so a refusal can come only from that. A plain
    // function pointer is enough because the lambdas capture nothing.
    void (*spoil)(save_file_writer::Options&);
    const char* report;
  };
  const Case cases[] = {
      {"damaged", [](save_file_writer::Options& o) { o.first_byte = 0x18; }, "セーブデータが破損しています"},
      {"another game's", [](save_file_writer::Options& o) { o.title = "Other game"; }, "【セーブエラー】"},
      {"newer", [](save_file_writer::Options& o) { o.version = 140; }, "【セーブエラー】"},
      {"cut", [](save_file_writer::Options& o) { o.blocks.resize(o.blocks.size() / 2); }, "セーブデータが破損しています"},
  };
  // Differs from the 55 in the file, so even a partly carried out load would show.
  VariableStore.SetInt(kSavedVariable, 77);
  SystemState.CurrentBgm = 1;
  const size_t events = Map.Events.size();
  const int32_t event_x = Map.Events.at(2).X;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case, so the damage of one does not carry over into the next.
    save_file_writer::Options o = good;
    c.spoil(o);
    const std::vector<uint8_t> file = save_file_writer::Build(o);
    ASSERT_TRUE(platform::WriteBinaryFile(SlotFile(6), file.data(), file.size()));
    EXPECT_FALSE(SaveManager.LoadSlot(6, true, false, kPrefix));
    // Taking the reports also empties the list, so each case is held to exactly one of its own.
    const std::vector<ReportedError> reports = TakeReportedErrorsForTest();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].first.find(c.report), std::string::npos);
    EXPECT_EQ(VariableStore.GetInt(kSavedVariable), 77);
    EXPECT_EQ(SystemState.CurrentBgm, 1);
    EXPECT_EQ(Map.Events.size(), events);
    EXPECT_EQ(Map.Events.at(2).X, event_x);
    EXPECT_EQ(Map.Events.at(0).Interpreters.size(), 1u);
    EXPECT_EQ(PictureList.records.size(), 2u);
    // A load that succeeds sets this to 1; 0 shows that the refusal came before the game was told
    // to reset.
    EXPECT_EQ(Screen.ResetPending, 0);
    EXPECT_EQ(game_exits_, 0);
  }
  // The intact file loads.
  const std::vector<uint8_t> file = save_file_writer::Build(good);
  // The same slot and the same writer as the failing cases, so their failures came from the damage
  // and not from the way the file was built.
  ASSERT_TRUE(platform::WriteBinaryFile(SlotFile(6), file.data(), file.size()));
  EXPECT_TRUE(SaveManager.LoadSlot(6, true, false, kPrefix));
  EXPECT_EQ(VariableStore.GetInt(kSavedVariable), 55);
}

TEST_F(LiveLoadTest, DroppingSnapshotsAfterALoadDeletesNoLiveImage) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(MakeTheGameBusy());
  ASSERT_TRUE(SaveManager.SaveSlot(1, kPrefix));
  ASSERT_TRUE(SaveManager.LoadSlot(1, true, false, kPrefix));
  Frames(2);
  SystemState.MakeFilterScreen();
  SystemState.CaptureScreen(Game_SystemState::kCaptureWholeScreen);
  // The handles are noted by value now, so the checks at the end ask about these very images and
  // not about any made later.
  const std::vector<int32_t> live = {SystemState.FilterScreen, SystemState.FullCaptureScreen,
                                     SystemState.FullCaptureImage, Screen.TransitionScreen};
  for (int32_t handle : live) ASSERT_TRUE(ImageAlive(handle)) << handle;
  ASSERT_TRUE(SaveManager.SaveSlot(2, kPrefix));
  SaveManager.LoadSlot(1, false, false, kPrefix);
  // Replacing the manager destroys the snapshots it still holds. They were copied from a game with
  // these images, so their end must not delete what the live game goes on using.
  SaveManager = Game_SaveManager();
  for (int32_t handle : live) EXPECT_TRUE(ImageAlive(handle)) << handle;
  for (const Game_Picture& picture : PictureList.records) EXPECT_TRUE(ImageAlive(picture.imageHandle));
}

// The demo's own save, loaded at frame 30 of a run as a script would load it; a
// damaged copy is reported once and the game plays on.
void LiveLoadTest::RunDemoLoadingAtFrameThirty(bool damaged) {
  {
    ASSERT_NO_FATAL_FAILURE(Start());
    if (damaged) {
      std::vector<uint8_t> file = testsupport::DemoSaveFile();
      // Byte 20 is the first one Body returns, just past the part it skips. The exclusive or with
      // 0xFF changes it whatever its value was.
      file[20] ^= 0xFF;
      ASSERT_TRUE(platform::WriteBinaryFile(folder_ / testsupport::kDemoSaveFile, file.data(), file.size()));
    }
    // Start has run three frames, so 27 more make the load fall at frame 30.
    Frames(30 - 3);
    const int32_t hero_x = Player.X;
    const int32_t counted = VariableStore.GetInt(kFrameCounterVariable);
    EXPECT_EQ(SaveManager.LoadSlot(1, true, false, kPrefix), !damaged);
    EXPECT_EQ(TakeReportedErrorsForTest().size(), damaged ? 1u : 0u);
    for (int frame = 31; frame <= 40; ++frame) {
      Frames(1);
      if (damaged) {
        EXPECT_EQ(Player.X, hero_x);
        EXPECT_EQ(VariableStore.GetInt(kSavedVariable), 0);
      } else {
        // The save writer gives the hero's place in cells and the player counts half cells, hence
        // the factor of 2. It holds through all ten frames, so the hero stays where the save put
        // him.
        EXPECT_EQ(Player.X, 2 * testsupport::kDemoSaveHeroX);
        EXPECT_EQ(Player.Y, 2 * testsupport::kDemoSaveHeroY);
        EXPECT_EQ(VariableStore.GetInt(kSavedVariable), testsupport::kDemoSaveValue);
      }
    }
    EXPECT_EQ(Map.CurrentMapNumber, 1);
    EXPECT_EQ(Screen.SceneState, 1);
    if (damaged) {
      // One count for each of frames 31 to 40: the events did not stop or start over after the
      // refused load.
      EXPECT_EQ(VariableStore.GetInt(kFrameCounterVariable), counted + 10);
    }
    // The earlier check emptied the list, so a damaged file reported again in a later frame would
    // show up here.
    EXPECT_TRUE(TakeReportedErrorsForTest().empty());
  }
}

TEST_F(LiveLoadTest, TheDemoSaveLoadsAtFrameThirty) { RunDemoLoadingAtFrameThirty(false); }
TEST_F(LiveLoadTest, ADamagedDemoSaveIsReportedOnceAndTheGamePlaysOn) { RunDemoLoadingAtFrameThirty(true); }

}  // namespace
