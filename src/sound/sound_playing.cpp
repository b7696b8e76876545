// Starting and stopping music, background sound and sound effects by list number.
#include <algorithm>
#include <limits>

#include "base/error_report.h"
#include "catalogue/localize.h"
#include "platform/sound.h"
#include "sound/game_sound.h"
#include "sound/midi_binding.h"
#include "sound/sound_levels.h"
#include "sound/sound_lists.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"

using namespace sound_lists;

namespace {

// Older data wrote 65,535 for "none" where -1 is meant.
constexpr int32_t kStoredNone = 65535;
// So that frames + 1 stays an int.
constexpr int32_t kMaxFadeFrames = std::numeric_limits<int32_t>::max() - 1;

int32_t HandleOf(Game_Sound& sound, int32_t kind, int32_t number) {
  if (number < 0) return 0;
  const auto& entries = sound.entryHandles[kind];
  const auto it = entries.find(number);
  return it == entries.end() ? 0 : it->second;
}

// Field 3 in milliseconds wins over the file's tags; the jump-back position is the
// music's alone.
void SetLoopPoints(Game_Sound& sound, int32_t handle, int32_t loop_ms, bool with_jump_back) {
  if (loop_ms != 0) {
    platform::SetSoundLoopStartMs(handle, loop_ms);
    return;
  }
  const int32_t start = sound.loopStartSample[handle];
  if (start != 0) {
    platform::SetSoundLoopStartSamples(handle, start);
  } else {
    platform::SetSoundLoopStartMs(handle, 0);
  }
  const int32_t end = sound.loopEndSample[handle];
  if (with_jump_back && end != 0) platform::SetSoundLoopEndSamples(handle, end);
}

void PlayLoopingFrom(int32_t handle, int32_t startMs) {
  platform::SetSoundPositionMs(handle, startMs);
  platform::PlaySound(handle, platform::SoundPlayType::kLoop, false);
}

void SetKitVolume(const Game_Sound& sound, int32_t handle, int32_t volume) {
  platform::SetSoundVolume(handle, sound_levels::KitVolume(volume, sound.volumeMultiplier));
}

}  // namespace

void Game_Sound::Play(int32_t kind, int32_t number, int32_t frames, int32_t startMs, int32_t tag) {
  if (kind < 0 || kind >= kSoundKinds) return;
  if (!KindAllowed(kind)) {
    // The number is kept so that the music plays once sound is allowed again.
    if (kind == kSoundKindMusic && number >= -1) SystemState.CurrentBgm = number;
    if (kind == kSoundKindBackground && number >= -1) SystemState.CurrentBgs = number;
    return;
  }
  if (number == kStoredNone) number = -1;
  if (!initialised) Initialize();
  // Fade frames from variables may be negative: a fade never runs backwards.
  if (kind != kSoundKindEffect) frames = std::clamp(frames, 0, kMaxFadeFrames);
  switch (kind) {
    case kSoundKindMusic:
      PlayMusic(number, frames, startMs);
      break;
    case kSoundKindBackground:
      PlayBackground(number, frames, startMs);
      break;
    default:
      PlayEffect(number, frames, tag);
      break;
  }
}

void Game_Sound::PlayMusic(int32_t number, int32_t frames, int32_t startMs) {
  if (number == SystemState.CurrentBgm) {
    // The same music is not restarted, only moved to a new position.
    if (number >= 0 && startMs != 0) {
      if (midiPlaying) {
        JumpMidiMusic(*this, startMs);
      } else {
        platform::StopSound(bgmHandle);
        PlayLoopingFrom(bgmHandle, startMs);
      }
    }
    if (number >= 0) Screen.BgmEntryVolume = PercentOr100(Field(kSoundKindMusic, number, kVolumeField));
    return;
  }
  // A second change during a fade cuts the older music off.
  if (fadingBgmHandle != 0 && fadingBgmHandle != HandleOf(*this, kSoundKindMusic, number)) {
    platform::SetSoundVolume(fadingBgmHandle, 0);
    ReleaseHandle(kSoundKindMusic, fadingBgmHandle);
  }
  if (midiWasPlaying && !midiPlaying) StopMidiMusicAndWait();
  midiWasPlaying = midiPlaying;
  fadingBgmHandle = bgmHandle;
  if (number == -1) {
    StopMusic(frames);
    return;
  }
  SystemState.CurrentBgm = number;
  if (number < -1) return;
  const int32_t midi_state = MidiState(number);
  if (midi_state == 1) {
    StartMidiMusic(*this, number, frames, startMs);
    return;
  }
  if (midi_state == -1) return;  // its file was missing: the old music plays on
  midiPlaying = false;
  if (fadingBgmHandle != 0) ForgetFirst(musicNameCache, fadingBgmHandle);
  if (!LoadEntry(kSoundKindMusic, number)) {
    // The music that was playing stays and fades to the entry's volume as stored, from
    // the volume it plays at rather than from silence.
    bgmFadeLeft = bgmFadeTotal = frames + 1;
    bgmFadeInFrom = bgmVolume;
    bgmVolume = Field(kSoundKindMusic, number, kVolumeField);
    SystemState.CurrentBgmVolume = bgmVolume;
    SystemState.CurrentBgmPitch = bgmPitch;
    SystemState.CurrentBgmExtra = Field(kSoundKindMusic, number, kLoopField);
    return;
  }
  StartMusicEntry(number, frames, startMs);
}

