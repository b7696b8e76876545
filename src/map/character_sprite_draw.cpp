// Game_CharacterSprite::Draw: one character's cell, shadow, overlays and effects.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/shell_globals.h"
#include "base/start_up_values.h"
#include "data/game_settings.h"
#include "data/graphic_cache.h"
#include "map/character_sprite_cells.h"
#include "map/game_character_sprite.h"
#include "map/game_map.h"
#include "platform/graphics.h"
#include "state/game_mask_screen.h"
#include "state/game_system_state.h"

namespace {

constexpr int kSettingByteShadows = 5;
constexpr int kSettingBytePatterns = 7;
constexpr int32_t kBushFlag = 0x40;
constexpr int32_t kBushDivisor = 3;
constexpr int32_t kFullOpacity = 255;

// Saturates instead of wrapping, so a 64-bit position far off one side stays on that side when
// handed on as 32 bits.
int32_t ToInt(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// Null stands for no image, which covers -1 and an index past the end. The pointer reaches into
// GraphicCache itself, so it must not be kept across a change to the handle lists.
const std::vector<int32_t>* HandlesOf(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(GraphicCache.HandleLists.size())) return nullptr;
  return &GraphicCache.HandleLists[static_cast<size_t>(index)];
}

// The two earlier frames count too, so the walking cells stay up briefly after a step ends and do
// not flicker between steps.
bool Moving(const Game_Character& c) {
  return c.Moving || c.MovingLastFrame || c.MovingTwoFramesAgo || c.WalkInPlace == 1;
}

// Both feet cells carry the bush flag on some layer; an empty flag list has no bush.
bool StandsInBush(const Game_Character& c) {
  // The empty test also protects `flag` below, where size() - 1 would wrap round.
  if (Map.CurrentMapNumber < 0 || Map.Flags.empty()) return false;
  if (c.JumpCounter != 0 || c.Height >= 1) return false;
  auto flag = [](int32_t position) {
    const size_t last = Map.Flags.size() - 1;
    return Map.Flags[std::min(static_cast<size_t>(std::max(position, 0)), last)];
  };
  // Y + 1 is the lower half-tile row, where the character stands. Both cells must carry the flag
  // on the same layer: left on layer 2 and right on layer 0 is no bush.
  for (int layer = 2; layer >= 0; --layer) {
    const int32_t left = Map.TileIndex(c.X, c.Y + 1, layer);
    const int32_t right = Map.TileIndex(c.X + 1, c.Y + 1, layer);
    if ((flag(left) & kBushFlag) && (flag(right) & kBushFlag)) return true;
  }
  return false;
}

// In a bush this sets the mode for the lower part, at a third of the opacity (255 gives 85);
// DrawCellImages sets the upper part's mode itself. An unknown blend mode leaves the one in force.
void SetSpriteBlend(int32_t blend_mode, int32_t opacity, bool bush) {
  const int32_t k = bush ? kBushDivisor : 1;
  switch (blend_mode) {
    case 0:
      if (opacity == kFullOpacity && !bush) {
        platform::SetBlendMode(platform::kBlendNone, kFullOpacity);
      } else {
        platform::SetBlendMode(platform::kBlendAlpha, opacity / k);
      }
      return;
    case 1:
      platform::SetBlendMode(platform::kBlendAdd, opacity / k);
      return;
    case 2:
      platform::SetBlendMode(platform::kBlendSubtract, opacity / k);
      return;
    case 3:
      platform::SetBlendMode(platform::kBlendMultiplyAlpha, opacity / k);
      return;
    default:
      return;
  }
}

// Where and how this frame draws: zoomed positions in game pixels.
struct Placement {
  // x is the horizontal centre, y the bottom of the cell and base_y the ground line for the
  // shadow. `scale` is not yet applied to them; each stretched draw multiplies by it last.
  int64_t x = 0;
  int64_t y = 0;
  int64_t base_y = 0;
  int64_t zoom = 100;
  int64_t scale = 1;
  bool stretched = false;
  bool bush = false;
  int32_t blend_mode = 0;
  int32_t opacity = 0;
  int32_t columns = 1;

