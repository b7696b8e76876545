#pragma once
// The program run in the background on a game whose script talks with the test: the
// script marks its steps by files of its own and waits for the test's answer, so that
// the test acts between two frames of the running program, or while a report waits.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "scenario.h"
#include "support/event_command_writer.h"

namespace e2e {

// Normal variable n and string variable n, as a command names them.
constexpr int32_t Nv(int32_t n) { return 2'000'000 + n; }
constexpr int32_t Sv(int32_t n) { return 3'000'000 + n; }

// Writes `text` into the game's file `name`, for the test to see.
std::vector<testsupport::StoredCommand> Mark(const std::string& name, const std::string& text);
// Waits, a frame a turn, until the file `name` exists.
std::vector<testsupport::StoredCommand> WaitForFile(const std::string& name);
// Runs `then` (commands of indent 1) when the file `name` exists.
std::vector<testsupport::StoredCommand> IfFileExists(const std::string& name,
                                                     const std::vector<testsupport::StoredCommand>& then);

// The program, headless on the frame clock with the game's "input.txt", in the
// background; killed with the test if it has not ended.
class RunningGame {
 public:
  explicit RunningGame(const Scenario& game);
  ~RunningGame();
  RunningGame(const RunningGame&) = delete;
  RunningGame& operator=(const RunningGame&) = delete;

  // Waits until `done` holds; false when the program ended first or a minute passed.
  bool WaitUntil(const std::function<bool()>& done);
  // Waits for the program's end; its exit code, or -1 when it did not end by itself
  // (a signal ended it, or a minute passed).
  int Wait();
  void Signal(int number);

 private:
  bool Ended();
  pid_t pid_ = -1;
  int status_ = 0;
  bool ended_ = false;
};

}  // namespace e2e
