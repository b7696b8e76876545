#pragma once
// The mixer shared by sound handles and the MIDI player. Internal to the platform.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/handle_table.h"
#include "platform/sound.h"
#include "platform/internal/sound_voice.h"

namespace platform::sound_internal {

inline constexpr int kMixRate = 44100;
// The operation log keeps this many lines; older ones are dropped.
inline constexpr size_t kMaxLogLines = 4096;

struct Mixer {
  std::mutex lock;
  HandleTable<SoundVoice> voices;
  SoundStorage storage = SoundStorage::kDecoded;
  bool ignore_loop_tags = false;
  SoundVolumeCurve curve = SoundVolumeCurve::kNew;
  // Added after the voices; the MIDI player renders here.
  std::function<void(float* out, int frames)> extra_source;

  bool device_open = false;
  uint32_t device = 0;
  // Without a device the clock decides how far the mixer has run.
  int64_t clock_origin_us = -1;
  int64_t clock_frames = 0;
  bool logging = false;
  std::vector<std::string> log;
};

// The one mixer, created on first use with the device started (or the clock-driven
// mixer when there is none). Never destroyed: the audio thread may outlive statics.
Mixer& TheMixer();

// Mixes `frames` stereo frames into out (overwritten). Call with the lock held.
void MixLocked(Mixer& mixer, float* out, int frames);
// Gain of a volume 0..255 on a curve.
float VolumeGain(SoundVolumeCurve curve, int volume);
// Records one operation when the log is on (no device). Call with the lock held.
void LogLocked(Mixer& mixer, std::string line);

// Starts the audio device (false when none opens) and stops it again, which hands the
// mixer back to the clock. Call without the lock: closing waits for the audio thread.
bool OpenDevice(Mixer& mixer);
void CloseDevice(Mixer& mixer);

}  // namespace platform::sound_internal
