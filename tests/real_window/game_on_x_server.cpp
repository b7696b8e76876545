#include "game_on_x_server.h"

#include <dirent.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <tuple>

namespace real_window {

void GameOnXServer::StartGame(int width, int height, const char* window_manager,
                              const std::function<bool(const std::string&)>& write_game,
                              const std::vector<std::string>& tokens) {
  EndGame();
  if (!std::getenv("GAME_BINARY_DIR")) GTEST_SKIP() << "GAME_BINARY_DIR not set";
  if (window_manager && !Installed(window_manager))
    GTEST_SKIP() << "the window manager " << window_manager
                 << " is not installed, so the steps under it are not tried (scripts/setup installs it)";
  x_ = std::make_unique<XServer>(width, height);
  if (!x_->Running()) GTEST_SKIP() << "no X server for the real windows: " << x_->failure();
  folder_ = std::make_unique<test_support::TempFolder>();
  if (window_manager) {
    ASSERT_TRUE(x_->StartWindowManager(window_manager, folder_->path())) << x_->failure();
  }
  ASSERT_TRUE(write_game(folder_->path()));
  game_ = std::make_unique<GameProcess>(*x_, folder_->path(), tokens);
  ASSERT_TRUE(WaitFor([&] {
    return (game_window_ = x_->FindWindow(game_->pid(), kDebugWindowTitle, true)).has_value();
  })) << "no game window; "
      << Log();
}

void GameOnXServer::EndGame() {
  if (game_ && game_->pid() > 0) {
    EXPECT_EQ(game_->End(), 0) << Log();
  }
  game_.reset();
  game_window_.reset();
  x_.reset();
}

namespace {

// The latest time a file in the folder was written: the game writes its values every
// few frames while it runs.
timespec LatestWrite(const std::string& folder) {
  timespec latest{};
  DIR* dir = opendir(folder.c_str());
  if (!dir) return latest;
  while (const dirent* entry = readdir(dir)) {
    struct stat file {};
    if (stat((folder + entry->d_name).c_str(), &file) != 0 || !S_ISREG(file.st_mode)) continue;
    if (std::tie(file.st_mtim.tv_sec, file.st_mtim.tv_nsec) > std::tie(latest.tv_sec, latest.tv_nsec))
      latest = file.st_mtim;
  }
  closedir(dir);
  return latest;
}

}  // namespace

::testing::AssertionResult GameOnXServer::HoldKeyUntilChanged(
    unsigned long keysym, const std::function<std::optional<std::string>()>& look) const {
  std::optional<std::string> before;
  WaitFor([&] { return (before = look()).has_value(); });
  const timespec written_before = LatestWrite(folder_->path());
  if (x_->HoldKeyUntil(keysym, [&] {
        const std::optional<std::string> now = look();
        return now && now != before;
      })) {
    return ::testing::AssertionSuccess();
  }
  // Who had the keyboard, and whether the game ran meanwhile, tell a key lost on its way
  // from a game that stood still.
  const timespec written_after = LatestWrite(folder_->path());
  const bool ran = written_after.tv_sec != written_before.tv_sec || written_after.tv_nsec != written_before.tv_nsec;
  // A second press once the first is let go tells a press lost on its own (the key read
  // held from before, or its press gone astray) from a game that takes no such key now.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const bool second_acted_on = x_->HoldKeyUntil(keysym, [&] {
    const std::optional<std::string> now = look();
    return now && now != before;
  });
  return ::testing::AssertionFailure()
         << XKeysymToString(keysym) << " not acted on: " << before.value_or("nothing read") << " stays; the keyboard on "
         << x_->Focus() << ", the window manager's active window " << x_->ActiveWindow() << ", the game window "
         << game_window_.value_or(0) << "; the game " << (ran ? "ran on" : "wrote nothing")
         << " meanwhile; pressed once more, it was " << (second_acted_on ? "" : "not ") << "acted on\n"
         << Log();
}

void GameOnXServer::WaitForWrites(const std::string& name, int times) const {
  const auto written = [&]() -> std::optional<timespec> {
    struct stat file {};
    if (stat((folder_->path() + name).c_str(), &file) != 0) return std::nullopt;
    return file.st_mtim;
  };
  for (int i = 0; i < times; ++i) {
    const std::optional<timespec> before = written();
    WaitFor([&] {
      const std::optional<timespec> now = written();
      return now && (!before || now->tv_sec != before->tv_sec || now->tv_nsec != before->tv_nsec);
    });
  }
}

std::string GameOnXServer::Log() const {
  return "the program's output:\n" + (game_ ? game_->Read("log.txt") : "");
}

}  // namespace real_window
