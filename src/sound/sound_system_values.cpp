/*
 * Changes volume, pitch and master volume of the current music and background sound. Volume
 * setters only store a new target and a fade, which Game_Sound::Update then carries to the
 * platform; pitch takes effect at once. The entry's percentage and the master volume are stored
 * apart, so that either can change and the target be worked out again from both.
 */
#include <algorithm>

#include "platform/sound.h"
#include "sound/game_sound.h"
#include "sound/midi_binding.h"
#include "sound/sound_levels.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"

namespace {
// A volume change from a script glides over this many frame units rather than jumping.
constexpr int32_t kShortFadeFrames = 3;

// The frequency of `handle` scaled by `percent`; nothing for a sound not loaded.
void ScaleFrequency(std::map<int32_t, int32_t>& base, int32_t handle, int32_t percent) {
  if (handle <= 0) return;
  const auto it = base.find(handle);
  if (it == base.end()) return;
  platform::SetSoundFrequency(handle, sound_levels::ScaledFrequency(it->second, percent));
}
}  // namespace

// A negative fade count means that no fade is running, so a short one is started; a running fade
// keeps its count. The old target must be saved as the starting volume before it is overwritten.
void Game_Sound::SetMusicVolumePercent(int32_t percent) {
  if (bgmFadeLeft < 0) bgmFadeLeft = bgmFadeTotal = kShortFadeFrames;
  bgmFadeInFrom = bgmVolume;
  SystemState.CurrentBgmVolume = percent;
  Screen.BgmEntryVolume = percent;
  bgmVolume = sound_levels::Target(percent, SystemState.BgmMasterVolume);
}

void Game_Sound::SetBackgroundVolumePercent(int32_t percent) {
  if (bgsFadeLeft < 0) bgsFadeLeft = bgsFadeTotal = kShortFadeFrames;
  bgsFadeInFrom = bgsVolume;
  SystemState.CurrentBgsVolume = percent;
  Screen.BgsEntryVolume = percent;
  bgsVolume = sound_levels::Target(percent, SystemState.BgsMasterVolume);
}

void Game_Sound::SetMusicPitchPercent(int32_t percent) {
  bgmPitch = percent;
  if (midiPlaying) {
    SetMidiMusicPitch(*this, percent);
    return;
  }
  ScaleFrequency(baseFrequency, bgmHandle, percent);
}

void Game_Sound::SetBackgroundPitchPercent(int32_t percent) {
  bgsPitch = percent;
  ScaleFrequency(baseFrequency, bgsHandle, percent);
}

// With no fade running, a count of 0 leaves a single step for the next Update, so the new level
// arrives without a glide.
void Game_Sound::SetMusicMasterPercent(int32_t percent) {
  const int32_t master = std::max(0, percent);
  if (bgmFadeLeft < 0) {
    bgmFadeTotal = 1;
    bgmFadeLeft = 0;
  }
  bgmVolume = sound_levels::Target(Screen.BgmEntryVolume, master);
  SystemState.BgmMasterVolume = master;
}

void Game_Sound::SetBackgroundMasterPercent(int32_t percent) {
  const int32_t master = std::max(0, percent);
  if (bgsFadeLeft < 0) {
    bgsFadeTotal = 1;
    bgsFadeLeft = 0;
  }
  // The entry volume is read from Screen because CurrentBgsVolume may hold a stored 0 that stands
  // for 100.
  bgsVolume = sound_levels::Target(Screen.BgsEntryVolume, master);
  SystemState.BgsMasterVolume = master;
}
