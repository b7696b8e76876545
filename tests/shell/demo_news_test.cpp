// The demo map's notice board against the loopback test server: it reads the address
// from its text file, downloads the news into a string variable and a file, and shows
// the text; once in this process, once as the real program walked there by its input.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "demo_game_fixture.h"
#include "headless_run.h"
#include "net/game_download.h"
#include "platform/testing.h"
#include "shell/scene_frame_services.h"
#include "support/demo_map_writer.h"
#include "support/http_test_server.h"

namespace {

using namespace testsupport;
using test_support::BodyReply;
using test_support::HttpTestServer;

constexpr const char* kNews = "The bridge to the east is open again.";

class DemoNewsTest : public shell_test::DemoGameTest {
 protected:
  void SetUp() override {
    DemoGameTest::SetUp();
    server_.Handle("/news.txt", BodyReply(kNews));
  }
  void TearDown() override {
    Download.Abort();
    Game_Download::SetWorkerWaitForTest(nullptr);
    platform::testing::SetExecutableFolder("");
    DemoGameTest::TearDown();
  }

  HttpTestServer server_;
};

TEST_F(DemoNewsTest, TheBoardShowsTheDownloadedNews) {
  Game_Download::SetWorkerWaitForTest([](int) {});
  Game_Scene scene;
  ASSERT_NO_FATAL_FAILURE(StartDemo(scene));
  folder_.Write(std::string("Data/") + kDemoNewsUrlFile, server_.Url("/news.txt"));
  platform::testing::SetExecutableFolder(folder_.path());
  SceneFrameServices services;
  scene.UpdateFrame(services);
  Game_Event* board = Map.EventById(kDemoNewsEventId);
  ASSERT_NE(board, nullptr);
  board->StartRequest = 1;
  // The script waits for the download, then shows what came.
  for (int frame = 0; frame < 2000 && Screen.LastMessageText != kNews; ++frame) {
    scene.UpdateFrame(services);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(Screen.LastMessageText, kNews);
  EXPECT_EQ(VariableStore.Strings.at(kDemoNewsTextVariable - 3000000), kNews);
  EXPECT_EQ(folder_.Read(kDemoNewsFile), kNews);
}

TEST_F(DemoNewsTest, TheRealProgramFetchesTheNewsWhenTheHeroReadsTheBoard) {
  const char* bin = std::getenv("GAME_BINARY_DIR");
  if (!bin) GTEST_SKIP() << "GAME_BINARY_DIR not set";
  ASSERT_TRUE(WriteDemoGame(folder_.path()));
  folder_.Write(std::string("Data/") + kDemoNewsUrlFile, server_.Url("/news.txt"));
  // Up to the wall, three steps left onto the board, then the decide key.
  folder_.Write("input.txt", "5 key 200 down\n140 key 200 up\n150 key 203 down\n193 key 203 up\n"
                             "200 key 44 down\n203 key 44 up\n");
  const std::string command = shell_test::HeadlessRunCommand(folder_, bin, 1200, "input.txt");
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << folder_.Read("log.txt");
  ASSERT_EQ(WEXITSTATUS(status), 0) << folder_.Read("log.txt");
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, "/news.txt");
  EXPECT_EQ(requests[0].Header("User-Agent"), "ZELT RPG EDITOR");
  EXPECT_EQ(folder_.Read(kDemoNewsFile), kNews);
  EXPECT_EQ(folder_.Read("Game_ErrorLog.txt"), "");
}

}  // namespace
