/*
 * Builds a run folder, starts the program there through a shell command line and turns what it
 * left on disk into test failures. The constructor fixes the folder, the test fills it, Run writes
 * the input script and waits for the end, and the checks then read the log, peaks, screenshots and
 * other files back from that folder. Nothing but the exit status is handed over in memory, so a
 * check speaks for the latest run that wrote its file. The destructor decides from the test's
 * result whether the folder stays.
 */
#include "scenario.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/demo_game_writer.h"
#include "support/golden_images.h"
#include "support/ordinary_user.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Only a net for a run that waits for a key no script presses: many times what the
// slowest scenario takes in the sanitizer build, so that a machine busy with other work
// does not fail it, and short of ctest's limit on a suite.
constexpr int kRunSeconds = 420;
// What `timeout` ends with when the time is up.
constexpr int kTimedOut = 124;

// An unset variable and an empty one both give "", which callers take as "not known"; a
// std::string must not be built from a null pointer.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// A fresh folder under the system's temporary folder with a copy of the built program,
// with a trailing "/", or "" when it cannot be made.
std::string OwnFolderWithProgram(const std::string& bin) {
  if (bin.empty()) return "";
  std::string pattern = (fs::temp_directory_path() / "game-e2e-XXXXXX").string();
  // mkdtemp replaces the X's in place, so `pattern` holds the real folder name only after this
  // call. The folder is created open to its owner alone.
  if (::mkdtemp(pattern.data()) == nullptr) return "";
  const std::string root = pattern + "/";
  std::error_code failed;
  fs::copy_file(bin + "/Game", root + "Game", failed);
  if (failed) {
    fs::remove_all(root, failed);
    return "";
  }
  return root;
}

std::string TestName() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return info ? std::string(info->test_suite_name()) + "." + info->name() : "scenario";
}

}  // namespace

std::string ShotName(int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "shots/frame_%06d.png", frame);
  return name;
}

// The up key goes down at frame 50 and is held 195 - 10 - 50 = 135 frames, so it is let go at 185,
// ten frames before the decide key.
std::vector<std::string> NewGameToTheDoor(int hold) {
  return Presses({{kNewGameFrame, kKeyEnter},
                  {kNewGameFrame + 10, kKeyUp, kDoorFrame - 10 - (kNewGameFrame + 10)},
                  {kDoorFrame, kKeyZ, hold}});
}

std::vector<std::string> NewGameToTheSavePoint() {
  return Presses({{kNewGameFrame, kKeyEnter}, {60, kKeyRight, 28}, {120, kKeyZ, 3}});
}

// PressKey(40, 28, 2) gives "40 key 28 down" and "42 key 28 up".
std::vector<std::string> PressKey(int frame, int key, int hold) {
  return {std::to_string(frame) + " key " + std::to_string(key) + " down",
          std::to_string(frame + hold) + " key " + std::to_string(key) + " up"};
}

// Each press puts its down and up lines together, in the order given and not sorted by frame: with
// overlapping holds, a later press's down line follows an earlier one's up line.
std::vector<std::string> Presses(const std::vector<Press>& presses) {
  std::vector<std::string> lines;
  for (const Press& p : presses) {
    for (std::string& line : PressKey(p.frame, p.key, p.hold)) lines.push_back(std::move(line));
  }
  return lines;
}

// Two scenarios of one test need different labels, or the second would clear the first one's
// folder. When the ordinary user's own folder cannot be made, the run folder falls back to the
// usual base and own_root_ stays "", which OrdinaryUserCanRun later reports.
Scenario::Scenario(const std::string& label, RunsAs who)
    : bin_(Env("GAME_BINARY_DIR")), ordinary_user_(who == RunsAs::kOrdinaryUser) {
  const std::string name = label.empty() ? TestName() : TestName() + "." + label;
  fs::path base = (bin_.empty() ? fs::temp_directory_path() : fs::path(bin_)) / "e2e_runs";
  if (ordinary_user_) {
    own_root_ = OwnFolderWithProgram(bin_);
    if (!own_root_.empty()) base = own_root_;
  }
  const fs::path folder = base / name;
  // A failed earlier run keeps its folder, so leftovers are cleared here; otherwise an old
  // screenshot or log could satisfy a check.
  fs::remove_all(folder);
  fs::create_directories(folder / "shots");
  folder_ = folder.string() + "/";
}

