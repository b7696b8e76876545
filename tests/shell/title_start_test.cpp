/*
 * Runs RunTitleStart against a services double that logs each call as text, then checks that log
 * and the global state the sequence leaves behind. The sequence reads its inputs from globals such
 * as GameFolder, TestPlayMode and SystemDatabase, so the fixture sets them before each test and
 * puts them back afterwards. Tests steer the branches through those globals and through the
 * results the double gives for Game.dat and the common events. Order is checked by comparing the
 * whole log or the positions of two entries in it. The double loads nothing, so what the globals
 * hold after a run comes from the sequence itself or from the test.
 */
#include "shell/title_start.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/data_folder.h"
#include "base/shell_globals.h"
#include "base/start_up_values.h"
#include "base/test_play_mode.h"
#include "data/database.h"
#include "data/game_settings.h"
#include "data/random.h"
#include "interpreter/common_events.h"
#include "interpreter/game_variable_store.h"
#include "interpreter/main_interpreter.h"
#include "map/game_map.h"
#include "shell/game_scene.h"
#include "state/game_input_replay.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"

namespace {

// Logs every call by name; answers the two loaders as told.
class LoggingTitleServices : public TitleStartServices {
 public:
  std::vector<std::string> log;
  // Answers for successive Game.dat loads, first call first; calls past the end of the list get 1.
  // With {0, 1} the first file fails and the second one loads.
  std::vector<int> game_dat_results{1};
  // 0 makes RunTitleStart call ExitGame and return false.
  int common_event_result = 1;
  // Overwritten at each SetSystemVariable call, so after a run it tells what held at the last one.
  bool store_pointed_at_live_state = false;

  void Note(const std::string& call) { log.push_back(call); }
  bool Logged(const std::string& call) const { return std::find(log.begin(), log.end(), call) != log.end(); }
  // A call that was not logged gets log.size(), which is past all real positions, so an
  // expectation that it comes before a logged call fails.
  size_t Position(const std::string& call) const {
    return std::find(log.begin(), log.end(), call) - log.begin();
  }

