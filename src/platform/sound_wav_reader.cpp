// RIFF WAVE with 8- or 16-bit PCM. Other encodings are refused.

#include <algorithm>
#include <cstring>

#include "platform/internal/sound_decoder.h"

namespace platform::sound_internal {
namespace {

// Converts a whole WAVE file to 16-bit samples at parse time, so the file's bytes aren't needed
// afterwards. ParseWav walks the chunks, gathers the format and the first data chunk in whichever
// order they come, checks them and then converts. It doesn't test the file signature itself; IsWav
// does that. Files with more than two channels keep their first two.
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 384000;

uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24; }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

struct Format {
  uint16_t tag = 0;
  int channels = 0;
  int rate = 0;
  int bits = 0;
  bool found = false;
};

bool ReadFormat(const uint8_t* p, size_t size, Format* f) {
  if (size < 16) return false;
  f->tag = U16(p);
  f->channels = U16(p + 2);
  // A rate beyond the int range is capped rather than allowed to turn negative; ParseWav then
  // refuses it as above kMaxRate.
  f->rate = static_cast<int>(std::min<uint32_t>(U32(p + 4), 0x7FFFFFFF));
  f->bits = U16(p + 14);
  // The extensible header names the real encoding in its sub-format GUID.
  if (f->tag == kFormatExtensible && size >= 26) f->tag = U16(p + 24);
  f->found = true;
  return true;
}

}  // namespace

bool IsWav(const uint8_t* bytes, size_t size) {
  return size >= 12 && std::memcmp(bytes, "RIFF", 4) == 0 && std::memcmp(bytes + 8, "WAVE", 4) == 0;
}

std::shared_ptr<SoundData> ParseWav(const uint8_t* bytes, size_t size) {
  Format fmt;
  const uint8_t* samples = nullptr;
  size_t sample_bytes = 0;
  // Chunks start after the 12 bytes that IsWav looks at. A shorter input skips the loop and is
  // refused for want of a format.
  size_t pos = 12;
  while (pos + 8 <= size) {
    const uint8_t* chunk = bytes + pos;
    size_t length = U32(chunk + 4);
    size_t available = size - pos - 8;
    // A truncated last chunk is read as far as it goes: files cut short still play.
    size_t body = std::min(length, available);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (!ReadFormat(chunk + 8, body, &fmt)) return nullptr;
    } else if (std::memcmp(chunk, "data", 4) == 0 && !samples) {
      samples = chunk + 8;
      sample_bytes = body;
    }
    if (length > available) break;
    // Chunks are padded to an even size: a length of 5 moves on by 8 + 5 + 1 = 14 bytes.
    pos += 8 + length + (length & 1);
  }
  if (!fmt.found || !samples || fmt.tag != kFormatPcm) return nullptr;
  if (fmt.bits != 8 && fmt.bits != 16) return nullptr;
  if (fmt.channels < 1 || fmt.channels > 16 || fmt.rate < kMinRate || fmt.rate > kMaxRate) {
    return nullptr;
  }
  const int in_ch = fmt.channels;
  const int bytes_per_frame = in_ch * fmt.bits / 8;
  auto data = std::make_shared<SoundData>();
  data->codec = SoundCodec::kPcm;
  data->rate = fmt.rate;
  data->channels = std::min(in_ch, 2);
  // The division drops an incomplete last frame: 10 bytes of 16-bit stereo give 2 frames.
  data->frames = static_cast<int64_t>(sample_bytes / bytes_per_frame);
  data->pcm.resize(static_cast<size_t>(data->frames) * data->channels);
  int16_t* out = data->pcm.data();
  for (int64_t f = 0; f < data->frames; ++f) {
    const uint8_t* frame = samples + f * bytes_per_frame;
    // 8-bit samples are unsigned around 128, so 0 becomes -32768 and 255 becomes 32512; 16-bit
    // ones are already signed.
    for (int c = 0; c < data->channels; ++c) {
      *out++ = fmt.bits == 8 ? static_cast<int16_t>((frame[c] - 128) << 8)
                             : static_cast<int16_t>(U16(frame + 2 * c));
    }
  }
  return data;
}

}  // namespace platform::sound_internal
