// The waiting script's cell outlives neither its interpreter's destruction nor its
// moves; copies take the value only. Run under AddressSanitizer, a write through a
// stale link shows as a fault.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "interpreter/game_event_interpreter.h"
#include "net/game_download.h"
#include "download_fixture.h"

namespace download_test {
namespace {

class WaitCellTest : public DownloadTest {
 protected:
  void SetUp() override {
    DownloadTest::SetUp();
    release_ = false;
    Game_Download::SetWorkerBodyForTest([this](Game_Download& d) {
      WaitUntil(release_);
      d.result = 1;
    });
  }
  void Release() {
    release_ = true;
    Finish(download_);
  }
  std::atomic<bool> release_{false};
};

TEST_F(WaitCellTest, DestroyedInterpreterIsNotWrittenTo) {
  auto waiting = std::make_unique<Game_EventInterpreter>();
  ASSERT_TRUE(download_.Start("http://h/a.txt", "a.txt", true, 0, &waiting->DownloadWait, false, "", false));
  EXPECT_EQ(waiting->DownloadWait, 1);
  waiting.reset();
  Release();
  EXPECT_FALSE(download_.busy);
}

TEST_F(WaitCellTest, MovedInterpreterIsFollowed) {
  std::vector<Game_EventInterpreter> list(1);
  ASSERT_TRUE(download_.Start("http://h/a.txt", "a.txt", true, 0, &list[0].DownloadWait, false, "", false));
  list.resize(64);  // the list grows and moves its interpreters
  Game_EventInterpreter moved = std::move(list[0]);
  EXPECT_EQ(moved.DownloadWait, 1);
  Release();
  EXPECT_EQ(moved.DownloadWait, 0);
}

TEST_F(WaitCellTest, CopiesTakeTheValueOnlyAndAreClearedLater) {
  auto waiting = std::make_unique<Game_EventInterpreter>();
  ASSERT_TRUE(download_.Start("http://h/a.txt", "a.txt", true, 0, &waiting->DownloadWait, false, "", false));
  Game_EventInterpreter snapshot = *waiting;
  Game_EventInterpreter loaded;
  loaded = snapshot;
  // A load clears the flags no download holds, and keeps the one that runs.
  DownloadWaitCell::ClearUnlinked();
  EXPECT_EQ(snapshot.DownloadWait, 0);
  EXPECT_EQ(loaded.DownloadWait, 0);
  EXPECT_EQ(waiting->DownloadWait, 1);

  snapshot.DownloadWait = 1;
  Release();
  EXPECT_EQ(waiting->DownloadWait, 0);
  EXPECT_EQ(snapshot.DownloadWait, 1);
}

TEST_F(WaitCellTest, AssigningOverALinkedCellDropsItsLink) {
  Game_EventInterpreter waiting, fresh;
  ASSERT_TRUE(download_.Start("http://h/a.txt", "a.txt", true, 0, &waiting.DownloadWait, false, "", false));
  waiting = std::move(fresh);  // a title start renews the state this way
  EXPECT_EQ(waiting.DownloadWait, 0);
  DownloadWaitCell::ClearUnlinked();
  waiting.DownloadWait = 1;
  Release();
  EXPECT_EQ(waiting.DownloadWait, 1);
}

}  // namespace
}  // namespace download_test
