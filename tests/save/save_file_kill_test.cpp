// A save being written is killed at random moments and at each step of the safe
// write; the save on disk must always read back whole, as one of the two games.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

// The helper program, fed commands on stdin and read line by line on stdout. Each
// command runs in a writer process of the helper's own.
class Helper {
 public:
  explicit Helper(const std::string& folder) {
    int out[2];
    int in[2];
    if (::pipe(out) != 0) return;
    if (::pipe(in) != 0) {
      ::close(out[0]);
      ::close(out[1]);
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    std::string program = SAVE_WRITER_PROGRAM;
    std::string argument = folder;
    char* argv[] = {program.data(), argument.data(), nullptr};
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(in[0]);
    out_ = out[0];
    in_ = in[1];
  }
  ~Helper() {
    if (in_ >= 0) ::close(in_);  // the helper ends at the end of its commands
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
  }

  bool started() const { return pid_ > 0; }
  // Starts a writer; its process id, or -1.
  pid_t Run(const std::string& command) {
    std::string line = command + "\n";
    if (::write(in_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return -1;
    std::string pid = ReadLine();
    return pid.starts_with("pid ") ? std::stoi(pid.substr(4)) : -1;
  }
  // The writer's next line; "" when the helper has gone.
  std::string ReadLine() {
    size_t end;
    while ((end = buffer_.find('\n')) == std::string::npos) {
      char chunk[4096];
      ssize_t n = ::read(out_, chunk, sizeof chunk);
      if (n <= 0) return "";
      buffer_.append(chunk, static_cast<size_t>(n));
    }
    std::string line = buffer_.substr(0, end);
    buffer_.erase(0, end + 1);
    return line;
  }
  // Skips the writer's lines up to its end; the signal that ended it, or -1.
  int WaitForEnd(std::vector<std::string>* lines = nullptr) {
    for (std::string line = ReadLine(); !line.empty(); line = ReadLine()) {
      if (line.starts_with("end ")) return std::stoi(line.substr(4));
      if (lines) lines->push_back(line);
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  int in_ = -1;
  std::string buffer_;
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
  // Kills go on for two seconds (or 200 kills) and until enough of them fell inside a
  // safe write, between its temporary file's creation and its rename; a loaded machine
  // syncs slowly and may need much longer for that, up to the last limit.
  constexpr int kKillsInsideWanted = 10;
  constexpr int kEnoughKills = 200;
  const auto start = std::chrono::steady_clock::now();
  const auto least_end = start + std::chrono::seconds(2);
  const auto give_up = start + std::chrono::seconds(90);
  Helper helper(folder_.path());
  ASSERT_TRUE(helper.started());
  std::mt19937 random(std::random_device{}());
  int kills = 0, kills_inside = 0;
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    const bool enough = (now >= least_end || kills >= kEnoughKills) && kills_inside >= kKillsInsideWanted;
    if (enough || now >= give_up) break;
    const pid_t writer = helper.Run("loop");
    ASSERT_GT(writer, 0);
    // One whole save measures a save's length on this machine; the kill then falls at
    // a random moment of the next ones.
    ASSERT_EQ(helper.ReadLine(), "s");
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(helper.ReadLine(), "s");
    const auto one_save = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    std::uniform_int_distribution<int64_t> delay_us(0, std::max<int64_t>(1, one_save.count()));
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    ::kill(writer, SIGKILL);
    ASSERT_EQ(helper.WaitForEnd(), SIGKILL);
    // Every whole save renamed its temporary file away, so one left means the kill
    // interrupted a save.
    if (Exists(name_ + ".tmp")) ++kills_inside;
    const std::vector<uint8_t> game = ReadBack();
    ASSERT_TRUE(game == kGameA || game == kGameB) << "after kill " << kills << ", " << game.size() << " bytes";
    ++kills;
  }
  EXPECT_GE(kills_inside, kKillsInsideWanted) << "of " << kills << " kills";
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
  Helper helper(folder_.path());
  ASSERT_TRUE(helper.started());
  for (const Stop& stop : stops) {
    SCOPED_TRACE(stop.step);
    ASSERT_GT(helper.Run(std::string("stop-at ") + stop.step), 0);
    ASSERT_EQ(helper.WaitForEnd(), SIGKILL);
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
  Helper helper(folder_.path());
  ASSERT_TRUE(helper.started());
  ASSERT_GT(helper.Run("limit 50000"), 0);
  std::vector<std::string> lines;
  EXPECT_EQ(helper.WaitForEnd(&lines), 0);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "result 0",
                       "report エラー：セーブデータが保存できませんでした、ファイルのアクセス権限を確認してください"}));
  EXPECT_EQ(FileAt(name_), old_);
  EXPECT_FALSE(Exists(name_ + ".tmp"));
}

}  // namespace
}  // namespace save_test
