#pragma once
// Game_CharacterSprite: the sprite that draws one character.
//
// Only what the map scene calls is here so far: the binding and the chip reload
// check. Chips and drawing come with the map drawing.

#include "map/game_character.h"

class Game_CharacterSprite {
 public:
  explicit Game_CharacterSprite(Game_Character* character = nullptr) : Character(character) {}

  // Loads the chip again when the character's GraphicChanged flag or SpritesRefresh
  // asks for it; the flag is cleared.
  void LoadChip();

  // None for an unbound sprite.
  Game_Character* Character = nullptr;
};