  void SetBackScreenAsTarget() override { Note("back screen"); }
  void ClearGraphicCache() override { Note("clear graphic cache"); }
  void DeleteAllImages() override { Note("delete images"); }
  void ClearMaskScreen() override { Note("clear mask"); }
  void MakeTransitionBuffers() override { Note("transition buffers"); }
  void ClearPictures() override { Note("clear pictures"); }
  void RecreateScreens(Game_Scene&) override { Note("recreate screens"); }
  // The call is logged before the count is taken, so n is 1 for the first load and n - 1 is its
  // index in game_dat_results. The log is thus the only counter, and replacing services_ starts it
  // again.
  int LoadGameSettings(std::string_view path, bool report) override {
    Note("Game.dat " + std::string(path) + (report ? " reported" : ""));
    const size_t n =
        std::count_if(log.begin(), log.end(), [](const std::string& s) { return s.starts_with("Game.dat"); });
    return n <= game_dat_results.size() ? game_dat_results[n - 1] : 1;
  }
  // The two flags become two digits, keep_running first: "10" means keep running with the cursor
  // flag off.
  void ApplyKitSettings(bool keep_running, bool cursor) override {
    Note(std::string("kit settings ") + (keep_running ? "1" : "0") + (cursor ? "1" : "0"));
  }
  int LoadCommonEvents() override {
    Note("common events");
    return common_event_result;
  }
  void ExitGame() override { Note("exit"); }
  void UpdateWindowCaption(int step) override { Note("caption " + std::to_string(step)); }
  void PlaySound(int32_t kind, int32_t number, int32_t fade, int32_t start, int32_t flag) override {
    Note("play " + std::to_string(kind) + " " + std::to_string(number) + " " + std::to_string(fade) + " " +
         std::to_string(start) + " " + std::to_string(flag));
  }
  void UpdateSound() override { Note("sound update"); }
  void DeleteAllSounds() override { Note("delete sounds"); }
  void RenewSoundManager() override { Note("new sound manager"); }
  void SeedRandom(uint32_t seed) override { Note("seed " + std::to_string(seed)); }
  void LoadDatabases() override { Note("databases"); }
  void ChooseDefaultFonts() override { Note("fonts"); }
  void LoadIcons() override { Note("icons"); }
  void LoadChangeableDatabase() override { Note("changeable database"); }
  void SetHeroGraphic(const std::string& file) override { Note("hero graphic " + file); }
  void ResetInputControl() override { Note("input control"); }
  // The pointer has to be checked during the call, because a look at it after the run could not
  // tell whether the store was already connected when the variables were written.
  void SetSystemVariable(int32_t n, int32_t value) override {
    Note("system variable " + std::to_string(n) + " " + std::to_string(value));
    store_pointed_at_live_state = VariableStore.System == &SystemState;
  }
  void ApplyHeroSettings() override { Note("hero settings"); }
  void LoadTileSets() override { Note("tilesets"); }
  void BuildDatabaseNameMaps() override { Note("name maps"); }
  void PrepareCommonEventJumps() override { Note("pre-pass"); }
  void ResetMainInterpreter() override { Note("main interpreter"); }
  void LinkDatabases() override { Note("link databases"); }
};

// Builds a type whose items hold only integers. The field count comes from the first row, so there
// must be at least one row and all rows should have the same width: {{5, 12, 9}} gives field codes
// 1000, 1001 and 1002 and a single item. A list without items has to be made by clearing items
// instead.
Game_DatabaseType IntType(std::vector<std::vector<int32_t>> rows) {
  Game_DatabaseType type;
  type.field_codes.clear();
  for (size_t f = 0; f < rows.front().size(); ++f) type.field_codes.push_back(1000 + static_cast<int32_t>(f));
  type.items.clear();
  for (auto& row : rows) {
    Game_DatabaseItem item;
    item.ints = row;
    type.items.push_back(item);
  }
  return type;
}

// The sequence works on process-wide state, so whatever a test here changes has to be restored in
// TearDown, or it would carry over into other tests of the same program.
class TitleStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameFolder = "/g/";
    FirstTitleStart = 1;
    TestPlayMode = 0;
    FrameModeSetting = 0;
    ReplayPlaybackActive = 0;
    Screen = Game_Screen();
    SystemDatabase = Game_Database();
    // Types 1 to 3 (sound lists): 4 items, none (missing) and 1; type 7: the start.
    SystemDatabase.types.resize(8);
    // The item counts 4, 0 and 1 differ so that each list leads to its own slot base: -10 + 4 = -6
    // and -10 + 1 = -9, while the empty list gives -11 rather than -10.
    SystemDatabase.types[1] = IntType({{0}, {0}, {0}, {0}});
    SystemDatabase.types[3] = IntType({{0}});
    // Start map 5 at tile 12, 9. The sequence doubles the tile numbers, so the tests look for 24
    // and 18.
    SystemDatabase.types[7] = IntType({{5, 12, 9}});
    SystemDatabase.types[2].items.clear();
    // Bytes 18 and 19 are kept and written back because one test changes them and Game_Settings
    // outlives the fixture.
    settings_18_ = Game_Settings::GetByte(18);
    settings_19_ = Game_Settings::GetByte(19);
  }
  void TearDown() override {
    GameFolder.clear();
    FirstTitleStart = 1;
    TestPlayMode = 0;
    FrameModeSetting = 0;
    ReplayPlaybackActive = 0;
    Screen = Game_Screen();
    SystemState = Game_SystemState();
    RenewMainInterpreter(MainInterpreter);
    SystemDatabase = Game_Database();
    CommonEventTable.assign(1, Game_CommonEvent());
    CommonEventNameMap.clear();
    Game_Settings::SetByte(18, settings_18_);
    Game_Settings::SetByte(19, settings_19_);
  }

  int8_t settings_18_ = 0, settings_19_ = 0;

  Game_Scene scene_;
  LoggingTitleServices services_;
};

