#include "shell/game_scene.h"

#include "platform/clock.h"
#include "platform/graphics.h"
#include "shell/game_screen.h"

Game_Scene::~Game_Scene() { ChoiceWindow.FreeImages(); }

void Game_Scene::UpdateFrame() {
  if (Screen.SceneState == -1) return;
  if (DrawThisFrame) {
    platform::SetDrawTarget(platform::kBackScreen);
    platform::ClearDrawTarget();
    DrawAccumulator = 0.0f;
  }
  FlipPending = DrawThisFrame;
  // Entry 0 held the frame's start; it becomes the frame's update time.
  Screen.UpdateTimes[0] = platform::GetNowHiPerformanceCount() - Screen.UpdateTimes[0];
}