void Game_Sound::StopMusic(int32_t frames) {
  bgmFadeOutFrom = bgmVolume;
  midiPlaying = false;
  bgmVolume = 0;
  if (frames == 0) {
    const int32_t current = SystemState.CurrentBgm;
    // A sound played by file name stays in the music cache for its next play.
    if (current < BaseCount(kSoundKindMusic) && bgmHandle != 0) platform::DeleteSound(bgmHandle);
    baseFrequency[entryHandles[kSoundKindMusic][current]] = 0;
    entryHandles[kSoundKindMusic][current] = 0;
  }
  SystemState.CurrentBgm = -1;
  bgmHandle = 0;
  bgmFadeLeft = bgmFadeTotal = frames + 1;
  bgmFadeInFrom = 0;
  SystemState.CurrentBgmFile.clear();
}

void Game_Sound::StartMusicEntry(int32_t number, int32_t frames, int32_t startMs) {
  const int32_t handle = entryHandles[kSoundKindMusic][number];
  if (handle == 0) {
    // A file-name slot whose file did not load.
    ReportError(Localize("サウンドデータを正常に読み込めませんでした"), FileName(kSoundKindMusic, number), "");
    SystemState.CurrentBgm = -1;
    bgmFadeOutFrom = bgmVolume;
    bgmVolume = 0;
    bgmHandle = 0;
    bgmFadeInFrom = 0;
    bgmFadeLeft = bgmFadeTotal = frames + 1;
    Screen.BgmEntryVolume = 0;
    SystemState.CurrentBgmFile.clear();
    return;
  }
  bgmHandle = handle;
  bgmFadeOutFrom = bgmVolume;
  const int32_t percent = PercentOr100(Field(kSoundKindMusic, number, kVolumeField));
  bgmVolume = sound_levels::Target(percent, SystemState.BgmMasterVolume);
  Screen.BgmEntryVolume = percent;
  bgmFadeInFrom = 0;
  bgmFadeLeft = bgmFadeTotal = frames + 1;
  const int32_t loop_ms = Field(kSoundKindMusic, number, kLoopField);
  SetLoopPoints(*this, handle, loop_ms, true);
  const int32_t pitch = Field(kSoundKindMusic, number, kPitchField);
  bgmPitch = pitch > 0 ? pitch : 100;
  platform::SetSoundFrequency(handle, pitch > 0 ? sound_levels::ScaledFrequency(baseFrequency[handle], pitch) : -1);
  // The music returning while it still fades out is not restarted.
  if (handle != fadingBgmHandle) platform::SetSoundVolume(handle, 0);
  if (startMs >= 1) {
    PlayLoopingFrom(handle, startMs);
  } else if (handle != fadingBgmHandle) {
    platform::PlaySound(handle, platform::SoundPlayType::kLoop, true);
  }
  SystemState.CurrentBgmFile = FileName(kSoundKindMusic, number);
  SystemState.CurrentBgmVolume = percent;
  SystemState.CurrentBgmPitch = bgmPitch;
  SystemState.CurrentBgmExtra = loop_ms;
}

void Game_Sound::PlayBackground(int32_t number, int32_t frames, int32_t startMs) {
  if (number == SystemState.CurrentBgs) return;
  // As for music: an older fading sound is cut off unless the new entry is that sound,
  // so that none is left looping untracked.
  if (fadingBgsHandle != 0 && fadingBgsHandle != HandleOf(*this, kSoundKindBackground, number)) {
    platform::SetSoundVolume(fadingBgsHandle, 0);
    ReleaseHandle(kSoundKindBackground, fadingBgsHandle);
  }
  fadingBgsHandle = bgsHandle;
  if (number == -1) {
    StopBackground(frames);
    return;
  }
  if (number >= 0 && !LoadEntry(kSoundKindBackground, number)) {
    bgsFadeLeft = bgsFadeTotal = frames + 1;
    bgsFadeInFrom = bgsVolume;
    bgsVolume = Field(kSoundKindBackground, number, kVolumeField);
    SystemState.CurrentBgsVolume = bgsVolume;
    SystemState.CurrentBgsPitch = bgsPitch;
    SystemState.CurrentBgsExtra = Field(kSoundKindBackground, number, kLoopField);
    return;
  }
  const int32_t handle = HandleOf(*this, kSoundKindBackground, number);
  if (handle == 0) {
    SystemState.CurrentBgs = -1;
    bgsFadeOutFrom = bgsVolume;
    bgsVolume = 0;
    bgsHandle = 0;
    bgsFadeLeft = bgsFadeTotal = frames + 1;
    bgsFadeInFrom = 0;
    Screen.BgsEntryVolume = SystemState.CurrentBgsVolume;
    SystemState.CurrentBgsFile.clear();
    return;
  }
  SystemState.CurrentBgs = number;
  bgsHandle = handle;
  bgsFadeOutFrom = bgsVolume;
  const int32_t stored_volume = Field(kSoundKindBackground, number, kVolumeField);
  const int32_t percent = PercentOr100(stored_volume);
  bgsFadeInFrom = 0;
  // Background sound never fades to silence by rounding.
  bgsVolume = std::max(1, sound_levels::Target(percent, SystemState.BgsMasterVolume));
  bgsFadeLeft = bgsFadeTotal = frames + 1;
  Screen.BgsEntryVolume = percent;
  const int32_t loop_ms = Field(kSoundKindBackground, number, kLoopField);
  SetLoopPoints(*this, handle, loop_ms, false);
  const int32_t pitch = Field(kSoundKindBackground, number, kPitchField);
  bgsPitch = pitch != 0 ? pitch : 100;
  platform::SetSoundFrequency(handle, pitch != 0 ? sound_levels::ScaledFrequency(baseFrequency[handle], pitch) : -1);
  if (startMs >= 1) {
    PlayLoopingFrom(handle, startMs);
  } else {
    platform::PlaySound(handle, platform::SoundPlayType::kLoop, true);
  }
  platform::SetSoundVolume(handle, 0);
  SystemState.CurrentBgsFile = FileName(kSoundKindBackground, number);
  SystemState.CurrentBgsVolume = stored_volume;
  SystemState.CurrentBgsPitch = bgsPitch;
  SystemState.CurrentBgsExtra = loop_ms;
}