// The one combination in which the databases are not loaded again: a first start with test play
// off. The other three are rows of the next test.
TEST_F(TitleStartTest, FirstStartOutsideTestPlayRunsEveryStepInOrder) {
  Game_Settings::SetByte(18, 1);
  Game_Settings::SetByte(19, 1);
  // This value explains the second digit of "kit settings 10": the cursor flag is taken from the
  // old state, so that step has to come before SystemState is renewed.
  SystemState.MouseCursorVisible = 0;  // the state before the sequence renews it
  ASSERT_TRUE(RunTitleStart(scene_, services_));
  const std::vector<std::string> expected = {
      "back screen", "clear graphic cache", "delete images", "clear mask", "transition buffers",
      "clear pictures", "recreate screens", "Game.dat /g/Data/BasicData/Game.dat", "kit settings 10",
      "common events", "caption 2", "play 0 -1 0 0 -1", "play 1 -1 0 0 -1", "play 2 -1 0 0 -1",
      "sound update", "sound update", "sound update", "delete sounds", "new sound manager", "sound update",
      // no databases: start-up has just loaded them
      "fonts", "icons", "transition buffers", "changeable database", "hero graphic ", "input control",
      "system variable 1 -1", "system variable 2 -1", "system variable 3 -1", "system variable 4 -1",
      "hero settings", "transition buffers", "tilesets", "caption 3", "pre-pass", "caption 4",
      "main interpreter", "link databases"};
  // Comparing whole vectors makes an added, missing or moved call fail, so a deliberate change to
  // the sequence has to be repeated in the list above.
  EXPECT_EQ(services_.log, expected);
  EXPECT_TRUE(services_.store_pointed_at_live_state);
  EXPECT_EQ(SmoothScaling, 1);
  EXPECT_EQ(KeepRunningInactive, 1);
  EXPECT_EQ(Screen.InfoMode, -10);
  // The run clears the flag itself, which turns the next run in the same process into a later
  // start.
  EXPECT_EQ(FirstTitleStart, 0);

  // The state a new game starts from: map change to the start position, in half tiles.
  EXPECT_EQ(Screen.SceneState, 1);
  EXPECT_EQ(Map.CurrentMapNumber, -1);
  EXPECT_EQ(Screen.MapChangeRequested, 0);
  EXPECT_EQ(Screen.MapChangeTarget, 5);
  EXPECT_EQ(Screen.MapChangeX, 24);
  EXPECT_EQ(Screen.MapChangeY, 18);
  // Sound-file slots follow each list's items; a list without items gives -11.
  EXPECT_EQ(Screen.SoundFileSlotBase, (std::array<int32_t, 3>{-6, -11, -9}));
  EXPECT_EQ(CommonEventTable.size(), 1u);
}

// The databases load again unless this is the first start and test play is off. The name maps and
// the InfoMode value of 1 depend on test play alone.
TEST_F(TitleStartTest, DatabasesReloadInTestPlayAndAtLaterStarts) {
  struct Case {
    const char* name;
    int32_t test_play;
    uint8_t first;
    bool databases;
    int32_t info_mode;
  };
  const Case cases[] = {
      {"first, test play", 1, 1, true, 1},
      {"later, outside test play", 0, 0, true, -10},
      {"later, test play", 1, 0, true, 1},
  };
  for (const Case& c : cases) {
    // A fresh double per row is needed because Position finds the first match, which would
    // otherwise come from an earlier row.
    services_ = LoggingTitleServices();
    TestPlayMode = c.test_play;
    // Has to be set in each row, since the run before it left the flag at 0.
    FirstTitleStart = c.first;
    ASSERT_TRUE(RunTitleStart(scene_, services_));
    EXPECT_EQ(services_.Logged("databases"), c.databases) << c.name;
    EXPECT_EQ(services_.Logged("name maps"), c.test_play == 1) << c.name;
    EXPECT_EQ(Screen.InfoMode, c.info_mode) << c.name;
    // Databases come after the replay step and before the fonts.
    EXPECT_LT(services_.Position("delete sounds"), services_.Position("databases")) << c.name;
    EXPECT_LT(services_.Position("databases"), services_.Position("fonts")) << c.name;
    if (c.test_play) {
      EXPECT_LT(services_.Position("tilesets"), services_.Position("name maps")) << c.name;
    }
  }
}

// Only the second attempt asks for a report, so a missing file in the data folder stays silent as
// long as the one directly under GameFolder can be tried.
TEST_F(TitleStartTest, GameDatBesideTheProgramIsTheFallbackWithItsMessage) {
  services_.game_dat_results = {0, 1};
  ASSERT_TRUE(RunTitleStart(scene_, services_));
  // Seven screen and picture steps take up indexes 0 to 6, so the first load is entry 7.
  EXPECT_EQ(services_.log[7], "Game.dat /g/Data/BasicData/Game.dat");
  EXPECT_EQ(services_.log[8], "Game.dat /g/Game.dat reported");
}

