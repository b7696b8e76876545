#pragma once
// Game_SpriteReference: a character's link to the sprite that draws it, which the
// variable-operation-plus command follows to read the sprite's values.
//
// The link is kept one to one with the sprite's own `Character`: whichever side goes
// first unlinks the other, so neither a sprite built as a temporary nor a character
// replaced with its map leaves a dangling reference. Copies of a character (save
// snapshots) are never drawn and start without a sprite; an assigned character keeps
// its own.

class Game_CharacterSprite;

class Game_SpriteReference {
 public:
  Game_SpriteReference() = default;
  Game_SpriteReference(const Game_SpriteReference&) {}
  Game_SpriteReference& operator=(const Game_SpriteReference&) { return *this; }
  ~Game_SpriteReference();

  Game_CharacterSprite* get() const { return sprite_; }

 private:
  friend class Game_CharacterSprite;
  Game_CharacterSprite* sprite_ = nullptr;
};
