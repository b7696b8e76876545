#pragma once
// The main function's part after start-up: the title (re)start sequence, the main
// loop over the scene table, and the shutdown before the exit routine.

#include <memory>

class Game_Scene;

// What the main loop calls; the default runs the real scene, sequence and saves.
class MainLoopServices {
 public:
  virtual ~MainLoopServices() = default;
  // Non-zero when the program is to end.
  virtual int ProcessMessages();
  // Entry 1 of the scene table: the map scene's frame loop.
  virtual void RunMapScene(Game_Scene& scene);
  // False when the sequence ended the program.
  virtual bool RunTitleStart(Game_Scene& scene);
  // The scene's teardown.
  virtual void DestroyScene(std::unique_ptr<Game_Scene>& scene);
  virtual void FlushPendingSaves();
};

// The map scene, owned for the whole run; built by start-up.
extern std::unique_ptr<Game_Scene> MapScene;
void BuildMapScene();

// Calls the scene-table entry that the scene state selects until the kit reports the
// end or the state becomes -1; a state of 0 runs the title sequence again. False when
// that sequence ended the program.
bool RunMainLoop(Game_Scene& scene, MainLoopServices& services);

// Title sequence, main loop, then the scene's teardown and the pending saves. The
// caller runs the exit routine afterwards. Returns 0.
int RunTitleAndMainLoop(MainLoopServices& services);
int RunTitleAndMainLoop();
