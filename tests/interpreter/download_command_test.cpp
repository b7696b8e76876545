// The download command: what it hands the download service (address, POST text and
// text conversions by its options and the game's text form), the result variable, the
// commands that start nothing, the destination guard, a second download while one
// runs, and the script's wait.
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/shell_globals.h"
#include "base/test_play_mode.h"
#include "base/text_encoding.h"
#include "data/game_settings.h"
#include "interpreter_fixture.h"
#include "net/game_download.h"
#include "support/hostile_paths.h"

namespace {

constexpr const char* kOutside = "エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)";
constexpr const char* kStillRunning = "前のインターネット接続が未終了です、以下のURLに接続できませんでした";
constexpr int32_t kWaitBit = 2;
constexpr int32_t kNoFileBit = 1;

// What one start handed the worker.
struct Request {
  std::string url;
  bool post = false;
  std::string post_text;
  bool convert = false;
  bool no_file = false;
  // Receives the number of the variable for the reply after event slots are resolved, or 0 when
  // the command names none.
  int32_t mode = 0;
};

class DownloadCommandTest : public test_support::InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    UseGameFolder(folder_.path());
    // The text form, the code page and the folders are global settings; the old flag is kept so
    // that TearDown can put it back.
    saved_utf8_flag_ = Game_Settings::Utf8Flag;
    Game_Settings::Utf8Flag = 1;
    CodePageIndex = 1;
    // The start's pause between downloads to other hosts passes at once.
    platform::testing::SetFrameClock(true);
    // The body captures this fixture and may run beside the test, so it locks the list and copies
    // the fields out.
    Game_Download::SetWorkerBodyForTest([this](Game_Download& d) {
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back({d.url, d.post, d.postText, d.convert, d.noFile, d.mode});
      d.result = 1;
    });
  }
  void TearDown() override {
    // The release comes first because a held worker would keep FinishDownload waiting without end.
    // The body is taken out after that, when no worker can still be using the fixture it captured.
    release_.store(true);
    FinishDownload();
    Game_Download::SetWorkerBodyForTest(nullptr);
    platform::testing::SetFrameClock(false);
    TestPlayMode = 0;
    Game_Settings::Utf8Flag = saved_utf8_flag_;
    platform::testing::SetExecutableFolder("");
    GameFolder.clear();
    InterpreterTest::TearDown();
  }
  static void UseGameFolder(const std::string& folder) {
    // The executable folder, the GameFolder global and the current folder are kept the same, so a
    // relative destination means one place however it is resolved.
    platform::testing::SetExecutableFolder(folder);
    GameFolder = folder;
    ASSERT_TRUE(platform::SetCurrentFolder(folder));
  }

  static Game_EventCommand Download260(std::vector<int32_t> ints, std::vector<std::string> strings) {
    Game_EventCommand c = Command(std::move(ints));
    c.Ints.insert(c.Ints.begin(), 260);
    c.Strings = std::move(strings);
    return c;
  }
  // Runs one command and lets its download end; the request it made, if any.
  std::optional<Request> RunOne(const Game_EventCommand& c) {
    // The closing command 0 ends the list. The download is finished before the list is read, so
    // the worker's entry is already there.
    RunAsMapEvent({c, Command({0})});
    FinishDownload();
    std::lock_guard<std::mutex> lock(mutex_);
    if (requests_.empty()) return std::nullopt;
    Request r = requests_.back();
    // Emptying the list keeps one call's request from being taken for the next one's; a command
    // that starts nothing therefore gives no value.
    requests_.clear();
    return r;
  }
  static void FinishDownload() {
    // A command that was refused or skipped leaves busy false, and there is nothing to wait for.
    if (!Download.busy) return;
    while (!Download.ended.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Download.Poll();
  }
  // A worker that holds the download open until the test releases it.
  void HoldDownloads() {
    // The flag is lowered before the waiting body is installed, or a download started next could
    // end at once. This body records no request, and it also gives way to a stop request.
    release_.store(false);
    Game_Download::SetWorkerBodyForTest([this](Game_Download& d) {
      while (!release_.load() && !d.stopRequested.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      d.result = 1;
    });
  }
  static std::vector<std::string> Firsts() {
    std::vector<std::string> out;
    // Taking the reports empties the list, so a second call returns just what was reported in
    // between.
    for (const ReportedError& r : TakeReportedErrorsForTest()) out.push_back(r.first);
    return out;
  }

  std::mutex mutex_;
  std::vector<Request> requests_;
  // Read by the worker and set by the test, hence atomic. It starts true, so nothing is held until
  // HoldDownloads is called.
  std::atomic<bool> release_{true};
  int saved_utf8_flag_ = -1;
};

TEST_F(DownloadCommandTest, OptionsShapeTheRequestByTheGamesTextForm) {
  VariableStore.NumberSets[0][1] = 7;
  const std::string sjis_a = "\x82\xA0";
  struct Row {
    const char* name;
    int utf8;
    std::vector<int32_t> ints;  // after the code
    std::vector<std::string> strings;
    Request expected;
  };
  // The options are bits of the third integer, and a missing one counts as 0. Bit 4 encodes after
  // the first question mark and keeps the equals sign: "q=a b/c?d" becomes "q=a+b%2Fc%3Fd", while
  // an address without a query is left alone. Variable codes are expanded but \c[2] stays as
  // written. Bit 16 without a third string remains a plain request. Bit 256 turns the reply's
  // conversion off, in a UTF-8 game alone.
  const Row rows[] = {
      // Without the options every text is taken to the code page and no encoding runs.
      {"short, UTF-8", 1, {0, 0}, {"http://h/あ?q=a b", "dl/", "p"}, {"http://h/" + sjis_a + "?q=a b", false, "", true}},
      {"short, code page", 0, {0, 0}, {"http://h/あ", "dl/"}, {"http://h/" + sjis_a, false, "", true}},
      {"address kept", 1, {0, 0, 2}, {"http://h/あ", "dl/"}, {"http://h/あ", false, "", true}},
      {"address kept only in UTF-8", 0, {0, 0, 2}, {"http://h/あ", "dl/"}, {"http://h/" + sjis_a, false, "", true}},
      {"query encoded", 1, {0, 0, 2 | 4}, {"http://h/a.php?q=a b/c?d", "dl/"}, {"http://h/a.php?q=a+b%2Fc%3Fd", false, "", true}},
      {"no query", 1, {0, 0, 2 | 4}, {"http://h/a b/c", "dl/"}, {"http://h/a b/c", false, "", true}},
      {"values expanded", 1, {0, 0, 2}, {"http://h/x?\\v[1]\\c[2]", "dl/"}, {"http://h/x?7\\c[2]", false, "", true}},
      {"post", 1, {0, 0, 2 | 16}, {"u", "dl/", "x=\\v[1]&y=あ"}, {"u", true, "x=7&y=" + sjis_a, true}},
      {"post kept", 1, {0, 0, 2 | 16 | 32}, {"u", "dl/", "y=あ"}, {"u", true, "y=あ", true}},
      {"post kept only in UTF-8", 0, {0, 0, 16 | 32}, {"u", "dl/", "y=あ"}, {"u", true, "y=" + sjis_a, true}},
      {"post encoded", 1, {0, 0, 2 | 16 | 32 | 64}, {"u", "dl/", "a b/あ"}, {"u", true, "a+b%2F%E3%81%82", true}},
      {"post without its text", 1, {0, 0, 2 | 16}, {"u", "dl/"}, {"u", false, "", true}},
      {"result kept", 1, {0, 0, 2 | 256}, {"u", "dl/"}, {"u", false, "", false}},
      {"result kept only in UTF-8", 0, {0, 0, 256}, {"u", "dl/"}, {"u", false, "", true}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Game_Settings::Utf8Flag = row.utf8;
    const std::optional<Request> r = RunOne(Download260(row.ints, row.strings));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->url, row.expected.url);
    EXPECT_EQ(r->post, row.expected.post);
    EXPECT_EQ(r->post_text, row.expected.post_text);
    EXPECT_EQ(r->convert, row.expected.convert);
  }
  EXPECT_TRUE(Firsts().empty());
}

TEST_F(DownloadCommandTest, ResultVariableAndNoFileFlag) {
  struct Row {
    int32_t flags;
    int32_t stored;
    int32_t common_event;
    int32_t mode;
  };
  // Slot 5 of event 7 resolves to 15,000,000 + 7 * 100 + 5 = 15,000,705. The map event number
  // 1,100,001 passes through unchanged, as the common event is started without a map event.
  const Row rows[] = {
      {kNoFileBit, 3'000'002, 0, 3'000'002},
      // The running common event's own slot names that event's slot in the store.
      {0, 1'600'005, 7, 15'000'705},
      {0, 1'100'001, 7, 1'100'001},
      {kNoFileBit, 0, 7, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.stored);
    CommonEventTable.assign(8, Game_CommonEvent());
    CommonEventTable[row.common_event].Commands = {Download260({row.flags, row.stored}, {"u", "dl/"}), Command({0})};
    Game_EventInterpreter interpreter;
    interpreter.StartList(Game_CommandListRef::CommonEvent(row.common_event), -1, row.common_event);
    interpreter.ExecuteCommands();
    FinishDownload();
    std::lock_guard<std::mutex> lock(mutex_);
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_EQ(requests_[0].mode, row.mode);
    // The no-file flag must follow its bit alone, whether or not a result variable is given.
    EXPECT_EQ(requests_[0].no_file, row.flags == kNoFileBit);
    requests_.clear();
  }
}

TEST_F(DownloadCommandTest, SkipResultsStartNothingWhateverTheStringsHold) {
  for (int32_t skip : {-1, -4}) {
    // The destination here lies outside the game folder and would normally be reported. No report
    // appears, so the skip is decided before the destination is looked at.
    EXPECT_FALSE(RunOne(Download260({0, skip, 0x7F}, {"u", "../x.txt", "p"})).has_value());
    EXPECT_FALSE(Download.busy);
  }
  EXPECT_TRUE(Firsts().empty());
}

TEST_F(DownloadCommandTest, HostileDestinationsAreRefusedBeforeAnythingStarts) {
  test_support::HostilePaths paths;
  UseGameFolder(paths.game_folder());
  for (int32_t test_play : {0, 1}) {
    // The refusal must be the same in and out of test play, and also with the no-file bit, when no
    // file would be written.
    TestPlayMode = test_play;
    for (int32_t flags : {0, kNoFileBit}) {
      for (const std::string& name : paths.RefusedNames()) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(RunOne(Download260({flags, 3'000'000}, {"http://h/x.txt", name})).has_value());
        const std::vector<ReportedError> reports = TakeReportedErrorsForTest();
        // Each refused name gives exactly one report, with the name as the command held it.
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].first, Localize(kOutside));
        EXPECT_EQ(reports[0].second, name);
      }
    }
  }
  // A file name from the address is taken as it stands, never decoded into a path.
  EXPECT_TRUE(RunOne(Download260({0, 0}, {"http://h/..%2F..%2Fx", "dl/"})).has_value());
  EXPECT_EQ(paths.Changes(), std::vector<std::string>{});
}

