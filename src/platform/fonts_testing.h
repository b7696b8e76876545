#pragma once
// Hooks for tests of fonts, masks and the debug window. Only tests include this header.

#include <string>

namespace platform::testing {

// With system fonts hidden only private fonts exist, so a test sees exactly the fonts
// it registered.
void HideSystemFonts(bool hidden);
void RemoveAllPrivateFonts();
// The file of the font a handle draws with; empty for a bad handle.
std::string FontFileOf(int handle);

}  // namespace platform::testing
