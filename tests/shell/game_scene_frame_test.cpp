// One frame of the map scene, checked through one log that holds the frame's calls and
// the kit's drawing calls in the order they happened.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/debug_text.h"
#include "data/database.h"
#include "data/database_builders.h"
#include "data/game_settings.h"
#include "interpreter/common_events.h"
#include "interpreter/main_interpreter.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "platform/graphics.h"
#include "platform/graphics_testing.h"
#include "save/deferred_load.h"
#include "shell/game_scene.h"
#include "shell/scene_frame_services.h"
#include "shell_fixture.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"

namespace {

using Log = std::vector<std::string>;

// Stands in for the services that Game_Scene::UpdateFrame calls. A step appends a line to one log
// instead of doing its work, so a test can compare a whole frame with a list of strings. A few
// steps also change global state, because the frame reads that state afterwards. WindowActive and
// NowUs answer from fields and log nothing.
class LoggingFrameServices : public SceneFrameServices {
 public:
  Log log;
  // Clock value handed to the frame. It stays fixed during a frame, so a duration is this number
  // minus the start time the test stored.
  int64_t now_us = 5000;
  // Returned by CaptureMapLayer. With 1 the frame also asks for a reload of the pictures that show
  // the captured map; with 0 it does not.
  int capture_result = 0;
  bool window_active = true;
  // Runs after the main interpreter's update, as a script would.
  std::function<void()> during_interpreters;
  // Off leaves the kit's drawing calls in the draw log for the test to read.
  bool take_kit_calls = true;

  // Drains the kit's draw log before adding the new line. Drawing calls made since the previous
  // note therefore land ahead of this one, which keeps the merged log in the order things
  // happened. Pushing first would swap them.
  void Note(const std::string& call) {
    TakeKitCalls();
    log.push_back(call);
  }
  // The kit's drawing calls made since the last note.
  void TakeKitCalls() {
    // The early return leaves the entries where they are, so a test can still read their arguments
    // and draw context; the log built here keeps just the operation name.
    if (!take_kit_calls) return;
    for (const auto& entry : platform::testing::TakeDrawLog()) log.push_back("kit " + entry.operation);
  }
  // Collects drawing calls made after the last service call, which no later Note would pick up.
  // Returns a copy and does not empty the log, so a second frame on the same object appends to the
  // first one's lines.
  Log Finished() {
    TakeKitCalls();
    return log;
  }