TEST_F(DownloadCommandTest, ASecondDownloadWhileOneRunsIsReportedAndNotQueued) {
  HoldDownloads();
  RunAsMapEvent({Download260({0, 0}, {"http://h/a", "dl/"}), Command({0})});
  // The first download has to be running here, or the second would simply start and the test would
  // prove nothing.
  ASSERT_TRUE(Download.busy);
  RunAsMapEvent({Download260({0, 0}, {"http://h/\\v[1]", "dl/"}), Command({0})});
  const std::vector<ReportedError> reports = TakeReportedErrorsForTest();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first, Localize(kStillRunning));
  // The report carries the address before expansion, so \v[1] is still in it.
  EXPECT_EQ(reports[0].second, "http://h/\\v[1]");  // as written
  EXPECT_EQ(reports[0].third, "");
  release_.store(true);
  FinishDownload();
  // After the one poll nothing runs, so the refused download was not kept for later.
  EXPECT_FALSE(Download.busy);
}

TEST_F(DownloadCommandTest, TheScriptWaitsUntilTheDownloadEnds) {
  HoldDownloads();
  Game_EventInterpreter interpreter;
  Start(interpreter, {Download260({kWaitBit, 0}, {"http://h/a", "dl/"}), test_support::ScriptBuilder().Probe(1).Build()[0],
                      Command({0})});
  // The first update starts the download and stops at the wait. The second one shows that the
  // script stays there while the worker is held, with the probe command not yet run.
  interpreter.Update();
  EXPECT_EQ(Var(1), 0);
  EXPECT_EQ(interpreter.DownloadWait, 1);
  interpreter.Update();
  EXPECT_EQ(Var(1), 0);
  release_.store(true);
  FinishDownload();
  // The poll in FinishDownload clears the wait; the script itself goes on with the next update,
  // which sets variable 1.
  EXPECT_EQ(interpreter.DownloadWait, 0);
  interpreter.Update();
  EXPECT_EQ(Var(1), 1);
}

TEST_F(DownloadCommandTest, AWaitingScriptMayGoFirst) {
  HoldDownloads();
  {
    // The interpreter lives in an inner block and is gone before the download ends, so the poll
    // afterwards must cope without the script that was waiting.
    Game_EventInterpreter interpreter;
    Start(interpreter, {Download260({kWaitBit, 0}, {"http://h/a", "dl/"}), Command({0})});
    interpreter.Update();
    ASSERT_EQ(interpreter.DownloadWait, 1);
  }
  release_.store(true);
  FinishDownload();
  EXPECT_FALSE(Download.busy);
}

}  // namespace
