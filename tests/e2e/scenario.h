#pragma once
// One end-to-end scenario: the built program run headless on a fresh copy of the sample
// game in a run folder of its own, on the frame clock, with an input script, and the
// checks made on what the run left behind. Every failed check names the frame, the
// check and the file; a scenario that failed keeps its run folder for inspection.

#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/internal/image_codecs.h"

namespace e2e {

// Frames of the sample game's way through its title onto the field's door: decide on
// the title's first line (a new game), up until the wall stops the hero on the door,
// then the decide key opens it.
inline constexpr int kNewGameFrame = 40;
inline constexpr int kDoorFrame = 195;
// The input of that way, the door's decide key held for `hold` frames.
std::vector<std::string> NewGameToTheDoor(int hold = 3);
// A new game, right onto the save point (four half-tile steps) and the decide key there
// at frame 120, which saves into slot 2.
std::vector<std::string> NewGameToTheSavePoint();
// Key codes of the input script, as the games number them.
inline constexpr int kKeyEnter = 28, kKeyCtrl = 29, kKeyZ = 44, kKeyF12 = 88, kKeyUp = 200, kKeyLeft = 203,
                     kKeyRight = 205, kKeyDown = 208;
// A key pressed at `frame` and let go `hold` frames later.
std::vector<std::string> PressKey(int frame, int key, int hold = 2);
// Several presses, one after another in the script.
struct Press {
  int frame;
  int key;
  int hold = 2;
};
std::vector<std::string> Presses(const std::vector<Press>& presses);

// The screenshot of `frame` inside the run folder.
std::string ShotName(int frame);

struct RunResult {
  bool exited = false;  // false: ended by a signal (a crash or the time limit)
  int code = -1;        // the exit code, or the signal
};

// Who runs the program. An ordinary user meets the folders' permissions as a player does
// (test_support::RunAsOrdinaryUser).
enum class RunsAs { kTester, kOrdinaryUser };

class Scenario {
 public:
  // The run folder is named for the running test and the label, under the build's
  // "e2e_runs". For an ordinary user's runs it lies instead, with a copy of the program,
  // in a fresh folder under the system's temporary folder, which that user owns: the
  // build may lie in a folder only its owner can enter (a clone under /root).
  explicit Scenario(const std::string& label = "", RunsAs who = RunsAs::kTester);
  // Removes the run folder unless the test has failed.
  ~Scenario();
  Scenario(const Scenario&) = delete;
  Scenario& operator=(const Scenario&) = delete;

  // Whether the test can run at all: the built program is known (GAME_BINARY_DIR).
  bool HasProgram() const { return !bin_.empty(); }
  // The program the runs start: the build's, or the ordinary user's copy of it.
  std::string Program() const;
  // The run folder with a trailing "/", and a path inside it.
  const std::string& Folder() const { return folder_; }
  std::string Path(const std::string& relative) const { return folder_ + relative; }

  // For a scenario that runs as an ordinary user: whether it can, here; when not, `why`
  // says why (the test skips).
  bool OrdinaryUserCanRun(std::string* why) const;

  // Writes the sample game into the run folder.
  bool WriteGame();

  // Runs the program for `frames` flips with the input lines ("<frame> key 200 down"),
  // saving every `screenshot_every`th frame (0: none), with `arguments` after the game
  // folder on its command line. Standard output and error go to "log.txt", screenshots
  // to "shots/", the mixer's peaks to "peaks.txt", the debug window's text to
  // "debug_text.txt".
  RunResult Run(int frames, const std::vector<std::string>& input, int screenshot_every,
                const std::string& arguments = "");

  // The checks. Each adds a failure that says what differed and where.
  void ExpectExited(const RunResult& result, int code) const;
  // The screenshot of `frame` against the reviewed golden `golden` (tests/goldens/).
  void ExpectScreenshot(int frame, const std::string& golden) const;
  // A PNG file of the run folder against a reviewed golden; `what` names it in a failure.
  void ExpectImage(const std::string& relative, const std::string& golden, const std::string& what) const;
  // A file of the run folder holds exactly this text ("" and missing are told apart).
  void ExpectFileText(const std::string& relative, const std::string& expected) const;
  void ExpectNoFile(const std::string& relative) const;
  // The mixer's loudest sample over frames [first, last] is at least `thousandths`
  // of full scale, and at most `at_most`: a quieter tune is told apart by its peaks.
  void ExpectSoundBetween(int first, int last, int thousandths, int at_most = INT_MAX) const;
  // Nothing at all was heard over frames [first, last].
  void ExpectQuietBetween(int first, int last) const;
  // The program's output holds this line.
  void ExpectLogLine(const std::string& line) const;

  // A file of the run folder; "" when missing.
  std::string Read(const std::string& relative) const;
  // A PNG file of the run folder decoded, as ShotName(frame) for the screenshot of a
  // frame; false when it is missing or no PNG.
  bool ReadImage(const std::string& relative, platform::internal::DecodedImage* image) const;
  bool Exists(const std::string& relative) const;
  void Write(const std::string& relative, const std::string& bytes) const;

 private:
  std::string Where() const;
  long long PeakBetween(int first, int last) const;

  std::string bin_;
  bool ordinary_user_ = false;
  // The ordinary user's own folder, which holds the run folder and the program's copy;
  // "" for the tester's runs or where it could not be made.
  std::string own_root_;
  std::string folder_;
};

}  // namespace e2e
