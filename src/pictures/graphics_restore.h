#pragma once
// Graphics restore: brings every image back after the kit has lost them, in one fixed
// order: window skins, cached graphics, message icons, pictures (and with them the
// mask screen), transition screens and pattern; the next frame reloads the tiles.
//
// Mode 0 (after a device loss) loads images again into the handles they have; mode 1
// (after a change between full screen and a window) deletes and makes them anew.

#include <cstdint>

// What a restore calls; the default runs the real subsystems, tests log the calls.
class GraphicsRestoreServices {
 public:
  virtual ~GraphicsRestoreServices() = default;
  virtual void SetCurrentFolderToGameFolder();
  virtual void LoadChoiceSkin();
  virtual void LoadCursorImage();
  virtual void ReLoadGraphic(int32_t mode);
  virtual void LoadIcons();
  virtual void ReloadPictures(int32_t mode);
  virtual void MakeTransitionBuffers();
  virtual void ReloadTransitionPattern();
};

void RunGraphicsRestore(int32_t mode, GraphicsRestoreServices& services);

// The kit's restore callback, registered at start-up: mode 0. The kit calls it on the
// main thread between drawing calls, never inside one.
void OnDeviceRestore();
// Called by the game right after it has switched between full screen and a window:
// mode 1.
void RestoreGraphics();