  // Completes the change in the globals as well as logging it: the current map becomes the target
  // and the request is cleared, so the rest of the frame sees a map that is set and no change
  // outstanding.
  void ChangeMap(Game_Scene&) override {
    Note("change map");
    Map.CurrentMapNumber = Screen.MapChangeTarget;
    Screen.MapChangeRequested = 0;
  }
  void RefreshTilemap(Game_Scene&) override { Note("refresh tilemap"); }
  void LoadTileset(Game_Scene&) override { Note("load tileset"); }
  void CloseChoiceWindow(Game_Scene&) override { Note("close choice"); }
  void ClearGraphicCache() override { Note("clear graphic cache"); }
  void ResetScene(Game_Scene&) override { Note("reset scene"); }
  void LoadChoiceSkin(Game_Scene&) override { Note("choice skin"); }
  void CloseMessageWindow(Game_Scene&) override { Note("close message"); }
  void LoadCursorImage(Game_Scene&) override { Note("cursor image"); }
  void LoadSoundByName(int32_t kind, int32_t number, const std::string& file) override {
    Note("load sound " + std::to_string(kind) + " " + std::to_string(number) + " " + file);
  }
  void TakeSoundHandleOfName(int32_t kind, int32_t number, const std::string& name) override {
    Note("sound handle " + std::to_string(kind) + " " + std::to_string(number) + " " + name);
  }
  void PlaySound(int32_t kind, int32_t number, int32_t fade, int32_t start) override {
    Note("play " + std::to_string(kind) + " " + std::to_string(number) + " fade " + std::to_string(fade) +
         " from " + std::to_string(start));
  }
  void LinkDatabases() override { Note("link databases"); }
  void LoadCommonEvents() override { Note("load common events"); }
  void PrepareCommonEventJumps() override { Note("common event pre-pass"); }
  void ReloadMapTiles(int32_t map) override { Note("reload tiles " + std::to_string(map)); }
  void ResetMainInterpreter() override { Note("reset main interpreter"); }
  // The text depends on KeepEventLooks at the moment of the call, which lets the reset test tell
  // the reset's own map update from the frame's regular one.
  void UpdateMap() override { Note(KeepEventLooks ? "map update keeping looks" : "map update"); }
  // The two flags become part of the text: input alone gives "hero input", movement alone "hero
  // movement", both "hero input+movement". The newer order makes two calls, the older order one.
  void UpdatePlayer(int32_t input, int32_t movement) override {
    Note("hero " + std::string(input ? "input" : "") + (input && movement ? "+" : "") +
         (movement ? "movement" : ""));
  }
  void UpdatePanorama(Game_Scene&) override { Note("panorama"); }
  void UpdateFog(Game_Scene&) override { Note("fog"); }
  void PollDownload() override { Note("download poll"); }
  // Drops the request as well as logging it, so EventLoadPending is false afterwards. The first
  // test relies on this to see that a requested load was consumed.
  void ApplyEventLoad() override {
    Note("event load");
    DropEventLoad();
  }
  // The main interpreter is recognised by its address, since it is a global; others are logged by
  // common event number. The test's callback runs inside the main interpreter's step, so what it
  // changes is already visible to the parallel slots that follow.
  void UpdateInterpreter(Game_EventInterpreter& interpreter) override {
    if (&interpreter == &MainInterpreter) {
      Note("main interpreter");
      if (during_interpreters) during_interpreters();
    } else {
      Note("parallel " + std::to_string(interpreter.CommonEventId));
    }
  }
  void RunParallelSlot(Game_ParallelCommonEventSlot& slot) override {
    // PrepareFrame chooses the interpreter to run and may restart an idle one. A null result means
    // the slot has nothing to run, and then no line is logged.
    if (Game_EventInterpreter* interpreter = slot.PrepareFrame()) UpdateInterpreter(*interpreter);
  }
  void UpdateChoiceWindow(Game_Scene&) override { Note("choice update"); }
  void UpdateMessageWindow(Game_Scene&) override { Note("message update"); }
  void UpdatePictures() override { Note("pictures update"); }
  void UpdateSound() override { Note("sound update"); }
  void CountDownTransition() override { Note("countdowns"); }
  bool WindowActive() override { return window_active; }
  void ClipCursor() override { Note("clip cursor"); }
  void UpdateCounters() override { Note("tone and flash counters"); }
  void FlushPendingSaves() override { Note("flush saves"); }
  int64_t NowUs() override { return now_us; }
  void LoadChip(Game_CharacterSprite&) override { Note("load chip"); }
  void DrawFilters(int pass) override { Note("filters " + std::to_string(pass)); }
  void DrawTransition() override { Note("transition"); }
  void DrawMap(Game_Scene&) override { Note("draw map"); }
  void DrawPositiveTone() override { Note("positive tone"); }
  int CaptureMapLayer() override {
    Note("capture map layer");
    return capture_result;
  }
  void ReloadPictureImage(const std::string& name) override { Note("reload pictures of " + name); }
  void DrawPictureLayer(int32_t number_class) override { Note("pictures " + std::to_string(number_class)); }
  void DrawMessageWindow(Game_Scene&) override { Note("draw message"); }
  void DrawChoiceWindow(Game_Scene&) override { Note("draw choice"); }
  // Map event interpreters and parallel slots share one text form, told apart by MapEventId; a
  // common event's interpreter has -1 there.
  void DrawStringInput(Game_EventInterpreter& interpreter) override {
    Note(&interpreter == &MainInterpreter
             ? "string input main"
             : "string input " + std::to_string(interpreter.MapEventId));
  }
  void DrawDebugOverlay() override { Note("overlay"); }
  void RefreshDebugWindow() override { Note("debug window"); }
};

// Concatenates lists in the order given. Taking an initializer_list lets a test mix the named step
// lists with braced literals such as {"flush saves"}.
Log Join(std::initializer_list<Log> parts) {
  Log all;
  for (const Log& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Update steps for data version 231 up to the scripts. The hero moves before the interpreters run,
// and the hero's input is a separate later step, so a frame that ends after the scripts matches
// exactly this list.
const Log kNewerOrderHead = {"map update", "hero movement", "panorama",
                             "fog",        "download poll", "main interpreter"};
// Steps between the hero's input and the save writes, the same in both orders. "clip cursor"
// belongs here because window_active starts as true.
const Log kAfterHero = {"choice update", "message update", "pictures update",        "sound update",
                        "countdowns",    "clip cursor",    "tone and flash counters"};
const Log kOlderOrderTail = {"panorama", "fog", "download poll"};
// The clear is a direct kit call by the scene, not a service, so it shows up through the drained
// draw log.
const Log kDrawStart = {"filters 0", "kit ClearDrawTarget"};
// Scene drawing with nothing special active. The capture sits before the first picture layer, so
// the captured image holds the map without pictures, messages or choices.
const Log kDrawScene = {"draw map",   "positive tone",    "filters 1",   "capture map layer",
                        "pictures 0", "draw message",     "draw choice", "pictures 1",
                        "transition", "string input main"};
const Log kDrawEnd = {"overlay", "filters 2"};

class SceneFrameTest : public shell_test::ShellTest {
 protected:
  // The base fixture is set up first. The data version is set here and not in StartState, so a
  // test that calls StartState again keeps the version it has chosen.
  void SetUp() override {
    ShellTest::SetUp();
    StartState();
    Game_Settings::SetValue(kSettingValueDataVersion, 231);
    // From here on the kit records its drawing calls, which TakeKitCalls and the tests read back.
    platform::testing::StartDrawLog();
  }
  // A running map scene on map 3 that neither resets nor draws.
  void StartState() {
    ResetGlobals();
    Screen.SceneState = 1;
    Map.CurrentMapNumber = 3;
    // Drawing is off by default, so a log ends with "flush saves" unless the test turns drawing
    // on.
    scene_.DrawThisFrame = 0;
    // A fresh object also drops the log, the script callback and any changed answers. Settings
    // made on services_ must therefore come after StartState.
    services_ = LoggingFrameServices();
  }
  void TearDown() override {
    ResetGlobals();
    ShellTest::TearDown();
  }
  // The scene works on globals that outlive a test, so they are put back both before and after
  // each one. The common event table gets a single entry; a slot numbered 1 or higher lies beyond
  // it until a test enlarges the table.
  static void ResetGlobals() {
    Screen = Game_Screen();
    SystemState = Game_SystemState();
    RenewMainInterpreter(MainInterpreter);
    Map = Game_Map();
    Player = Game_Player();
    CommonEventTable.assign(1, Game_CommonEvent());
    SystemDatabase = Game_Database();
    SaveLoadedByEvent = 0;
    DebugTextChanged = false;
  }

  // Runs one frame and returns the log so far. A test that runs several frames must clear
  // services_.log or replace services_ if it compares the second log from its start.
  Log RunFrame() {
    scene_.UpdateFrame(services_);
    return services_.Finished();
  }

  Game_Scene scene_;
  LoggingFrameServices services_;
};

// Uses the versions on both sides of the switch, 230 and 231, each with a normal end, an end after
// a loaded save, and an end that also carries out a requested load.
TEST_F(SceneFrameTest, UpdateOrderFollowsTheDataVersionAndAnEarlyEndStopsAfterTheInterpreters) {
  struct Case {
    int16_t data_version;
    bool save_loaded;
    Log expected;
    // A script asked for a load, which the frame runs once every script has run.
    bool load_requested = false;
  };
  const Case cases[] = {
      {231, false, Join({kNewerOrderHead, {"hero input"}, kAfterHero, {"flush saves"}})},
      // The older order runs the hero's two parts as one step and scrolls panorama and
      // fog after the countdowns.
      {230, false,
       Join({{"map update", "main interpreter", "hero input+movement"},
             kAfterHero,
             kOlderOrderTail,
             {"flush saves"}})},
      // A save loaded by a command ends the frame: no hero input, windows, pictures,
      // sound, countdowns or save writes; the newer order has scrolled already.
      {231, true, kNewerOrderHead},
      {230, true, {"map update", "main interpreter"}},
      {231, true, Join({kNewerOrderHead, {"event load"}}), true},
      {230, true, {"map update", "main interpreter", "event load"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "data version " << c.data_version << " save loaded " << c.save_loaded);
    Game_Settings::SetValue(kSettingValueDataVersion, c.data_version);
    services_ = LoggingFrameServices();
    // The flag is global and would carry over from the previous case, so it starts at 0 and is set
    // from inside the interpreter step, as a load command would do.
    SaveLoadedByEvent = 0;
    services_.during_interpreters = [&] {
      SaveLoadedByEvent = c.save_loaded;
      if (c.load_requested) RequestEventLoad(1, "Save/SaveData");
    };
    EXPECT_EQ(RunFrame(), c.expected);
    // Holds in all cases: either no load was requested, or the frame reached ApplyEventLoad, which
    // dropped the request. A request left behind would leak into the next case.
    EXPECT_FALSE(EventLoadPending());
  }
}

TEST_F(SceneFrameTest, PendingResetOrQuitAlsoEndTheFrameEarly) {
  // The reset is requested by a script, after this frame's reset block has had its turn. The frame
  // therefore stops after the scripts and leaves the reset for a later frame.
  services_.during_interpreters = [] { Screen.ResetPending = 1; };
  EXPECT_EQ(RunFrame(), kNewerOrderHead);

  services_ = LoggingFrameServices();
  // Cleared so that the second frame does not begin with the reset block, which would put its own
  // steps ahead of the expected list.
  Screen.ResetPending = 0;
  services_.during_interpreters = [] { Screen.SceneState = -1; };
  EXPECT_EQ(RunFrame(), kNewerOrderHead);
}

TEST_F(SceneFrameTest, EveryEndOfAFrameLeavesTheUpdateTimeInEntryZero) {
  // The loop stores the frame's start; the frame turns it into its duration.
  Screen.UpdateTimes[0] = 4200;
  services_.now_us = 5000;
  RunFrame();
  EXPECT_EQ(Screen.UpdateTimes[0], 800);

  Screen.UpdateTimes[0] = 4900;
  services_.during_interpreters = [] { SaveLoadedByEvent = 1; };
  RunFrame();
  EXPECT_EQ(Screen.UpdateTimes[0], 100);

  Screen.UpdateTimes[0] = 4990;
  Screen.SceneState = -1;
  SaveLoadedByEvent = 0;
  RunFrame();
  EXPECT_EQ(Screen.UpdateTimes[0], 10);
}

TEST_F(SceneFrameTest, UnsetMapChangesFirstAndQuitAfterItEndsTheFrame) {
  // -1 stands for no map yet. The frame must change the map before anything else, even with no
  // MapChangeRequested and with a reset waiting.
  Map.CurrentMapNumber = -1;
  Screen.MapChangeTarget = 4;
  Screen.ResetPending = 1;
  services_.log.clear();
  scene_.UpdateFrame(services_);
  Log log = services_.Finished();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "change map");
  // "close choice" is the first step of the reset block, so the waiting reset follows the map
  // change within the same frame.
  EXPECT_EQ(log[1], "close choice");

  // A map load that ends the game leaves the reset pending and runs nothing else.
  services_ = LoggingFrameServices();
  Map.CurrentMapNumber = -1;
  Screen.ResetPending = 1;
  // The logging ChangeMap leaves SceneState alone, so the quit state is set beforehand to give the
  // frame what it would find after a map load that ended the game.
  Screen.SceneState = -1;
  EXPECT_EQ(RunFrame(), Log{"change map"});
  EXPECT_EQ(Screen.ResetPending, 1);
}

// With a map already set, a requested change waits until the scripts and the hero's input are
// done, and still comes before the windows update.
TEST_F(SceneFrameTest, RequestedMapChangeRunsAfterTheHerosInput) {
  Screen.MapChangeRequested = 1;
  Log log = RunFrame();
  auto at = std::find(log.begin(), log.end(), "change map");
  ASSERT_NE(at, log.end());
  EXPECT_EQ(*(at - 1), "hero input");
  EXPECT_EQ(*(at + 1), "choice update");
}

TEST_F(SceneFrameTest, ResetBlockRestartsSoundsReloadsScriptsAndKeepsEventLooksForOneMapUpdate) {
  // Music list with its ten file slots from number 20 on.
  database_test::AddType(SystemDatabase, {2000}, 1);
  database_test::AddType(SystemDatabase, {2000, 1000, 1001, 1002}, 30);
  database_test::AddType(SystemDatabase, {2000, 1000, 1001, 1002}, 30);
  Screen.SoundFileSlotBase = {20, 20, 20};
  // Position of the last slot used in each list. For music the counter goes from 9 round to 0, and
  // 20 + 0 gives slot 20, which is the number in the expected load, handle and play lines.
  Screen.SoundFileSlotNext = {9, 4, 0};
  SystemState.CurrentBgm = 23;  // a file slot: played by file name
  SystemState.CurrentBgmFile = "town.ogg";
  SystemState.CurrentBgmVolume = 80;
  SystemState.CurrentBgmPitch = 120;
  SystemState.CurrentBgmExtra = 5;
  // With no file name recorded there is nothing to load, so the expected line is "play 1 -1" and
  // no slot is taken.
  SystemState.CurrentBgs = -3;  // by file name, but no file recorded
  Screen.ResetPending = 1;
  // Set before the frame to show that the reset clears it. If it stayed 1, the frame would end
  // after its scripts.
  SaveLoadedByEvent = 1;
  Screen.MapTilesReload = 1;
  Screen.ClearAfterReset = 1;
  Screen.StringInputActive = 1;
  SystemState.StringInputState = 2;
  // An inactive window does not hold the reset back: the whole block below is still expected.
  services_.window_active = false;

  // The order matters: sounds restart before the database is linked again, common events are
  // loaded before their pre-pass, and the main interpreter is reset before the map update that
  // keeps event looks. The load gets the recorded name, while the handle is looked up with "Data/"
  // in front.
  const Log reset = {"close choice",
                     "clear graphic cache",
                     "reset scene",
                     "choice skin",
                     "close message",
                     "cursor image",
                     "load sound 0 20 town.ogg",
                     "sound handle 0 20 Data/town.ogg",
                     "play 0 20 fade 20 from 0",
                     "play 1 -1 fade 20 from 0",
                     "link databases",
                     "load common events",
                     "common event pre-pass",
                     "reload tiles 3",
                     "reset main interpreter",
                     "map update keeping looks",
                     "kit ClearDrawTarget",
                     "kit ScreenFlip"};
  Log log = RunFrame();
  ASSERT_GE(log.size(), reset.size());
  // Compares just the leading part, since the regular frame carries on after the reset block; the
  // size check above keeps the range inside the log.
  EXPECT_EQ(Log(log.begin(), log.begin() + reset.size()), reset);
  // The frame's own map update keeps nothing.
  EXPECT_EQ(log[reset.size()], "map update");

  // The chosen slot is filled from the recorded file, volume, pitch and extra value, so playing
  // number 20 finds the same settings the old sound had.
  EXPECT_EQ(SystemDatabase.GetString(1, 20, 0), "town.ogg");
  EXPECT_EQ(SystemDatabase.GetInt(1, 20, 1), 80);
  EXPECT_EQ(SystemDatabase.GetInt(1, 20, 2), 120);
  EXPECT_EQ(SystemDatabase.GetInt(1, 20, 3), 5);
  // The slot counter goes round the ten slots; the stopped sound takes none.
  EXPECT_EQ(Screen.SoundFileSlotNext[0], 0);
  EXPECT_EQ(Screen.SoundFileSlotNext[1], 4);
  // PlaySound here merely logs, so the value the reset code stored is still visible.
  EXPECT_EQ(SystemState.CurrentBgm, -100);
  EXPECT_EQ(Screen.ResetPending, 0);
  EXPECT_EQ(SaveLoadedByEvent, 0);
  // Unlike ClearAfterReset, this flag survives the reset block.
  EXPECT_EQ(Screen.MapTilesReload, 1);
  EXPECT_EQ(Screen.ClearAfterReset, 0);
  EXPECT_EQ(Screen.StringInputActive, 0);
  EXPECT_EQ(SystemState.StringInputState, -1);
  EXPECT_EQ(KeepEventLooks, 0);
}

TEST_F(SceneFrameTest, ResetPlaysListedSoundsByTheirNumbers) {
  Screen.SoundFileSlotBase = {20, 20, 20};
  // 7 lies below the slot base of 20, so it is an ordinary list entry: it is played by number,
  // with no file load and no slot taken. The -1 for the second kind is passed on as it is.
  SystemState.CurrentBgm = 7;
  SystemState.CurrentBgs = -1;
  Screen.ResetPending = 1;
  Log log = RunFrame();
  EXPECT_NE(std::find(log.begin(), log.end(), "play 0 7 fade 20 from 0"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "play 1 -1 fade 20 from 0"), log.end());
  EXPECT_EQ(
      std::count_if(log.begin(), log.end(), [](const std::string& s) { return s.starts_with("load sound"); }),
      0);
}

// Covers four kinds of slot: one without an interpreter, an idle one, a running one, and one added
// during the frame. The first leaves no line in the log.
TEST_F(SceneFrameTest, IdleParallelSlotsRestartOnTheirCommonEvent) {
  CommonEventTable.resize(4);
  CommonEventTable[2].Commands.resize(3);
  Map.CurrentMapNumber = 9;
  // Slots hold the common events' numbers, not their list positions.
  Map.ParallelSlots.resize(3);
  Map.ParallelSlots[0].CommonEventNumber = 1;
  Map.ParallelSlots[1].CommonEventNumber = 2;
  Map.ParallelSlots[1].Interpreter = std::make_unique<Game_EventInterpreter>();
  // A leftover from an earlier run; the restart must bring it back to 0.
  Map.ParallelSlots[1].Interpreter->BranchState[0] = 7;
  // Slot 3 is running: it is updated but not restarted.
  Map.ParallelSlots[2].CommonEventNumber = 3;
  Map.ParallelSlots[2].Interpreter = std::make_unique<Game_EventInterpreter>();
  // This reference stays valid when the callback below resizes ParallelSlots, because the slot
  // holds its interpreter through a unique_ptr and moving the slot does not move the interpreter.
  Game_EventInterpreter& running = *Map.ParallelSlots[2].Interpreter;
  running.CommandList = Game_CommandListRef::CommonEvent(3);
  running.CommonEventId = 3;
  running.CurrentLine = 5;
  // A slot added while the interpreters run is run in the same frame.
  services_.during_interpreters = [] {
    Map.ParallelSlots.resize(4);
    Map.ParallelSlots[3].CommonEventNumber = 4;
    Map.ParallelSlots[3].Interpreter = std::make_unique<Game_EventInterpreter>();
    // Common event 4 needs a table of at least five entries. Without this the new slot would count
    // as beyond the table and would not be restarted.
    CommonEventTable.resize(5);
  };
  Log log = RunFrame();
  const Log expected = {"main interpreter", "parallel 2", "parallel 3", "parallel 4"};
  auto first = std::find(log.begin(), log.end(), "main interpreter");
  EXPECT_EQ(Log(first, first + 4), expected);

  const Game_EventInterpreter& restarted = *Map.ParallelSlots[1].Interpreter;
  EXPECT_EQ(restarted.CommandList, Game_CommandListRef::CommonEvent(2));
  EXPECT_EQ(restarted.MapNumber, 9);
  EXPECT_EQ(restarted.MapEventId, -1);
  EXPECT_EQ(restarted.CommonEventId, 2);
  EXPECT_EQ(restarted.CurrentLine, 0);
  EXPECT_EQ(restarted.BranchState[0], 0);
  EXPECT_EQ(running.CurrentLine, 5);
}

TEST_F(SceneFrameTest, SlotsBeyondTheCommonEventTableRunWithoutARestart) {
  // The table has its single default entry, so number 2 is out of range. The frame must leave the
  // interpreter without a command list instead of reading past the table.
  Map.ParallelSlots.resize(1);
  Map.ParallelSlots[0].CommonEventNumber = 2;
  Map.ParallelSlots[0].Interpreter = std::make_unique<Game_EventInterpreter>();
  RunFrame();
  EXPECT_FALSE(Map.ParallelSlots[0].Interpreter->CommandList.IsSet());
}

TEST_F(SceneFrameTest, DrawStepsInOrderWithTheirVariants) {
  struct Case {
    const char* name;
    std::function<void()> set_up;
    // The steps expected after "flush saves"; an empty list means the frame draws nothing.
    Log draw;
  };
  const Log normal = Join({kDrawStart, kDrawScene, kDrawEnd});
  const Case cases[] = {
      {"normal", [] {}, normal},
      {"new map capture", [this] { services_.capture_result = 1; },
       Join({kDrawStart,
             {"draw map", "positive tone", "filters 1", "capture map layer",
              "reload pictures of <MAP_SCREENSHOT>", "pictures 0", "draw message", "draw choice",
              "pictures 1", "transition", "string input main"},
             kDrawEnd})},
      {"blackout", [] { Screen.TransitionBlackout = 1; }, Join({kDrawStart, {"transition"}, kDrawEnd})},
      {"hidden map", [] { SystemState.MapVisible = 0; },
       Join({kDrawStart,
             {"kit DrawImage", "positive tone", "filters 1", "capture map layer", "pictures 0",
              "draw message", "draw choice", "pictures 1", "transition", "string input main"},
             kDrawEnd})},
      {"flash", [] { SystemState.FlashFramesLeft = 5; },
       Join({kDrawStart,
             {"draw map", "positive tone", "filters 1", "capture map layer", "pictures 0", "draw message",
              "draw choice", "pictures 1", "kit DrawBox", "transition", "string input main"},
             kDrawEnd})},
      {"debug text changed", [] { DebugTextChanged = true; }, Join({normal, {"debug window"}})},
      {"screen held", [] { Screen.ScreenHeld = 1; }, {}},
      {"skipped draw", [this] { scene_.DrawThisFrame = 0; }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Comes before set_up because it replaces services_ and resets the globals the cases change.
    // DrawThisFrame is then turned on, and the "skipped draw" case turns it off again.
    StartState();
    scene_.DrawThisFrame = 1;
    // Starts as 1, so a 0 after a held or skipped frame shows that the frame cleared it and did
    // not just leave it alone.
    scene_.FlipPending = 1;
    c.set_up();
    Log log = RunFrame();
    auto tail = std::find(log.begin(), log.end(), "flush saves");
    ASSERT_NE(tail, log.end());
    // Compares everything up to the end of the log, so an extra drawing step fails the test as
    // well as an absent one.
    EXPECT_EQ(Log(tail + 1, log.end()), c.draw);
    // Only a drawn frame is flipped by the next iteration.
    EXPECT_EQ(scene_.FlipPending, c.draw.empty() ? 0 : 1);
    EXPECT_FALSE(DebugTextChanged);
  }
}

TEST_F(SceneFrameTest, StringInputsOfMainEventsAndSlotsAreDrawnInOrder) {
  scene_.DrawThisFrame = 1;
  Map.Events.resize(3);
  // Two interpreters, yet the expected list goes straight from 10 to 12: the event's second one is
  // not drawn. Event 1 has none and is passed over, as is the first parallel slot.
  Map.Events[0].Interpreters.resize(2);
  Map.Events[0].Interpreters[0].MapEventId = 10;
  Map.Events[2].Interpreters.resize(1);
  Map.Events[2].Interpreters[0].MapEventId = 12;
  Map.ParallelSlots.resize(2);
  Map.ParallelSlots[1].Interpreter = std::make_unique<Game_EventInterpreter>();
  // Gives the slot a command list, so it counts as running.
  Map.ParallelSlots[1].Interpreter->CommandList = Game_CommandListRef::CommonEvent(0);
  Map.ParallelSlots[1].Interpreter->MapEventId = -1;
  Log log = RunFrame();
  auto first = std::find(log.begin(), log.end(), "string input main");
  ASSERT_NE(first, log.end());
  EXPECT_EQ(Log(first, first + 4),
            (Log{"string input main", "string input 10", "string input 12", "string input -1"}));
}

TEST_F(SceneFrameTest, ToneDimsTheMapAndFlashIsBlendedByItsFramesLeft) {
  scene_.DrawThisFrame = 1;
  SystemState.MapVisible = 0;  // the still is drawn by the frame itself
  // Keeps the kit's entries in the draw log, because this test needs their brightness, blend mode
  // and arguments, not just their names.
  services_.take_kit_calls = false;
  struct ToneCase {
    std::array<int16_t, 3> tone;
    int red, green, blue;
  };
  // 100 is a marker the tone code would not produce in these cases. Seeing it again means the
  // frame left the brightness alone.
  platform::SetDrawBrightness(100, 100, 100);
  // An all-positive tone leaves the brightness as it was.
  for (const ToneCase& c : {ToneCase{{-40, 10, 0}, 215, 255, 255}, ToneCase{{10, 10, 10}, 100, 100, 100},
                            ToneCase{{-255, -1, 5}, 0, 254, 255}}) {
    SystemState.ToneCurrent = c.tone;
    // Empties the log first, so the search below finds this frame's image and not an older one.
    platform::testing::TakeDrawLog();
    scene_.UpdateFrame(services_);
    auto entries = platform::testing::TakeDrawLog();
    auto still =
        std::find_if(entries.begin(), entries.end(), [](auto& e) { return e.operation == "DrawImage"; });
    ASSERT_NE(still, entries.end());
    EXPECT_EQ(still->context.bright_red, c.red);
    EXPECT_EQ(still->context.bright_green, c.green);
    EXPECT_EQ(still->context.bright_blue, c.blue);
    EXPECT_EQ(still->context.blend_mode, platform::kBlendNone);
    platform::SetDrawBrightness(100, 100, 100);
  }

  struct FlashCase {
    int16_t left, total;
    int alpha;
  };
  // A damaged total never divides by zero and never gives more than full opacity.
  for (const FlashCase& c : {FlashCase{30, 60, 127}, FlashCase{60, 60, 255}, FlashCase{30, 0, 255},
                             FlashCase{90, 60, 255}, FlashCase{2, -4, 255}}) {
    SCOPED_TRACE(testing::Message() << c.left << " of " << c.total);
    SystemState.FlashFramesLeft = c.left;
    SystemState.FlashFramesTotal = c.total;
    // Two parts lie outside 0 to 255 on purpose; they are clamped, so the box is drawn with (255,
    // 0, 128).
    SystemState.FlashColour = {300, -20, 128};
    platform::testing::TakeDrawLog();
    scene_.UpdateFrame(services_);
    auto entries = platform::testing::TakeDrawLog();
    auto box = std::find_if(entries.begin(), entries.end(), [](auto& e) { return e.operation == "DrawBox"; });
    ASSERT_NE(box, entries.end());
    EXPECT_EQ(box->context.blend_mode, platform::kBlendAlpha);
    EXPECT_EQ(box->context.blend_param, c.alpha);
    // The last tone case is still in force and dims red to 0 for the map, so 255 here shows that
    // the brightness is back at full before the flash is drawn.
    EXPECT_EQ(box->context.bright_red, 255);
    EXPECT_EQ(box->args, (std::vector<double>{0, 0, shell_test::kWidth, shell_test::kHeight,
                                              static_cast<double>(platform::ColorOf(255, 0, 128)), 1}));
  }
}

TEST_F(SceneFrameTest, EventChipsReloadForAtMostTheSpritesThereAreUntilAFrameDraws) {
  Map.Events.resize(2);
  scene_.Reset();        // two event sprites
  // Four events but still two sprites, so two chips load: the count is the smaller of the two
  // numbers. At the end, with one event left and two sprites, it is one.
  Map.Events.resize(4);  // events added since the reset
  Screen.SpritesRefresh = 1;
  auto chips = [](const Log& log) { return std::count(log.begin(), log.end(), "load chip"); };
  EXPECT_EQ(chips(RunFrame()), 2);
  // A skipped frame leaves the request for the next one.
  services_.log.clear();
  EXPECT_EQ(chips(RunFrame()), 2);
  // An undrawn frame reloads the chips but keeps the request; a drawn frame clears it.
  EXPECT_EQ(Screen.SpritesRefresh, 1);
  scene_.DrawThisFrame = 1;
  services_.log.clear();
  RunFrame();
  EXPECT_EQ(Screen.SpritesRefresh, 0);
  Map.Events.resize(1);
  Screen.SpritesRefresh = 1;
  services_.log.clear();
  EXPECT_EQ(chips(RunFrame()), 1);
}

TEST_F(SceneFrameTest, FrameStartCountsTheFrameAndRefreshesTheTilemapOnce) {
  // The highest value before the wrap: the next frame brings the counter to 0, not to 10,000,000.
  SystemState.FrameCounter = 9'999'999;
  Screen.TilemapRefresh = 1;
  SystemState.CustomTileImages = 1;
  Log log = RunFrame();
  EXPECT_EQ(Log(log.begin(), log.begin() + 3), (Log{"refresh tilemap", "load tileset", "map update"}));
  EXPECT_EQ(SystemState.FrameCounter, 0);
  EXPECT_EQ(Screen.TilemapRefresh, 0);

  services_.log.clear();
  Screen.TilemapRefresh = 1;
  // Without custom tile images the refresh goes straight on to the map update and no tileset is
  // loaded.
  SystemState.CustomTileImages = 0;
  log = RunFrame();
  EXPECT_EQ(Log(log.begin(), log.begin() + 2), (Log{"refresh tilemap", "map update"}));
}

TEST_F(SceneFrameTest, TilemapViewIsTheScrollInPixelsTruncatedTowardZero) {
  // Scroll is divided by four and cut toward zero: -7 / 4 gives -1, where rounding down would give
  // -2, and 1283 / 4 gives 320.
  Map.ScrollX = -7;
  Map.ScrollY = 1283;
  RunFrame();
  EXPECT_EQ(scene_.Tilemap.TilemapViewX, -1);
  EXPECT_EQ(scene_.Tilemap.TilemapViewY, 320);
}

TEST_F(SceneFrameTest, CursorClipOnlyWhileTheWindowIsActive) {
  // The opposite case, an active window, is covered by the "clip cursor" entry in the shared step
  // list.
  services_.window_active = false;
  Log log = RunFrame();
  EXPECT_EQ(std::find(log.begin(), log.end(), "clip cursor"), log.end());
}

}  // namespace
