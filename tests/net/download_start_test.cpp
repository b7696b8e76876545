// The start: file names from URLs, the local host, the destination checks and
// folders, the busy refusal and the request throttle.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "net/game_download.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "download_fixture.h"

namespace download_test {
namespace {

// Start returns true for the refused rows as well: its result says only that no other download was
// running. What a refusal leaves is one report and busy still false.
TEST_F(DownloadTest, FileNameAndLocalHostFromTheUrl) {
  struct Case {
    std::string url;
    std::string file_name;  // empty: refused for want of a file name
    bool local;
  };
  // 240 bytes is the longest name accepted. The last row adds one more byte and is refused.
  const std::string longest(240, 'n');
  const Case cases[] = {
      {"http://h/dir/", "index.htm", false},
      {"http://h/a/b.png?x=1/2", "b.png", false},
      {"abc", "", false},
      {"/abc", "", false},  // a slash at the start does not count
      {"", "index.htm", false},
      {"x", "index.htm", false},
      {"http://example.com", "example.com", false},
      {"http://localhost/", "index.htm", true},
      {"https://localhost:8080/x", "x", true},
      {"http://LOCALHOST/x", "x", false},
      {"http://127.0.0.1/", "index.htm", false},
      {"http://localhostx/", "index.htm", false},
      // Only one plain name may come from the URL.
      {"http://h/a\\..\\..\\x", "", false},
      {"http://h/..", "", false},
      {"http://h/.", "", false},
      {"http://h/a:b", "", false},
      {"http://h/a\tb", "", false},
      {"http://h/%2e%2e", "%2e%2e", false},
      {"http://h/" + longest, longest, false},
      {"http://h/" + longest + "n", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    ASSERT_TRUE(download_.Start(c.url, "f.txt", false, 0, nullptr, false, "", false));
    EXPECT_EQ(download_.local, c.local);
    // The reports are taken in each row, so a refusal's report cannot be counted again in the next
    // row.
    const auto reports = TakeReportedErrorsForTest();
    if (c.file_name.empty()) {
      ASSERT_EQ(reports.size(), 1u);
      EXPECT_EQ(reports[0].first, "URLにファイル名が指定されていません");
      EXPECT_EQ(reports[0].second, ("URL : " + c.url).substr(0, 255));
      EXPECT_FALSE(download_.busy);
    } else {
      EXPECT_TRUE(reports.empty());
      EXPECT_EQ(download_.fileName, c.file_name);
      // The temporary name comes from the URL and the target's name from the destination argument,
      // so the two differ in most rows.
      EXPECT_EQ(download_.tempPath, game_ + c.file_name + "_tmp");
      EXPECT_EQ(download_.targetPath, game_ + "f.txt");
      // The download must end here, because the next row's Start would return false while this one
      // is busy.
      Finish(download_);
    }
  }
}

TEST_F(DownloadTest, UrlLineOfAReportIsCutWithoutSplittingACharacter) {
  // "URL : http://h/" is 15 bytes; the 255th byte falls inside the first character.
  const std::string url = "http://h/" + std::string(238, 'a') + "\xE3\x81\x82\xE3\x81\x82";
  // The file name is 238 + 6 = 244 bytes, over the limit of 240, which is what brings the report.
  // Its line holds 253 bytes before the first three-byte character, so the cut goes back from 255
  // to 253.
  download_.Start(url, "f.txt", false, 0, nullptr, false, "", false);
  const auto reports = TakeReportedErrorsForTest();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].second, "URL : http://h/" + std::string(238, 'a'));
}

TEST_F(DownloadTest, DestinationsOutsideTheGameFolderAreRefused) {
  ASSERT_TRUE(platform::CreateFolder(game_ + "inside"));
  // The link lies inside the game folder but leads out of it, so out/x.txt looks harmless as text
  // and is caught only by resolving the path.
  ASSERT_EQ(symlink((temp_ / "sentinel").c_str(), (game_ + "out").c_str()), 0);
  // The literal "a\x01" "b.txt" is split because b is a hex digit and would otherwise be read as
  // part of the escape.
  const std::vector<std::string> refused = {"../x.txt", "C:/x.txt", "a\x01" "b.txt", "out/x.txt", "out/new/x.txt",
                                            "inside/../../x.txt"};
  for (bool test_play : {true, false}) {
    TestPlayMode = test_play ? 1 : 0;
    for (const std::string& destination : refused) {
      SCOPED_TRACE(destination);
      // The cell starts at 5 so that the 0 expected below must have been written by the refusal.
      DownloadWaitCell cell = 5;
      EXPECT_TRUE(download_.Start("http://h/a.txt", destination, false, 0, &cell, false, "", false));
      EXPECT_EQ(cell, 0);
      EXPECT_FALSE(download_.busy);
      EXPECT_FALSE(download_.thread.joinable());
      const auto reports = TakeReportedErrorsForTest();
      // The refusal is the same in both modes. Only the report depends on test play.
      if (test_play) {
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].first, "[ダウンロード] ﾃｽﾄ専用ｴﾗｰ:絶対ｱﾄﾞﾚｽ指定か上位ﾌｫﾙﾀﾞ指定(..)が行われています。");
        EXPECT_EQ(reports[0].second, "エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)");
        EXPECT_NE(reports[0].third.find("処理地点"), std::string::npos);
      } else {
        EXPECT_TRUE(reports.empty());
      }
    }
  }
  // The check must come before the folders are made: otherwise out/new/x.txt would leave a folder
  // named new behind the link.
  EXPECT_FALSE(platform::FileExists(temp_ / "sentinel/new"));
  EXPECT_FALSE(platform::FileExists(temp_ / "x.txt"));
}

