#pragma once
// ReportError: the one way the running game reports a problem in a script or in the
// game's data. It logs the report to "Game_ErrorLog.txt", shows it on a panel over the
// game screen, adds it to the debug window text with the running script's location,
// keeps it in ErrorText and holds the game until the player acknowledges it. The
// caller goes on normally afterwards: nothing the report does destroys what the caller
// stands in (F11 and F12 at the panel are only noted for the frame loop).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Three UTF-8 texts: the message (already localised and formatted), a detail or the
// script location, and a hint or the location. Main thread only.
void ReportError(std::string first, std::string second = {}, std::string third = {});

// A report's three texts.
struct ReportedError {
  std::string first, second, third;
};

// Problems found together (the writes of one flush that failed): the lines of every one
// go to the error log first, so that none is lost when the game ends at the first
// panel; then each is shown and waited for in turn, as ReportError does. Returns how
// many of them, from the first, the player answered at their panels: the game may end,
// or leave the scene, at any panel, and the panels after it never come.
size_t ReportErrorsTogether(const std::vector<ReportedError>& reports);

// A report's lines put in the error log as ReportError puts them, with nothing shown
// and nothing waited for: for a fault that must be told even where reports are silent
// or the game is ending.
void LogErrorReport(ReportedError report);

// ReportError with the message alone; while reports are silent it goes to a message
// box and the error log instead, for faults the player must hear of even then.
void ReportErrorAlwaysSeen(const std::string& message);

// True while reports are dropped (no map scene runs, or a reset is pending), so
// callers that must not fail unseen can tell the player another way.
bool ErrorReportIsSilent();

// True while a report waits for the player (its wait runs input steps).
bool ErrorReportWaiting();

// How many reports were made since the program started, silent ones included, so a
// step repeated over many items can end at its first report.
uint64_t ErrorReportsMade();

// What a report calls outside its own texts and drawing; the default runs the kit and
// the subsystems, tests log the calls and play the player's part.
class ErrorReportKit {
 public:
  virtual ~ErrorReportKit() = default;
  virtual void FlushPendingSaves();
  virtual bool WindowAskedToClose();
  virtual void Flip();
  // Once per turn of the wait, before the input step: the harness counts it as a frame.
  virtual void ModalTick();
  // Non-zero when the program must end.
  virtual int ProcessMessages();
  virtual void UpdateInput();
  virtual void WaitMs(int ms);
};
// nullptr restores the default.
void SetErrorReportKitForTest(ErrorReportKit* kit);

// The player's part at the panel, as the input step left it.
struct ErrorPanelInput {
  bool function_key_held = false;  // F11 or F12
  bool decide_pressed = false;     // the decide button or the left mouse button
  bool decide_held = false;
};

// What a report reads and changes in the game's records and calls in the subsystems
// built above it. The shell installs them before main (global_objects.cpp), so the
// program, every test and every fuzz target see the same; until then reports are
// silent and the rest does nothing.
struct ErrorReportHooks {
  // True while no map scene runs or a reset is pending.
  bool (*ScreenSilent)() = [] { return true; };
  // True once the scene state says the game ends.
  bool (*GameEnding)() = [] { return false; };
  // Stops every interpreter at once and ends the scene.
  void (*QuitGame)() = [] {};
  // Keeps the report's lines where the game's state can show them.
  void (*KeepErrorText)(const std::string& text) = [](const std::string&) {};
  // The size the default font goes back to after the panel.
  int (*SystemFontSize)() = [] { return 0; };
  ErrorPanelInput (*ReadPanelInput)() = [] { return ErrorPanelInput{}; };
  void (*NoteFunctionKeysAtPanel)() = [] {};
  void (*RefreshDebugWindow)() = [] {};
  // The defaults of the kit's FlushPendingSaves and UpdateInput.
  void (*FlushPendingSaves)() = [] {};
  void (*UpdateInput)() = [] {};
};
void SetErrorReportHooks(const ErrorReportHooks& hooks);

// The panel's layout, in screen pixels.
inline constexpr int kErrorPanelTop = 192;
inline constexpr int kErrorPanelBottom = 288;
inline constexpr int kErrorPanelAlpha = 240;
inline constexpr int kErrorTextX = 10;
inline constexpr int kErrorFirstTextY = 200;
inline constexpr int kErrorSecondTextY = 234;
inline constexpr int kErrorThirdTextY = 260;
inline constexpr int kErrorSecondHalfOffset = 10;
// A held decide button ends the wait on this poll.
inline constexpr int kErrorHoldPolls = 11;
inline constexpr int kErrorPollMs = 16;
// What the report sets when the game must quit: every interpreter stops at once.
inline constexpr int32_t kErrorQuitCommandCount = 5000000;

// The newest reports are also kept here for tests (the texts as passed in, silent or
// not), at most kReportedErrorsKept of them, so that a long run does not grow.
inline constexpr size_t kReportedErrorsKept = 256;
std::vector<ReportedError> TakeReportedErrorsForTest();
// The texts of the newest report, silent or not; empty before the first.
ReportedError LastErrorReport();
