// The download command with the real worker against the loopback server: the request
// bytes its options give in UTF-8 and code-page games, the text a result variable
// receives, a second download while one runs, and the script's wait.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/shell_globals.h"
#include "base/text_encoding.h"
#include "data/game_settings.h"
#include "interpreter_fixture.h"
#include "net/downloaded_data.h"
#include "net/game_download.h"
#include "platform/http_client_testing.h"
#include "support/http_test_server.h"

namespace {

using test_support::BodyReply;
using test_support::HttpReply;
using test_support::HttpTestServer;

// Sends download commands through the interpreter and the real worker to a local HTTP server, then
// checks the request that arrived and what was stored in a string variable or a file. The command
// starts the worker, which runs beside the test; Finish waits for it to end and then polls, and
// polling is what takes up the result. The global download object allows one download at a time,
// so a test must finish or abort its own before the next can start.
constexpr int32_t kWaitBit = 2;
constexpr int32_t kNoFileBit = 1;
constexpr int32_t kResult = 3'000'001;
constexpr const char* kStillRunning = "前のインターネット接続が未終了です、以下のURLに接続できませんでした";
const std::string kShiftJisA = "\x82\xA0";

class DownloadCommandLoopbackTest : public test_support::InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    platform::testing::SetExecutableFolder(folder_.path());
    GameFolder = folder_.path();
    ASSERT_TRUE(platform::SetCurrentFolder(folder_.path()));
    // The flag is global and the rows change it, so the old value is kept for TearDown.
    saved_utf8_flag_ = Game_Settings::Utf8Flag;
    CodePageIndex = 1;
    Proxy = "NO";
    // Passing null leaves the real worker in place, and the empty wait function lets its pauses
    // pass at once.
    Game_Download::SetWorkerBodyForTest(nullptr);
    Game_Download::SetWorkerWaitForTest([](int) {});
    platform::testing::SetFrameClock(true);
  }
  void TearDown() override {
    // Some tests leave a request that the server never answers. Aborting first ends it, since
    // Finish would otherwise wait for good, and the server is stopped after the worker is done
    // with it.
    Download.Abort();
    Finish();
    server_.Stop();
    platform::testing::SetFrameClock(false);
    Game_Download::SetWorkerWaitForTest(nullptr);
    Game_Settings::Utf8Flag = saved_utf8_flag_;
    platform::testing::SetExecutableFolder("");
    GameFolder.clear();
    InterpreterTest::TearDown();
  }

  static Game_EventCommand Download260(std::vector<int32_t> ints, std::vector<std::string> strings) {
    Game_EventCommand c = Command(std::move(ints));
    // The command code goes in front, so the integers in the tests start with the flags, followed
    // by the result variable and the options.
    c.Ints.insert(c.Ints.begin(), 260);
    c.Strings = std::move(strings);
    return c;
  }
  // Lets a running download end and takes it up as the frame's poll does.
  static void Finish() {
    // Returns at once when nothing runs, as after a refused or skipped command. Otherwise the wait
    // has no time limit.
    if (!Download.busy) return;
    while (!Download.ended.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Download.Poll();
  }
  static std::string Str(int32_t id) { return VariableStore.GetString(id); }

  HttpTestServer server_;
  int saved_utf8_flag_ = -1;
};

