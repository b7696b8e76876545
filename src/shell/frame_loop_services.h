#pragma once
// What the frame loop calls outside its own pacing. The default runs the real
// subsystems; tests log the calls to check the loop's order and exits.

#include "shell/frame_pacing.h"

class Game_Scene;

class FrameLoopServices : public FrameClock {
 public:
  virtual void ResetScene(Game_Scene& scene);
  virtual void Flip();
  virtual void UpdateInput();
  virtual void UpdateFrame(Game_Scene& scene);
  virtual void HandleFunctionKeys();
  virtual void UpdateFpsAndPlayTime();
  // The message window, then the choice window.
  virtual void CloseWindows(Game_Scene& scene);
  // MIDI stopped at once, every sound effect stopped, every loaded sound released.
  virtual void StopSounds();
  // The first hat value of pad 1; -1 when centred or absent.
  virtual int FirstPadHat();
};
