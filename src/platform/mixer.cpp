// The mixer: on SDL's audio thread with a device, driven by the clock without one.

#include "platform/internal/mixer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/clock.h"
#include "platform/internal/event_hub.h"
#include "platform/internal/file_writing.h"
#include "platform/internal/kit_state.h"
#include "platform/presentation.h"

namespace platform::sound_internal {
namespace {

constexpr int kDeviceBufferFrames = 1024;
// After a longer stall the clock-driven mixer skips ahead rather than catching up.
constexpr int64_t kMaxCatchUpUs = 1'000'000;

void AudioCallback(void* user, Uint8* stream, int length) {
  auto* mixer = static_cast<Mixer*>(user);
  std::lock_guard<std::mutex> hold(mixer->lock);
  MixLocked(*mixer, reinterpret_cast<float*>(stream), length / static_cast<int>(2 * sizeof(float)));
}

// ZELT_AUDIO_PEAKS: one line "<flip> <loudest sample in thousandths>" for each frame
// the mixer ran without a device, so that a test of the whole program can tell
// whether anything was heard. The file is opened on the first line and never closed.
void WritePeakLine(float peak) {
  static std::FILE* file = [] {
    const std::string& path = internal::Harness().audio_peaks_path;
    return path.empty() ? nullptr : internal::OpenStreamForWriting(path);
  }();
  if (!file) return;
  std::fprintf(file, "%lld %ld\n", static_cast<long long>(FlipCount()), std::lround(peak * 1000.0f));
  std::fflush(file);
}

// Runs the mixer as far as the clock has gone since it started.
void AdvanceByClock(Mixer& mixer) {
  std::lock_guard<std::mutex> hold(mixer.lock);
  if (mixer.device_open) return;
  int64_t now = GetNowHiPerformanceCount();
  if (mixer.clock_origin_us < 0 || now - mixer.clock_origin_us < 0) {
    mixer.clock_origin_us = now;
    mixer.clock_frames = 0;
    return;
  }
  int64_t target = (now - mixer.clock_origin_us) * kMixRate / 1'000'000;
  int64_t due = target - mixer.clock_frames;
  if (due > kMixRate * kMaxCatchUpUs / 1'000'000) {
    mixer.clock_origin_us = now;
    mixer.clock_frames = 0;
    return;
  }
  if (due <= 0) return;
  // With nothing to play the frames are silence: the clock moves on without mixing them.
  bool any_playing = false;
  mixer.voices.ForEach([&](int, SoundVoice& voice) { any_playing = any_playing || voice.playing(); });
  if (!any_playing && !mixer.extra_source) {
    mixer.clock_frames += due;
    WritePeakLine(0.0f);
    return;
  }
  std::vector<float> scratch(2 * kDeviceBufferFrames);
  float peak = 0.0f;
  while (due > 0) {
    int n = static_cast<int>(std::min<int64_t>(due, kDeviceBufferFrames));
    MixLocked(mixer, scratch.data(), n);
    for (int i = 0; i < 2 * n; ++i) peak = std::max(peak, std::abs(scratch[static_cast<size_t>(i)]));
    due -= n;
    mixer.clock_frames += n;
  }
  WritePeakLine(peak);
}

}  // namespace

float VolumeGain(SoundVolumeCurve curve, int volume) {
  float v = static_cast<float>(std::clamp(volume, 0, 255)) / 255.0f;
  return curve == SoundVolumeCurve::kOld ? v : v * v;
}

void MixLocked(Mixer& mixer, float* out, int frames) {
  std::fill(out, out + 2 * frames, 0.0f);
  mixer.voices.ForEach([&](int, SoundVoice& voice) {
    if (voice.playing()) voice.MixInto(out, frames, kMixRate, VolumeGain(mixer.curve, voice.volume()));
  });
  if (mixer.extra_source) mixer.extra_source(out, frames);
  for (int i = 0; i < 2 * frames; ++i) out[i] = std::isfinite(out[i]) ? std::clamp(out[i], -1.0f, 1.0f) : 0.0f;
}

void LogLocked(Mixer& mixer, std::string line) {
  if (!mixer.logging) return;
  if (mixer.log.size() >= kMaxLogLines) mixer.log.erase(mixer.log.begin());
  mixer.log.push_back(std::move(line));
}

bool OpenDevice(Mixer& mixer) {
  if (mixer.device_open) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = kMixRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = kDeviceBufferFrames;
  want.callback = AudioCallback;
  want.userdata = &mixer;
  SDL_AudioSpec have{};
  // SDL converts to whatever the device wants, so the mixer always sees this format.
  SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  mixer.device = id;
  mixer.device_open = true;
  mixer.logging = false;
  SDL_PauseAudioDevice(id, 0);
  return true;
}

void CloseDevice(Mixer& mixer) {
  if (!mixer.device_open) return;
  // Closing waits for the callback, which takes the lock: do it without the lock.
  SDL_CloseAudioDevice(mixer.device);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  mixer.device_open = false;
  mixer.device = 0;
  mixer.clock_origin_us = -1;
}

Mixer& TheMixer() {
  static Mixer* mixer = [] {
    auto* m = new Mixer;
    if (!internal::Harness().audio_null && !OpenDevice(*m)) {
      std::fprintf(stderr, "Game: no audio device (%s); sound runs silently\n", SDL_GetError());
    }
    m->logging = !m->device_open;
    internal::AddMessageHook([m] { AdvanceByClock(*m); });
    return m;
  }();
  return *mixer;
}

}  // namespace platform::sound_internal
