#pragma once
// Hooks for tests: fake clocks, recorded message boxes, the clipboard, a fixed display
// list and the game folder. Only tests include this header.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/system.h"

namespace platform::testing {

// Puts the process into the test harness: headless, frame clock, no sleeping.
void PrepareTestProcess();

// ---- Clock ----
void SetFrameClock(bool on);
void AdvanceClockMicroseconds(int64_t us);
// Sets the clock so that GetNowHiPerformanceCount() returns `us`.
void SetClockMicroseconds(int64_t us);
// GetLocalDateTime gives this time from now on; nullopt gives the system's again.
void SetLocalDateTime(std::optional<LocalDateTime> fixed);

// ---- Message boxes ----
struct RecordedMessageBox {
  std::string caption;
  std::string text;
  MessageBoxButtons buttons = MessageBoxButtons::kOk;
  bool system_modal = false;
};
std::vector<RecordedMessageBox> TakeMessageBoxes();
void SetMessageBoxAnswer(MessageBoxResult answer);
// Whether a box shown without a window system also writes its line to stderr (on by
// default). Fuzz targets that show one for most inputs turn it off.
void SetMessageBoxEcho(bool on);

// ---- Displays, folders, harness ----
void SetDisplays(const std::vector<DisplayRect>& displays);
void SetExecutableFolder(const std::string& folder);
void SetCommandLineTokens(const std::vector<std::string>& tokens);
void SetExitAfterFrames(int frames);  // 0 turns it off
// The frames the harness has counted (flips and modal ticks): ZELT_INPUT frame numbers
// and the exit counter compare with it.
int64_t HarnessFrames();
void SetWindowActive(bool active);
void RequestClose();
// The pixels shown by the last flip (empty before the first).
const std::vector<uint32_t>& LastPresentedFrame();
// Clears the kit's start flag, close requests and counters between tests.
void ResetHarness();

}  // namespace platform::testing
