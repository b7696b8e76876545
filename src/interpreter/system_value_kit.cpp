/*
 * Passes each request straight on to the platform layer or to a global object such as the font
 * cache, the download or the screen, and keeps no state of its own beyond which kit is in use.
 * Callers fetch that kit through CurrentSystemValueKit, so a replacement set for a test takes
 * effect from the next fetch.
 */
#include "interpreter/system_value_kit.h"

#include "map/game_fog.h"
#include "map/game_panorama.h"
#include "net/game_download.h"
#include "pictures/graphics_restore.h"
#include "platform/graphics.h"
#include "platform/system.h"
#include "state/game_screen.h"
#include "text/game_font_cache.h"

namespace {
SystemValueKit default_kit;
// Borrowed, not owned: a kit set here must outlive its use, until nullptr is set again.
SystemValueKit* test_kit = nullptr;
}  // namespace

SystemValueKit& CurrentSystemValueKit() { return test_kit != nullptr ? *test_kit : default_kit; }
void SetSystemValueKitForTest(SystemValueKit* kit) { test_kit = kit; }

void SystemValueKit::MoveMousePointer(int32_t x, int32_t y) { platform::SetMousePosition(x, y); }
void SystemValueKit::ShowMouseCursor(bool shown) { platform::SetMouseVisible(shown); }
void SystemValueKit::ClearFontCache() { FontCache.Clear(); }
void SystemValueKit::AbortDownload() { Download.Abort(); }
void SystemValueKit::ChangeFog() {
  // Without a fog object the request is dropped.
  if (Screen.FogRef != nullptr) Screen.FogRef->Change();
}
void SystemValueKit::ChangePanorama() {
  if (Screen.PanoramaRef != nullptr) Screen.PanoramaRef->Change();
}
void SystemValueKit::SetWindowMode(bool windowed) { platform::SetWindowMode(windowed); }
void SystemValueKit::SetBackScreenAsTarget() { platform::SetDrawTarget(platform::kBackScreen); }
void SystemValueKit::RestoreWindow() { platform::RestoreWindow(); }
void SystemValueKit::MaximizeWindow() { platform::MaximizeWindow(); }
void SystemValueKit::SetFramedWindowStyle() { platform::SetWindowStyle(platform::WindowStyle::kFramed); }
void SystemValueKit::SetBorderlessWindowStyle() {
  platform::SetWindowStyle(platform::WindowStyle::kBorderless);
}
void SystemValueKit::SetWindowSizeRate(double rate) { platform::SetWindowSizeRate(rate); }
double SystemValueKit::WindowSizeRate() { return platform::GetWindowSizeRate(); }

void SystemValueKit::DesktopSize(int32_t* width, int32_t* height) {
  // Both results are written unconditionally, so neither pointer may be null.
  int w = 0, h = 0;
  platform::GetFullScreenClientSize(&w, &h);
  *width = w;
  *height = h;
}

// The leading :: selects the free function; without it the method would call itself without end.
void SystemValueKit::RestoreGraphics() { ::RestoreGraphics(); }
