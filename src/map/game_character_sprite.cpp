/*
 * Keeps the images a character is drawn with in step with its current graphic, shadow and overlay
 * names. Character and sprite point at each other, and Bind, Unbind and both destructors keep the
 * two pointers matched. LoadChip loads the base image first, then the shadow, then the overlays,
 * because overlays are cut and checked by the columns and cell size found for the base. Images are
 * held as indexes into the shared GraphicCache, with -1 for none.
 */
#include "map/game_character_sprite.h"

#include <cstdint>
#include <utility>

#include "base/error_report.h"
#include "base/event_location.h"
#include "base/start_up_values.h"
#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "data/database.h"
#include "data/game_settings.h"
#include "data/graphic_cache.h"
#include "map/character_sprite_cells.h"
#include "map/game_map.h"
#include "platform/graphics.h"
#include "state/game_screen.h"

namespace {

constexpr int kSettingByteShadows = 5;
constexpr int kSettingBytePatterns = 7;
constexpr int32_t kSystemShadowType = 9;
constexpr int32_t kNoShadow = 255;
constexpr int32_t kSheetRows = 4;
constexpr int32_t kTileColumns = 8;

// The cache index of a name, or -1 when it is not cached (a failed load, or no name).
int32_t CachedIndex(const std::string& name) {
  const auto found = GraphicCache.IndexByName.find(name);
  return found == GraphicCache.IndexByName.end() ? -1 : found->second;
}

// Loads `name` divided as asked and gives its cache index, -1 when it is not there.
int32_t LoadCached(int32_t columns, int32_t rows, int32_t cell_size_mode, const std::string& name) {
  if (!LoadGraphic(columns, rows, cell_size_mode, name)) return -1;
  return CachedIndex(name);
}

struct ImageSize {
  int width = 0;
  int height = 0;
};

// Handle 0 is measured as the whole picture. An empty handle list gives 0 by 0.
ImageSize WholeImageSize(int32_t index) {
  ImageSize size;
  const std::vector<int32_t>& handles = GraphicCache.HandleLists[static_cast<size_t>(index)];
  if (!handles.empty()) platform::GetImageSize(handles[0], &size.width, &size.height);
  return size;
}

// The first range byte selects the shadow record; a character without range bytes uses record 0.
int32_t ShadowNumber(const Game_Character& c) { return c.RangeBytes.empty() ? 0 : c.RangeBytes[0]; }

}  // namespace

// When the character goes first, its sprite is left unbound, and LoadChip then returns at once
// instead of following a dangling pointer.
Game_SpriteReference::~Game_SpriteReference() {
  if (sprite_ != nullptr) sprite_->Character = nullptr;
}

Game_CharacterSprite::Game_CharacterSprite(Game_Character* character) {
  Bind(character);
  Draw();
}

Game_CharacterSprite::Game_CharacterSprite(Game_CharacterSprite&& other) noexcept { TakeFields(other); }

Game_CharacterSprite& Game_CharacterSprite::operator=(Game_CharacterSprite&& other) noexcept {
  if (this != &other) {
    // Releases the character held so far; otherwise it would keep pointing at this sprite after
    // the fields are replaced.
    Unbind();
    TakeFields(other);
  }
  return *this;
}

Game_CharacterSprite::~Game_CharacterSprite() { Unbind(); }

// The character is noted before other is unbound, because Unbind clears that pointer. Bind comes
// last and makes the character point at this object; other ends up without a character.
void Game_CharacterSprite::TakeFields(Game_CharacterSprite& other) {
  Game_Character* character = other.Character;
  other.Unbind();
  ChipImage = other.ChipImage;
  CurrentCell = other.CurrentCell;
  ShadowCell = other.ShadowCell;
  ShadowImage = other.ShadowImage;
  ScreenX = other.ScreenX;
  ScreenY = other.ScreenY;
  BaseY = other.BaseY;
  Opacity = other.Opacity;
  BlendMode = other.BlendMode;
  LoadedTileGraphic = other.LoadedTileGraphic;
  HalfWidth = other.HalfWidth;
  DrawnHeight = other.DrawnHeight;
  ShadowHalfWidth = other.ShadowHalfWidth;
  ShadowHeight = other.ShadowHeight;
  LoadedGraphicFile = std::move(other.LoadedGraphicFile);
  LoadFailed = other.LoadFailed;
  CellWidth = other.CellWidth;
  CellHeight = other.CellHeight;
  LoadedKind = other.LoadedKind;
  Columns = other.Columns;
  ShadowColumns = other.ShadowColumns;
  OverlayImages = std::move(other.OverlayImages);
  OverlayNames = std::move(other.OverlayNames);
  OverlayHalfWidths = std::move(other.OverlayHalfWidths);
  OverlayDrawnHeights = std::move(other.OverlayDrawnHeights);
  OverlayCellWidths = std::move(other.OverlayCellWidths);
  OverlayCellHeights = std::move(other.OverlayCellHeights);
  Bind(character);
}

