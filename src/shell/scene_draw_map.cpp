// Game_Scene::DrawMap: the map layers of a drawn frame, back to front: the panorama,
// the lowest pictures, tile pass 0, the pictures between the map layers, the
// characters interleaved with the tile rows of pass 1, pass 2 and the fog.
#include <algorithm>

#include "base/shell_globals.h"
#include "base/start_up_values.h"
#include "map/game_map.h"
#include "pictures/game_picture_list.h"
#include "platform/graphics.h"
#include "shell/game_scene.h"
#include "state/game_mask_screen.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"

namespace {

// Pictures at or below this number lie under the tiles.
constexpr int32_t kBottomPicturesTo = -100000;
// Pictures from -99,999 to -1, drawn between pass 0 and the characters.
constexpr int32_t kBetweenLayer = -1;
// The map draw mode 1 draws scaled tiles with the kit's filtering draw modes.
constexpr int32_t kFilteredMapDraw = 1;
constexpr int kDrawModeTiles = 2;
constexpr int32_t kPerPositionMode = 1;

// The darkening part of the colour tone as the kit's brightness.
void ToneBrightness() { SystemState.DrawTone(false, false); }

// The map's scroll Y in pixels on the map's height: in the normal mode within
// 0 .. T x H - 1; in the per-position mode lifted above the map's last screen.
int32_t NormalisedScrollY() {
  const int64_t t = TileSize, h = Map.Height();
  // A map without rows has no height to bring the scroll onto.
  if (h <= 0 || t <= 0) return 0;
  const int64_t period = t * h;
  int64_t y = (int64_t{Map.ScrollY} / 4) % period;
  if (SystemState.CustomTileImages != kPerPositionMode) {
    while (y < 0) y += period;
  } else {
    const double screen = ScreenHeight / std::max(ScreenScale, 1);
    const double limit = (static_cast<double>(h) - screen / static_cast<double>(t)) * static_cast<double>(t);
    while (static_cast<double>(y) > limit) y -= period;
  }
  return static_cast<int32_t>(y);
}

}  // namespace

void Game_Scene::DrawMap() {
  ToneBrightness();
  Panorama.Draw();
  for (Game_Picture& picture : PictureList.records) {
    if (picture.number > kBottomPicturesTo) break;
    picture.Draw(true);
  }
  if (MaskScreen.Created) platform::SetUseMask(false);
  ToneBrightness();
  const bool filtered = SystemState.SystemValue122 == kFilteredMapDraw;
  if (filtered) platform::SetDrawMode(kDrawModeTiles);
  Screen.MapDrawCache[0] = Game_ScreenRecord::kMapDrawCacheInvalid;
  Tilemap.Draw(0, -1);
  platform::SetDrawMode(SmoothScaling);
  PictureList.DrawLayer(kBetweenLayer);
  platform::SetDrawMode(filtered ? platform::kDrawBilinear : platform::kDrawNearest);
  ToneBrightness();
  DrawOrder.Build();
  int b[3] = {255, 255, 255};
  SystemState.DrawTone(false, false, b);
  const int32_t scroll_y = NormalisedScrollY();
  for (;;) {
    platform::SetDrawBrightness(b[0], b[1], b[2]);
    const int32_t k = DrawOrder.Next(scroll_y);
    if (k >= 0) {
      // The event list may have grown since the sprites were made.
      if (static_cast<size_t>(k) < EventSprites.size()) EventSprites[static_cast<size_t>(k)].Draw();
    } else if (k == Game_MapDrawList::kHero) {
      HeroSprite.Draw();
    } else if (k <= Game_MapDrawList::kFirstMember && k > Game_MapDrawList::kFirstMember - kPartySprites) {
      const size_t member = static_cast<size_t>(Game_MapDrawList::kFirstMember - k);
      if (member < PartySprites.size()) PartySprites[member].Draw();
    } else if (k <= Game_MapDrawList::kRowEntriesFrom) {
      Tilemap.Draw(1, Game_MapDrawList::kFirstRow - k);
    } else if (k == Game_MapDrawList::kEnd) {
      Tilemap.Draw(2, -1);
      Fog.Draw();
      return;
    }
  }
}
