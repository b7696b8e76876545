/*
 * Runs the restore steps through a services object, whose default methods pass each step on to the
 * global windows, caches, pictures and screen. Both entry points build that default object and
 * differ only in the mode. The mode reaches the cached graphics and the pictures; the other steps
 * are called alike in both cases.
 */
#include "pictures/graphics_restore.h"

#include "base/shell_globals.h"
#include "data/graphic_cache.h"
#include "pictures/game_picture_list.h"
#include "platform/files.h"
#include "state/game_screen.h"
#include "text/game_choice_window.h"
#include "text/game_font_cache.h"
#include "text/game_message_window.h"

namespace {
constexpr int32_t kReloadCurrentPattern = -2;
}  // namespace

void RunGraphicsRestore(int32_t mode, GraphicsRestoreServices& s) {
  // Another operation may have left a different folder current.
  s.SetCurrentFolderToGameFolder();
  s.LoadChoiceSkin();
  s.LoadCursorImage();
  s.ReLoadGraphic(mode);
  s.LoadIcons();
  s.ReloadPictures(mode);
  s.MakeTransitionBuffers();
  s.ReloadTransitionPattern();
  Screen.TilemapRefresh = 1;
}

void OnDeviceRestore() {
  GraphicsRestoreServices services;
  RunGraphicsRestore(0, services);
}

void RestoreGraphics() {
  GraphicsRestoreServices services;
  RunGraphicsRestore(1, services);
}

void GraphicsRestoreServices::SetCurrentFolderToGameFolder() {
  // With no game folder set, the current folder stays as it is.
  if (!GameFolder.empty()) platform::SetCurrentFolder(GameFolder);
}
void GraphicsRestoreServices::LoadChoiceSkin() {
  // The window may not exist yet; the step is then skipped.
  if (SceneChoiceWindow) SceneChoiceWindow->LoadSkin();
}
void GraphicsRestoreServices::LoadCursorImage() {
  if (SceneMessageWindow) SceneMessageWindow->LoadCursorImage();
}
// The leading :: picks the free function; without it the method would call itself without end.
void GraphicsRestoreServices::ReLoadGraphic(int32_t mode) { ::ReLoadGraphic(mode); }
void GraphicsRestoreServices::LoadIcons() { FontCache.LoadIcons(); }
void GraphicsRestoreServices::ReloadPictures(int32_t mode) { PictureList.ReloadAll(mode); }
void GraphicsRestoreServices::MakeTransitionBuffers() { Screen.MakeTransitionBuffers(); }
void GraphicsRestoreServices::ReloadTransitionPattern() {
  Screen.LoadTransition(kReloadCurrentPattern, 0, 0);
}