  int64_t Zoomed(int64_t size) const { return size * zoom / 100; }
};

// The chip or one overlay: its handles and sizes in image pixels.
struct CellImage {
  const std::vector<int32_t>* handles = nullptr;
  int32_t cell_width = 0;
  int32_t cell_height = 0;
  int32_t half_width = 0;
  int32_t drawn_height = 0;
};

void DrawWhole(const Placement& p, const CellImage& image, int32_t cell) {
  const int handle = (*image.handles)[static_cast<size_t>(cell)];
  const int64_t left = p.x - p.Zoomed(image.half_width);
  const int64_t top = p.y - p.Zoomed(image.drawn_height);
  if (!p.stretched) {
    platform::DrawImage(ToInt(left), ToInt(top), handle, true);
    return;
  }
  const int64_t s = p.scale;
  platform::DrawImageStretched(ToInt(left * s), ToInt(top * s), ToInt((p.x + p.Zoomed(image.half_width)) * s),
                               ToInt(p.y * s), handle, true);
}

// The lower T / 2 pixels of the cell, or the rest above them.
void DrawPart(const Placement& p, const CellImage& image, int32_t cell, bool lower) {
  // Cells count from 1, so 1 is taken off first: with 6 columns, cell 8 is column 1 of row 1. The
  // source is cut from element 0, the whole sheet.
  const int64_t half_tile = TileSize / 2;
  const int64_t column = (cell - 1) % p.columns;
  const int64_t row = (cell - 1) / p.columns;
  const int64_t source_x = column * image.cell_width;
  // With 16-pixel tiles and 32-pixel cells, row 1 gives a lower part from 56, 8 high, and an upper
  // part from 32, 24 high.
  const int64_t source_y = lower ? (row + 1) * image.cell_height - half_tile : row * image.cell_height;
  const int64_t height = lower ? half_tile : image.cell_height - half_tile;
  const int whole = (*image.handles)[0];
  const int64_t left = p.x - p.Zoomed(image.half_width);
  if (!p.stretched) {
    const int64_t top = lower ? p.y - half_tile : p.y - p.Zoomed(image.drawn_height);
    platform::DrawImagePart(ToInt(left), ToInt(top), ToInt(source_x), ToInt(source_y), image.cell_width,
                            ToInt(height), whole, true);
    return;
  }
  // The stretched draw takes a whole image, so the part becomes a temporary one. It is deleted
  // below after drawing; without that, every frame would leave one behind.
  const int part = platform::DeriveImage(ToInt(source_x), ToInt(source_y), image.cell_width, ToInt(height), whole);
  if (part == -1) return;
  // Half a tile after zoom, 12 for a 16-pixel tile at 150 percent. The upper part ends and the
  // lower part begins at p.y - t, so they meet without a gap.
  const int64_t t = p.zoom * TileSize / 200;
  const int64_t s = p.scale;
  const int64_t right = p.x + p.Zoomed(image.cell_width) - p.Zoomed(image.half_width);
  const int64_t top = lower ? p.y - t : p.y - p.Zoomed(image.drawn_height);
  const int64_t bottom = lower ? p.y : p.y - t;
  platform::DrawImageStretched(ToInt(left * s), ToInt(top * s), ToInt(right * s), ToInt(bottom * s), part, true);
  platform::DeleteImage(part);
}

// The chip and its overlays, whole or split at the bush line. The additive pass draws
// both parts adding, the upper one at the sprite's opacity.
void DrawCellImages(const Placement& p, const std::vector<CellImage>& images, int32_t cell, bool additive) {
  if (!p.bush) {
    for (const CellImage& image : images) DrawWhole(p, image, cell);
    return;
  }
  if (additive) platform::SetBlendMode(platform::kBlendAdd, kFullOpacity);
  // The lower parts go first because outside the additive pass they rely on the blend mode
  // SetSpriteBlend left, which the next line replaces.
  for (const CellImage& image : images) DrawPart(p, image, cell, true);
  platform::SetBlendMode(additive ? platform::kBlendAdd : p.blend_mode + 1, p.opacity);
  for (const CellImage& image : images) DrawPart(p, image, cell, false);
}

struct EffectColour {
  bool on = false;
  int64_t amount[3] = {0, 0, 0};
};

// A colour byte of 100 is neutral: 0 gives -100, 100 gives 0 and 255 gives 155.
int32_t Percent(int32_t colour, int shift) { return ((colour >> shift) & 0xFF) - 100; }

// With 15 of 30 flash frames left the level is 500; a colour byte of 200 is 100 percent, so that
// channel gains 127 when the blink adds nothing.
EffectColour EffectsOf(const Game_Character& c) {
  EffectColour effect;
  effect.on = c.FlashFramesLeft > 0 || c.BlinkPeriod > 0;
  if (!effect.on) return effect;
  const int64_t flash = FlashLevel(c.FlashFramesLeft, c.FlashLength);
  const int64_t blink = BlinkLevel(c.BlinkMode, c.BlinkPhase, c.BlinkPeriod, flash);
  const int shifts[3] = {16, 8, 0};
  for (int i = 0; i < 3; ++i) {
    effect.amount[i] = EffectAmount(Percent(c.FlashColour, shifts[i]), flash, Percent(c.BlinkColour, shifts[i]), blink);
  }
  return effect;
}

int Brightness(int64_t level) { return static_cast<int>(std::clamp<int64_t>(level, 0, 255)); }

}  // namespace

