// Sounds named by file: the string form of the sound command and the map's music
// register a file in one of the ten file-name slots at the end of the kind's list.
#include <algorithm>
#include <limits>

#include "base/data_folder.h"
#include "data/database.h"
#include "platform/sound.h"
#include "sound/game_sound.h"
#include "sound/midi_binding.h"
#include "sound/sound_levels.h"
#include "sound/sound_lists.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"

using namespace sound_lists;

namespace {

// This exact text is a command, not a file name. It is compared before the kind is checked and
// before carriage returns are removed, so any kind will do but a trailing line break makes it an
// ordinary name.
constexpr const char* kInitializeText = "INITIALIZE";
constexpr int32_t kFileSlots = 10;

// A decimal integer as the C library reads one: blanks, a sign, digits up to the
// first other character; no digits read as 0. Saturates instead of overflowing.
int32_t ReadNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // The cap is one above the int32 maximum, so that "-2147483648" survives the negation below;
    // positive values are then cut to the maximum itself.
    value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t{std::numeric_limits<int32_t>::max()} + 1);
  }
  value = negative ? -value : std::min<int64_t>(value, std::numeric_limits<int32_t>::max());
  return static_cast<int32_t>(value);
}

// The flags tell a missing line from an empty one. A missing line leaves the caller's argument in
// force, while an empty one counts as 0: "a.ogg", an empty line and "120" give volume 0, pitch 120
// and no loop value.
struct FileText {
  std::string name;
  bool has_volume = false, has_pitch = false, has_loop = false;
  int32_t volume = 0, pitch = 0, loop = 0;
};

// Lines: the file name, then volume, pitch, and everything after the third line feed
// as the loop value.
FileText SplitLines(const std::string& text) {
  FileText out;
  size_t first = text.find('\n');
  out.name = text.substr(0, first);
  if (first == std::string::npos) return out;
  size_t second = text.find('\n', first + 1);
  out.has_volume = true;
  out.volume = ReadNumber(text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1));
  if (second == std::string::npos) return out;
  size_t third = text.find('\n', second + 1);
  out.has_pitch = true;
  out.pitch = ReadNumber(text.substr(second + 1, third == std::string::npos ? std::string::npos : third - second - 1));
  if (third == std::string::npos) return out;
  out.has_loop = true;
  // The rest of the text may hold more line feeds; ReadNumber stops at the first character that is
  // not a digit.
  out.loop = ReadNumber(text.substr(third + 1));
  return out;
}

int32_t InPlaceFadeTotal(int32_t frames) {
  // Widened before adding 1, so the largest frame count cannot overflow. Negative counts become 1,
  // which keeps the total usable as a divisor.
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{frames} + 1, 1, std::numeric_limits<int32_t>::max()));
}

void ForgetCached(SoundNameCache& cache, const std::string& key) {
  const auto it = cache.find(key);
  if (it == cache.end()) return;
  // The sound is deleted before its entry goes, as the iterator is invalid after the erase.
  platform::DeleteSound(it->second);
  cache.erase(it);
}

}  // namespace

