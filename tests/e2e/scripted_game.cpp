/*
 * Builds event commands that let a game's script and a test signal each other through files, and
 * runs the program as a child process meanwhile. The script marks a step and polls for an answer;
 * the test polls for the mark with WaitUntil, acts, and writes the answer file.
 */
#include "scripted_game.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace e2e {
namespace {

using testsupport::Command;
constexpr int32_t kReadFile = 0x500, kWriteFile = 0x600;

}  // namespace

std::vector<testsupport::StoredCommand> Mark(const std::string& name, const std::string& text) {
  return {Command({122, Sv(0), 0, 0}, 0, {text}), Command({122, Sv(0), kWriteFile, 0}, 0, {name})};
}

// The check sits inside the loop and refills Sv(1) on every turn, so a value kept there is lost.
// Mark uses Sv(0) instead.
std::vector<testsupport::StoredCommand> WaitForFile(const std::string& name) {
  return {Command({170}, 0),
          Command({122, Sv(1), kReadFile, 0}, 1, {"<<GET_FILE_EXIST>>" + name}),
          Command({112, 1, Sv(1)}, 1, {"1"}),
          Command({401, 1}, 1),
          Command({171}, 2),
          Command({499}, 1),
          Command({180, 1}, 1),
          Command({498}, 0)};
}

std::vector<testsupport::StoredCommand> IfFileExists(const std::string& name,
                                                     const std::vector<testsupport::StoredCommand>& then) {
  std::vector<testsupport::StoredCommand> c = {
      Command({122, Sv(1), kReadFile, 0}, 0, {"<<GET_FILE_EXIST>>" + name}),
      Command({112, 1, Sv(1)}, 0, {"1"}), Command({401, 1}, 0)};
  c.insert(c.end(), then.begin(), then.end());
  c.push_back(Command({499}, 0));
  return c;
}

// `exec` replaces the shell with the program, so pid_ is the program's own and signals and exit
// status are its own too. The input file must be written beforehand.
RunningGame::RunningGame(const Scenario& game) {
  const std::string command =
      "cd " + game.Folder() +
      " && ZELT_VIDEO=headless ZELT_AUDIO=null ZELT_CLOCK=frames ZELT_INPUT=" + game.Path("input.txt") +
      " exec " + game.Program() + " --game " + game.Folder() + " > " +
      game.Path("log.txt") + " 2>&1";
  pid_ = ::fork();
  if (pid_ == 0) {
    // The signals a test sends do what they do for a player, whatever the test run
    // itself was started to ignore.
    for (const int number : {SIGHUP, SIGINT, SIGTERM}) ::signal(number, SIG_DFL);
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
}

RunningGame::~RunningGame() {
  if (pid_ > 0 && !ended_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

bool RunningGame::WaitUntil(const std::function<bool()>& done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!done()) {
    if (Ended() || std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

int RunningGame::Wait() {
  // A condition that never holds leaves only the two other ways out: the program's end or the
  // minute's limit.
  WaitUntil([] { return false; });
  return ended_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

void RunningGame::Signal(int number) {
  if (pid_ > 0 && !ended_) ::kill(pid_, number);
}

// waitpid reports an ended child only once, so the answer is remembered; after that the number may
// belong to another process and must not be signalled.
bool RunningGame::Ended() {
  if (!ended_ && ::waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
  return ended_;
}

}  // namespace e2e
