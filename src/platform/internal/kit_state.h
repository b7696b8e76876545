#pragma once
// State shared by the platform core's own files (system, presentation, harness).

#include <cstdint>
#include <string>
#include <vector>

namespace platform::internal {

// Environment-driven harness settings, read once.
struct HarnessSettings {
  bool headless_requested = false;
  bool audio_null = false;
  int exit_after_frames = 0;  // 0: off
  std::string screenshot_path;
  // Both set, or both off: a setting that cannot be carried out is told once on stderr
  // and left off, and the game goes on.
  int screenshot_every = 0;
  std::string screenshot_dir;
  std::string input_script_path;
  // Without a device: each frame's loudest mixed sample, for tests that check sound plays.
  std::string audio_peaks_path;
  // The debug window's text, written afresh whenever it changes, for tests that run
  // the program headless.
  std::string debug_text_path;
};
HarnessSettings& Harness();

// The frames the harness counts: flips and modal ticks since the start of the process.
int64_t HarnessFrameCount();
// Runs the ZELT_INPUT lines due by the current frame count. Returns true when a
// "close" line was reached.
bool RunDueScriptLines(int64_t frame_count);
void ResetScript();
// Runs the lines due now and turns a "close" line into the program's end. Called by
// every flip and modal tick, so that a line for frame N reaches the input step that
// follows the N-th frame, and by message processing, for lines due before the first.
void ApplyDueScriptLines();

// Whether SDL has a display to reach: an X11 or Wayland one, and no driver forced that
// has none.
bool DisplayAvailable();
// Before the window opens, a message box is still shown wherever SDL can show one; a
// headless run never blocks on one.
bool BoxesShowBeforeStart();

// Presents a finished frame in the window (no-op when headless).
void PresentToWindow(const uint32_t* argb, int width, int height, int stride);
// Writes the screenshot asked for by ZELT_SCREENSHOT, once.
void WriteExitScreenshot();
// Tells on stderr that a screenshot of `setting` could not be written to `path`, with
// the reason the failed write left in errno and what follows from it.
void ReportScreenshotFailure(const char* setting, const std::string& path, const char* consequence);

}  // namespace platform::internal
