// The function keys: their gates, their effects and their order, through the input
// layer on a headless kit.
#include "testplay/function_keys.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "base/test_play_mode.h"
#include "data/database.h"
#include "interpreter/game_variable_store.h"
#include "net/download_fixture.h"
#include "net/game_download.h"
#include "pictures/game_picture_list.h"
#include "platform/dialogs.h"
#include "platform/fonts_testing.h"
#include "platform/testing.h"
#include "state/game_system_state.h"
#include "support/game_dat_writer.h"
#include "testplay/function_key_fixture.h"

namespace testplay_test {
namespace {

// Counts by name prefix in the folder itself, not in subfolders. Files from earlier cases stay and
// are counted too, so callers compare with a count taken before the press or with a running total.
int ScreenshotFiles(const std::string& folder) {
  int n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    n += entry.path().filename().string().starts_with("ScreenShot_") ? 1 : 0;
  }
  return n;
}

// What a key changes, as text, so that one table can tell whether it acted.
std::string Probe(int code, const std::string& folder) {
  switch (code) {
    case key::kF2: return platform::GetClipboardText();
    case key::kF3: return std::to_string(DebugWindowOpen);
    case key::kF4: return std::to_string(platform::GetWindowSizeRate());
    case key::kF5: return std::to_string(SystemState.FrameMode);
    case key::kF8: return std::to_string(Screen.InfoMode);
    case key::kF9: return std::to_string(Screen.CursorLock);
    // F11 can maximise the window or bring it out of full screen, so both flags go into the text
    // and a change in either one shows.
    case key::kF11: return std::to_string(WindowMaximised) + std::to_string(WindowModeFlag);
    case key::kF12: return std::to_string(Screen.SceneState);
    default: return std::to_string(ScreenshotFiles(folder));
  }
}

// A key acts if its probe text differs after the press. Each case therefore starts from a state in
// which the key's effect would be visible, and a closed gate must leave the text the same.
TEST_F(FunctionKeyTest, EachKeyActsOnlyThroughItsGates) {
  const struct {
    const char* name;
    int code;
    bool test_play, shift;
    int setting_byte;  // -1: none
    int8_t byte_value;
    std::function<void()> ini;
    bool acts;
  } cases[] = {
      {"F2 copy", key::kF2, false, false, -1, 0, [] { SelectedText_to_ClipBoard_F2 = 1; }, true},
      {"F2 needs exactly 1", key::kF2, false, false, -1, 0, [] { SelectedText_to_ClipBoard_F2 = 2; }, false},
      {"F2 clipboard off", key::kF2, false, false, -1, 0,
       [] {
         SelectedText_to_ClipBoard_F2 = 1;
         ClipBoard_Use = 0;
       },
       false},
      {"F3 in test play", key::kF3, true, false, -1, 0, [] {}, true},
      {"F3 outside", key::kF3, false, false, -1, 0, [] {}, false},
      {"F4", key::kF4, false, false, kSettingByteWindowSizeKey, 1, [] {}, true},
      {"F4 off", key::kF4, false, false, kSettingByteWindowSizeKey, 0, [] {}, false},
      {"F5", key::kF5, false, false, kSettingByteFrameModeKey, 1, [] {}, true},
      {"F5 off", key::kF5, false, false, kSettingByteFrameModeKey, 0, [] {}, false},
      {"F8", key::kF8, false, false, kSettingByteInfoModeKey, 1, [] {}, true},
      {"F8 off", key::kF8, false, false, kSettingByteInfoModeKey, 0, [] {}, false},
      {"F9 lock allowed", key::kF9, false, false, -1, 0, [] { Screen.CursorLockAllowed = 1; }, true},
      {"F9 lock not allowed", key::kF9, false, false, -1, 0, [] {}, false},
      {"F11", key::kF11, false, false, kSettingByteFullScreenKey, 1, [] {}, true},
      {"F11 off", key::kF11, false, false, kSettingByteFullScreenKey, 0, [] {}, false},
      {"Shift F11 in test play ignores the byte", key::kF11, true, true, kSettingByteFullScreenKey, 0, [] {}, true},
      {"F12", key::kF12, false, false, kSettingByteResetKey, 1, [] {}, true},
      {"F12 off by the game", key::kF12, false, false, kSettingByteResetKey, 0, [] {}, false},
      {"F12 off by the player", key::kF12, false, false, -1, 0, [] { F12_Reset = 0; }, false},
      {"PrintScreen", key::kPrintScreen, false, false, kSettingByteScreenshotKey, 1, [] {}, true},
      {"PrintScreen off by the game", key::kPrintScreen, false, false, kSettingByteScreenshotKey, 0, [] {}, false},
      {"PrintScreen off by the player", key::kPrintScreen, false, false, -1, 0, [] { ScreenShotFlag = 0; }, false},
      {"PrintScreen while inactive", key::kPrintScreen, false, false, -1, 0,
       [] { platform::testing::SetWindowActive(false); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetShellGlobals();
    GameFolder = folder_.path();
    Game_Settings::SetDefaults();
    Screen = Game_Screen();
    Screen.SceneState = 1;
    Screen.ChoiceCursor = 0;
    // F2 copies the text of the chosen line, so it has to differ from the "before" put on the
    // clipboard below, or a copy would look like no change.
    Screen.ChoiceTexts[0] = "first line";
    platform::SetClipboardText("before");
    if (DebugWindowOpen == 1) DestroyDebugWindow();
    platform::SetWindowSizeRate(1.0);
    platform::SetWindowStyle(platform::WindowStyle::kFramed);
    // A 640 x 480 screen fits twice into this display, which gives F4 a larger size to step to
    // from 1x.
    platform::testing::SetDisplays({{0, 0, 1920, 1040}});
    TestPlayMode = c.test_play ? 1 : 0;
    if (c.setting_byte >= 0) Game_Settings::SetByte(c.setting_byte, c.byte_value);
    // Runs after the resets and the setting byte, so that a case's own change is the last word
    // before the press. Run earlier, it would be wiped by ResetShellGlobals or the new Screen.
    c.ini();
    // Taken after the case's setup, so the setup itself does not count as an effect, and
    // screenshots left by earlier cases are already in the number.
    const std::string before = Probe(c.code, folder_.path());
    if (c.shift) {
      Press({key::kShift, c.code});
    } else {
      Press({c.code});
    }
    // One case presses its key with the window inactive. The window becomes active again only
    // after the press, and before the next case needs it.
    platform::testing::SetWindowActive(true);
    EXPECT_EQ(Probe(c.code, folder_.path()) != before, c.acts) << before;
  }
  // The mode opens and closes gates for several keys, so it must not leak into later tests.
  TestPlayMode = 0;
}

TEST_F(FunctionKeyTest, SettingBytesMissingFromAShortGameDatLeaveTheKeysOn) {
  // A Game.dat from before these keys had enables holds only 22 setting bytes.
  testsupport::GameDatContents dat = testsupport::DefaultGameDat();
  // Cuts the list just before the window size key's byte. Indices 0 to 21 remain, and the enables
  // from 22 on are missing from the file; loading must still succeed and leave F5 and PrintScreen
  // working.
  dat.bytes.resize(kSettingByteWindowSizeKey);
  const std::vector<uint8_t> bytes = testsupport::BuildGameDat(dat);
  folder_.Write("Game.dat", std::string(bytes.begin(), bytes.end()));
  ASSERT_EQ(Game_Settings::Load(folder_ / "Game.dat", false), 1);
  Press({key::kF5});
  EXPECT_EQ(SystemState.FrameMode, 1);
  Screen.ChoiceCursor = 0;
  Screen.ChoiceTexts[0] = "kept";
  Press({key::kPrintScreen});
  EXPECT_EQ(ScreenshotFiles(folder_.path()), 1);
}

// On this display 2x needs 1280 x 960 and fits. The next step finds no larger size that fits and
// maximises without a border, and the third returns to a framed window at 1x.
TEST_F(FunctionKeyTest, F4StepsThroughTheSizesThatFitThenMaximisesThenGoesBack) {
  platform::testing::SetDisplays({{0, 0, 1920, 1040}});
  ScreenWidth = 640;
  ScreenHeight = 480;
  Press({key::kF4});
  EXPECT_EQ(platform::GetWindowSizeRate(), 2.0);
  EXPECT_EQ(platform::GetWindowStyle(), platform::WindowStyle::kFramed);
  // 3x would need 1926 pixels across.
  Press({key::kF4});
  EXPECT_EQ(platform::GetWindowStyle(), platform::WindowStyle::kBorderless);
  EXPECT_EQ(WindowMaximised, 1);
  Press({key::kF4});
  EXPECT_EQ(platform::GetWindowSizeRate(), 1.0);
  EXPECT_EQ(platform::GetWindowStyle(), platform::WindowStyle::kFramed);
  EXPECT_EQ(WindowMaximised, 0);
}

TEST_F(FunctionKeyTest, F4InFullScreenOnlyPutsTheSizeRateBack) {
  platform::testing::SetDisplays({{0, 0, 1920, 1040}});
  WindowModeFlag = 0;
  // The game's flag and the platform's mode are separate values, so a full screen is set up by
  // changing both.
  platform::SetWindowMode(false);
  platform::SetWindowSizeRate(2.0);
  platform::SetWindowPosition(10, -30);
  Press({key::kF4});
  EXPECT_EQ(platform::GetWindowSizeRate(), 1.0);
  EXPECT_FALSE(platform::IsWindowMode());
  EXPECT_EQ(WindowMaximised, 0);
  int x = 0, y = 0;
  platform::GetWindowPosition(&x, &y);
  EXPECT_EQ(x, 10);
  // The height above the display's top edge is taken back, from -30 to 0, while the x of 10 stays
  // as it was.
  EXPECT_EQ(y, 0);
}

TEST_F(FunctionKeyTest, F11SwitchesBetweenAFramedAndABorderlessMaximisedWindow) {
  // Starting at 2x shows that coming back from the maximised window resets the size to 1x and does
  // not restore the earlier rate.
  platform::SetWindowSizeRate(2.0);
  Press({key::kF11});
  EXPECT_EQ(platform::GetWindowStyle(), platform::WindowStyle::kBorderless);
  EXPECT_EQ(WindowMaximised, 1);
  Press({key::kF11});
  EXPECT_EQ(platform::GetWindowStyle(), platform::WindowStyle::kFramed);
  EXPECT_EQ(WindowMaximised, 0);
  EXPECT_EQ(platform::GetWindowSizeRate(), 1.0);
  EXPECT_EQ(WindowModeFlag, 1);
  // From a real full screen it goes to a 1x window, never the other way.
  WindowModeFlag = 0;
  platform::SetWindowMode(false);
  Press({key::kF11});
  EXPECT_TRUE(platform::IsWindowMode());
  EXPECT_EQ(WindowModeFlag, 1);
  EXPECT_EQ(platform::GetWindowStyle(), platform::WindowStyle::kFramed);
}

// The expected values follow a remainder that keeps the dividend's sign, as in C++. The frame mode
// gives (7 + 1) % 3 = 2, so a value out of range comes back into 0 to 2. The info mode gives (-10
// + 1) % 2 = -1, and the next press then reaches 0.
TEST_F(FunctionKeyTest, F5AndF8StepTheirModesWithTheDividendsSign) {
  const struct {
    int32_t from, to;
    float rate;
  } frame_modes[] = {{0, 1, 0.5f}, {1, 2, 0.25f}, {2, 0, 1.0f}, {7, 2, 0.25f}};
  for (const auto& c : frame_modes) {
    SystemState.FrameMode = c.from;
    Press({key::kF5});
    EXPECT_EQ(SystemState.FrameMode, c.to) << c.from;
    EXPECT_EQ(FrameModeSetting, c.to) << c.from;
    // Exact comparison works here because 1, 0.5 and 0.25 have exact float values.
    EXPECT_EQ(SystemState.DrawRateFactor, c.rate) << c.from;
  }
  const struct {
    int32_t from, to;
  } info_modes[] = {{-10, -1}, {-1, 0}, {0, 1}, {1, 0}};
  for (const auto& c : info_modes) {
    Screen.InfoMode = c.from;
    Press({key::kF8});
    EXPECT_EQ(Screen.InfoMode, c.to) << c.from;
  }
}

TEST_F(FunctionKeyTest, F9TogglesAnAllowedLockAndOpensTheVariableListInTestPlayEitherWay) {
  // A new Screen starts with the lock on, so an allowed toggle ends at 0 and a refused one stays
  // at 1. Test play adds the list but does not change what happens to the lock.
  const struct {
    int allowed, test_play;
    int32_t lock_after;
    bool list;
  } cases[] = {{1, 0, 0, false}, {0, 0, 1, false}, {1, 1, 0, true}, {0, 1, 1, true}};
  SystemDatabase = Game_Database();  // nothing to list: one page, one decide
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "allowed " << c.allowed << " test play " << c.test_play);
    Screen = Game_Screen();
    Screen.SceneState = 1;
    Screen.CursorLockAllowed = c.allowed;
    TestPlayMode = c.test_play;
    // In test play the F9 press does not return until the list is left, so the decide key that
    // leaves it must come from the script, prepared before the press.
    Script({{3, "key 44 down"}, {4, "key 44 up"}});
    platform::testing::StartTextLog();
    Press({key::kF9});
    bool header = false;
    // The heading text in the log is the sign that the list was drawn; the list is already closed
    // by the time Press returns.
    for (const auto& t : platform::testing::TakeTextLog()) header = header || t.text.find("CommonEv") != std::string::npos;
    platform::testing::StopTextLog();
    EXPECT_EQ(Screen.CursorLock, c.lock_after);
    // The info mode depends on whether the lock was allowed, not on whether the list opened.
    EXPECT_EQ(Screen.InfoMode, c.allowed ? kInfoModeRebuildPlain : kInfoModePlain);
    EXPECT_EQ(header, c.list);
    EXPECT_EQ(Screen.SceneState, 1);
  }
  TestPlayMode = 0;
}

TEST_F(FunctionKeyTest, F12AbortsTheDownloadClearsThePicturesAndAsksForTheTitle) {
  VariableStore = Game_VariableStore();
  SystemState.PlaySeconds = 100;
  platform::SetCurrentFolder(folder_.path());
  // This worker goes on until it is told to stop, so the download is certainly still busy when F12
  // comes, and no network is needed.
  Game_Download::SetWorkerBodyForTest(download_test::BlocksUntilStopped);
  ASSERT_TRUE(Download.Start("http://h/a.txt", "a.txt", false, 0, nullptr, false, "", false));
  ASSERT_TRUE(Download.busy);
  PictureList.records.emplace_back();
  PictureList.records.back().number = 4;
  // The record was added to the list directly, so the index has to be rebuilt to match before
  // other code uses the list.
  PictureList.RebuildIndex();
  Press({key::kF12});
  EXPECT_FALSE(Download.busy);
  EXPECT_TRUE(PictureList.records.empty());
  EXPECT_EQ(VariableStore.GetInt(9000120), 1);
  EXPECT_EQ(Screen.SceneState, 0);
  // The key step only asks for the title: it sets the scene state to 0 and leaves the reset
  // pending.
  EXPECT_EQ(Screen.ResetPending, 1);
  // The worker body is shared by all downloads in the process; left in place, it would make later
  // ones block.
  Game_Download::SetWorkerBodyForTest(nullptr);
  VariableStore = Game_VariableStore();
}

// At an error panel the keys are only noted: the code that reported may stand in the
// interpreters or pictures that a reload or a return to the title replaces. The frame's
// step runs them once, though the input step has let them go since.
TEST_F(FunctionKeyTest, KeysNotedAtAnErrorPanelRunAtTheNextStepOnce) {
  struct Case {
    const char* name;
    std::initializer_list<int> keys;
    bool test_play;
    // F12 raises ResetPending as soon as it is noted, before the scene changes; the F11 cases
    // leave it at 0.
    uint8_t reset_pending_at_panel;  // the scripts stop until the key has run
    std::function<void()> check;
  };
  const Case cases[] = {
      {"F12", {key::kF12}, false, 1, [] { EXPECT_EQ(Screen.SceneState, 0); }},
      {"Shift F11 in test play switches the window", {key::kShift, key::kF11}, true, 0,
       [] { EXPECT_EQ(platform::GetWindowStyle(), platform::WindowStyle::kBorderless); }},
      {"F11 outside test play switches the window", {key::kF11}, false, 0,
       [] { EXPECT_EQ(platform::GetWindowStyle(), platform::WindowStyle::kBorderless); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen = Game_Screen();
    Screen.SceneState = 1;
    TestPlayMode = c.test_play ? 1 : 0;
    // F11 toggles, so each case has to start framed and not maximised for the key to lead to the
    // borderless window.
    platform::SetWindowStyle(platform::WindowStyle::kFramed);
    WindowMaximised = 0;
    Keys(c.keys, true);
    Step();
    NoteFunctionKeysAtPanel();
    Keys(c.keys, false);
    // With the keys let go and a second step done, the input state no longer reports a new press.
    // What HandleFunctionKeys does next can come only from the note.
    Step();
    EXPECT_EQ(Screen.SceneState, 1);
    EXPECT_EQ(platform::GetWindowStyle(), platform::WindowStyle::kFramed);
    EXPECT_EQ(Screen.ResetPending, c.reset_pending_at_panel);
    EXPECT_TRUE(FunctionKeysNotedAtPanel());
    HandleFunctionKeys();
    c.check();
    EXPECT_FALSE(FunctionKeysNotedAtPanel());
    // The second call must find no note. Were F11 run again, it would switch the window back and
    // its probe text would change.
    const std::string after = Probe(key::kF12, folder_.path()) + Probe(key::kF11, folder_.path());
    HandleFunctionKeys();
    EXPECT_EQ(Probe(key::kF12, folder_.path()) + Probe(key::kF11, folder_.path()), after) << "once";
  }
  TestPlayMode = 0;
  // A key the panel saw held, not newly pressed, ends its wait and notes nothing.
  Keys({key::kF12}, true);
  // The first step makes F12 newly down and the second turns it into a held key, which is the
  // state the panel must not note.
  Step();
  Step();
  NoteFunctionKeysAtPanel();
  EXPECT_FALSE(FunctionKeysNotedAtPanel());
  Keys({key::kF12}, false);
}

TEST_F(FunctionKeyTest, TheWindowsKeyRestoresAFullScreenGameAtTheNextCallOnly) {
  const struct {
    int32_t window_mode_flag;
    double rate_after_key, rate_after_next;
  } cases[] = {{0, 2.0, 1.0}, {1, 2.0, 2.0}};
  for (const auto& c : cases) {
    // Drops a restore still waiting from the case before, which would otherwise change this case's
    // size rate.
    ResetFunctionKeys();
    WindowModeFlag = c.window_mode_flag;
    platform::SetWindowSizeRate(2.0);
    // Press makes one HandleFunctionKeys call, which only remembers the key, so the rate is still
    // 2. The next call puts it to 1 if the flag says full screen; in a window it stays at 2.
    Press({key::kWindows});
    EXPECT_EQ(platform::GetWindowSizeRate(), c.rate_after_key) << c.window_mode_flag;
    HandleFunctionKeys();
    EXPECT_EQ(platform::GetWindowSizeRate(), c.rate_after_next) << c.window_mode_flag;
  }
}

TEST_F(FunctionKeyTest, PrintScreenScrollLockAndPauseTakeScreenshotsUnlessTheKeyIsSwitchedOff) {
  const struct {
    int code;
    bool enabled;
    int files;
  } cases[] = {
      {key::kPrintScreen, true, 1}, {key::kScrollLock, true, 1}, {key::kPause, true, 1}, {key::kPrintScreen, false, 0}};
  int expected = 0;
  for (const auto& c : cases) {
    Input.KeyEnabled[key::kPrintScreen] = c.enabled ? 1 : 0;
    // The seconds follow the running count, 0, 1, 2 and 3, so no two cases share a clock time and
    // a file name built from the time cannot repeat and hide a screenshot.
    platform::testing::SetLocalDateTime(platform::LocalDateTime{2024, 3, 5, 9, 5, expected});
    Press({c.code});
    // A running total, since the files of earlier cases stay in the folder: 1, 2, 3, and still 3
    // after the case with the key switched off.
    expected += c.files;
    EXPECT_EQ(ScreenshotFiles(folder_.path()), expected) << c.code;
  }
  // The fixed clock and the key switch outlast the loop, and the last case left the key off, so
  // both are put back here.
  platform::testing::SetLocalDateTime(std::nullopt);
  Input.KeyEnabled[key::kPrintScreen] = 1;
}

}  // namespace
}  // namespace testplay_test