int32_t Game_Sound::PlayByFileName(int32_t kind, int32_t frames, int32_t loopValue, int32_t volumePercent,
                                   int32_t pitchPercent, int32_t startMs, std::string text) {
  if (text == kInitializeText) {
    Play(kSoundKindMusic, -1, 0, 0, -1);
    Play(kSoundKindBackground, -1, 0, 0, -1);
    Reset();
    return kSoundNothingToPlay;
  }
  // Must come before the kind is used as an index into the slot positions and handle maps.
  if (kind < 0 || kind >= kSoundKinds) return kSoundBadFileText;
  // Recorded before the text is checked, so a rejected text still leaves the caller's volume here;
  // a volume line replaces it further down.
  Screen.LastFileSoundVolume = volumePercent;
  const int32_t base = BaseCount(kind);
  // A reference, so that the step at the end advances the position kept in Screen. With a base of
  // 40 and position 3, the sound goes to slot 43.
  int32_t& position = Screen.SoundFileSlotNext[static_cast<size_t>(kind)];
  const int32_t slot = base + position;
  // Grows the list just far enough to hold the slot; this happens even when the text is then
  // rejected.
  if (ItemCount(kind) < slot + 1) SystemDatabase.ResizeType(kind + 1, slot + 1);
  // Without this, text with CR LF line ends would leave a carriage return at the end of the file
  // name and spoil the cache key.
  std::erase(text, '\r');
  const size_t first_break = text.find('\n');
  // A line feed at index 0 or 1 means a first line of fewer than two characters, which is refused;
  // a single character without a line feed passes.
  if (text.empty() || first_break == 0 || first_break == 1) return kSoundBadFileText;
  const FileText lines = SplitLines(text);
  if (lines.has_volume) Screen.LastFileSoundVolume = volumePercent = lines.volume;
  if (lines.has_pitch) pitchPercent = lines.pitch;
  if (lines.has_loop) loopValue = lines.loop;
  const std::string key = DataFolder + lines.name;
  // With a start position the name's handles leave both caches before the load, so a handle found
  // below was put there by this load.
  if (startMs != 0) {
    ForgetCached(musicNameCache, key);
    ForgetCached(seNameCache, key);
  }
  LoadByName(kind, slot, lines.name);
  const SoundNameCache& cache = CacheOf(kind);
  // Looked up with find rather than [], which would add an entry of 0 for a name that failed to
  // load.
  const auto cached = cache.find(key);
  const int32_t handle = cached == cache.end() ? 0 : cached->second;
  if (kind == kSoundKindMusic) {
    // MIDI music has no handle to compare, so its file name decides. For other music the test
    // against 0 keeps an unloaded file from matching when no music handle is set.
    const bool same = midiPlaying ? SystemState.CurrentBgmFile == lines.name : handle != 0 && handle == bgmHandle;
    // Music that is already playing is only adjusted: no slot is used up, the position stays and
    // the caller gets no slot number to play.
    if (same) {
      ChangeMusicInPlace(frames, volumePercent, pitchPercent, startMs);
      return kSoundNothingToPlay;
    }
  } else if (kind == kSoundKindBackground) {
    if (handle == bgsHandle) {
      ChangeBackgroundInPlace(frames, volumePercent, pitchPercent);
      return kSoundNothingToPlay;
    }
  } else {
    // The slot's previous effect may still sound: a stop-all must still reach it.
    const int32_t previous = entryHandles[kind][slot];
    // Only a loaded effect that is still sounding is kept, and each handle is listed once.
    if (previous != 0 && platform::CheckSoundPlaying(previous) != 0 &&
        std::find(detachedSeHandles.begin(), detachedSeHandles.end(), previous) == detachedSeHandles.end()) {
      detachedSeHandles.push_back(previous);
    }
  }
  entryHandles[kind][slot] = handle;
  const int32_t type = kind + 1;
  // The slot becomes an ordinary list entry, so the caller can play the returned number like any
  // other.
  SystemDatabase.SetString(type, slot, kFileField, lines.name);
  SystemDatabase.SetInt(type, slot, kVolumeField, volumePercent);
  SystemDatabase.SetInt(type, slot, kPitchField, pitchPercent);
  if (kind != kSoundKindEffect) SystemDatabase.SetInt(type, slot, kLoopField, loopValue);
  // Clears the file name of the slot before this one, wrapping around: position 3 clears 2, and
  // position 0 clears 9. Its other fields and its handle stay.
  SystemDatabase.SetString(type, base + (position + kFileSlots - 1) % kFileSlots, kFileField, "");
  position = (position + 1) % kFileSlots;
  return slot;
}

void Game_Sound::ChangeMusicInPlace(int32_t frames, int32_t volumePercent, int32_t pitchPercent, int32_t startMs) {
  bgmFadeLeft = bgmFadeTotal = InPlaceFadeTotal(frames);
  // Must run before bgmVolume takes its new target: both fade starts need the old level, so that
  // the volume slides from there instead of jumping.
  bgmFadeInFrom = bgmFadeOutFrom = bgmVolume;
  bgmVolume = sound_levels::Target(volumePercent, SystemState.BgmMasterVolume);
  bgmPitch = pitchPercent;
  if (midiPlaying) {
    ChangeMidiMusicInPlace(*this, pitchPercent, startMs);
  } else {
    // A start position of 0 leaves the music where it is.
    if (startMs != 0) {
      platform::StopSound(bgmHandle);
      platform::SetSoundPositionMs(bgmHandle, startMs);
      platform::PlaySound(bgmHandle, platform::SoundPlayType::kLoop, false);
    }
    // Scales the stored base frequency, not the current one, so repeated changes do not add up:
    // 44100 at 150 percent gives 66150, and 100 percent brings back 44100.
    platform::SetSoundFrequency(bgmHandle, sound_levels::ScaledFrequency(baseFrequency[bgmHandle], pitchPercent));
  }
  // The record keeps the percent: a load or reset scales it by the master volume again.
  SystemState.CurrentBgmVolume = volumePercent;
  SystemState.CurrentBgmPitch = bgmPitch;
}

// The background counterpart of ChangeMusicInPlace, with neither a MIDI branch nor a start
// position: only volume and pitch change. The old volume is again saved before the new target
// replaces it.
void Game_Sound::ChangeBackgroundInPlace(int32_t frames, int32_t volumePercent, int32_t pitchPercent) {
  bgsFadeLeft = bgsFadeTotal = InPlaceFadeTotal(frames);
  bgsFadeInFrom = bgsFadeOutFrom = bgsVolume;
  bgsVolume = sound_levels::Target(volumePercent, SystemState.BgsMasterVolume);
  bgsPitch = pitchPercent;
  platform::SetSoundFrequency(bgsHandle, sound_levels::ScaledFrequency(baseFrequency[bgsHandle], pitchPercent));
  SystemState.CurrentBgsVolume = volumePercent;
  SystemState.CurrentBgsPitch = bgsPitch;
}