TEST_F(DownloadCommandLoopbackTest, OptionsGiveTheRequestBytesAndTheReceivedText) {
  server_.Handle("/t.txt", BodyReply(kShiftJisA));
  server_.Handle("/u.txt", BodyReply("あ"));
  struct Row {
    const char* name;
    int utf8;
    std::vector<int32_t> ints;  // after the code
    std::string path;           // after the server's address
    std::string post;           // string 2
    std::string target, method, body, received;
  };
  // The third integer is a set of option bits: 2 keeps the address in UTF-8, 4 encodes the query,
  // 16 sends the POST text, 32 keeps that text in UTF-8, 64 encodes it and 256 takes the reply as
  // UTF-8. The keep bits count just when the game itself is UTF-8; otherwise the text goes out in
  // the code page. Encoding turns "a b/c" into "a+b%2Fc". The /t.txt reply is one code-page
  // character and arrives converted.
  const Row rows[] = {
      // Fewer than four integers: code page everywhere, no encoding, no POST.
      {"short", 1, {kNoFileBit, kResult}, "/t.txt?q=あ", "x", "/t.txt?q=" + kShiftJisA, "GET", "", "あ"},
      {"short, code page", 0, {kNoFileBit, kResult}, "/t.txt?q=あ", "x", "/t.txt?q=" + kShiftJisA, "GET", "",
       "あ"},
      {"address kept", 1, {kNoFileBit, kResult, 2}, "/t.txt?q=あ", "", "/t.txt?q=あ", "GET", "", "あ"},
      {"address kept only in UTF-8", 0, {kNoFileBit, kResult, 2}, "/t.txt?q=あ", "", "/t.txt?q=" + kShiftJisA, "GET",
       "", "あ"},
      {"query encoded", 1, {kNoFileBit, kResult, 2 | 4}, "/t.txt?q=a b/c", "", "/t.txt?q=a+b%2Fc", "GET", "", "あ"},
      {"post", 1, {kNoFileBit, kResult, 2 | 16}, "/t.txt", "y=あ", "/t.txt", "POST", "y=" + kShiftJisA, "あ"},
      {"post kept", 1, {kNoFileBit, kResult, 2 | 16 | 32}, "/t.txt", "y=あ", "/t.txt", "POST", "y=あ", "あ"},
      {"post kept only in UTF-8", 0, {kNoFileBit, kResult, 16 | 32}, "/t.txt", "y=あ", "/t.txt", "POST",
       "y=" + kShiftJisA, "あ"},
      {"post encoded", 1, {kNoFileBit, kResult, 2 | 16 | 32 | 64}, "/t.txt", "a b/c", "/t.txt", "POST", "a+b%2Fc",
       "あ"},
      {"result kept", 1, {kNoFileBit, kResult, 2 | 256}, "/u.txt", "", "/u.txt", "GET", "", "あ"},
      {"result kept only in UTF-8", 0, {kNoFileBit, kResult, 256}, "/t.txt", "", "/t.txt", "GET", "", "あ"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Game_Settings::Utf8Flag = row.utf8;
    // Most rows expect the same text, so the variable is emptied first; a row that stored nothing
    // would otherwise pass on the previous row's value.
    VariableStore.SetString(kResult, "");
    // The server keeps the requests of earlier rows, so each row checks that its own count grew by
    // exactly one.
    const size_t before = server_.Requests().size();
    RunAsMapEvent({Download260(row.ints, {server_.Url(row.path), "dl/", row.post}), Command({0})});
    Finish();
    const std::vector<test_support::HttpRequestRecord> requests = server_.Requests();
    ASSERT_EQ(requests.size(), before + 1);
    EXPECT_EQ(requests.back().target, row.target);
    EXPECT_EQ(requests.back().method, row.method);
    EXPECT_EQ(requests.back().body, row.body);
    EXPECT_EQ(Str(kResult), row.received);
  }
  // With the no-file bit nothing is written into the game folder.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "dl/t.txt"));
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

TEST_F(DownloadCommandLoopbackTest, FilesLandInTheDestinationAndSkipsReachNoServer) {
  server_.Handle("/f.txt", BodyReply("file"));
  // The destination ends in a slash, so the file name comes from the address and the result is
  // dl/f.txt.
  RunAsMapEvent({Download260({0, 0}, {server_.Url("/f.txt"), "dl/"}), Command({0})});
  Finish();
  EXPECT_EQ(folder_.Read("dl/f.txt"), "file");
  // A result variable of -1 or -4 makes the command start nothing, and the server's count stays at
  // the one request from above.
  for (int32_t skip : {-1, -4}) {
    RunAsMapEvent({Download260({0, skip}, {server_.Url("/f.txt"), "dl/"}), Command({0})});
    EXPECT_FALSE(Download.busy);
  }
  EXPECT_EQ(server_.Requests().size(), 1u);
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

TEST_F(DownloadCommandLoopbackTest, DataUpdatesGoThroughTheMergeFolderOnly) {
  server_.Handle("/Game.dat", BodyReply("replaced"));
  server_.Handle("/x.dat", BodyReply("update"));
  folder_.Write("Data/BasicData/Game.dat", "game");
  folder_.Write("Data/BasicData/x.dat", "old");
  // The folder and the file name from the address make the game's own data file.
  RunAsMapEvent({Download260({0, 0}, {server_.Url("/Game.dat"), "Data/BasicData/"}), Command({0})});
  Finish();
  // The refusal comes before any connection: one report, and the server has seen no request.
  EXPECT_EQ(TakeReportedErrorsForTest().size(), 1u);
  EXPECT_TRUE(server_.Requests().empty());
  // This destination names the whole file inside the merge folder, and the live x.dat stays old
  // until the merge runs.
  RunAsMapEvent({Download260({0, 0}, {server_.Url("/x.dat"), "Data/_NetDownloadData/BasicData/x.dat"}), Command({0})});
  Finish();
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
  EXPECT_EQ(folder_.Read("Data/BasicData/x.dat"), "old");
  // The next start merges the update in.
  DataFolderPath = folder_ / "Data/";
  // The merge works on the folder in DataFolderPath, which is set just for this call and emptied
  // again. It replaces x.dat, leaves Game.dat alone and removes the merge folder.
  ApplyDownloadedData();
  DataFolderPath.clear();
  EXPECT_EQ(folder_.Read("Data/BasicData/x.dat"), "update");
  EXPECT_EQ(folder_.Read("Data/BasicData/Game.dat"), "game");
  EXPECT_FALSE(std::filesystem::exists(folder_ / "Data/_NetDownloadData"));
}

TEST_F(DownloadCommandLoopbackTest, TheRunningCommonEventsOwnSlotTakesTheText) {
  Game_Settings::Utf8Flag = 1;
  server_.Handle("/f.txt", BodyReply("mine"));
  CommonEventTable.assign(8, Game_CommonEvent());
  // 1,600,005 means slot 5 of the running common event. For event 7 that is 15,000,000 + 7 * 100 +
  // 5 = 15,000,705, the number read back below.
  CommonEventTable[7].Commands = {Download260({kNoFileBit, 1'600'005, 256}, {server_.Url("/f.txt"), ""}),
                                  Command({0})};
  Game_EventInterpreter interpreter;
  interpreter.StartList(Game_CommandListRef::CommonEvent(7), -1, 7);
  interpreter.ExecuteCommands();
  Finish();
  EXPECT_EQ(Str(15'000'705), "mine");
}

TEST_F(DownloadCommandLoopbackTest, ASecondDownloadWhileOneRunsIsRefused) {
  server_.Handle("/held", test_support::SilentReply());
  RunAsMapEvent({Download260({0, 0}, {server_.Url("/held"), "dl/"}), Command({0})});
  // The first request must have reached the server before the second command runs, so that the
  // final count of one is certain to be that request.
  ASSERT_TRUE(server_.WaitForRequests(1));
  RunAsMapEvent({Download260({0, 0}, {server_.Url("/other"), "dl/"}), Command({0})});
  const std::vector<ReportedError> reports = TakeReportedErrorsForTest();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first, Localize(kStillRunning));
  EXPECT_EQ(reports[0].second, server_.Url("/other"));
  EXPECT_EQ(server_.Requests().size(), 1u);
}

TEST_F(DownloadCommandLoopbackTest, TheScriptWaitsUntilTheDownloadEnds) {
  HttpReply slow = BodyReply("abcd");
  // One byte every 30 ms spreads the four bytes over roughly a tenth of a second, long enough for
  // several turns of the loop below.
  slow.dripBytes = 1;
  slow.dripIntervalMs = 30;
  server_.Handle("/slow", slow);
  Game_EventInterpreter interpreter;
  Start(interpreter, {Download260({kWaitBit, 0}, {server_.Url("/slow"), "dl/"}),
                      test_support::ScriptBuilder().AddOne(1).Build()[0], Command({0})});
  interpreter.Update();
  // Busy drops in Poll, at the end of a turn, so the wait flag checked at the top still belongs to
  // a running download. Each update in between must leave variable 1 at 0.
  while (Download.busy) {
    EXPECT_EQ(interpreter.DownloadWait, 1);
    interpreter.Update();
    EXPECT_EQ(Var(1), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Download.Poll();
  }
  EXPECT_EQ(folder_.Read("dl/slow"), "abcd");
  // The first update after the end goes on with the next command, which adds one exactly once.
  interpreter.Update();
  EXPECT_EQ(Var(1), 1);
}

TEST_F(DownloadCommandLoopbackTest, AWaitingScriptMayBeDestroyedFirst) {
  server_.Handle("/held", test_support::SilentReply());
  {
    // The inner block destroys the interpreter while its download is still held open by the
    // server.
    Game_EventInterpreter interpreter;
    Start(interpreter, {Download260({kWaitBit, 0}, {server_.Url("/held"), "dl/"}), Command({0})});
    interpreter.Update();
    ASSERT_EQ(interpreter.DownloadWait, 1);
  }
  ASSERT_TRUE(server_.WaitForRequests(1));
  // The server never answers, so Abort has to end the download, and it clears busy without a Poll.
  Download.Abort();
  EXPECT_FALSE(Download.busy);
}

}  // namespace
