// Ogg Vorbis through vorbisfile, reading from the sound's file image in memory.

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "platform/internal/sound_decoder.h"

namespace platform::sound_internal {
namespace {

// Reads Ogg Vorbis from a file image through vorbisfile, which sees the image as a stream: the
// callbacks move a cursor over the bytes. ParseVorbis opens the caller's bytes once for rate,
// channels, length and loop tags and then copies them into the SoundData. A VorbisDecoder shares
// that SoundData but has its own cursor, so decoders of one sound don't disturb each other; its
// Open must succeed before Read or Seek.
struct MemoryCursor {
  const uint8_t* bytes = nullptr;
  size_t size = 0;
  size_t pos = 0;
};

// Follows fread: it returns whole items, not bytes, and zero at the end. With 10 bytes left and
// items of 4, two are copied and the cursor moves by 8.
size_t ReadCallback(void* out, size_t size, size_t count, void* source) {
  auto* c = static_cast<MemoryCursor*>(source);
  if (size == 0) return 0;
  size_t items = std::min(count, (c->size - c->pos) / size);
  std::memcpy(out, c->bytes + c->pos, items * size);
  c->pos += items * size;
  return items;
}

int SeekCallback(void* source, ogg_int64_t offset, int whence) {
  auto* c = static_cast<MemoryCursor*>(source);
  ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(c->pos)
                                                                 : static_cast<ogg_int64_t>(c->size);
  ogg_int64_t target = base + offset;
  // A target equal to the size is allowed, since vorbisfile seeks to the end to measure the
  // stream. A refused seek leaves the cursor where it was.
  if (target < 0 || target > static_cast<ogg_int64_t>(c->size)) return -1;
  c->pos = static_cast<size_t>(target);
  return 0;
}

long TellCallback(void* source) { return static_cast<long>(static_cast<MemoryCursor*>(source)->pos); }

// With no close callback, ov_clear leaves the cursor and its bytes alone; OpenFile doesn't own the
// bytes.
constexpr ov_callbacks kCallbacks = {ReadCallback, SeekCallback, nullptr, TellCallback};

// vorbisfile keeps a pointer to the cursor, so both live together and never move.
struct OpenFile {
  MemoryCursor cursor;
  OggVorbis_File vf{};
  bool open = false;

  bool Open(const uint8_t* bytes, size_t size) {
    cursor = {bytes, size, 0};
    open = ov_open_callbacks(&cursor, &vf, nullptr, 0, kCallbacks) == 0;
    return open;
  }
  ~OpenFile() {
    if (open) ov_clear(&vf);
  }
};

class VorbisDecoder final : public SoundDecoder {
 public:
  explicit VorbisDecoder(std::shared_ptr<const SoundData> data) : data_(std::move(data)) {}
  bool Open() { return file_.Open(data_->image.data(), data_->image.size()); }

  int Read(float* out, int max_frames) override {
    const int ch = data_->channels;
    int done = 0;
    while (done < max_frames) {
      float** pcm = nullptr;
      int link = 0;
      long got = ov_read_float(&file_.vf, &pcm, max_frames - done, &link);
      if (got == OV_HOLE) continue;  // a gap in the stream: skip it and read on
      if (got <= 0) break;
      vorbis_info* info = ov_info(&file_.vf, link);
      int link_ch = info ? info->channels : 1;
      for (long i = 0; i < got; ++i) {
        // A chained file may change its channel count between links, while the output keeps the
        // count found by ParseVorbis. With stereo output a mono link goes to both sides, since
        // min(1, 0) is 0; channels beyond the second are dropped.
        for (int c = 0; c < ch; ++c) out[(done + i) * ch + c] = pcm[std::min(c, link_ch - 1)][i];
      }
      done += static_cast<int>(got);
    }
    return done;
  }

  bool Seek(int64_t frame) override { return ov_pcm_seek(&file_.vf, frame) == 0; }

 private:
  std::shared_ptr<const SoundData> data_;
  OpenFile file_;
};

void ReadLoopTags(vorbis_comment* vc, LoopTags* tags) {
  if (!vc) return;
  for (int i = 0; i < vc->comments; ++i) {
    const char* text = vc->user_comments[i];
    size_t length = static_cast<size_t>(std::max(0, vc->comment_lengths[i]));
    // The length is tested first, so the compare stays inside the comment, and at least one
    // character must follow the '='.
    if (length > 10 && strncasecmp(text, "LOOPSTART=", 10) == 0) {
      tags->start = ParseTagNumber(text + 10, length - 10);
    } else if (length > 11 && strncasecmp(text, "LOOPLENGTH=", 11) == 0) {
      tags->length = ParseTagNumber(text + 11, length - 11);
    }
  }
}

}  // namespace

std::shared_ptr<SoundData> ParseVorbis(const uint8_t* bytes, size_t size) {
  OpenFile file;
  if (!file.Open(bytes, size)) return nullptr;
  vorbis_info* info = ov_info(&file.vf, -1);
  if (!info || info->channels < 1 || info->rate <= 0 || info->rate > 384000) return nullptr;
  auto data = std::make_shared<SoundData>();
  data->codec = SoundCodec::kVorbis;
  data->rate = static_cast<int>(info->rate);
  data->channels = std::min(info->channels, 2);
  ogg_int64_t total = ov_pcm_total(&file.vf, -1);
  data->frames = total > 0 ? total : 0;
  ReadLoopTags(ov_comment(&file.vf, -1), &data->tags);
  data->image.assign(bytes, bytes + size);
  return data;
}

std::unique_ptr<SoundDecoder> OpenVorbisDecoder(const std::shared_ptr<const SoundData>& data) {
  auto decoder = std::make_unique<VorbisDecoder>(data);
  if (!decoder->Open()) return nullptr;
  return decoder;
}

}  // namespace platform::sound_internal
