#pragma once
// Game_CharacterSprite: draws one map character (the hero, a party member or a map
// event): the cell of its chip sheet for its facing and step, its shadow, its overlaid
// chips, its lower body faded in bushes, its flash and blink, zoomed with the map.
//
// The sprite reads its character and writes back only what others read of it: the
// cell size, the shadow it loaded, the overlays it took in and its own reference.

#include <cstdint>
#include <string>
#include <vector>

#include "map/game_character.h"

class Game_CharacterSprite {
 public:
  // Binds the character (or none) and draws once, which loads the images.
  explicit Game_CharacterSprite(Game_Character* character = nullptr);
  Game_CharacterSprite(Game_CharacterSprite&& other) noexcept;
  Game_CharacterSprite& operator=(Game_CharacterSprite&& other) noexcept;
  Game_CharacterSprite(const Game_CharacterSprite&) = delete;
  Game_CharacterSprite& operator=(const Game_CharacterSprite&) = delete;
  ~Game_CharacterSprite();

  // Loads the chip, shadow and overlays again where the character's changed.
  void LoadChip();
  // Loads what changed and draws the character with the kit's current brightness.
  void Draw();

  // GraphicCache index of the chip image; -1 none.
  int32_t ChipImage = -1;
  // Element of the chip's handle list drawn now, and of the shadow's.
  int32_t CurrentCell = 1;
  int32_t ShadowCell = 1;
  int32_t ShadowImage = -1;
  // Not owned; none for an unbound sprite or once the character has gone.
  Game_Character* Character = nullptr;
  // This frame's screen position with the shake; base Y is the ground point's.
  int32_t ScreenX = 0;
  int32_t ScreenY = 0;
  int32_t BaseY = 0;
  int32_t Opacity = 0;
  int32_t BlendMode = 0;
  int32_t LoadedTileGraphic = -1;
  int32_t HalfWidth = 0;
  int32_t DrawnHeight = 0;
  int32_t ShadowHalfWidth = 0;
  int32_t ShadowHeight = 0;
  std::string LoadedGraphicFile;
  // Stays set until the sprite is rebuilt; nothing is drawn meanwhile.
  bool LoadFailed = false;
  int32_t CellWidth = 0;
  int32_t CellHeight = 0;
  int32_t LoadedKind = 0;
  int32_t Columns = 6;
  int32_t ShadowColumns = 1;
  // Per overlay: GraphicCache index (-1 empty or rejected), name and sizes.
  std::vector<int32_t> OverlayImages;
  std::vector<std::string> OverlayNames;
  std::vector<int32_t> OverlayHalfWidths;
  std::vector<int32_t> OverlayDrawnHeights;
  std::vector<int32_t> OverlayCellWidths;
  std::vector<int32_t> OverlayCellHeights;

 private:
  friend class Game_SpriteReference;

  void Bind(Game_Character* character);
  void Unbind();
  void TakeFields(Game_CharacterSprite& other);

  // LoadChip's steps; false when a load failed.
  bool LoadChipImage(bool& reloaded_sheet);
  void LoadShadow();
  bool LoadOverlays();
  bool LoadOverlay(size_t index);
  void ResizeOverlays(size_t count);
};
