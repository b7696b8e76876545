#pragma once
// The values that the variable operation plus reads from the running game: one
// function per kind of value.

#include <cstdint>

class Game_Character;
class Game_EventInterpreter;

// Value `code` of a map character; -1 without one.
int32_t CharacterValue(Game_Character* character, int32_t code);
// Value `code` of the map position (x, y), in tiles or, with `half_tiles`, in half
// tiles. In test play the first position outside the map of the run is reported.
int32_t PositionValue(int32_t x, int32_t y, bool half_tiles, int32_t code);
// Value `code` of the game's state, as the running interpreter sees it.
int32_t GameValue(int32_t code, const Game_EventInterpreter& running);
// Property `property` of picture `number`; -1 without the picture (0 for "shown").
int32_t PictureValue(int32_t number, int32_t property);
