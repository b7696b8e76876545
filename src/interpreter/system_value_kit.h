#pragma once
// What the system variables and strings of the live game drive outside the game's own
// records: the window, the mouse pointer and cursor, the font cache, the download, the
// scene's panorama and fog, and the graphics reload. The default calls the kit and the
// subsystems; tests put a kit in its place that logs the calls.

#include <cstdint>

class SystemValueKit {
 public:
  virtual ~SystemValueKit() = default;
  // In kit screen pixels.
  virtual void MoveMousePointer(int32_t x, int32_t y);
  virtual void ShowMouseCursor(bool shown);
  virtual void ClearFontCache();
  virtual void AbortDownload();
  // The scene's fog or panorama sets itself up from its number again.
  virtual void ChangeFog();
  virtual void ChangePanorama();
  virtual void SetWindowMode(bool windowed);
  virtual void SetBackScreenAsTarget();
  virtual void RestoreWindow();
  virtual void MaximizeWindow();
  virtual void SetFramedWindowStyle();
  virtual void SetBorderlessWindowStyle();
  virtual void SetWindowSizeRate(double rate);
  virtual double WindowSizeRate();
  // The inside of a framed window as large as the desktop's work area allows.
  virtual void DesktopSize(int32_t* width, int32_t* height);
  virtual void RestoreGraphics();
};

// The kit in use: the default one unless a test set another.
SystemValueKit& CurrentSystemValueKit();
// nullptr restores the default.
void SetSystemValueKitForTest(SystemValueKit* kit);
