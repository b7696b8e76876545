// A program that saves games with the real save file writer, for the tests that kill
// a writing process. Each command runs in a child process of its own, forked from
// this one once it has started, so that the tests can kill writers many times
// quickly and a kill leaves the file system exactly as a crashed game would.
//
//   save_writer_program FOLDER
//
// reads commands from stdin, one a line, and runs each in a new child:
//   loop             saves game A and game B alternately for ever, "s" after each
//   stop-at STEP     saves game B and kills itself at STEP of the safe write:
//                    created, half, before-sync, before-rename, after-rename
//   limit BYTES      saves game B under a file-size limit of BYTES; prints
//                    "result 0|1" and a "report" line for each report
// Every child first prints "pid N"; when it has ended this program prints "end S",
// S being the signal that ended it or 0. Every output is one line.
//
// The save is FOLDER/Save/SaveData01.sav of the game "Demo Quest"; game A's only block
// holds 100,000 bytes "A", game B's 300,000 bytes "B".

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "base/error_report.h"
#include "catalogue/localize.h"
#include "data/game_save_stream.h"
#include "data/game_settings.h"
#include "platform/files_testing.h"
#include "platform/testing.h"
#include "save/game_save_manager.h"
#include "save/game_save_snapshot_parts.h"

namespace {

constexpr size_t kGameABytes = 100000;
constexpr size_t kGameBBytes = 300000;
// Writes this long, so that "half" finds a temporary file that holds part of the save.
constexpr size_t kHalfWriteBytes = 1000;

// One block: an int32 count and the bytes; then the replay byte 0.
class OneBlockSnapshots : public Game_SaveSnapshotParts {
 public:
  bool WriteBody(const std::string&) override {
    SaveStream.WriteInt32(static_cast<int32_t>(body.size()));
    SaveStream.WriteBytes(body.data(), static_cast<int32_t>(body.size()));
    SaveStream.WriteByte(0);
    return true;
  }
  void Prepare(const std::string&, bool) override {}
  void ReadBody(const std::string&, bool) override {}
  bool LiveDatabaseHasTypes() override { return true; }
  void MarkHoldsFile(const std::string&) override {}
  void ReplaceWithFresh(const std::string&) override {}

  std::vector<uint8_t> body;
};

using platform::testing::SafeWriteStep;

bool StepNamed(const std::string& text, SafeWriteStep* step) {
  struct Named {
    const char* name;
    SafeWriteStep step;
  };
  const Named names[] = {{"created", SafeWriteStep::kTemporaryCreated},
                         {"half", SafeWriteStep::kPartWritten},
                         {"before-sync", SafeWriteStep::kBeforeSync},
                         {"before-rename", SafeWriteStep::kBeforeRename},
                         {"after-rename", SafeWriteStep::kAfterRename}};
  for (const Named& n : names) {
    if (text == n.name) {
      *step = n.step;
      return true;
    }
  }
  return false;
}

void Line(const std::string& text) {
  std::string line = text + "\n";
  if (::write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size())) std::_Exit(1);
}

// Runs one command in the child; returns only when it has ended normally.
void RunCommand(const std::string& command, const std::string& argument, OneBlockSnapshots& snapshots,
                const std::string& name) {
  const std::vector<uint8_t> game_a(kGameABytes, 'A');
  const std::vector<uint8_t> game_b(kGameBBytes, 'B');
  snapshots.body = game_b;
  if (command == "loop") {
    for (bool a = true;; a = !a) {
      snapshots.body = a ? game_a : game_b;
      if (!SaveManager.WriteFile(name)) return;
      Line("s");
    }
  }
  if (command == "stop-at") {
    SafeWriteStep stop{};
    if (!StepNamed(argument, &stop)) return;
    if (stop == SafeWriteStep::kPartWritten) platform::testing::LimitFileWriteBytes(kHalfWriteBytes);
    platform::testing::SetSafeWriteStepHook([stop](SafeWriteStep step) {
      if (step == stop) ::raise(SIGKILL);
    });
    SaveManager.WriteFile(name);
    return;  // the step was never reached
  }
  if (command == "limit") {
    // The kernel then refuses the write with an error rather than ending the process.
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(std::strtoull(argument.c_str(), nullptr, 10));
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return;
    const bool written = SaveManager.WriteFile(name);
    Line(written ? "result 1" : "result 0");
    for (const ReportedError& report : TakeReportedErrorsForTest()) Line("report " + report.first);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: save_writer_program FOLDER < commands\n");
    return 2;
  }
  platform::testing::SetExecutableFolder(argv[1]);
  Game_Settings::SetString(0, "Demo Quest");
  LanguageIndex = 0;
  OneBlockSnapshots snapshots;
  SetSaveSnapshotParts(&snapshots);
  const std::string name = platform::ExecutableFolder() + "Save/SaveData01.sav";

  std::string command, argument;
  while (std::cin >> command) {
    if (command != "loop") std::cin >> argument;
    const pid_t child = ::fork();
    if (child < 0) return 1;
    if (child == 0) {
      Line("pid " + std::to_string(::getpid()));
      RunCommand(command, argument, snapshots, name);
      std::_Exit(0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    Line("end " + std::to_string(WIFSIGNALED(status) ? WTERMSIG(status) : 0));
  }
  return 0;
}
