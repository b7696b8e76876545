// The per-frame poll, the clean-up and the abort.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "interpreter/game_variable_store.h"
#include "net/game_download.h"
#include "platform/clock.h"
#include "download_fixture.h"

namespace download_test {
namespace {

using Published = std::array<int32_t, Game_Download::kPublishedCount>;
constexpr int32_t kStringVariable12 = 3000012;

// The first two values are the received and total sizes and the last is the result, which reads -1
// when no download has been started.
TEST_F(DownloadTest, IdlePollPublishesNothingStarted) {
  download_.Poll();
  EXPECT_EQ(download_.publishedStatus, (Published{0, 0, 0, 0, 0, -1}));
}

TEST_F(DownloadTest, FinishedDownloadStoresItsTextInTheFirstPollAfterItsEnd) {
  // The variable store is global, so it is reset before and after the test to keep the text out of
  // other tests.
  VariableStore = Game_VariableStore();
  Game_Download::SetWorkerBodyForTest(Succeeds("hello"));
  DownloadWaitCell cell;
  ASSERT_TRUE(download_.Start("http://h/a.txt", "a.txt", true, kStringVariable12, &cell, false, "", false));
  // The cell holds 1 from the start until the poll takes up the result, not just until the worker
  // ends.
  EXPECT_EQ(cell, 1);
  WaitUntil(download_.ended);
  // The worker has ended, but its text stays in the download until Poll stores it.
  EXPECT_EQ(VariableStore.GetString(kStringVariable12), "");
  download_.Poll();
  EXPECT_EQ(VariableStore.GetString(kStringVariable12), "hello");
  EXPECT_EQ(cell, 0);
  // 5 is the length of "hello" and the final 1 is the result for success.
  EXPECT_FALSE(download_.busy);
  // An unknown length reads as -1.
  EXPECT_EQ(download_.publishedStatus, (Published{5, -1, 0, 0, 0, 1}));
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
  VariableStore = Game_VariableStore();
}

// Run inline, the worker has ended when Start returns; an abort then leaves its result
// to the poll, which takes it up as it takes up a thread's.
TEST_F(DownloadTest, InlineWorkerEndsBeforeStartReturnsAndThePollTakesItUp) {
  VariableStore = Game_VariableStore();
  Game_Download::SetWorkerInlineForTest(true);
  Game_Download::SetWorkerBodyForTest(Succeeds("hello"));
  DownloadWaitCell cell;
  ASSERT_TRUE(download_.Start("http://h/a.txt", "a.txt", true, kStringVariable12, &cell, false, "", false));
  EXPECT_TRUE(download_.ended);
  EXPECT_FALSE(download_.thread.joinable());
  // An ended worker is not aborted, so busy stays set and the text is still delivered below.
  download_.Abort();
  EXPECT_TRUE(download_.busy);
  download_.Poll();
  EXPECT_EQ(VariableStore.GetString(kStringVariable12), "hello");
  EXPECT_EQ(cell, 0);

  Game_Download::SetWorkerBodyForTest(Fails("failed"));
  // Start returns true although the worker has already failed inside the call. The failure comes
  // out in the next poll.
  ASSERT_TRUE(download_.Start("http://h/b.txt", "b.txt", true, 0, &cell, false, "", false));
  download_.Poll();
  const auto reports = TakeReportedErrorsForTest();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first, "failed");
  EXPECT_FALSE(download_.busy);
  VariableStore = Game_VariableStore();
}

TEST_F(DownloadTest, FailedDownloadsReportTheirLinesOnce) {
  struct Case {
    const char* name;
    std::array<std::string, 3> lines;
    bool reported;
  };
  // One non-empty line in any of the three places is enough for a report, and a failure with three
  // empty lines is silent.
  const Case cases[] = {
      {"lines", {"first", "second", ""}, true},
      {"third line only", {"", "", "third"}, true},
      {"no lines", {"", "", ""}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game_Download::SetWorkerBodyForTest(Fails(c.lines[0], c.lines[1], c.lines[2]));
    DownloadWaitCell cell;
    ASSERT_TRUE(download_.Start("http://localhost/a.txt", "a.txt", false, 0, &cell, false, "", false));
    Finish(download_);
    const auto reports = TakeReportedErrorsForTest();
    ASSERT_EQ(reports.size(), c.reported ? 1u : 0u);
    if (c.reported) {
      EXPECT_EQ(reports[0].first, c.lines[0]);
      EXPECT_EQ(reports[0].second, c.lines[1]);
      EXPECT_EQ(reports[0].third, c.lines[2]);
    }
    EXPECT_EQ(cell, 0);
    EXPECT_FALSE(download_.busy);
    // A second poll must not report the failure again. The worker set neither size, so both read
    // -1 beside the result of -1.
    download_.Poll();
    EXPECT_EQ(download_.publishedStatus, (Published{-1, -1, 0, 0, 0, -1}));
    EXPECT_TRUE(TakeReportedErrorsForTest().empty());
  }
  // The next start runs at once and keeps the -1s until its worker has an answer.
  Game_Download::SetWorkerBodyForTest(BlocksUntilStopped);
  // The result reads 0 while the worker runs. This one is still blocked when the test ends, and
  // the abort in TearDown stops it.
  ASSERT_TRUE(download_.Start("http://localhost/a.txt", "a.txt", false, 0, nullptr, false, "", false));
  download_.Poll();
  EXPECT_EQ(download_.publishedStatus, (Published{-1, -1, 0, 0, 0, 0}));
}

TEST_F(DownloadTest, FailureDeletesOnlyItsOwnTemporaryFile) {
  // A file of the temporary file's name that this download did not make stays.
  temp_.Write("game/a.txt_tmp", "someone's");
  // This worker fails without setting tempFileCreated, so the clean-up has no file of its own to
  // delete.
  Game_Download::SetWorkerBodyForTest(Fails("failed"));
  ASSERT_TRUE(download_.Start("http://h/a.txt", "a.txt", false, 0, nullptr, false, "", false));
  Finish(download_);
  EXPECT_EQ(temp_.Read("game/a.txt_tmp"), "someone's");

  // This worker leaves its file open. The clean-up has to close the handle, which then reads 0,
  // and delete the file.
  Game_Download::SetWorkerBodyForTest([](Game_Download& d) {
    d.tempFile = platform::OpenFileForWriting(d.tempPath);
    d.tempFileCreated = true;
    d.result = -1;
  });
  ASSERT_TRUE(download_.Start("http://h/b.txt", "b.txt", false, 0, nullptr, false, "", false));
  Finish(download_);
  EXPECT_FALSE(platform::FileExists(game_ + "b.txt_tmp"));
  EXPECT_EQ(download_.tempFile, 0);
}

TEST_F(DownloadTest, AbortWithoutADownloadChangesNothing) {
  // Equal counts before and after show that Abort returned without waiting.
  const int before = platform::GetNowCount();
  download_.Abort();
  EXPECT_EQ(platform::GetNowCount(), before);
  EXPECT_EQ(download_.publishedStatus, (Published{0, 0, 0, 0, 0, -1}));
  EXPECT_EQ(download_.result, -1);
}

TEST_F(DownloadTest, AbortEndsABlockedWorkerSilently) {
  temp_.Write("game/a.txt", "old");
  Game_Download::SetWorkerBodyForTest(BlocksUntilStopped);
  DownloadWaitCell cell;
  ASSERT_TRUE(download_.Start("http://h/a.txt", "a.txt", false, 0, &cell, false, "", false));
  download_.Poll();
  EXPECT_EQ(download_.publishedStatus[Game_Download::kPublishedResult], 0);
  while (!platform::FileExists(download_.tempPath)) std::this_thread::yield();

  // The loop above has seen the temporary file, so the check that it is gone afterwards means
  // something. Abort does everything before it returns: it joins the thread, frees the cell,
  // publishes -1 and deletes the file, with no poll needed.
  download_.Abort();
  EXPECT_FALSE(download_.thread.joinable());
  EXPECT_FALSE(download_.busy);
  EXPECT_EQ(cell, 0);
  EXPECT_EQ(download_.publishedStatus[Game_Download::kPublishedResult], -1);
  EXPECT_FALSE(platform::FileExists(download_.tempPath));
  EXPECT_EQ(temp_.Read("game/a.txt"), "old");
  // The worker left "never shown" as its error text, and a later poll must not report it.
  download_.Poll();
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());

  // An aborted download can be started again at once.
  Game_Download::SetWorkerBodyForTest(Succeeds("again"));
  EXPECT_TRUE(download_.Start("http://h/a.txt", "a.txt", false, 0, nullptr, false, "", false));
}

TEST_F(DownloadTest, AbortLeavesAnEndedWorkerToThePoll) {
  VariableStore = Game_VariableStore();
  Game_Download::SetWorkerBodyForTest(Succeeds("kept"));
  DownloadWaitCell cell;
  ASSERT_TRUE(download_.Start("http://h/a.txt", "a.txt", true, kStringVariable12, &cell, false, "", false));
  WaitUntil(download_.ended);
  // The abort comes between the worker's end and the poll. It must neither drop the finished text
  // nor free the cell, since both are the poll's work.
  download_.Abort();
  EXPECT_TRUE(download_.busy);
  EXPECT_EQ(cell, 1);
  download_.Poll();
  EXPECT_EQ(VariableStore.GetString(kStringVariable12), "kept");
  EXPECT_EQ(cell, 0);
  VariableStore = Game_VariableStore();
}

TEST_F(DownloadTest, WritingMinusOneToSystemVariable48AbortsTheDownload) {
  constexpr int32_t kSystemVariable48 = 9000048;
  VariableStore = Game_VariableStore();
  Game_Download::SetWorkerBodyForTest(BlocksUntilStopped);
  DownloadWaitCell cell;
  // Uses the global Download, which the system variable acts on, and not the fixture's download_.
  // TearDown stops only download_, so this one has to end within the test.
  ASSERT_TRUE(Download.Start("http://h/a.txt", "a.txt", false, 0, &cell, false, "", false));
  // The abort is complete when SetInt returns, so the checks below need no poll.
  VariableStore.SetInt(kSystemVariable48, -1);
  EXPECT_FALSE(Download.busy);
  EXPECT_EQ(cell, 0);
  EXPECT_EQ(VariableStore.GetInt(kSystemVariable48), -1);
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
  VariableStore = Game_VariableStore();
}

}  // namespace
}  // namespace download_test
