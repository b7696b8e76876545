// A save being written is killed at random moments and at each step of the safe
// write; the save on disk must always read back whole, as one of the two games.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "save_file_fixture.h"

extern char** environ;

namespace save_test {
namespace {

const std::vector<uint8_t> kGameA(100000, 'A');
const std::vector<uint8_t> kGameB(300000, 'B');

// The helper program with its stdout on a pipe.
class Helper {
 public:
  explicit Helper(const std::vector<std::string>& args) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<std::string> all = {SAVE_WRITER_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    out_ = fds[0];
  }
  ~Helper() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
    if (out_ >= 0) ::close(out_);
  }

  bool started() const { return pid_ > 0; }
  // Waits for the first byte of output (the first finished save).
  bool WaitForOutput() {
    char c = 0;
    return ::read(out_, &c, 1) == 1;
  }
  std::string ReadAll() {
    std::string text;
    char buf[256];
    for (ssize_t n; (n = ::read(out_, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    return text;
  }
  void Kill() { ::kill(pid_, SIGKILL); }
  // The wait status.
  int Wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

class SaveFileKillTest : public SaveFileTest {
 protected:
  void SetUp() override {
    SaveFileTest::SetUp();
    snapshots_.bodies[name_] = kGameA;
    ASSERT_TRUE(SaveManager.WriteFile(name_));
    old_ = FileAt(name_);
  }

  // The save reads back whole with the real reader; its one block.
  std::vector<uint8_t> ReadBack() {
    SaveManager = Game_SaveManager();
    snapshots_.read.clear();
    EXPECT_TRUE(SaveManager.ReadFile(name_, false));
    EXPECT_TRUE(TakeReportedErrorsForTest().empty());
    return snapshots_.read;
  }

  std::vector<uint8_t> old_;
};

TEST_F(SaveFileKillTest, SaveKilledAtRandomMomentsIsAlwaysOneWholeGame) {
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> delay_us(0, 8000);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(3000);
  int kills = 0;
  while (std::chrono::steady_clock::now() < deadline && kills < 100) {
    Helper helper({folder_.path(), "loop"});
    ASSERT_TRUE(helper.started());
    ASSERT_TRUE(helper.WaitForOutput());
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    helper.Kill();
    int status = helper.Wait();
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::vector<uint8_t> game = ReadBack();
    ASSERT_TRUE(game == kGameA || game == kGameB) << "after kill " << kills << ", " << game.size() << " bytes";
    ++kills;
  }
  // Slow machines (and sanitizer builds) start the helper slowly; a few kills still count.
  EXPECT_GE(kills, 5);
}

TEST_F(SaveFileKillTest, SaveKilledAtEachStepKeepsTheOldOrTheNewGame) {
  struct Stop {
    const char* step;
    bool new_game;
    bool temporary_left;
  };
  const Stop stops[] = {{"created", false, true},
                        {"half", false, true},
                        {"before-sync", false, true},
                        {"before-rename", false, true},
                        {"after-rename", true, false}};
  for (const Stop& stop : stops) {
    SCOPED_TRACE(stop.step);
    Helper helper({folder_.path(), "stop-at", stop.step});
    ASSERT_TRUE(helper.started());
    int status = helper.Wait();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(Exists(name_ + ".tmp"), stop.temporary_left);
    if (std::string(stop.step) == "half") {
      EXPECT_EQ(platform::FileSize(name_ + ".tmp"), 1000);
    }
    EXPECT_EQ(ReadBack(), stop.new_game ? kGameB : kGameA);

    // The next save goes through, whatever the killed one left.
    snapshots_.bodies[name_] = kGameA;
    ASSERT_TRUE(SaveManager.WriteFile(name_));
    EXPECT_FALSE(Exists(name_ + ".tmp"));
    EXPECT_EQ(FileAt(name_), old_);
  }
}

TEST_F(SaveFileKillTest, WriteRefusedByTheKernelKeepsTheOldSave) {
  Helper helper({folder_.path(), "limit", "50000"});
  ASSERT_TRUE(helper.started());
  const std::string output = helper.ReadAll();
  int status = helper.Wait();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  EXPECT_EQ(output,
            "result 0\nreport エラー：セーブデータが保存できませんでした、ファイルのアクセス権限を確認してください\n");
  EXPECT_EQ(FileAt(name_), old_);
  EXPECT_FALSE(Exists(name_ + ".tmp"));
}

}  // namespace
}  // namespace save_test
