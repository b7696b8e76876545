#pragma once
// Game_Scene: the map scene, one object owned by the main function for the whole run:
// the sprites of the hero, the party and the map events, the tilemap, panorama and
// fog, the message and choice windows and the frame loop's timing.

#include <vector>

#include "map/game_character_sprite.h"
#include "map/game_fog.h"
#include "map/game_map_draw_list.h"
#include "map/game_panorama.h"
#include "map/game_tilemap.h"
#include "shell/frame_pacing.h"
#include "text/game_choice_window.h"
#include "text/game_message_window.h"

class FrameLoopServices;
class SceneFrameServices;

class Game_Scene : public Game_SceneTiming {
 public:
  static constexpr int kPartySprites = 5;

  // Builds the members and resets them.
  Game_Scene();
  Game_Scene(const Game_Scene&) = delete;
  Game_Scene& operator=(const Game_Scene&) = delete;
  // The members go in reverse order of declaration: the choice window first, the hero
  // sprite last.
  ~Game_Scene();

  // The frame loop; returns when the scene state leaves 1, a replay playback has ended
  // or the kit reports the end.
  void Run();
  void Run(FrameLoopServices& services);

  // Binds the sprites to the current hero, party and events and rebuilds tilemap,
  // panorama and fog.
  void Reset();
  // Carries out a requested map change: loads the target when it is another map,
  // places the hero, scrolls to it and refreshes the events.
  void ChangeMap();
  // One frame: the pending reset and map change, the updates, then the drawing when
  // DrawThisFrame is set.
  void UpdateFrame();
  void UpdateFrame(SceneFrameServices& services);
  // Loads the window images again and makes the kit's mask screen afresh (title
  // start).
  void RecreateScreens();
  // The map layers of a drawn frame: panorama, pictures below the map, tiles and
  // characters, fog.
  void DrawMap();

  Game_CharacterSprite HeroSprite;
  std::vector<Game_CharacterSprite> PartySprites;
  Game_Tilemap Tilemap;
  Game_Panorama Panorama;
  Game_Fog Fog;
  std::vector<Game_CharacterSprite> EventSprites;
  Game_MapDrawList DrawOrder;
  Game_MessageWindow MessageWindow;
  Game_ChoiceWindow ChoiceWindow;
};
