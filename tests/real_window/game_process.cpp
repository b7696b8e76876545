#include "game_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace real_window {

GameProcess::GameProcess(const XServer& x, const std::string& folder, const std::vector<std::string>& tokens)
    : folder_(folder) {
  const std::string program = std::string(std::getenv("GAME_BINARY_DIR")) + "/Game";
  pid_ = fork();
  if (pid_ != 0) return;
  EndWithParent();
  if (chdir(folder.c_str()) != 0) _exit(126);
  const int log = open((folder + "log.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(log, STDOUT_FILENO);
  dup2(log, STDERR_FILENO);
  // The test presets ask for no window and no sound card: this run wants the window.
  unsetenv("ZELT_VIDEO");
  unsetenv("SDL_VIDEODRIVER");
  setenv("DISPLAY", x.name().c_str(), 1);
  setenv("ZELT_AUDIO", "null", 1);
  setenv("ZELT_DEBUG_TEXT", (folder + "debug_text.txt").c_str(), 1);
  // The libraries SDL loads for a real display (the desktop's message bus among them)
  // keep allocations past the end: leaks are looked for in the headless runs.
  const char* asan = std::getenv("ASAN_OPTIONS");
  setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
  std::vector<std::string> args = {program, "--game", folder};
  args.insert(args.end(), tokens.begin(), tokens.end());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  _exit(127);
}

GameProcess::~GameProcess() {
  if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

int GameProcess::End() {
  kill(pid_, SIGTERM);
  int status = 0;
  const bool ended = WaitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; });
  if (!ended) return -1;
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string GameProcess::Read(const std::string& name) const {
  std::ifstream in(folder_ + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace real_window
