// The per-frame step of the sound manager: fades, delayed effects, finished effects;
// and the release of loaded sounds.
#include <algorithm>

#include "base/start_up_values.h"
#include "data/game_settings.h"
#include "platform/sound.h"
#include "sound/game_sound.h"
#include "sound/midi_binding.h"
#include "sound/sound_levels.h"
#include "sound/sound_lists.h"
#include "state/game_system_state.h"

using namespace sound_lists;

namespace {

void SetKitVolume(const Game_Sound& sound, int32_t handle, int32_t volume) {
  platform::SetSoundVolume(handle, sound_levels::KitVolume(volume, sound.volumeMultiplier));
}

bool Playing(int32_t handle) { return platform::CheckSoundPlaying(handle) == 1; }

}  // namespace

void Game_Sound::Update() {
  volumeMultiplier = sound_levels::MultiplierOf(Game_Settings::GetValue(kSettingValueDataVersion));
  if (bgmFadeLeft != -1) UpdateMusic();
  if (bgsFadeLeft != -1) UpdateBackground();
  StartDueEffects();
  FinishEffects();
}

void Game_Sound::UpdateMusic() {
  const int32_t left = bgmFadeLeft;
  const int32_t total = bgmFadeTotal;
  const int32_t outgoing = sound_levels::Outgoing(left, total, bgmFadeOutFrom);
  if (SystemState.CurrentBgm == -1) {
    if (midiWasPlaying) {
      FadeOutMidiMusic(*this);
    } else if (fadingBgmHandle != 0) {
      SetKitVolume(*this, fadingBgmHandle, outgoing);
      if (left == 0) platform::StopSound(fadingBgmHandle);
    }
  } else if (!(midiWasPlaying && midiPlaying)) {
    if (midiWasPlaying) {
      FadeOutMidiMusic(*this);
    } else {
      if (fadingBgmHandle == bgmHandle) fadingBgmHandle = 0;
      if (fadingBgmHandle != 0) SetKitVolume(*this, fadingBgmHandle, outgoing);
    }
  }
  if (!midiPlaying && bgmHandle != 0) {
    SetKitVolume(*this, bgmHandle, sound_levels::IncomingMusic(left, total, bgmVolume, bgmFadeInFrom));
  }
  if (midiPlaying) FadeInMidiMusic(*this);
  if (fadingBgmHandle != 0 && left == 0) {
    ReleaseHandle(kSoundKindMusic, fadingBgmHandle);
    fadingBgmHandle = 0;
  }
  bgmFadeLeft = sound_levels::Advance(left, FrameFactor);
}

void Game_Sound::UpdateBackground() {
  const int32_t left = bgsFadeLeft;
  const int32_t total = bgsFadeTotal;
  if (fadingBgsHandle == bgsHandle) fadingBgsHandle = 0;
  if (fadingBgsHandle != 0) SetKitVolume(*this, fadingBgsHandle, sound_levels::Outgoing(left, total, bgsFadeOutFrom));
  if (bgsHandle != 0) {
    SetKitVolume(*this, bgsHandle, sound_levels::IncomingBackground(left, total, bgsVolume, bgsFadeInFrom));
  }
  if (left == 0) {
    ReleaseHandle(kSoundKindBackground, fadingBgsHandle);
    fadingBgsHandle = 0;
  }
  bgsFadeLeft = sound_levels::Advance(left, FrameFactor);
}

// First pass: effects whose delay ran out start; a due delayed stop runs, and the
// effects queued after it that it does not name still start.
void Game_Sound::StartDueEffects() {
  for (size_t i = 0; i < seHandles.size();) {
    const int32_t handle = seHandles[i];
    if (!Playing(handle)) platform::StopSound(handle);
    if (seDelays[i] != 0) {
      ++i;
      continue;
    }
    if (handle == -1) {
      // The stop removes itself and whatever it names, keeping the order of the rest,
      // so the survivors after it are the list's last ones.
      const int32_t tag = seTags[i];
      const auto later = std::count_if(seTags.begin() + static_cast<std::ptrdiff_t>(i) + 1, seTags.end(),
                                       [tag](int32_t t) { return tag != -1 && t != tag; });
      StopSe(tag);
      i = seHandles.size() - static_cast<size_t>(later);
      continue;
    }
    platform::PlaySound(handle, platform::SoundPlayType::kOnce, true);
    ++i;
  }
}

// Second pass: finished effects leave the list, the others count down.
void Game_Sound::FinishEffects() {
  for (size_t i = 0; i < seHandles.size();) {
    const int32_t handle = seHandles[i];
    if (seDelays[i] == -1 && !Playing(handle)) {
      if (seTags[i] != 0) {
        platform::DeleteSound(handle);
      } else if (!HeldByAnotherEffect(i)) {
        // Untagged effects unload with their entry; not while a queued copy still
        // needs the sound.
        ReleaseHandle(kSoundKindEffect, handle);
      }
      RemoveEffect(i);
      continue;
    }
    if (seDelays[i] > 0) {
      seDelays[i] = std::max(seDelays[i] - FrameFactor, 0);
    } else if (seDelays[i] == 0) {
      seDelays[i] = -1;
    }
    ++i;
  }
}

bool Game_Sound::HeldByAnotherEffect(size_t index) const {
  for (size_t i = 0; i < seHandles.size(); ++i) {
    if (i != index && seHandles[i] == seHandles[index]) return true;
  }
  return false;
}

bool Game_Sound::ReleaseLoaded(bool all) {
  for (int32_t kind = 0; kind < kSoundKinds; ++kind) {
    const int32_t items = ItemCount(kind);
    auto& entries = entryHandles[kind];
    for (auto it = entries.lower_bound(0); it != entries.end() && it->first < items; ++it) {
      const int32_t handle = it->second;
      if (handle == 0) continue;
      if (!all) {
        if (platform::CheckSoundPlaying(handle) != 0) continue;
        if (kind == kSoundKindEffect && std::find(seHandles.begin(), seHandles.end(), handle) != seHandles.end()) {
          continue;
        }
      }
      platform::DeleteSound(handle);
      baseFrequency[handle] = 0;
      it->second = 0;
      ForgetAll(CacheOf(kind), handle);
    }
  }
  if (all) {
    platform::DeleteAllSounds();
    musicNameCache.clear();
    seNameCache.clear();
  }
  return true;
}
