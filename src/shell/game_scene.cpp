#include "shell/game_scene.h"

#include <algorithm>

#include "base/start_up_values.h"
#include "data/graphic_cache.h"
#include "map/game_map.h"
#include "map/game_player.h"
#include "platform/graphics.h"
#include "platform/masks.h"
#include "sound/game_sound.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"

namespace {

// Scroll in quarter pixels that puts the middle of the hero's tile `margin` pixels
// past the middle of a screen `view` pixels wide; unless the map loops, kept inside a
// map of `tiles` tiles (0 when the map is smaller than the screen).
int32_t ScrollFor(int32_t half_tiles, int32_t view, int32_t margin, int32_t tiles, bool loops) {
  const int64_t tile = TileSize;
  int64_t scroll = (2 * int64_t{half_tiles} + 2) * tile - 2 * int64_t{view} - 4 * int64_t{margin};
  if (!loops) {
    const int64_t last = 4 * (int64_t{tiles} * tile - view);
    scroll = std::clamp<int64_t>(scroll, 0, std::max<int64_t>(last, 0));
  }
  return static_cast<int32_t>(std::clamp<int64_t>(scroll, INT32_MIN, INT32_MAX));
}

void RestartAnimation(Game_Character& hero) {
  if (hero.AnimatesWhileStanding || hero.AnimatesWhileWalking) hero.Pattern = hero.RestPattern;
  hero.AnimationTime = 0.0;
  hero.DirectionBeforeStart = 0;
  // The hero's next update loads its shadow again.
  hero.ShadowLastLoaded = -1;
}

}  // namespace

Game_Scene::Game_Scene() {
  SystemState.FogParallax = 0;
  DrawOrder.Unit = Game_MapDrawList::UnitFor(TileSize);
  Reset();
}

Game_Scene::~Game_Scene() {
  ChoiceWindow.FreeImages();
  if (SceneMessageWindow == &MessageWindow) SceneMessageWindow = nullptr;
  if (SceneChoiceWindow == &ChoiceWindow) SceneChoiceWindow = nullptr;
}

void Game_Scene::Reset() {
  HeroSprite = Game_CharacterSprite(&Player);
  Player.GraphicChanged = 1;
  PartySprites.resize(kPartySprites);
  for (int i = 0; i < kPartySprites; ++i) {
    // The party always holds five members; a shorter one leaves its sprites unbound.
    Game_Character* member = i < static_cast<int>(Player.Party.size()) ? &Player.Party[i] : nullptr;
    PartySprites[i] = Game_CharacterSprite(member);
    if (member) member->GraphicChanged = 1;
  }
  EventSprites.clear();
  for (Game_Event& event : Map.Events) EventSprites.emplace_back(&event);
  Tilemap = Game_Tilemap();
  Panorama = Game_Panorama();
  SystemState.FogParallax = 0;
  Fog = Game_Fog();
  Screen.PanoramaRef = &Panorama;
  Screen.FogRef = &Fog;
}

void Game_Scene::ChangeMap() {
  Screen.MapChangeRequested = 0;
  const bool loads = Map.CurrentMapNumber != Screen.MapChangeTarget;
  if (loads) {
    Sound.ReleaseLoaded(0);
    Map.LoadMap(Screen.MapChangeTarget);
    if (Screen.SceneState == -1) return;
    Map.PlaySounds();
  }
  Player.MoveTo(Screen.MapChangeX, Screen.MapChangeY, 1);
  const int32_t scale = std::max(ScreenScale, 1);
  Map.ScrollX = ScrollFor(Screen.MapChangeX, ScreenWidth / scale, SystemState.ScrollMarginX, Map.Width(),
                          Map.LoopHorizontal != 0);
  Map.ScrollY = ScrollFor(Screen.MapChangeY, ScreenHeight / scale, SystemState.ScrollMarginY, Map.Height(),
                          Map.LoopVertical != 0);
  RestartAnimation(Player);
  Map.RefreshFlag = 1;
  Map.Update();
  if (loads) {
    ClearGraphicCache();
    Reset();
  }
  Player.GatherParty();
}

void Game_Scene::RecreateScreens() {
  MessageWindow.LoadCursorImage();
  ChoiceWindow.LoadSkin();
  platform::CreateMaskScreen();
  platform::SetUseMask(false);
}
