// The sound-handle calls: each takes the mixer lock for a short time.

#include <algorithm>
#include <string>
#include <vector>

#include "platform/file_source.h"
#include "platform/internal/mixer.h"
#include "platform/sound.h"

namespace platform {
namespace {

using sound_internal::LogLocked;
using sound_internal::Mixer;
using sound_internal::SoundData;
using sound_internal::SoundVoice;
using sound_internal::TheMixer;

std::string Line(const char* op, int handle, int64_t value) {
  return std::string(op) + " " + std::to_string(handle) + " " + std::to_string(value);
}

// Runs f on the voice of a handle under the lock; -1 for a bad handle.
template <class F>
int WithVoice(int handle, F&& f) {
  // The lock is held while f runs, and it is not recursive: f must not call another handle
  // function. For a bad handle f is not called, so a result variable the caller preset keeps its
  // value.
  Mixer& m = TheMixer();
  std::lock_guard<std::mutex> hold(m.lock);
  SoundVoice* voice = m.voices.Get(handle);
  if (!voice) return -1;
  f(m, *voice);
  return 0;
}

// Rounds down: 1500 ms at 44100 gives 66150 frames, and 1 ms gives 44. Negative times count as the
// start.
int64_t MsToFrames(int64_t ms, int rate) {
  if (ms <= 0) return 0;
  if (ms > (int64_t{1} << 40)) ms = int64_t{1} << 40;  // past any end; keeps the product in range
  return ms * rate / 1000;
}

// Names how the sound is held now, so an Ogg file that was decoded at load is reported as "pcm".
const char* CodecName(const SoundData& data) {
  switch (data.codec) {
    case sound_internal::SoundCodec::kVorbis: return "vorbis";
    case sound_internal::SoundCodec::kOpus: return "opus";
    default: return "pcm";
  }
}

}  // namespace

void SetSoundStorage(SoundStorage storage) {
  Mixer& m = TheMixer();
  std::lock_guard<std::mutex> hold(m.lock);
  m.storage = storage;
}

void SetSoundIgnoreLoopTags(bool ignore) {
  Mixer& m = TheMixer();
  std::lock_guard<std::mutex> hold(m.lock);
  m.ignore_loop_tags = ignore;
}

void SetSoundVolumeCurve(SoundVolumeCurve curve) {
  Mixer& m = TheMixer();
  std::lock_guard<std::mutex> hold(m.lock);
  m.curve = curve;
}

int LoadSoundFromMemory(const void* image, size_t size) {
  Mixer& m = TheMixer();
  SoundStorage storage;
  bool ignore_tags;
  {
    // The settings are copied under the lock, which is then released; a change made during
    // decoding affects only later loads.
    std::lock_guard<std::mutex> hold(m.lock);
    storage = m.storage;
    ignore_tags = m.ignore_loop_tags;
  }
  // Decoding can take a while; the mixer keeps playing meanwhile.
  auto data = sound_internal::ParseSound(image, size, storage == SoundStorage::kDecoded);
  auto voice = data ? SoundVoice::Create(data) : nullptr;
  std::lock_guard<std::mutex> hold(m.lock);
  if (!voice) {
    LogLocked(m, "load -1 " + std::to_string(size));
    return -1;
  }
  // A start of 0 is a real loop point, so only negative values are skipped.
  if (!ignore_tags && data->tags.start >= 0) voice->SetLoopStart(data->tags.start);
  if (!ignore_tags && data->tags.length > 0) {
    // The tag gives a length but the voice wants an end position: start 1000 and length 5000 give
    // 6000. Without a start tag the length counts from 0.
    voice->SetLoopEnd(std::max<int64_t>(data->tags.start, 0) + data->tags.length);
  }
  // The loop points are set before this, so the mixer never sees the voice without them. The move
  // empties voice; the log line below reads from data instead.
  int handle = m.voices.Add(std::move(voice));
  LogLocked(m, "load " + std::to_string(handle) + " " + CodecName(*data) + " " +
                   std::to_string(data->rate) + " " + std::to_string(data->frames));
  return handle;
}

int LoadSoundFromPath(std::string_view path) {
  std::vector<uint8_t> bytes;
  // A file that cannot be read returns before the load is logged.
  if (!CurrentFileSource().ReadWhole(path, &bytes)) return -1;
  return LoadSoundFromMemory(bytes.data(), bytes.size());
}

int DuplicateSound(int handle) {
  Mixer& m = TheMixer();
  std::lock_guard<std::mutex> hold(m.lock);
  SoundVoice* voice = m.voices.Get(handle);
  auto copy = voice ? voice->Duplicate() : nullptr;
  int result = copy ? m.voices.Add(std::move(copy)) : -1;
  // Failures are logged too, with -1 as the new handle.
  LogLocked(m, Line("duplicate", handle, result));
  return result;
}

int DeleteSound(int handle) {
  Mixer& m = TheMixer();
  std::lock_guard<std::mutex> hold(m.lock);
  // Logged before the removal and for bad handles as well, so the 0 is not the call's result.
  LogLocked(m, Line("delete", handle, 0));
  return m.voices.Remove(handle) ? 0 : -1;
}

void DeleteAllSounds() {
  Mixer& m = TheMixer();
  std::lock_guard<std::mutex> hold(m.lock);
  LogLocked(m, "delete-all");
  m.voices.Clear();
}

int PlaySound(int handle, SoundPlayType type, bool from_start) {
  return WithVoice(handle, [&](Mixer& m, SoundVoice& v) {
    // Any type other than kLoop plays once.
    v.Play(type == SoundPlayType::kLoop, from_start);
    LogLocked(m, std::string(type == SoundPlayType::kLoop ? "play-loop " : "play-once ") +
                     std::to_string(handle) + (from_start ? " start" : " current"));
  });
}

int StopSound(int handle) {
  return WithVoice(handle, [&](Mixer& m, SoundVoice& v) {
    v.Stop();
    LogLocked(m, Line("stop", handle, 0));
  });
}

int CheckSoundPlaying(int handle) {
  int playing = 0;
  // WithVoice's own result only tells whether the handle was good, so the state comes out through
  // playing.
  if (WithVoice(handle, [&](Mixer&, SoundVoice& v) { playing = v.playing() ? 1 : 0; }) < 0) return -1;
  return playing;
}

int SetSoundVolume(int handle, int volume) {
  return WithVoice(handle, [&](Mixer& m, SoundVoice& v) {
    // 300 is stored as 255 and -5 as 0; the log shows the stored value, not the requested one.
    v.set_volume(std::clamp(volume, 0, 255));
    LogLocked(m, Line("volume", handle, v.volume()));
  });
}

int SetSoundFrequency(int handle, int frequency) {
  // Refused before the handle is looked up, and without a log line.
  if (frequency <= 0 && frequency != -1) return -1;
  return WithVoice(handle, [&](Mixer& m, SoundVoice& v) {
    v.SetFrequency(frequency == -1 ? v.data().rate : frequency);
    LogLocked(m, Line("frequency", handle, v.frequency()));
  });
}

int GetSoundFrequency(int handle) {
  int rate = -1;
  // The file's rate, which SetSoundFrequency does not change; a bad handle leaves the preset -1.
  WithVoice(handle, [&](Mixer&, SoundVoice& v) { rate = v.data().rate; });
  return rate;
}

int SetSoundPositionMs(int handle, int64_t ms) {
  return WithVoice(handle, [&](Mixer& m, SoundVoice& v) {
    // Converted with the file's own rate, so a changed playback frequency does not shift the
    // target. The log keeps the milliseconds as given.
    v.SetPosition(MsToFrames(ms, v.data().rate));
    LogLocked(m, Line("position-ms", handle, ms));
  });
}

int64_t GetSoundPositionMs(int handle) {
  int64_t ms = -1;
  // Multiplying first keeps the precision: 66150 frames at 44100 give 1500 ms. Both conversions
  // round down, so 1 ms becomes 44 frames and those read back as 0 ms.
  WithVoice(handle, [&](Mixer&, SoundVoice& v) { ms = v.Position() * 1000 / v.data().rate; });
  return ms;
}

int64_t GetSoundTotalMs(int handle) {
  int64_t ms = -1;
  WithVoice(handle, [&](Mixer&, SoundVoice& v) { ms = v.data().frames * 1000 / v.data().rate; });
  return ms;
}

int SetSoundLoopStartMs(int handle, int64_t ms) {
  return WithVoice(handle, [&](Mixer& m, SoundVoice& v) {
    // Ends in the same SetLoopStart as the sample version below, which avoids the rounding to
    // whole milliseconds.
    v.SetLoopStart(MsToFrames(ms, v.data().rate));
    LogLocked(m, Line("loop-start-ms", handle, ms));
  });
}

int SetSoundLoopStartSamples(int handle, int64_t samples) {
  return WithVoice(handle, [&](Mixer& m, SoundVoice& v) {
    v.SetLoopStart(samples);
    LogLocked(m, Line("loop-start", handle, samples));
  });
}

int SetSoundLoopEndSamples(int handle, int64_t samples) {
  return WithVoice(handle, [&](Mixer& m, SoundVoice& v) {
    // An absolute position in the file, not a length counted from the loop start.
    v.SetLoopEnd(samples);
    LogLocked(m, Line("loop-end", handle, samples));
  });
}

}  // namespace platform
