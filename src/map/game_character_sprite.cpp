#include "map/game_character_sprite.h"

#include "shell/game_screen.h"

void Game_CharacterSprite::LoadChip() {
  if (Character == nullptr) return;
  if (Character->GraphicChanged == 0 && Screen.SpritesRefresh == 0) return;
  Character->GraphicChanged = 0;
}