// The ordinary user's copy of the program goes even when the folder is kept. HasFailure covers the
// whole current test, so a failure in one scenario also keeps the folders of others still alive
// then. Errors are ignored because a destructor must not throw.
Scenario::~Scenario() {
  std::error_code ignored;
  if (!own_root_.empty()) fs::remove(Program(), ignored);
  if (::testing::Test::HasFailure()) {
    std::printf("run folder kept: %s\n", folder_.c_str());
    return;
  }
  fs::remove_all(own_root_.empty() ? folder_ : own_root_, ignored);
}

bool Scenario::OrdinaryUserCanRun(std::string* why) const {
  if (!test_support::CanRunAsOrdinaryUser(why)) return false;
  if (own_root_.empty()) {
    *why = "no folder of its own could be made for the ordinary user under " +
           fs::temp_directory_path().string();
    return false;
  }
  // The folder still belongs to the tester at this point, so it has to change hands before the
  // access probe below, which runs as the other user and answers through its exit code.
  test_support::GiveToOrdinaryUser(own_root_);
  const std::string program = Program();
  const int status = test_support::RunAsOrdinaryUser([&] {
    return ::access(folder_.c_str(), W_OK | X_OK) == 0 && ::access(program.c_str(), X_OK) == 0 ? 0 : 1;
  });
  if (test_support::ExitCodeOf(status) == 0) return true;
  *why = "the ordinary user cannot enter " + own_root_ + " or start the program there (is the system's " +
         "temporary folder closed to it?), so folder permissions would not be enforced";
  return false;
}

std::string Scenario::Program() const { return (own_root_.empty() ? bin_ + "/" : own_root_) + "Game"; }

bool Scenario::WriteGame() { return testsupport::WriteDemoGame(folder_, {.title = true}); }

// The program starts inside the run folder, so relative paths it writes land there. Every run
// rewrites input.txt and log.txt, so check one run's output before starting the next.
RunResult Scenario::Run(int frames, const std::vector<std::string>& input, int screenshot_every,
                        const std::string& arguments) {
  std::string script;
  for (const std::string& line : input) script += line + "\n";
  Write("input.txt", script);
  std::string command = "cd " + folder_ +
                        " && ZELT_VIDEO=headless ZELT_AUDIO=null ZELT_CLOCK=frames ZELT_EXIT_AFTER_FRAMES=" +
                        std::to_string(frames) + " ZELT_INPUT=" + Path("input.txt") +
                        " ZELT_AUDIO_PEAKS=" + Path("peaks.txt") + " ZELT_DEBUG_TEXT=" + Path("debug_text.txt");
  if (screenshot_every > 0) {
    command += " ZELT_SCREENSHOT_EVERY=" + std::to_string(screenshot_every) + " ZELT_SCREENSHOT_DIR=" + Path("shots");
  }
  command += " timeout " + std::to_string(kRunSeconds) + " " + Program() + " --game " + folder_ + " " +
             arguments + " > " + Path("log.txt") + " 2>&1";
  int status = -1;
  if (ordinary_user_) {
    // Handed over again on each run, because input.txt and whatever the test wrote since the last
    // handover belong to the tester.
    test_support::GiveToOrdinaryUser(own_root_.empty() ? folder_ : own_root_);
    status = test_support::RunAsOrdinaryUser([&] {
      ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      // Reached only when the shell could not be started; 127 is also what a shell reports for a
      // command it cannot find.
      return 127;
    });
  } else {
    status = std::system(command.c_str());
  }
  RunResult result;
  result.exited = WIFEXITED(status);
  // Running out of time still counts as exited, since `timeout` itself then ends with 124;
  // ExpectExited tells that case apart.
  result.code = result.exited ? WEXITSTATUS(status) : WTERMSIG(status);
  return result;
}

std::string Scenario::Where() const { return "; run folder kept: " + folder_; }

// The time limit is tested before the plain mismatch so that its message can point to a waiting
// report. A test that expects 124 itself passes.
void Scenario::ExpectExited(const RunResult& result, int code) const {
  if (!result.exited) {
    ADD_FAILURE() << "exit: the program ended by signal " << result.code << " (log.txt:\n"
                  << Read("log.txt") << ")" << Where();
  } else if (result.code == kTimedOut && code != kTimedOut) {
    // An error panel waits for a key without flipping, so the frame limit never comes.
    ADD_FAILURE() << "exit: the run was stopped after " << kRunSeconds
                  << " s; did a report wait for the decide key? (log.txt:\n"
                  << Read("log.txt") << ")" << Where();
  } else if (result.code != code) {
    ADD_FAILURE() << "exit: code " << result.code << ", expected " << code << " (log.txt:\n"
                  << Read("log.txt") << ")" << Where();
  }
}

