// Reading a sound with its loop points and bringing it to the mixer's rate.

#include "platform/internal/sound_voice.h"

#include <algorithm>
#include <cstring>

namespace platform::sound_internal {
namespace {

constexpr int kChunkFrames = 512;
constexpr int kInputFrames = 1024;
constexpr int kMinFrequency = 100;
// Reading much faster than the output would make the resampler's filter very long.
constexpr int kMaxFrequency = 384000;
// Volume changes glide over this many frames: the stepwise fades of the callers would
// otherwise be heard as clicks.
constexpr int kGainRampFrames = 256;

}  // namespace

std::unique_ptr<SoundVoice> SoundVoice::Create(std::shared_ptr<const SoundData> data) {
  auto decoder = OpenDecoder(data);
  if (!decoder) return nullptr;
  return std::unique_ptr<SoundVoice>(new SoundVoice(std::move(data), std::move(decoder)));
}

SoundVoice::SoundVoice(std::shared_ptr<const SoundData> data, std::unique_ptr<SoundDecoder> decoder)
    : data_(std::move(data)), decoder_(std::move(decoder)) {
  SetFrequency(data_->rate);
  in_buf_.resize(static_cast<size_t>(kInputFrames) * data_->channels);
}

SoundVoice::~SoundVoice() {
  if (resampler_) speex_resampler_destroy(resampler_);
}

std::unique_ptr<SoundVoice> SoundVoice::Duplicate() const {
  auto copy = Create(data_);
  if (!copy) return nullptr;
  copy->volume_ = volume_;
  copy->frequency_ = frequency_;
  copy->loop_start_ = loop_start_;
  copy->loop_end_ = loop_end_;
  return copy;
}

void SoundVoice::Play(bool loop, bool from_start) {
  looping_ = loop;
  last_gain_ = -1;  // a start takes its volume at once
  if (from_start) SetPosition(0);
  playing_ = true;
}

void SoundVoice::SetFrequency(int frequency) {
  frequency_ = std::clamp(frequency, kMinFrequency, kMaxFrequency);
}

int64_t SoundVoice::Position() const {
  int64_t waiting = in_count_;
  if (resampled_ && resampler_) waiting += speex_resampler_get_input_latency(resampler_);
  return std::max<int64_t>(0, pos_ - waiting);
}

void SoundVoice::SetPosition(int64_t frame) {
  frame = std::clamp<int64_t>(frame, 0, data_->frames);
  if (!decoder_->Seek(frame)) frame = pos_;  // a damaged stream stays where it is
  pos_ = frame;
  ClearPipeline();
}

void SoundVoice::ClearPipeline() {
  in_count_ = 0;
  source_ended_ = false;
  tail_left_ = -1;
  resampled_ = false;
  if (resampler_) speex_resampler_reset_mem(resampler_);
}

void SoundVoice::Finish() {
  playing_ = false;
  SetPosition(0);  // a sound that ended plays again from the start
}

int SoundVoice::ReadLooped(float* out, int frames) {
  const int ch = data_->channels;
  int done = 0;
  int idle_turns = 0;  // guards against loops that yield nothing
  while (done < frames) {
    int64_t end = data_->frames;
    if (looping_ && loop_end_ > 0 && pos_ <= loop_end_ && loop_end_ < end) end = loop_end_;
    int64_t available = end - pos_;
    int got = 0;
    if (available > 0) {
      got = decoder_->Read(out + static_cast<size_t>(done) * ch,
                           static_cast<int>(std::min<int64_t>(frames - done, available)));
    }
    if (got > 0) {
      pos_ += got;
      done += got;
      idle_turns = 0;
      continue;
    }
    // The end, the jump-back position, or data shorter than its header said.
    if (!looping_ || ++idle_turns > 2) {
      source_ended_ = true;
      break;
    }
    int64_t back = loop_start_ < end ? loop_start_ : 0;
    if (!decoder_->Seek(back)) {
      source_ended_ = true;
      break;
    }
    pos_ = back;
  }
  return done;
}

// Output at the file's own rate: what waits for the resampler comes first.
int SoundVoice::ReadDirect(float* out, int frames) {
  const int ch = data_->channels;
  int from_buffer = std::min(frames, in_count_);
  if (from_buffer > 0) {
    std::memcpy(out, in_buf_.data(), sizeof(float) * from_buffer * ch);
    std::memmove(in_buf_.data(), in_buf_.data() + from_buffer * ch,
                 sizeof(float) * (in_count_ - from_buffer) * ch);
    in_count_ -= from_buffer;
  }
  resampled_ = false;
  if (source_ended_) return from_buffer;
  return from_buffer + ReadLooped(out + from_buffer * ch, frames - from_buffer);
}

int SoundVoice::Resample(float* out, int frames, int out_rate) {
  const int ch = data_->channels;
  if (!resampler_) {
    int error = 0;
    resampler_ = speex_resampler_init(ch, frequency_, out_rate, SPEEX_RESAMPLER_QUALITY_DEFAULT, &error);
    if (!resampler_) return 0;
    resampler_in_rate_ = frequency_;
    resampler_out_rate_ = out_rate;
  } else if (resampler_in_rate_ != frequency_ || resampler_out_rate_ != out_rate) {
    speex_resampler_set_rate(resampler_, frequency_, out_rate);
    resampler_in_rate_ = frequency_;
    resampler_out_rate_ = out_rate;
  }
  if (!resampled_) {
    // Fresh filter state, and no leading silence: output starts with the first input.
    speex_resampler_reset_mem(resampler_);
    speex_resampler_skip_zeros(resampler_);
    resampled_ = true;
  }
  int produced = 0;
  while (produced < frames) {
    if (in_count_ < kInputFrames && !source_ended_) {
      in_count_ += ReadLooped(in_buf_.data() + in_count_ * ch, kInputFrames - in_count_);
    }
    if (in_count_ == 0 && source_ended_) {
      // Push the last samples out of the filter with silence.
      if (tail_left_ < 0) tail_left_ = speex_resampler_get_input_latency(resampler_);
      if (tail_left_ == 0) break;
      int zeros = std::min(tail_left_, kInputFrames);
      std::fill(in_buf_.begin(), in_buf_.begin() + zeros * ch, 0.0f);
      in_count_ = zeros;
      tail_left_ -= zeros;
    }
    spx_uint32_t in_len = static_cast<spx_uint32_t>(in_count_);
    spx_uint32_t out_len = static_cast<spx_uint32_t>(frames - produced);
    speex_resampler_process_interleaved_float(resampler_, in_buf_.data(), &in_len, out + produced * ch, &out_len);
    std::memmove(in_buf_.data(), in_buf_.data() + in_len * ch, sizeof(float) * (in_count_ - in_len) * ch);
    in_count_ -= static_cast<int>(in_len);
    produced += static_cast<int>(out_len);
    if (in_len == 0 && out_len == 0) break;
  }
  return produced;
}

void SoundVoice::MixInto(float* out, int frames, int out_rate, float gain) {
  float block[kChunkFrames * 2];
  const int ch = data_->channels;
  const float from = last_gain_ < 0 ? gain : last_gain_;
  last_gain_ = gain;
  int done = 0;
  while (done < frames && playing_) {
    int want = std::min(frames - done, kChunkFrames);
    int got = frequency_ == out_rate ? ReadDirect(block, want) : Resample(block, want, out_rate);
    float* dst = out + done * 2;
    for (int i = 0; i < got; ++i) {
      int into_ramp = done + i + 1;
      float g = into_ramp >= kGainRampFrames ? gain : from + (gain - from) * into_ramp / kGainRampFrames;
      dst[i * 2] += block[i * ch] * g;
      dst[i * 2 + 1] += block[i * ch + ch - 1] * g;
    }
    done += got;
    if (got < want) Finish();
  }
}

}  // namespace platform::sound_internal
