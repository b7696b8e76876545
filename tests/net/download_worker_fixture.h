#pragma once
// The real worker against the loopback test server: waits at 0 unless a test wants
// them, the test CA trusted, and what one download left behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "download_fixture.h"
#include "interpreter/game_variable_store.h"
#include "platform/files_testing.h"
#include "platform/http_client_testing.h"
#include "state/game_screen.h"
#include "support/http_test_server.h"

namespace download_test {

using test_support::BodyReply;
using test_support::HttpReply;
using test_support::HttpTestServer;

// What one download ended in, as scripts and the player see it.
struct Outcome {
  int32_t result = 0;      // system variable 48
  int32_t httpStatus = 0;  // system variable 51
  std::vector<ReportedError> reports;
};

class WorkerTest : public DownloadTest {
 protected:
  void SetUp() override {
    DownloadTest::SetUp();
    Game_Download::SetWorkerBodyForTest(nullptr);
    Game_Download::SetWorkerWaitForTest([](int) {});
    platform::testing::SetHttpExtraCaFile(HttpTestServer::TestCaFile());
    Proxy = "NO";
    VariableStore = Game_VariableStore();
  }
  void TearDown() override {
    DownloadTest::TearDown();
    Game_Download::SetWorkerWaitForTest(nullptr);
    Game_Download::SetMaxBytesForTest(0);
    platform::testing::SetHttpExtraCaFile("");
    platform::testing::SetHttpLimits(0, 0);
    platform::testing::ClearFileFaults();
    VariableStore = Game_VariableStore();
  }

  // Starts a download, lets it end and takes up its end as the frame's poll does.
  Outcome Run(const std::string& url, const std::string& destination, int32_t mode = 0, bool no_file = false,
              bool post = false, const std::string& post_text = "", bool convert = false) {
    Screen.DownloadStatus = 0;
    EXPECT_TRUE(download_.Start(url, destination, no_file, mode, nullptr, post, post_text, convert));
    // A refused start has no worker to wait for.
    if (download_.busy) Finish(download_);
    download_.Poll();
    Outcome outcome;
    outcome.result = download_.publishedStatus[Game_Download::kPublishedResult];
    outcome.httpStatus = Screen.DownloadStatus;
    outcome.reports = TakeReportedErrorsForTest();
    return outcome;
  }

  // Names in the game folder's top level that a download's temporary file would have.
  std::vector<std::string> TemporaryFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(game_)) {
      const std::string name = entry.path().filename();
      if (name.find("_tmp") != std::string::npos) names.push_back(name);
    }
    return names;
  }

  std::string ReadGameFile(const std::string& relative) const { return temp_.Read("game/" + relative); }
};

}  // namespace download_test
