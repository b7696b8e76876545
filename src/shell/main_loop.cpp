/*
 * Takes the program from the title sequence through the main loop to its shutdown.
 * RunTitleAndMainLoop builds the map scene if there is none, and RunMainLoop then lets
 * Screen.SceneState choose between the map scene, the title and the end. Title, scene and shutdown
 * steps go through MainLoopServices, whose virtual methods a caller may replace.
 */
#include "shell/main_loop.h"

#include "platform/system.h"
#include "save/game_save_manager.h"
#include "shell/game_scene.h"
#include "shell/title_start.h"
#include "state/game_screen.h"

std::unique_ptr<Game_Scene> MapScene;

namespace {

using SceneRoutine = void (*)(Game_Scene&, MainLoopServices&);

// Never reached: state 0 goes back to the title sequence before the table is read.
void EmptyScene(Game_Scene&, MainLoopServices&) {}
void RunMapScene(Game_Scene& scene, MainLoopServices& services) { services.RunMapScene(scene); }

constexpr SceneRoutine kSceneTable[] = {EmptyScene, RunMapScene};

}  // namespace

int MainLoopServices::ProcessMessages() { return platform::ProcessMessages(); }
void MainLoopServices::RunMapScene(Game_Scene& scene) { scene.Run(); }
bool MainLoopServices::RunTitleStart(Game_Scene& scene) { return ::RunTitleStart(scene); }
void MainLoopServices::DestroyScene(std::unique_ptr<Game_Scene>& scene) { scene.reset(); }
void MainLoopServices::FlushPendingSaves() { SaveManager.FlushPendingAsTheGameEnds(); }

void BuildMapScene() {
  MapScene = std::make_unique<Game_Scene>();
  MapScene->MessageWindow.LoadCursorImage();
  MapScene->ChoiceWindow.LoadSkin();
  // These point into the scene object, so they hold only while it lives, and a newly built scene
  // must set them again.
  SceneChoiceWindow = &MapScene->ChoiceWindow;
  SceneMessageWindow = &MapScene->MessageWindow;
}

bool RunMainLoop(Game_Scene& scene, MainLoopServices& services) {
  for (;;) {
    if (services.ProcessMessages() != 0) return true;
    const int32_t state = Screen.SceneState;
    // The test keeps the index inside the two-entry table; a new entry needs it widened.
    if (state == 0 || state == 1) kSceneTable[state](scene, services);
    // Read afresh, because the scene routine may have changed it: a replay that ended turns 1 into
    // 0, and the title follows in the same pass.
    if (Screen.SceneState == 0) {
      if (!services.RunTitleStart(scene)) return false;
      continue;
    }
    // Only 1 goes on; -1 quits, and so does any value that should never occur.
    if (Screen.SceneState != 1) return true;
  }
}

int RunTitleAndMainLoop(MainLoopServices& services) {
  if (!MapScene) BuildMapScene();
  // A failed title sequence has run the exit routine already.
  if (!services.RunTitleStart(*MapScene) || !RunMainLoop(*MapScene, services)) return 0;
  services.DestroyScene(MapScene);
  services.FlushPendingSaves();
  return 0;
}

int RunTitleAndMainLoop() {
  MainLoopServices services;
  return RunTitleAndMainLoop(services);
}