TEST_F(DownloadTest, FoldersOfTheDestinationAreMadeInTheGameFolder) {
  platform::SetCurrentFolder(temp_.path());  // another step's current folder
  ASSERT_TRUE(download_.Start("http://h/f.txt", "dir\\sub\\f.txt", false, 0, nullptr, false, "", false));
  EXPECT_TRUE(platform::IsFolder(game_ + "dir/sub"));
  // The stored path keeps the script's backslashes, although the folders were made as dir/sub.
  EXPECT_EQ(download_.targetPath, game_ + "dir\\sub\\f.txt");
  Finish(download_);

  ASSERT_TRUE(download_.Start("http://h/f.txt", "/lead//f.txt", false, 0, nullptr, false, "", false));
  EXPECT_TRUE(platform::IsFolder(game_ + "lead"));
  // The slash at the start and the doubled one are dropped, so the path stays below the game
  // folder instead of becoming absolute.
  EXPECT_EQ(download_.targetPath, game_ + "lead/f.txt");
  Finish(download_);

  ASSERT_TRUE(download_.Start("http://h/f.txt", "a.txt", false, 0, nullptr, false, "", false));
  Finish(download_);
  std::set<std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(game_)) entries.insert(entry.path().filename());
  // A destination without a folder part adds no folder, and no file may be left in the top level
  // either.
  EXPECT_EQ(entries, (std::set<std::string>{"dir", "lead"}));
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

TEST_F(DownloadTest, SecondStartWhileBusyChangesNothing) {
  Game_Download::SetWorkerBodyForTest(BlocksUntilStopped);
  DownloadWaitCell first, second = 7;
  ASSERT_TRUE(download_.Start("http://h/a.txt", "a.txt", false, 0, &first, false, "", false));
  // This start would also fail the destination check. No report and an unchanged second cell show
  // that the busy test comes first.
  EXPECT_FALSE(download_.Start("http://h/b.txt", "../b.txt", false, 3, &second, false, "", false));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 7);
  EXPECT_EQ(download_.url, "http://h/a.txt");
  EXPECT_EQ(download_.mode, 0);
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
  // The abort clears the cell linked by the running download and leaves the refused start's cell
  // alone.
  download_.Abort();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 7);
}

TEST_F(DownloadTest, ProxySettingsAreCopiedAtTheStart) {
  Proxy = "proxy.example";
  ProxyPort = "8080";
  Game_Download::SetWorkerBodyForTest(BlocksUntilStopped);
  ASSERT_TRUE(download_.Start("http://h/a.txt", "a.txt", false, 0, nullptr, false, "", false));
  // The worker runs on its own thread, so a script changing the setting now must not reach the
  // download already under way.
  Proxy = "NO";
  EXPECT_EQ(download_.proxy, "proxy.example");
  EXPECT_EQ(download_.proxyPort, "8080");
}

// Waits of each start, in play seconds and milliseconds of the frame clock.
int WaitOfStart(Game_Download& d, const std::string& url) {
  const int before = platform::GetNowCount();
  EXPECT_TRUE(d.Start(url, "a.txt", false, 0, nullptr, false, "", false));
  // The wait is read before the worker is waited for, so only the time spent inside Start counts.
  const int waited = platform::GetNowCount() - before;
  WaitUntil(d.ended);
  // The poll takes up the finished download, without which the next Start would find it busy.
  d.Poll();
  return waited;
}

TEST_F(DownloadTest, ThrottleWaitsForBurstsToOtherHosts) {
  std::vector<int> waits;
  // The waits add up over the earlier starts still recent: 200 each for the first and second
  // before, nothing for the third, 1000 each for the fourth and fifth. The sixth start therefore
  // waits 200 + 200 + 1000 + 1000 = 2400.
  for (int i = 0; i < 6; ++i) waits.push_back(WaitOfStart(download_, "http://h/a.txt"));
  // The third start before is not tested.
  EXPECT_EQ(waits, (std::vector<int>{0, 200, 400, 400, 1400, 2400}));
  // Local starts neither wait nor stamp.
  EXPECT_EQ(WaitOfStart(download_, "http://localhost/a.txt"), 0);
  // Six stamped starts now lie behind this one and the wait is still 2400, so the sixth before
  // adds nothing.
  EXPECT_EQ(WaitOfStart(download_, "http://h/a.txt"), 2400);

  // A stamp thirty seconds old still counts, one more second and it does not.
  SystemState.PlaySeconds = 130;
  EXPECT_EQ(WaitOfStart(download_, "http://h/a.txt"), 2400);
  SystemState.PlaySeconds = 131;
  // Only the start made at 130 is recent now. The one before it was stamped at 100, which is 31
  // seconds ago, so 200 is all that remains.
  EXPECT_EQ(WaitOfStart(download_, "http://h/a.txt"), 200);
  // A loaded save with less play time: the stamps above the counter are recent.
  SystemState.PlaySeconds = 10;
  EXPECT_EQ(WaitOfStart(download_, "http://h/a.txt"), 2400);
  // Scripts can set the play time to its lower limit.
  SystemState.PlaySeconds = INT32_MIN;
  // From a stamp of 10 down to INT32_MIN is more than an int32_t can hold, so an age worked out in
  // 32 bits would overflow here.
  EXPECT_EQ(WaitOfStart(download_, "http://h/a.txt"), 2400);
}

}  // namespace
}  // namespace download_test