// Being last in the log and directly behind the loader together prove that no service is called
// between the failure and the exit, or after it.
TEST_F(TitleStartTest, UnreadableCommonEventsEndTheProgramAtOnce) {
  services_.common_event_result = 0;
  EXPECT_FALSE(RunTitleStart(scene_, services_));
  EXPECT_EQ(services_.log.back(), "exit");
  EXPECT_EQ(services_.Position("exit"), services_.Position("common events") + 1);
}

// The setting is limited to 0 to 2 and each step halves the draw rate: 7 becomes 2 with factor
// 0.25, -3 becomes 0 with factor 1. The limited value is also written back to FrameModeSetting.
// The factors are powers of two, so comparing them exactly as floats works.
TEST_F(TitleStartTest, FrameModeComesFromGameIniClamped) {
  struct Case {
    int32_t setting, mode;
    float factor;
  };
  for (const Case c : {Case{7, 2, 0.25f}, Case{-3, 0, 1.0f}, Case{1, 1, 0.5f}}) {
    FrameModeSetting = c.setting;
    ASSERT_TRUE(RunTitleStart(scene_, services_));
    EXPECT_EQ(FrameModeSetting, c.mode) << c.setting;
    EXPECT_EQ(SystemState.FrameMode, c.mode) << c.setting;
    EXPECT_EQ(SystemState.DrawRateFactor, c.factor) << c.setting;
  }
}

// In playback the recording is input: its first entry supplies the seed and the entries after it
// must survive the run. Outside playback the old recording is replaced by one that holds just the
// seed entry.
TEST_F(TitleStartTest, ReplayPlaybackKeepsItsRecordingAndItsSeed) {
  InputReplay.Codes = {kReplaySeedEntry, 3};
  InputReplay.Values = {12345, 0x0F};
  ReplayPlaybackActive = 1;
  ASSERT_TRUE(RunTitleStart(scene_, services_));
  EXPECT_TRUE(services_.Logged("seed 12345"));
  EXPECT_EQ(InputReplay.Values, (std::vector<int32_t>{12345, 0x0F}));

  // Outside playback a fresh recording starts from the generator's current state.
  ReplayPlaybackActive = 0;
  services_ = LoggingTitleServices();
  ASSERT_TRUE(RunTitleStart(scene_, services_));
  EXPECT_FALSE(std::any_of(services_.log.begin(), services_.log.end(),
                           [](const std::string& s) { return s.starts_with("seed"); }));
  ASSERT_EQ(InputReplay.Codes.size(), 1u);
  EXPECT_EQ(InputReplay.Codes[0], kReplaySeedEntry);
  // Values holds signed integers while the generator state is unsigned, hence the cast. The
  // comparison also needs the state to be unchanged since it was recorded.
  EXPECT_EQ(static_cast<uint32_t>(InputReplay.Values[0]), Random(kRandomState));
}

TEST_F(TitleStartTest, ReturnToTheTitleRenewsTheGameState) {
  // Uses up the first start, so the second run takes the path of a return to the title. The values
  // set in between stand for what a played game leaves behind.
  ASSERT_TRUE(RunTitleStart(scene_, services_));
  Screen.ErrorText = "old";
  Screen.ResetPending = 1;
  SystemState.PlaySeconds = 99;
  Map.CurrentMapNumber = 4;
  CommonEventNameMap["left over"] = 3;
  SaveLoadedByEvent = 1;
  // The one value set here that has to outlive the second run; the others must be renewed or
  // cleared.
  Screen.TitleReturnKind = 2;
  ASSERT_TRUE(RunTitleStart(scene_, services_));
  EXPECT_EQ(Screen.ErrorText, "");
  EXPECT_EQ(Screen.TitleReturnKind, 2);  // the game can still tell how it came back
  EXPECT_EQ(Screen.ResetPending, 0);  // a return to the title runs no scene reset
  EXPECT_EQ(SystemState.PlaySeconds, 0);
  EXPECT_EQ(Map.CurrentMapNumber, -1);
  EXPECT_TRUE(CommonEventNameMap.empty());
  EXPECT_EQ(SaveLoadedByEvent, 0);
}

}  // namespace
