// Test hooks of the mixer.

#include "platform/sound_testing.h"

#include <SDL.h>

#include <cstdlib>

#include "platform/internal/midi_player.h"
#include "platform/internal/mixer.h"

namespace platform::testing {

using sound_internal::Mixer;
using sound_internal::TheMixer;

// Lets tests run the mixer by hand, read its log and put it back to a known state. The functions
// work on the mixer that TheMixer returns and hold its lock while they touch its settings, voices
// or log. The device is opened and closed before that lock is taken.
int SoundMixRate() { return sound_internal::kMixRate; }

std::vector<float> MixSound(int frames) {
  // Stereo takes two floats a frame, zeroed before mixing: 256 frames give 512 floats.
  std::vector<float> out(2 * static_cast<size_t>(std::max(frames, 0)));
  Mixer& m = TheMixer();
  std::lock_guard<std::mutex> hold(m.lock);
  sound_internal::MixLocked(m, out.data(), frames);
  return out;
}

std::vector<std::string> TakeSoundLog() {
  Mixer& m = TheMixer();
  std::lock_guard<std::mutex> hold(m.lock);
  return std::exchange(m.log, {});
}

void ResetSound() {
  Mixer& m = TheMixer();
  sound_internal::CloseDevice(m);
  std::lock_guard<std::mutex> hold(m.lock);
  m.voices.Clear();
  m.storage = SoundStorage::kDecoded;
  m.ignore_loop_tags = false;
  m.curve = SoundVolumeCurve::kNew;
  m.logging = true;
  m.log.clear();
  m.clock_origin_us = -1;
  midi_internal::ResetPlayerLocked();
}

bool OpenRealAudioDevice() {
  Mixer& m = TheMixer();
  // Tests run with SDL's dummy driver chosen; a real device needs SDL's own choice.
  const char* forced = std::getenv("SDL_AUDIODRIVER");
  // The value is copied because the pointer from getenv may no longer hold once the variable is
  // removed. It is put back whether or not the device opened.
  std::string saved = forced ? forced : "";
  unsetenv("SDL_AUDIODRIVER");
  bool opened = sound_internal::OpenDevice(m);
  if (forced) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  if (!opened) return false;
  const char* driver = SDL_GetCurrentAudioDriver();
  if (!driver || std::string(driver) == "dummy" || std::string(driver) == "disk") {
    sound_internal::CloseDevice(m);
    return false;
  }
  std::lock_guard<std::mutex> hold(m.lock);
  m.logging = false;
  return true;
}

}  // namespace platform::testing
