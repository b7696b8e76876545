/*
 * Has the platform delete its mask screen and mask images, at construction and again on each
 * clear.
 */
#include "shell/game_mask_screen.h"

#include "platform/masks.h"

Game_MaskScreen::Game_MaskScreen() {
  platform::DeleteMaskScreen();
  platform::DeleteAllMasks();
}

void Game_MaskScreen::Clear() {
  platform::DeleteMaskScreen();
  platform::DeleteAllMasks();
  Created = 0;
  MaskHandles.clear();
  Commands.clear();
  CommandFiles.clear();
}
