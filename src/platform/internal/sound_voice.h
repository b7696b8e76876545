#pragma once
// One sound handle's playback: position, loop points, frequency and volume over the
// shared data. Touched only under the mixer lock.

#include <speex/speex_resampler.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/internal/sound_decoder.h"

namespace platform::sound_internal {

class SoundVoice {
 public:
  // nullptr when the data cannot be decoded.
  static std::unique_ptr<SoundVoice> Create(std::shared_ptr<const SoundData> data);
  ~SoundVoice();
  // A stopped voice at the start sharing the data, with the same settings.
  std::unique_ptr<SoundVoice> Duplicate() const;

  const SoundData& data() const { return *data_; }

  void Play(bool loop, bool from_start);
  void Stop() { playing_ = false; }
  bool playing() const { return playing_; }

  void set_volume(int volume) { volume_ = volume; }
  int volume() const { return volume_; }
  // Samples per second to read the file at; values are kept within what the resampler
  // handles well.
  void SetFrequency(int frequency);
  int frequency() const { return frequency_; }

  // Position in file samples. The read position is ahead of what is heard by the
  // samples waiting in the resampler; those are taken off.
  int64_t Position() const;
  void SetPosition(int64_t frame);
  void SetLoopStart(int64_t frame) { loop_start_ = frame < 0 ? 0 : frame; }
  void SetLoopEnd(int64_t frame) { loop_end_ = frame < 0 ? 0 : frame; }
  int64_t loop_start() const { return loop_start_; }
  int64_t loop_end() const { return loop_end_; }

  // Adds `frames` stereo frames at out_rate, scaled by gain. Stops at the end of a
  // sound played once.
  void MixInto(float* out, int frames, int out_rate, float gain);

 private:
  SoundVoice(std::shared_ptr<const SoundData> data, std::unique_ptr<SoundDecoder> decoder);
  // File frames with the loop applied; fewer than asked only at the end of the sound.
  int ReadLooped(float* out, int frames);
  int ReadDirect(float* out, int frames);
  int Resample(float* out, int frames, int out_rate);
  void ClearPipeline();
  void Finish();

  std::shared_ptr<const SoundData> data_;
  std::unique_ptr<SoundDecoder> decoder_;
  bool playing_ = false;
  bool looping_ = false;
  int volume_ = 255;
  float last_gain_ = -1;  // gain the last mix ended with; -1 after a start
  int frequency_ = 0;
  int64_t pos_ = 0;  // next file frame the decoder gives
  int64_t loop_start_ = 0;
  int64_t loop_end_ = 0;  // 0: loop at the end

  // Input waiting for the resampler, interleaved in the data's channels.
  std::vector<float> in_buf_;
  int in_count_ = 0;
  bool source_ended_ = false;
  int tail_left_ = -1;  // zero frames still to feed after the end, -1 before the end
  SpeexResamplerState* resampler_ = nullptr;
  int resampler_in_rate_ = 0;
  int resampler_out_rate_ = 0;
  bool resampled_ = false;  // the last block went through the resampler
};

}  // namespace platform::sound_internal
