// Game_Scene::Run: the frame loop of the map scene.
#include "base/start_up_values.h"
#include "platform/input.h"
#include "platform/presentation.h"
#include "shell/frame_loop_services.h"
#include "shell/game_scene.h"
#include "sound/game_sound.h"
#include "sound/midi_binding.h"
#include "state/game_input.h"
#include "state/game_input_replay.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"
#include "testplay/function_keys.h"
#include "testplay/play_time_counter.h"

namespace {
// Replay playback's shortened periods while decide (and sub) is held.
constexpr int32_t kFastReplayPeriod = 5;
constexpr int32_t kFastestReplayPeriod = 1;
}  // namespace

void FrameLoopServices::ResetScene(Game_Scene& scene) { scene.Reset(); }
void FrameLoopServices::Flip() { platform::Flip(); }
void FrameLoopServices::UpdateInput() { Game_Input::Update(); }
void FrameLoopServices::UpdateFrame(Game_Scene& scene) { scene.UpdateFrame(); }
void FrameLoopServices::HandleFunctionKeys() { ::HandleFunctionKeys(); }
void FrameLoopServices::UpdateFpsAndPlayTime() { ::UpdateFpsAndPlayTime(true); }

void FrameLoopServices::CloseWindows(Game_Scene& scene) {
  scene.MessageWindow.Close();
  scene.ChoiceWindow.Close();
}

void FrameLoopServices::StopSounds() {
  StopMidiMusic();
  Sound.StopSe(0);
  Sound.ReleaseLoaded(1);
}

// A failed read gives the same -1 as a centred hat, so Run leaves PovUsable at 1 when no pad
// answers.
int FrameLoopServices::FirstPadHat() {
  platform::PadRecord pad;
  if (platform::ReadPadRecord(1, &pad) != 0) return -1;
  return pad.pov[0];
}

void Game_Scene::Run() {
  FrameLoopServices services;
  Run(services);
}

void Game_Scene::Run(FrameLoopServices& kit) {
  // Entry.
  DrawAccumulator = 0.0f;
  FrameStartMs = kit.NowMs();
  kit.ResetScene(*this);
  FramePacer pacer;
  pacer.Begin(*this, FrameFactor);
  kit.ProcessMessages();
  Input.PovUsable = 1;
  kit.ProcessMessages();
  // A hat that does not rest centred gives no direction until it is seen centred.
  if (kit.FirstPadHat() != -1) Input.PovUsable = 0;
  if (kit.ProcessMessages() != 0) return;

  for (;;) {
    // 1.-3.
    pacer.Pace(*this, SystemState.LoopFps, Screen.FrameCredit, kit);
    // Passes that do not draw add up here; UpdateFrame sets the sum back to 0 when it draws.
    DrawAccumulator += SystemState.DrawRateFactor;
    // Read after Pace has returned, so the time spent there does not count into this frame.
    FrameStartMs = kit.NowMs();
    FrameStartUs = kit.NowUs();
    // 4.-5.
    if (FlipPending) kit.Flip();
    kit.UpdateInput();
    // 6. A playback that has ended goes back to the title and keeps the sounds.
    if (ReplayPlaybackActive && ReplayPlaybackEnded) {
      // Both flags are cleared, or the next Run would end here again in its first pass. State 0
      // makes RunMainLoop run the title sequence.
      ReplayPlaybackActive = 0;
      ReplayPlaybackEnded = 0;
      Screen.SceneState = 0;
      kit.CloseWindows(*this);
      return;
    }
    // 7.-8.
    for (int k = Game_ScreenRecord::kTimeSlots - 2; k >= 0; --k) {
      // Goes from the last slot down, so that each time moves on before it is overwritten; going
      // up would copy slot 0 into all of them.
      Screen.UpdateTimes[k + 1] = Screen.UpdateTimes[k];
    }
    // Must be set before UpdateFrame, which subtracts it from the clock: a start of 1000 and an
    // end of 4000 leave 3000 in the slot.
    Screen.UpdateTimes[0] = kit.NowUs();
    kit.UpdateFrame(*this);
    // 9.
    if (Screen.SceneState == -1) return;
    // 10.
    kit.HandleFunctionKeys();
    kit.UpdateFpsAndPlayTime();
    // 11.
    if (Screen.SceneState != 1) {
      kit.CloseWindows(*this);
      kit.StopSounds();
      return;
    }
    // 12. The buttons the player holds, not the ones played back.
    if (ReplayPlaybackActive && Input.ButtonsReal[kButtonDecide]) {
      // Holding decide gives a period of 5, with sub as well 1. The other branch writes the base
      // period back in every pass, so letting go restores the normal speed.
      FramePeriod = Input.ButtonsReal[kButtonSub] ? kFastestReplayPeriod : kFastReplayPeriod;
    } else {
      FramePeriod = BaseFramePeriod;
    }
    // Only marks the end; step 6 of the next pass closes the windows and leaves.
    if (ReplayPlaybackActive && Input.ButtonsReal[kButtonCancel]) ReplayPlaybackEnded = 1;
    // 13.
    if (kit.ProcessMessages() != 0) return;
  }
}
