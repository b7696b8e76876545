#pragma once
// Hooks for tests of fonts, masks and the debug window. Only tests include this header.

#include <cstdint>
#include <string>
#include <vector>

namespace platform::testing {

// With system fonts hidden only private fonts exist, so a test sees exactly the fonts
// it registered.
void HideSystemFonts(bool hidden);
void RemoveAllPrivateFonts();
// Makes fontconfig read `xml` (a whole configuration file) in place of the system's, so
// that a test can hide or add font folders; empty: the system's configuration again.
// False when the configuration cannot be read.
bool UseFontConfiguration(const std::string& xml);
// The file of the font a handle draws with; empty for a bad handle.
std::string FontFileOf(int handle);

// Texts drawn while the log runs (handle 0: the default font).
struct DrawnText {
  std::string text;
  double x = 0, y = 0;
  int handle = 0;
  uint32_t color = 0, edge_color = 0;
};
void StartTextLog();
std::vector<DrawnText> TakeTextLog();
void StopTextLog();

// Presses of the debug window, delivered by the next ProcessMessages.
void PressDebugWindowSave();
void PressDebugWindowClose();
// Mouse input on the debug window, at window pixels, taking the way its events take.
void DebugWindowMouseDown(int x, int y);
void DebugWindowMouseMove(int x, int y);
void DebugWindowMouseUp();
// Wheel notches at (x, y): `right` tilts the wheel to the right, `away` rolls it away
// from the player.
void DebugWindowWheel(int x, int y, int right, int away, bool shift);
// The window as drawn, ARGB row by row; drawn headless too.
std::vector<uint32_t> DebugWindowPixels();
// The paths headless runs asked the desktop to open (the debug log), oldest first;
// the record is emptied.
std::vector<std::string> TakeDesktopRequests();

}  // namespace platform::testing