void Scenario::ExpectScreenshot(int frame, const std::string& golden) const {
  ExpectImage(ShotName(frame), golden, "frame " + std::to_string(frame));
}

void Scenario::ExpectImage(const std::string& relative, const std::string& golden, const std::string& what) const {
  platform::internal::DecodedImage image;
  if (!ReadImage(relative, &image)) {
    ADD_FAILURE() << what << ": no image " << relative << Where();
    return;
  }
  // An empty answer means the image matches; otherwise it is the reason put into the failure.
  const std::string why = test_support::CompareWithGolden(golden, image.pixels, image.width, image.height);
  if (!why.empty()) {
    ADD_FAILURE() << what << ": image " << relative << " differs from golden tests/goldens/" << golden
                  << ".png: " << why << Where();
  }
}

void Scenario::ExpectFileText(const std::string& relative, const std::string& expected) const {
  // Read gives "" for a missing file too, so existence is asked first; otherwise a missing file
  // would pass as an empty one.
  if (!Exists(relative)) {
    ADD_FAILURE() << "file text: " << relative << " is missing" << Where();
    return;
  }
  const std::string text = Read(relative);
  if (text != expected) {
    ADD_FAILURE() << "file text: " << relative << " holds\n" << text << "\nexpected\n" << expected << Where();
  }
}

void Scenario::ExpectNoFile(const std::string& relative) const {
  if (Exists(relative)) ADD_FAILURE() << "no file: " << relative << " exists, holding\n" << Read(relative) << Where();
}

// The loudest sample over frames [first, last], in thousandths of full scale.
long long Scenario::PeakBetween(int first, int last) const {
  std::istringstream lines(Read("peaks.txt"));
  long long frame = 0, peak = 0, loudest = 0;
  while (lines >> frame >> peak) {
    if (frame >= first && frame <= last) loudest = std::max(loudest, peak);
  }
  return loudest;
}

void Scenario::ExpectSoundBetween(int first, int last, int thousandths, int at_most) const {
  const long long loudest = PeakBetween(first, last);
  // Both limits are inclusive: with 200 and 300, peaks of 200 and 300 pass, 199 and 301 fail.
  if (loudest < thousandths || loudest > at_most) {
    ADD_FAILURE() << "frames " << first << " to " << last << ": sound peaks at " << loudest
                  << " thousandths, expected at least " << thousandths
                  << (at_most == INT_MAX ? "" : " and at most " + std::to_string(at_most)) << " (peaks.txt)"
                  << Where();
  }
}

void Scenario::ExpectQuietBetween(int first, int last) const {
  const long long loudest = PeakBetween(first, last);
  if (loudest != 0) {
    ADD_FAILURE() << "frames " << first << " to " << last << ": sound peaks at " << loudest
                  << " thousandths, expected silence (peaks.txt)" << Where();
  }
}

void Scenario::ExpectLogLine(const std::string& line) const {
  // The newline in front lets the first line match like the others. Only a whole line counts:
  // "saved" is not found in "saved twice", nor in a last line that lacks its newline.
  const std::string log = "\n" + Read("log.txt");
  if (log.find("\n" + line + "\n") == std::string::npos) {
    ADD_FAILURE() << "output: log.txt lacks the line \"" << line << "\"; it holds\n" << log << Where();
  }
}

// Binary mode keeps "\r\n" and image bytes as they are on disk.
std::string Scenario::Read(const std::string& relative) const {
  std::ifstream in(Path(relative), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool Scenario::ReadImage(const std::string& relative, platform::internal::DecodedImage* image) const {
  const std::string png = Read(relative);
  return platform::internal::DecodePng(reinterpret_cast<const uint8_t*>(png.data()), png.size(), image);
}

bool Scenario::Exists(const std::string& relative) const { return fs::exists(Path(relative)); }

void Scenario::Write(const std::string& relative, const std::string& bytes) const {
  const fs::path path = Path(relative);
  fs::create_directories(path.parent_path());
  // The stream is a temporary, closed at the end of this statement, so the bytes are written out
  // before a run starts. Existing content is replaced.
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace e2e
