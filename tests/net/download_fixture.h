#pragma once
// A game folder in a temporary folder, with a sentinel folder beside it that no
// download may change, and worker bodies that play the transfer's possible ends.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "base/error_report.h"
#include "base/shell_globals.h"
#include "data/japanese_messages.h"
#include "net/game_download.h"
#include "platform/files.h"
#include "state/game_system_state.h"
#include "support/temp_folder.h"

namespace download_test {

inline void WaitUntil(const std::atomic<bool>& flag) {
  while (!flag.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Ends with a text, as a finished download into a string variable.
inline auto Succeeds(std::string text) {
  return [text](Game_Download& d) {
    d.received = static_cast<int32_t>(text.size());
    d.length = Game_Download::kUnknownLength;
    d.textResult = text;
    d.result = 1;
  };
}

// Fails, leaving up to three report lines.
inline auto Fails(std::string a = {}, std::string b = {}, std::string c = {}) {
  return [a, b, c](Game_Download& d) {
    d.errorText = {a, b, c};
    d.result = -1;
  };
}

// Makes its temporary file, then runs until it is asked to stop.
inline void BlocksUntilStopped(Game_Download& d) {
  d.tempFile = platform::OpenFileForWriting(d.tempPath);
  d.tempFileCreated = d.tempFile != 0;
  platform::WriteToFile(d.tempFile, "part", 4);
  d.errorText = {"never shown", "", ""};
  WaitUntil(d.stopRequested);
  d.result = -1;
}

class DownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_ = temp_ / "game/";
    ASSERT_TRUE(platform::CreateFolder(game_));
    temp_.Write("sentinel/secret.txt", "secret");
    GameFolder = game_;
    platform::SetCurrentFolder(game_);
    TestPlayMode = 1;
    SystemState.PlaySeconds = 100;
    TakeReportedErrorsForTest();
    // The start's tests name hosts that must never be looked up.
    Game_Download::SetWorkerBodyForTest(Fails());
  }
  void TearDown() override {
    download_.Abort();
    if (download_.busy) Finish(download_);
    Game_Download::SetWorkerBodyForTest(nullptr);
    Game_Download::SetWorkerInlineForTest(false);
    EXPECT_EQ(temp_.Read("sentinel/secret.txt"), "secret");
    TestPlayMode = 0;
    SystemState.PlaySeconds = 0;
    ResetShellGlobals();
    TakeReportedErrorsForTest();
  }

  // Lets the worker end and the poll take it up.
  static void Finish(Game_Download& d) {
    WaitUntil(d.ended);
    d.Poll();
  }

  JapaneseMessages japanese_;
  test_support::TempFolder temp_;
  std::string game_;
  Game_Download download_;
};

}  // namespace download_test