// One sprite per character: a second sprite bound to the same character takes the
// link over, and the first is left unbound.
void Game_CharacterSprite::Bind(Game_Character* character) {
  Unbind();
  Character = character;
  if (character == nullptr) return;
  Game_CharacterSprite* previous = character->Sprite.sprite_;
  if (previous != nullptr && previous != this) previous->Character = nullptr;
  character->Sprite.sprite_ = this;
}

void Game_CharacterSprite::Unbind() {
  // The character's link is cleared only while it still names this sprite, so a link that now
  // belongs to another sprite survives.
  if (Character != nullptr && Character->Sprite.sprite_ == this) Character->Sprite.sprite_ = nullptr;
  Character = nullptr;
}

void Game_CharacterSprite::LoadChip() {
  if (Character == nullptr) return;
  bool reloaded_sheet = false;
  // A failed base image ends the call here, leaving the character's cell size, the shadow and the
  // overlays as they were.
  if (!LoadChipImage(reloaded_sheet)) return;
  Character->CellWidth = CellWidth;
  Character->CellHeight = CellHeight;
  const Game_Character& c = *Character;
  // A character without a graphic file shows no shadow, so it never asks the
  // database for one (a game without shadow records would be told of it every time).
  if ((reloaded_sheet || c.ShadowLastLoaded != ShadowNumber(c)) && !c.GraphicFile.empty()) LoadShadow();
  // The flag stays set after a failed overlay, so the next call goes through the layers again.
  if (Character->GraphicChanged != 0 && LoadOverlays()) Character->GraphicChanged = 0;
}

// Returns true when the base image is current, newly loaded or not wanted, and false when loading
// fails. reloaded_sheet is raised on the sheet path, even for an empty name, but not for a tile.
bool Game_CharacterSprite::LoadChipImage(bool& reloaded_sheet) {
  const Game_Character& c = *Character;
  if (Screen.SpritesRefresh == 0 && LoadedTileGraphic == c.TileGraphic && LoadedGraphicFile == c.GraphicFile &&
      LoadedKind == c.GraphicKind) {
    return true;
  }
  // Recorded before loading, so a sheet that fails is not tried again on each call, only after a
  // change of graphic or while SpritesRefresh is set.
  LoadedTileGraphic = c.TileGraphic;
  LoadedGraphicFile = c.GraphicFile;
  if (c.TileGraphic >= 0) {
    ChipImage = LoadCached(TileSize, TileSize, 1, Map.ImageNames[0]);
    if (ChipImage < 0) {
      LoadFailed = true;
      return false;
    }
    // A tile graphic past the last cell (any value a map or save may hold) draws nothing.
    const int64_t cell = int64_t{c.TileGraphic} + 1;
    // Cells are numbered from 1, so tile 0 uses cell 1. The sum is 64-bit because INT32_MAX + 1
    // would overflow.
    CurrentCell = cell <= INT32_MAX ? static_cast<int32_t>(cell) : 0;
    CellWidth = CellHeight = DrawnHeight = TileSize;
    HalfWidth = TileSize / 2;
    Columns = kTileColumns;
    return true;
  }
  reloaded_sheet = true;
  const int32_t patterns = Game_Settings::GetByte(kSettingBytePatterns);
  LoadedKind = 0;
  // Set even when there is no sheet, because LoadOverlay still divides by Columns.
  Columns = SheetColumns(0, patterns, true);
  if (c.GraphicFile.empty()) {
    ChipImage = ShadowImage = -1;
    return true;
  }
  LoadedKind = c.GraphicKind;
  Columns = SheetColumns(LoadedKind, patterns, c.EightDirections);
  // Kind -1 is one undivided image. Any other is cut into Columns by four rows: 72 by 128 with
  // three columns gives cells of 24 by 32 and a HalfWidth of 12.
  const bool whole = LoadedKind == -1;
  ChipImage = whole ? LoadCached(1, 1, 0, c.GraphicFile) : LoadCached(Columns, kSheetRows, 0, c.GraphicFile);
  if (ChipImage < 0) {
    LoadFailed = true;
    return false;
  }
  const ImageSize size = WholeImageSize(ChipImage);
  CellWidth = whole ? size.width : size.width / Columns;
  CellHeight = whole ? size.height : size.height / kSheetRows;
  HalfWidth = CellWidth / 2;
  DrawnHeight = CellHeight;
  return true;
}