void Game_Sound::StopBackground(int32_t frames) {
  bgsFadeOutFrom = bgsVolume;
  bgsVolume = 0;
  if (frames == 0) {
    const int32_t current = SystemState.CurrentBgs;
    if (current < BaseCount(kSoundKindBackground) && bgsHandle != 0) platform::DeleteSound(bgsHandle);
    entryHandles[kSoundKindBackground][current] = 0;
  }
  SystemState.CurrentBgs = -1;
  bgsHandle = 0;
  bgsFadeLeft = bgsFadeTotal = frames + 1;
  bgsFadeInFrom = 0;
  SystemState.CurrentBgsFile.clear();
}

void Game_Sound::PlayEffect(int32_t number, int32_t frames, int32_t tag) {
  if (SystemState.SeMasterVolume <= 0) return;
  // A delay below 0 would keep the element from ever starting or leaving the list.
  frames = std::max(frames, 0);
  if (number >= 0) LoadEntry(kSoundKindEffect, number);
  if (number == -1) {
    if (frames == 0) {
      StopSe(tag);
    } else {
      seHandles.push_back(-1);  // a stop carried out when its delay runs out
      seDelays.push_back(frames);
      seTags.push_back(tag);
    }
    return;
  }
  if (number < -1) return;  // no such entry: nothing to queue
  const int32_t own = entryHandles[kSoundKindEffect][number];
  // An entry that did not load queues nothing: a queued -1 would be taken for a stop.
  if (own == 0) return;
  // Tagged effects play on duplicates, so that one effect can overlap itself.
  const int32_t handle = tag != 0 ? platform::DuplicateSound(own) : own;
  if (handle == -1) return;
  seHandles.push_back(handle);
  seDelays.push_back(frames);
  seTags.push_back(tag);
  const int32_t percent = Field(kSoundKindEffect, number, kVolumeField);
  const int32_t master = SystemState.SeMasterVolume;
  const int32_t volume = percent != 0 ? std::max(1, sound_levels::Target(percent, master)) : master;
  SetKitVolume(*this, handle, volume);
  const int32_t pitch = Field(kSoundKindEffect, number, kPitchField);
  platform::SetSoundFrequency(handle, pitch != 0 ? sound_levels::ScaledFrequency(baseFrequency[own], pitch) : -1);
}

void Game_Sound::StopSe(int32_t tag) {
  for (size_t i = 0; i < seHandles.size();) {
    if (tag != -1 && seTags[i] != tag) {
      ++i;
      continue;
    }
    platform::StopSound(seHandles[i]);
    if (seTags[i] != 0) platform::DeleteSound(seHandles[i]);
    RemoveEffect(i);
  }
  if (tag != 0 && tag != -1) return;
  const int32_t items = ItemCount(kSoundKindEffect);
  const auto& entries = entryHandles[kSoundKindEffect];
  for (auto it = entries.lower_bound(0); it != entries.end() && it->first < items; ++it) {
    if (it->second != 0) platform::StopSound(it->second);
  }
  for (int32_t handle : detachedSeHandles) {
    if (platform::CheckSoundPlaying(handle) != 0) platform::StopSound(handle);
  }
  detachedSeHandles.clear();
}

void Game_Sound::RemoveEffect(size_t index) {
  seHandles.erase(seHandles.begin() + static_cast<std::ptrdiff_t>(index));
  seDelays.erase(seDelays.begin() + static_cast<std::ptrdiff_t>(index));
  seTags.erase(seTags.begin() + static_cast<std::ptrdiff_t>(index));
}
