#pragma once
// Decoding of the sound formats the mixer plays. Internal to the platform's sound files.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform::sound_internal {

enum class SoundCodec { kPcm, kVorbis, kOpus };

// Loop tags read from the file; -1 when absent.
struct LoopTags {
  int64_t start = -1;
  int64_t length = -1;
};

// What a load produced; shared by a sound and its duplicates, never changed after load.
struct SoundData {
  SoundCodec codec = SoundCodec::kPcm;
  int rate = 0;          // the file's own samples per second
  int channels = 0;      // 1 or 2: further channels are dropped at decoding
  int64_t frames = 0;    // length in samples per channel
  std::vector<uint8_t> image;  // the compressed file, for codecs decoded while playing
  std::vector<int16_t> pcm;    // interleaved, when decoded at load (codec kPcm)
  LoopTags tags;
};

// Reads interleaved float frames (SoundData::channels per frame) from one position.
class SoundDecoder {
 public:
  virtual ~SoundDecoder() = default;
  // Up to max_frames; fewer only at the end of the data (0 there).
  virtual int Read(float* out, int max_frames) = 0;
  // Moves to a frame within [0, frames]; false when the data cannot seek there.
  virtual bool Seek(int64_t frame) = 0;
};

// Parses a file image; nullptr when it is no sound this mixer plays. `decode` asks for
// the whole sound decoded at load; very long sounds stay compressed all the same, so
// that a small hostile file cannot make us hold gigabytes.
std::shared_ptr<const SoundData> ParseSound(const void* image, size_t size, bool decode);

// A decoder positioned at frame 0, or nullptr when the data cannot be opened.
std::unique_ptr<SoundDecoder> OpenDecoder(const std::shared_ptr<const SoundData>& data);

// Per-format parts (sound_wav_reader.cpp, sound_vorbis_decoder.cpp, sound_opus_decoder.cpp).
bool IsWav(const uint8_t* bytes, size_t size);
std::shared_ptr<SoundData> ParseWav(const uint8_t* bytes, size_t size);
std::shared_ptr<SoundData> ParseVorbis(const uint8_t* bytes, size_t size);
std::shared_ptr<SoundData> ParseOpus(const uint8_t* bytes, size_t size);
std::unique_ptr<SoundDecoder> OpenVorbisDecoder(const std::shared_ptr<const SoundData>& data);
std::unique_ptr<SoundDecoder> OpenOpusDecoder(const std::shared_ptr<const SoundData>& data);

// Longest sound decoded at load, in int16 samples (all channels): 16M samples is a
// little over three minutes of 44.1 kHz stereo, far beyond any sound effect.
inline constexpr size_t kMaxDecodedSamples = size_t{16} << 20;

// Parses the decimal value of a "LOOPSTART=..." style tag; -1 when it has no digits.
int64_t ParseTagNumber(const char* text, size_t length);

}  // namespace platform::sound_internal