void Game_CharacterSprite::Draw() {
  if (Character == nullptr) return;
  LoadChip();
  // Character is tested again after loading, since `c` refers to it for the rest of the method.
  if (LoadFailed || Character == nullptr) return;
  Game_Character& c = *Character;

  // Any other filter value keeps the mask state of whatever was drawn before.
  if (MaskScreen.Created) {
    if (c.DrawingFilter == 0) platform::SetUseMask(false);
    if (c.DrawingFilter == 1) platform::SetUseMask(true);
  }

  const std::vector<int32_t>* chip = HandlesOf(ChipImage);
  const int32_t handle_count = chip ? static_cast<int32_t>(chip->size()) : 0;
  // For a tile graphic CurrentCell is left as it stands; direction and pattern play no part.
  if (LoadedTileGraphic < 0) {
    if (LoadedKind >= 0) {
      Game_SpriteCellQuery query;
      query.kind = LoadedKind;
      query.direction = c.Direction;
      query.pattern = c.Pattern;
      query.moving = Moving(c);
      query.eight_directions = c.EightDirections;
      query.patterns = Game_Settings::GetByte(kSettingBytePatterns);
      query.columns = Columns;
      query.shadow_columns = ShadowColumns;
      query.effect_number = c.EffectNumber;
      query.handle_count = handle_count;
      const Game_SpriteCells cells = SelectSpriteCells(query);
      CurrentCell = cells.chip;
      ShadowCell = cells.shadow;
    } else {
      CurrentCell = 1;
    }
  }

  ScreenX = ToInt(int64_t{c.ScreenX(true)} + Map.ShakePixelsX);
  ScreenY = ToInt(int64_t{c.ScreenY(true)} + Map.ShakePixelsY);
  BaseY = ToInt(int64_t{c.ScreenBaseY()} + Map.ShakePixelsY);
  BlendMode = c.BlendMode;

  const int64_t a = c.OpacityChangeTarget, b = c.OpacityChangeStart;
  // The change is an offset on top of Opacity, running from start to target. From 0 to -100 with
  // 30 of 60 frames left it is -50, so 255 shows as 205. With no frames left the target stays
  // added.
  const int64_t change = a - (a - b) * c.OpacityChangeFramesLeft / std::max(1, c.OpacityChangeDuration);
  // With SoftModeFlag at 1 the base stops at 254, so without a change SetSpriteBlend takes alpha
  // blending in mode 0.
  const int64_t opacity = std::min<int64_t>(c.Opacity, kFullOpacity - int64_t{SoftModeFlag}) + change;
  // Nothing shows at 0 or below; above full it is drawn at full.
  if (opacity <= 0) return;
  Opacity = static_cast<int32_t>(std::min<int64_t>(opacity, kFullOpacity));

  // A cell lower than the bush line cannot be split: it is drawn whole.
  const bool bush = StandsInBush(c) && CellHeight >= TileSize / 2;
  // This mode also holds for the shadow, which is therefore fainter in a bush too.
  SetSpriteBlend(BlendMode, Opacity, bush);

  if (ChipImage == -1 && OverlayImages.empty()) return;
  // DrawWhole indexes the handles unchecked and relies on this test. Cell 0 is refused because
  // element 0 is the whole image.
  if (chip == nullptr || CurrentCell < 1 || CurrentCell >= handle_count) return;

  Placement p;
  p.zoom = Map.ZoomCurrentPercent;
  p.scale = ScreenScale;
  p.stretched = ScreenScale != 1 || p.zoom != 100;
  p.bush = bush;
  p.blend_mode = BlendMode;
  p.opacity = Opacity;
  p.columns = std::max(Columns, 1);
  // Zooms about the map's zoom centre: ScreenX 200 with centre 160 at 150 percent becomes 200 + 40
  // * 50 / 100 = 220.
  p.x = ScreenX + (int64_t{ScreenX} - Map.ZoomCurrentX) * (p.zoom - 100) / 100;
  p.y = ScreenY + (int64_t{ScreenY} - Map.ZoomCurrentY) * (p.zoom - 100) / 100;
  p.base_y = BaseY + (int64_t{BaseY} - Map.ZoomCurrentY) * (p.zoom - 100) / 100;

  const int64_t t = TileSize;
  const int64_t view_width = ScreenWidth / std::max(ScreenScale, 1);
  const int64_t view_height = ScreenHeight / std::max(ScreenScale, 1);
  const int64_t cell_width = p.Zoomed(CellWidth), cell_height = p.Zoomed(CellHeight);
  // The view is measured in game pixels, before scaling. The upper limit tests the ground line,
  // not the raised cell, so a character high in a jump still gets its shadow.
  if (p.x + cell_width < -t || p.x - cell_width > view_width + t || p.base_y < -4 * t ||
      p.y - cell_height > view_height + t) {
    return;
  }
  p.y += SystemState.SystemValue49;
  p.base_y += SystemState.SystemValue49;

  const std::vector<int32_t>* shadow = HandlesOf(ShadowImage);
  // A shadow image without cells has no cell to clamp to.
  if (shadow != nullptr && shadow->size() >= 2 && Game_Settings::GetByte(kSettingByteShadows) == 1) {
    const int32_t cell = std::clamp(ShadowCell, 1, static_cast<int32_t>(shadow->size()) - 1);
    const int64_t half = p.Zoomed(ShadowHalfWidth), height = p.Zoomed(ShadowHeight);
    const int64_t h = std::max(0, c.Height);
    // The shadow shrinks as the character rises: with half 10 and height 16 the insets are 4 and
    // 2, so it is 12 wide instead of 20. The caps keep at least a fifth of its width.
    const int64_t inset_x = std::min(4 * half / 5, h / 4), inset_y = std::min(half / 2, h / 8);
    const int64_t s = p.scale;
    platform::DrawImageStretched(ToInt((p.x - half + inset_x) * s), ToInt((p.base_y - height + inset_y) * s),
                                 ToInt((p.x + half - inset_x) * s), ToInt((p.base_y - inset_y) * s),
                                 (*shadow)[static_cast<size_t>(cell)], true);
  }

  std::vector<CellImage> images;
  // The chip goes in first, so the overlays are painted over it in layer order.
  images.push_back({chip, CellWidth, CellHeight, HalfWidth, DrawnHeight});
  for (size_t i = 0; i < OverlayImages.size(); ++i) {
    const std::vector<int32_t>* overlay = HandlesOf(OverlayImages[i]);
    // An overlay sheet may have no cell where a tile chip points.
    if (overlay == nullptr || CurrentCell >= static_cast<int32_t>(overlay->size())) continue;
    // The four size lists are read with the index of OverlayImages and must be at least as long.
    images.push_back(
        {overlay, OverlayCellWidths[i], OverlayCellHeights[i], OverlayHalfWidths[i], OverlayDrawnHeights[i]});
  }

  const EffectColour effect = EffectsOf(c);
  if (effect.on) {
    // This pass can only darken: an amount of -100 gives brightness 155, while a positive one is
    // cut off at 255 and left to the additive pass.
    platform::SetDrawBrightness(Brightness(255 + effect.amount[0]), Brightness(255 + effect.amount[1]),
                                Brightness(255 + effect.amount[2]));
  }
  DrawCellImages(p, images, CurrentCell, false);
  if (!effect.on) return;
  // The second pass adds the same images at the positive amounts; a negative amount clamps to 0
  // and adds nothing.
  platform::SetBlendMode(platform::kBlendAdd, kFullOpacity);
  platform::SetDrawBrightness(Brightness(effect.amount[0]), Brightness(effect.amount[1]),
                              Brightness(effect.amount[2]));
  DrawCellImages(p, images, CurrentCell, true);
  SystemState.DrawTone(false, false);
}
