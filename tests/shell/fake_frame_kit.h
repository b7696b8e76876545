#pragma once
// A frame-loop kit on a fake clock that logs what the loop calls.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shell/frame_loop_services.h"
#include "shell/game_scene.h"

class FakeFrameKit : public FrameLoopServices {
 public:
  int64_t now_us = 1'000'000;
  // Added to the clock by each spin turn.
  int64_t spin_step_us = 100;
  std::vector<int> waits;
  std::vector<std::string> log;
  // Result of each ProcessMessages call, by call number; 0 after the list.
  std::vector<int> message_results;
  int message_calls = 0;
  int pad_hat = -1;
  // Runs inside UpdateFrame (and UpdateInput), to play the part of a frame.
  std::function<void(int frame)> on_frame;
  std::function<void(int frame)> on_input;
  int frames = 0;
  int inputs = 0;
  // Time a frame takes.
  int frame_cost_us = 0;

  int NowMs() override { return static_cast<int>(now_us / 1000); }
  int64_t NowUs() override { return now_us; }
  void WaitMs(int ms) override {
    waits.push_back(ms);
    now_us += int64_t{ms} * 1000;
  }
  void WaitMsNoLaterThan(int ms, int64_t latest_us) override {
    waits.push_back(ms);
    now_us += std::max<int64_t>(0, std::min(int64_t{ms} * 1000, latest_us - now_us));
  }
  int ProcessMessages() override {
    const int n = message_calls++;
    return n < static_cast<int>(message_results.size()) ? message_results[n] : 0;
  }
  void SpinTurn() override { now_us += spin_step_us; }

  void ResetScene(Game_Scene&) override { log.push_back("reset"); }
  void Flip() override { log.push_back("flip"); }
  void UpdateInput() override {
    log.push_back("input");
    if (on_input) on_input(inputs);
    ++inputs;
  }
  void UpdateFrame(Game_Scene&) override;
  void HandleFunctionKeys() override { log.push_back("keys"); }
  void UpdateFpsAndPlayTime() override { log.push_back("counter"); }
  void CloseWindows(Game_Scene&) override { log.push_back("close windows"); }
  void StopSounds() override { log.push_back("stop sounds"); }
  int FirstPadHat() override { return pad_hat; }
};

inline void FakeFrameKit::UpdateFrame(Game_Scene& scene) {
  log.push_back("frame");
  // As the real frame does: a drawn frame is flipped at the next iteration.
  scene.FlipPending = scene.DrawThisFrame;
  if (scene.DrawThisFrame) scene.DrawAccumulator = 0.0f;
  now_us += frame_cost_us;
  if (on_frame) on_frame(frames);
  ++frames;
}