void Game_CharacterSprite::LoadShadow() {
  Game_Character& c = *Character;
  const int32_t number = ShadowNumber(c);
  // Noted before the early returns, so a character with no shadow to show is not looked up again
  // until its number changes or the sheet is reloaded.
  c.ShadowLastLoaded = static_cast<int16_t>(number);
  ShadowColumns = SheetColumns(0, Game_Settings::GetByte(kSettingBytePatterns), c.EightDirections);
  ShadowImage = -1;
  if (number == kNoShadow || Game_Settings::GetByte(kSettingByteShadows) != 1) return;
  const std::string name = SystemDatabase.GetString(kSystemShadowType, number, 0);
  if (name.empty()) return;
  ShadowImage = LoadCached(ShadowColumns, kSheetRows, 0, name);
  if (ShadowImage < 0) return;
  const ImageSize size = WholeImageSize(ShadowImage);
  // One column's width, then half of it: 96 wide in three columns gives 16.
  ShadowHalfWidth = size.width / ShadowColumns / 2;
  ShadowHeight = size.height / kSheetRows;
}

// The six lists run in parallel and must keep one length, since LoadOverlay writes to the same
// index in each.
void Game_CharacterSprite::ResizeOverlays(size_t count) {
  OverlayImages.resize(count, -1);
  OverlayNames.resize(count);
  OverlayHalfWidths.resize(count, 0);
  OverlayDrawnHeights.resize(count, 0);
  OverlayCellWidths.resize(count, 0);
  OverlayCellHeights.resize(count, 0);
}

bool Game_CharacterSprite::LoadOverlays() {
  const Game_Character& c = *Character;
  const size_t count = c.OverlayGraphics.size();
  // Layers with an unchanged name may be skipped only while the kind, the layer count and the
  // refresh state are unchanged; otherwise each layer is loaded anew.
  const bool changed_only =
      LoadedKind == c.GraphicKind && Screen.SpritesRefresh == 0 && OverlayImages.size() == count;
  if (!changed_only) ResizeOverlays(count);
  for (size_t i = 0; i < count; ++i) {
    if (changed_only && OverlayNames[i] == c.OverlayGraphics[i]) continue;
    if (!LoadOverlay(i)) return false;
  }
  return true;
}

// Returns false only when the image cannot be loaded. An empty name or a wrong size leaves the
// layer at -1 and still counts as done, so the remaining layers go on loading.
bool Game_CharacterSprite::LoadOverlay(size_t i) {
  Game_Character& c = *Character;
  const std::string name = c.OverlayGraphics[i];
  OverlayNames[i] = name;
  OverlayImages[i] = -1;
  if (name.empty()) return true;
  const bool whole = LoadedKind < 0;
  const int32_t index = whole ? LoadCached(1, 1, 0, name) : LoadCached(Columns, kSheetRows, 0, name);
  if (index < 0) {
    LoadFailed = true;
    return false;
  }
  const ImageSize size = WholeImageSize(index);
  OverlayImages[i] = index;
  OverlayCellWidths[i] = whole ? size.width : size.width / Columns;
  OverlayCellHeights[i] = whole ? size.height : size.height / kSheetRows;
  OverlayHalfWidths[i] = OverlayCellWidths[i] / 2;
  OverlayDrawnHeights[i] = OverlayCellHeights[i];
  // The overlay must match the base sheet as a whole: cells of 24 by 32 in three columns call for
  // 72 by 128.
  const int64_t expected_width = int64_t{CellWidth} * Columns;
  const int64_t expected_height = whole ? CellHeight : int64_t{CellHeight} * kSheetRows;
  if (size.width != expected_width || size.height != expected_height) {
    ReportError(FormatText(Localize("重ねキャラチップのサイズがベースと異なります！ > 横%d 縦%d (ベース %d x %d)"),
                           size.width, size.height, expected_width, expected_height),
                name, FormatEventLocation());
    // Emptying the character's own name keeps a later reload from reporting the same mismatch
    // again.
    c.OverlayGraphics[i].clear();
    OverlayImages[i] = -1;
  }
  return true;
}
