#pragma once
// The program run on a test's X server as a player starts it: in a game folder of the
// test's own, with its output in the folder's "log.txt", ended with the test.

#include <sys/types.h>

#include <string>
#include <vector>

#include "x_server.h"

namespace real_window {

class GameProcess {
 public:
  // `tokens` follow "--game <folder>" on the command line.
  GameProcess(const XServer& x, const std::string& folder, const std::vector<std::string>& tokens);
  ~GameProcess();
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  pid_t pid() const { return pid_; }
  // SDL turns the signal into a request to close: the program ends as when its window
  // is closed. The exit status, or -1 when it did not end by itself.
  int End();
  // A file of the game folder, whole; empty when it cannot be read.
  std::string Read(const std::string& name) const;

 private:
  std::string folder_;
  pid_t pid_ = -1;
};

}  // namespace real_window
