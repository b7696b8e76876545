#pragma once
// Game_Scene: the map scene, one object owned by the main function for the whole run:
// the message and choice windows and the frame loop's timing.
//
// The sprites, tilemap, panorama and fog, the scene reset and the full frame come with
// the map scene itself; until then a frame only clears the screen when it draws.

#include "shell/frame_pacing.h"
#include "text/game_choice_window.h"
#include "text/game_message_window.h"

class FrameLoopServices;

class Game_Scene : public Game_SceneTiming {
 public:
  Game_Scene() = default;
  Game_Scene(const Game_Scene&) = delete;
  Game_Scene& operator=(const Game_Scene&) = delete;
  // Frees the choice window's images before the other members go.
  ~Game_Scene();

  // The frame loop; returns when the scene state leaves 1, a replay playback has ended
  // or the kit reports the end.
  void Run();
  void Run(FrameLoopServices& services);

  // Rebuilds the scene members for the current state (loop entry).
  void Reset() {}
  // One frame: updates, then drawing when DrawThisFrame is set.
  void UpdateFrame();
  // Makes the scene's screens and window members again (title start).
  void RecreateScreens() {}

  Game_MessageWindow MessageWindow;
  Game_ChoiceWindow ChoiceWindow;
};
