// Ogg Opus through opusfile: always 48 kHz, mixed down to stereo by the library.

#include <opus/opusfile.h>

#include <algorithm>

#include "platform/internal/sound_decoder.h"

namespace platform::sound_internal {
namespace {

// Turns an Ogg Opus file in memory into a SoundData and opens decoders on it. ParseOpus copies the
// bytes first, then opens the copy for a moment to read its length and loop tags. OpenOpusDecoder
// opens another handle on the same image, so two decoders of one sound keep separate positions.
// The handles read the image in place, so it must neither change nor go away while one is open.
constexpr int kOpusRate = 48000;

struct OpusFileCloser {
  void operator()(OggOpusFile* f) const { op_free(f); }
};
using OpusFilePtr = std::unique_ptr<OggOpusFile, OpusFileCloser>;

OpusFilePtr OpenMemory(const std::vector<uint8_t>& image) {
  int error = 0;
  return OpusFilePtr(op_open_memory(image.data(), image.size(), &error));
}

class OpusDecoder final : public SoundDecoder {
 public:
  OpusDecoder(std::shared_ptr<const SoundData> data, OpusFilePtr file)
      : data_(std::move(data)), file_(std::move(file)) {}

  int Read(float* out, int max_frames) override {
    int done = 0;
    int failures = 0;
    while (done < max_frames) {
      // The capacity is counted in floats but the result in frames, so only the arguments are
      // doubled. Holes are counted per call: fifteen are skipped, and the sixteenth, like an end
      // or error, returns what was decoded so far.
      int got = op_read_float_stereo(file_.get(), out + done * 2, (max_frames - done) * 2);
      if (got == OP_HOLE && ++failures < 16) continue;  // skip a gap, but not forever
      if (got <= 0) break;
      done += got;
    }
    return done;
  }

  bool Seek(int64_t frame) override { return op_pcm_seek(file_.get(), frame) == 0; }

 private:
  std::shared_ptr<const SoundData> data_;  // opusfile reads the image in place
  OpusFilePtr file_;
};

void ReadLoopTags(const OpusTags* tags, LoopTags* out) {
  if (!tags) return;
  for (int i = 0; i < tags->comments; ++i) {
    const char* text = tags->user_comments[i];
    size_t length = static_cast<size_t>(std::max(0, tags->comment_lengths[i]));
    // A match covers the name and its '=', without regard to case, so the value starts at 9 + 1 =
    // 10. A tag with nothing behind the '=' is passed over.
    if (opus_tagncompare("LOOPSTART", 9, text) == 0 && length > 10) {
      out->start = ParseTagNumber(text + 10, length - 10);
    } else if (opus_tagncompare("LOOPLENGTH", 10, text) == 0 && length > 11) {
      out->length = ParseTagNumber(text + 11, length - 11);
    }
  }
}

}  // namespace

std::shared_ptr<SoundData> ParseOpus(const uint8_t* bytes, size_t size) {
  auto data = std::make_shared<SoundData>();
  data->image.assign(bytes, bytes + size);
  OpusFilePtr file = OpenMemory(data->image);
  if (!file) return nullptr;
  data->codec = SoundCodec::kOpus;
  data->rate = kOpusRate;
  data->channels = 2;
  ogg_int64_t total = op_pcm_total(file.get(), -1);
  data->frames = total > 0 ? total : 0;
  ReadLoopTags(op_tags(file.get(), -1), &data->tags);
  return data;
}

std::unique_ptr<SoundDecoder> OpenOpusDecoder(const std::shared_ptr<const SoundData>& data) {
  OpusFilePtr file = OpenMemory(data->image);
  if (!file) return nullptr;
  return std::make_unique<OpusDecoder>(data, std::move(file));
}

}  // namespace platform::sound_internal
