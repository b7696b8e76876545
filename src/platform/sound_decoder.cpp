// Choosing the decoder for a file image, and decoding whole sounds at load.

#include "platform/internal/sound_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::sound_internal {
namespace {

// Reads samples that stay in the shared SoundData, so several decoders can run over one sound,
// each with its own position. The shared pointer keeps the samples alive.
class PcmDecoder final : public SoundDecoder {
 public:
  explicit PcmDecoder(std::shared_ptr<const SoundData> data) : data_(std::move(data)) {}

  int Read(float* out, int max_frames) override {
    const int ch = data_->channels;
    // Counts frames, not single samples: out needs room for max_frames times the channel count. At
    // the end nothing is left and the result is 0.
    int64_t n = std::min<int64_t>(max_frames, data_->frames - pos_);
    if (n <= 0) return 0;
    const int16_t* src = data_->pcm.data() + pos_ * ch;
    for (int64_t i = 0; i < n * ch; ++i) out[i] = src[i] * (1.0f / 32768.0f);
    pos_ += n;
    return static_cast<int>(n);
  }

  bool Seek(int64_t frame) override {
    // Seeking to exactly the end is allowed; the next Read then returns 0.
    if (frame < 0 || frame > data_->frames) return false;
    pos_ = frame;
    return true;
  }

 private:
  std::shared_ptr<const SoundData> data_;
  int64_t pos_ = 0;
};

int16_t ToInt16(float v) {
  if (!std::isfinite(v)) return 0;  // damaged streams can decode to anything
  // 0.5 becomes 16384, while 1.0 becomes 32768 and is clamped to 32767.
  float s = std::nearbyint(v * 32768.0f);
  return static_cast<int16_t>(std::clamp(s, -32768.0f, 32767.0f));
}

// Decodes the whole sound into data->pcm. False when it is longer than we hold decoded.
bool DecodeWhole(const std::shared_ptr<SoundData>& data) {
  // Until decoding has succeeded data is left untouched, so after a false the caller can still use
  // the compressed image.
  auto decoder = OpenDecoder(data);
  if (!decoder) return false;
  const int ch = data->channels;
  std::vector<int16_t> pcm;
  // The frame count is only a hint here, capped so that a huge one cannot reserve more than the
  // limit.
  pcm.reserve(static_cast<size_t>(std::min<int64_t>(data->frames * ch, kMaxDecodedSamples)));
  std::vector<float> block(4096 * ch);
  for (;;) {
    int got = decoder->Read(block.data(), 4096);
    if (got <= 0) break;
    if (pcm.size() + static_cast<size_t>(got) * ch > kMaxDecodedSamples) return false;
    for (int i = 0; i < got * ch; ++i) pcm.push_back(ToInt16(block[i]));
  }
  decoder.reset();  // it reads the image, which goes next
  data->pcm = std::move(pcm);
  // Replaces the earlier count with what was really decoded.
  data->frames = static_cast<int64_t>(data->pcm.size()) / ch;
  data->image.clear();
  data->image.shrink_to_fit();
  // From now on OpenDecoder picks PcmDecoder for this sound.
  data->codec = SoundCodec::kPcm;
  return true;
}

bool StartsWith(const uint8_t* bytes, size_t size, const char* magic) {
  size_t n = std::strlen(magic);
  return size >= n && std::memcmp(bytes, magic, n) == 0;
}

}  // namespace

// Skips leading blanks and stops at the first non-digit, so " 441x" gives 441. Text without a
// leading number gives -1.
int64_t ParseTagNumber(const char* text, size_t length) {
  size_t i = 0;
  while (i < length && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i == length || text[i] < '0' || text[i] > '9') return -1;
  int64_t v = 0;
  for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i] - '0');
    if (v > (int64_t{1} << 40)) return -1;  // no sound is that long; ignore the tag
  }
  return v;
}

std::shared_ptr<const SoundData> ParseSound(const void* image, size_t size, bool decode) {
  if (!image || size == 0) return nullptr;
  const auto* bytes = static_cast<const uint8_t*>(image);
  std::shared_ptr<SoundData> data;
  if (IsWav(bytes, size)) {
    data = ParseWav(bytes, size);  // PCM is held decoded whatever the storage asks
  } else if (StartsWith(bytes, size, "OggS")) {
    data = ParseVorbis(bytes, size);
    // Both codecs come in Ogg files with the same first bytes, so the second parser is tried when
    // the first refuses.
    if (!data) data = ParseOpus(bytes, size);
    // A sound too long to hold decoded stays compressed and plays from its image. It is dropped
    // only if no decoder opens for it either.
    if (data && decode && !DecodeWhole(data) && !OpenDecoder(data)) data = nullptr;
  }
  // The rate is later used as a divisor when positions are turned into milliseconds, so zero must
  // not get through.
  if (!data || data->channels < 1 || data->channels > 2 || data->rate <= 0) return nullptr;
  return data;
}

std::unique_ptr<SoundDecoder> OpenDecoder(const std::shared_ptr<const SoundData>& data) {
  switch (data->codec) {
    case SoundCodec::kPcm: return std::make_unique<PcmDecoder>(data);
    case SoundCodec::kVorbis: return OpenVorbisDecoder(data);
    case SoundCodec::kOpus: return OpenOpusDecoder(data);
  }
  return nullptr;
}

}  // namespace platform::sound_internal
