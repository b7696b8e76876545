// A program that saves games with the real save file writer, for the tests that kill
// a writing process. It is a separate process, so that a kill at any moment leaves
// the file system exactly as a crashed game would.
//
//   save_writer_program FOLDER loop          saves game A and game B alternately for
//                                            ever, writing one byte to stdout after each
//   save_writer_program FOLDER stop-at STEP  saves game B and kills itself at STEP of
//                                            the safe write: created, half,
//                                            before-sync, before-rename, after-rename
//   save_writer_program FOLDER limit BYTES   saves game B under a file-size limit of
//                                            BYTES; prints "result 0|1" and the reports
//
// The save is FOLDER/Save/SaveData01.sav of the game "Demo Quest"; game A's only block
// holds 100,000 bytes "A", game B's 300,000 bytes "B".

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "catalogue/localize.h"
#include "data/game_settings.h"
#include "platform/files_testing.h"
#include "platform/testing.h"
#include "save/game_save_manager.h"
#include "save/game_save_snapshot_parts.h"
#include "save/game_save_stream.h"
#include "shell/error_report.h"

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

int Usage() {
  std::fprintf(stderr, "usage: save_writer_program FOLDER loop | stop-at STEP | limit BYTES\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string folder = argv[1];
  const std::string mode = argv[2];
  platform::testing::SetExecutableFolder(folder);
  Game_Settings::SetString(0, "Demo Quest");
  OneBlockSnapshots snapshots;
  SetSaveSnapshotParts(&snapshots);
  const std::string name = platform::ExecutableFolder() + "Save/SaveData01.sav";
  const std::vector<uint8_t> game_a(kGameABytes, 'A');
  const std::vector<uint8_t> game_b(kGameBBytes, 'B');

  if (mode == "loop") {
    for (bool a = false;; a = !a) {
      snapshots.body = a ? game_a : game_b;
      if (!SaveManager.WriteFile(name)) return 1;
      if (::write(STDOUT_FILENO, "s", 1) != 1) return 1;
    }
  }
  snapshots.body = game_b;
  if (mode == "stop-at" && argc == 4) {
    SafeWriteStep stop{};
    if (!StepNamed(argv[3], &stop)) return Usage();
    if (stop == SafeWriteStep::kPartWritten) platform::testing::LimitFileWriteBytes(kHalfWriteBytes);
    platform::testing::SetSafeWriteStepHook([stop](SafeWriteStep step) {
      if (step == stop) ::raise(SIGKILL);
    });
    SaveManager.WriteFile(name);
    return 1;  // the step was never reached
  }
  if (mode == "limit" && argc == 4) {
    // The kernel then refuses the write with an error rather than ending the process.
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(std::strtoull(argv[3], nullptr, 10));
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 1;
    LanguageIndex = 0;
    const bool written = SaveManager.WriteFile(name);
    std::printf("result %d\n", written ? 1 : 0);
    for (const ReportedError& report : TakeReportedErrorsForTest()) std::printf("report %s\n", report.first.c_str());
    return 0;
  }
  return Usage();
}
