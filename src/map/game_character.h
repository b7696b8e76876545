#pragma once
// Game_Character: a map character (the hero, a party member or a map event).
//
// Only what the runtime shell, the variable store and the interpreter's update read and
// set is here so far: the graphic, the position in half tiles with its pixel shift, the
// direction, height and shadow, the flags an event start uses, the animation state that
// a map change restarts and the game's movement
// settings. Movement, routes and drawing come with the characters.

#include <cstdint>
#include <string>
#include <vector>

#include "map/game_sprite_reference.h"

struct Game_Character {
  virtual ~Game_Character() = default;
  Game_Character() = default;
  Game_Character(const Game_Character&) = default;
  Game_Character(Game_Character&&) = default;
  Game_Character& operator=(const Game_Character&) = default;
  Game_Character& operator=(Game_Character&&) = default;

  std::string GraphicFile;
  // 1 makes the character's sprite load its chip again at its next LoadChip.
  int32_t GraphicChanged = 0;
  // 1 when the character is two tiles tall (for collisions).
  uint8_t TwoTilesTall = 0;
  int32_t StepWidth = 1;
  int32_t PatternValueA = 2;
  int32_t PatternValueB = 2;
  // Position in half tiles.
  int32_t X = 0;
  int32_t Y = 0;
  // Keypad numbers: 2 down, 4 left, 6 right, 8 up, odd numbers the diagonals.
  int16_t Direction = 2;
  // The image has eight direction rows, so diagonal directions can be shown.
  bool EightDirections = false;
  // Pixels the character is drawn above its position.
  int32_t Height = 0;
  // Offset in pixels from the half-tile position, right and down.
  int32_t PixelShiftX = 0;
  int32_t PixelShiftY = 0;
  // Byte 0 is the shadow number.
  std::vector<uint8_t> RangeBytes{0};
  int16_t Pattern = 1;
  int16_t BasePattern = 1;
  uint8_t AnimateStanding = 0;
  uint8_t AnimateMoving = 0;
  double AnimationTimer = 0.0;
  int32_t AnimationCounter = 0;
  // -1 makes the next update take SystemValue36 of the system state again.
  int16_t SystemValue36Copy = -1;
  // A route given by the move-route command is being followed.
  uint8_t ForcedRoute = 0;
  uint8_t DirectionFixed = 0;
  // Set while an event started by the hero faces the hero; the interpreter turns it
  // back to DirectionBeforeStart when the event ends.
  uint8_t TurnedTowardHero = 0;
  int32_t DirectionBeforeStart = 0;

  // TEMPORARY until the character fields land.
  int32_t TileGraphic = -1;
  int16_t Opacity = 255;
  int16_t BlendMode = 0;
  int16_t GraphicKind = 0;
  int32_t JumpCounter = 0;
  bool Moving = false;
  bool MovingLastFrame = false;
  bool MovingTwoFramesAgo = false;
  int32_t DrawnX = 0;
  int32_t DrawnY = 0;
  int32_t CellWidth = 0;
  int32_t CellHeight = 0;
  int32_t FlashColor = 0;
  int32_t FlashLength = 1;
  int32_t FlashFramesLeft = 0;
  int32_t BlinkColor = 0;
  int32_t BlinkPeriod = 0;
  int32_t BlinkPhase = 0;
  int32_t BlinkMode = 0;
  int32_t OpacityChangeTarget = 0;
  int32_t OpacityChangeStart = 0;
  int32_t OpacityChangeFramesLeft = 0;
  int32_t OpacityChangeDuration = 0;
  std::vector<std::string> ExtraGraphics;
  int32_t EffectNumber = 0;
  int32_t WalkInPlace = 0;
  uint8_t DrawingFilter = 0;
  Game_SpriteReference SpriteRef;
  int32_t ScreenX(bool wrap) const;
  int32_t ScreenY(bool wrap) const;
  int32_t ScreenBaseY() const;

  virtual void Refresh() {}

  // Sets the graphic file; its kind comes with the characters.
  static void SetGraphic(Game_Character& character, const std::string& file_name);
  // Setting bytes 7 (animation patterns), 8 (half-tile steps) and 9 (two tiles tall).
  static void ApplySettings(Game_Character& character);
  // With `half_tiles` 1 the position is in half tiles, otherwise in tiles. A position
  // outside the current map is clamped into it; the report of it comes with the map.
  static void MoveTo(Game_Character& character, int32_t x, int32_t y, int32_t half_tiles);
  // Faces the hero along the longer axis (the vertical one on a tie) and restarts the
  // move counter; nothing when fixed or on the hero's spot. Diagonals, pixel shifts
  // and looping maps come with the character moves.
  static void TurnTowardPlayer(Game_Character& character);
  // Moves by pixels, crossing half tiles as the shift passes them. Every way counts as
  // open until passability comes with the map.
  void ShiftPixels(int32_t dx, int32_t dy);
};
