/*
 * Checks what RunExitSteps() does at the end of a run, and in which order, through the
 * ExitServices object a test passes in. Two tests pass a LoggingExit, whose overrides write a line
 * per step, and compare the whole log, so a changed order fails as surely as a missing step. The
 * steps take their input from globals that the fixture fills before a test and resets after it.
 * The last test passes a plain ExitServices and reads the Game.ini it leaves in a temporary
 * folder.
 */
#include "shell/exit_game.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/shell_globals.h"
#include "platform/files.h"
#include "state/game_system_state.h"
#include "support/temp_folder.h"

namespace {

class LoggingExit : public ExitServices {
 public:
  std::vector<std::string> log;
  // A question rather than a step: DebugWindowOpen() answers with this flag and leaves no line in
  // the log.
  bool debug_window_open = true;

  void FlushPendingSaves() override { log.push_back("flush saves"); }
  bool DebugWindowOpen() override { return debug_window_open; }
  void DestroyDebugWindow() override { log.push_back("close debug window"); }
  void AbortDownload() override { log.push_back("abort download"); }
  void ReleaseArchive(const std::string& path) override { log.push_back("release " + path); }
  void DeleteKitResources() override { log.push_back("delete kit resources"); }
  void EnsureMidiPlayer() override { log.push_back("midi player"); }
  void ClearMidiList() override { log.push_back("clear midi list"); }
  void WriteGameIni(int32_t start, int32_t frame_mode) override {
    log.push_back("Game.ini " + std::to_string(start) + " " + std::to_string(frame_mode));
  }
  void Sleep(int ms) override { log.push_back("sleep " + std::to_string(ms)); }
  void SetCurrentFolder(const std::string& folder) override { log.push_back("current folder " + folder); }
  void RemovePrivateFont(const std::string& path) override { log.push_back("remove font " + path); }
};

class ExitGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetShellGlobals();
    GameFolder = "/g/";
    PreloadedArchiveList = {"/g/Data/a.zelt", "/g/Data/b.zelt"};
    PrivateFontList = {"/g/Data/f.ttf"};
    GameIniWasRead = true;
    MidiAllowed = 1;
    // The frame mode the exit has to write: it comes back as "Game.ini 0 2" in the log and as
    // FrameSkip=2 in the real file.
    SystemState.FrameMode = 2;
  }
  void TearDown() override {
    ResetShellGlobals();
    SystemState.FrameMode = 0;
  }
  LoggingExit services_;
};

TEST_F(ExitGameTest, ReleasesEverythingInOrderAndWritesTheFrameModeInForce) {
  RunExitSteps(services_);
  EXPECT_EQ(services_.log,
            (std::vector<std::string>{
                "flush saves", "close debug window", "abort download", "release /g/Data/a.zelt",
                "release /g/Data/b.zelt", "delete kit resources", "midi player", "clear midi list",
                "Game.ini 0 2", "sleep 100", "current folder /g/", "remove font /g/Data/f.ttf"}));
}

TEST_F(ExitGameTest, SkipsWhatThisRunNeverOpened) {
  services_.debug_window_open = false;
  MidiAllowed = 0;
  GameIniWasRead = false;  // a start that failed before the player's file was read
  PreloadedArchiveList.clear();
  RunExitSteps(services_);
  EXPECT_EQ(services_.log,
            (std::vector<std::string>{"flush saves", "abort download", "delete kit resources", "sleep 100",
                                      "current folder /g/", "remove font /g/Data/f.ttf"}));
}

TEST_F(ExitGameTest, WritesGameIniWithStartZeroInTheGameFolder) {
  test_support::TempFolder folder;
  // The exit steps set the process's current folder, so the old one is kept and put back before
  // the temporary folder goes out of scope.
  const std::string old_folder = platform::GetCurrentFolder();
  ASSERT_TRUE(platform::SetCurrentFolder(folder.path()));
  GameFolder = folder.path();
  PreloadedArchiveList.clear();
  PrivateFontList.clear();
  MidiAllowed = 0;
  // SetUp() left GameIniWasRead true; with false the exit would skip Game.ini and the checks below
  // would find no text.
  ExitServices real;
  RunExitSteps(real);
  platform::SetCurrentFolder(old_folder);
  const std::string ini = folder.Read("Game.ini");
  EXPECT_TRUE(ini.starts_with("Start=0\r\n")) << ini;
  EXPECT_NE(ini.find("\r\nFrameSkip=2\r\n"), std::string::npos) << ini;
}

}  // namespace
