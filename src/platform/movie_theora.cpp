// Ogg Theora movies: demultiplexing with libogg, decoding with libtheora, the optional
// Vorbis track written out again as a sound file of its own.
#include "platform/internal/movie_theora.h"

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/internal/image_codecs.h"
#include "platform/internal/shared_library.h"

namespace platform::internal {

namespace {

// Decoding more frames than this to reach one is not worth it: the nearest keyframe
// before it is decoded from instead, also when it lies ahead of the decoder.
constexpr int kMaxFramesToDecodeForward = 4;

// One logical stream of the container, found by its serial number. Its kind is settled by its
// first packet and then kept for the rest of the data.
struct Stream {
  ogg_stream_state state{};
  enum Kind { kUnknown, kTheora, kVorbis, kOther } kind = kUnknown;
  bool open = false;
};

// The bytes are copied because `op.packet` points into libogg's own buffer, which the next page or
// packet call may overwrite.
MoviePacket Copy(const ogg_packet& op) {
  MoviePacket p;
  p.bytes.assign(op.packet, op.packet + op.bytes);
  p.granulepos = op.granulepos;
  p.bos = op.b_o_s != 0;
  p.eos = op.e_o_s != 0;
  p.packetno = op.packetno;
  return p;
}

// Tells a stream by its identification header: a type byte, then the codec's six-letter name.
// Shorter packets are refused before any byte is read.
Stream::Kind KindOf(const ogg_packet& op) {
  if (op.bytes >= 7 && op.packet[0] == 0x80 && std::memcmp(op.packet + 1, "theora", 6) == 0) return Stream::kTheora;
  if (op.bytes >= 7 && op.packet[0] == 0x01 && std::memcmp(op.packet + 1, "vorbis", 6) == 0) return Stream::kVorbis;
  return Stream::kOther;
}

// The packets of the first Theora and the first Vorbis stream, in order.
void Demultiplex(const uint8_t* data, size_t size, std::vector<MoviePacket>* video, std::vector<MoviePacket>* sound) {
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  std::map<int, Stream> streams;
  bool have_video = false, have_sound = false;
  // The whole file goes in as one block, so a later 0 from `ogg_sync_pageout` means the end of the
  // data, not a wait for more.
  char* buffer = ogg_sync_buffer(&sync, static_cast<long>(size));
  if (buffer != nullptr) {
    std::memcpy(buffer, data, size);
    ogg_sync_wrote(&sync, static_cast<long>(size));
  }
  ogg_page page;
  for (;;) {
    const int got = ogg_sync_pageout(&sync, &page);
    if (got == 0) break;
    if (got < 0) continue;  // skipped bytes; the next page is searched for
    // The map creates a stream at its first page and never moves it afterwards, so this reference
    // and the libogg state inside stay put while other streams are added.
    Stream& stream = streams[ogg_page_serialno(&page)];
    if (!stream.open) {
      ogg_stream_init(&stream.state, ogg_page_serialno(&page));
      stream.open = true;
    }
    if (ogg_stream_pagein(&stream.state, &page) != 0) continue;
    ogg_packet op;
    // One page can complete several packets or none. A negative result marks a gap in the data,
    // and reading goes on with the packet after it.
    for (;;) {
      const int out = ogg_stream_packetout(&stream.state, &op);
      if (out == 0) break;
      if (out < 0) continue;
      if (stream.kind == Stream::kUnknown) {
        stream.kind = KindOf(op);
        // A second Theora or Vorbis stream becomes `kOther`, so its packets are dropped instead of
        // being mixed into the first one's.
        if (stream.kind == Stream::kTheora && have_video) stream.kind = Stream::kOther;
        if (stream.kind == Stream::kVorbis && have_sound) stream.kind = Stream::kOther;
        have_video = have_video || stream.kind == Stream::kTheora;
        have_sound = have_sound || stream.kind == Stream::kVorbis;
      }
      if (stream.kind == Stream::kTheora) video->push_back(Copy(op));
      if (stream.kind == Stream::kVorbis) sound->push_back(Copy(op));
    }
  }
  for (auto& [serial, stream] : streams) {
    if (stream.open) ogg_stream_clear(&stream.state);
  }
  ogg_sync_clear(&sync);
}

// A view, not a copy: the result points into `p.bytes`, so `p` must outlive it and stay unchanged
// while libogg or libtheora reads it.
ogg_packet AsOgg(MoviePacket& p) {
  ogg_packet op{};
  op.packet = p.bytes.data();
  op.bytes = static_cast<long>(p.bytes.size());
  op.b_o_s = p.bos ? 1 : 0;
  op.e_o_s = p.eos ? 1 : 0;
  op.granulepos = p.granulepos;
  op.packetno = p.packetno;
  return op;
}

void AppendPage(const ogg_page& page, std::vector<uint8_t>* out) {
  out->insert(out->end(), page.header, page.header + page.header_len);
  out->insert(out->end(), page.body, page.body + page.body_len);
}

// The sound track as an Ogg Vorbis file of its own: the headers on their own pages,
// then pages ending where the movie's pages ended (at packets with a granule position).
std::vector<uint8_t> SoundFile(std::vector<MoviePacket>& packets) {
  std::vector<uint8_t> file;
  // Vorbis needs three header packets before any audio, so fewer than four packets hold no sound.
  // The empty result means there is no sound track.
  if (packets.size() < 4) return file;
  ogg_stream_state stream;
  ogg_stream_init(&stream, 1);
  ogg_page page;
  for (size_t i = 0; i < packets.size(); ++i) {
    ogg_packet op = AsOgg(packets[i]);
    // The flags and packet numbers are set anew from the position in the list, so the file is
    // complete in itself whatever the movie's packets said.
    op.b_o_s = i == 0 ? 1 : 0;
    op.e_o_s = i + 1 == packets.size() ? 1 : 0;
    op.packetno = static_cast<int64_t>(i);
    // With position 0 the headers pass the test below, so each is flushed at once and audio starts
    // on a fresh page. Audio packets with -1 wait for the next one that has a position.
    if (i < 3) op.granulepos = 0;
    ogg_stream_packetin(&stream, &op);
    if (i == 0 || i == 2 || op.granulepos != -1 || op.e_o_s != 0) {
      while (ogg_stream_flush(&stream, &page) != 0) AppendPage(page, &file);
    }
  }
  while (ogg_stream_flush(&stream, &page) != 0) AppendPage(page, &file);
  ogg_stream_clear(&stream);
  return file;
}

// Function pointers filled in at run time. `decltype` takes their types from the header without
// needing the library when linking.
struct TheoraLibrary {
  decltype(&::th_info_init) th_info_init;
  decltype(&::th_info_clear) th_info_clear;
  decltype(&::th_comment_init) th_comment_init;
  decltype(&::th_comment_clear) th_comment_clear;
  decltype(&::th_decode_headerin) th_decode_headerin;
  decltype(&::th_setup_free) th_setup_free;
  decltype(&::th_packet_iskeyframe) th_packet_iskeyframe;
  decltype(&::th_decode_alloc) th_decode_alloc;
  decltype(&::th_decode_free) th_decode_free;
  decltype(&::th_decode_packetin) th_decode_packetin;
  decltype(&::th_decode_ycbcr_out) th_decode_ycbcr_out;
};

// Opened with the first movie; nullptr when the library or a function is missing.
const TheoraLibrary* Theora() {
  return BindOnce<TheoraLibrary>("libtheoradec.so.1", [](const SharedLibrary& library, TheoraLibrary& f) {
#define BIND(name) library.Bind(f.name, #name)
    return BIND(th_info_init) && BIND(th_info_clear) && BIND(th_comment_init) && BIND(th_comment_clear) &&
           BIND(th_decode_headerin) && BIND(th_setup_free) && BIND(th_packet_iskeyframe) && BIND(th_decode_alloc) &&
           BIND(th_decode_free) && BIND(th_decode_packetin) && BIND(th_decode_ycbcr_out);
#undef BIND
  });
}

// The colour sums can leave the byte range: luma 255 with neutral chroma gives (298 * 239 + 128)
// >> 8 = 278, which must become 255 and not wrap to 22.
uint8_t Clamp8(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

}  // namespace

bool IsOggData(const uint8_t* data, size_t size) { return size >= 4 && std::memcmp(data, "OggS", 4) == 0; }

// Reads the headers, checks the sizes, then keeps every remaining video packet in memory for
// `Decode`. On an early return the destructor releases whatever the movie already holds.
std::unique_ptr<TheoraMovie> TheoraMovie::Open(const uint8_t* data, size_t size) {
  if (!Theora()) return nullptr;
  std::vector<MoviePacket> video, sound;
  Demultiplex(data, size, &video, &sound);
  std::unique_ptr<TheoraMovie> movie(new TheoraMovie());
  movie->info_ = new th_info;
  movie->comment_ = new th_comment;
  // Both structs are initialised before the first return below, since the destructor clears them
  // as soon as the pointers are set.
  Theora()->th_info_init(static_cast<th_info*>(movie->info_));
  Theora()->th_comment_init(static_cast<th_comment*>(movie->comment_));
  th_setup_info* setup = nullptr;
  size_t next = 0;
  for (; next < video.size(); ++next) {
    ogg_packet op = AsOgg(video[next]);
    const int result = Theora()->th_decode_headerin(static_cast<th_info*>(movie->info_), static_cast<th_comment*>(movie->comment_),
                                          &setup, &op);
    if (result < 0) {
      // The movie does not own `setup` yet, so its destructor would not free it here.
      if (setup != nullptr) Theora()->th_setup_free(setup);
      return nullptr;
    }
    if (result == 0) break;  // the first video packet
    movie->headers_.push_back(std::move(video[next]));
  }
  // Kept for the movie's whole life, because each restart of the decoder needs the setup again.
  movie->setup_ = setup;
  const th_info& info = *static_cast<th_info*>(movie->info_);
  // Without setup data the headers were incomplete. A zero frame rate would divide by zero in the
  // frame time below.
  if (setup == nullptr || info.fps_numerator == 0 || info.fps_denominator == 0) return nullptr;
  // The visible picture must lie inside the coded frame, or `Convert` would read past the planes.
  // The sums are 64-bit because two large 32-bit values could wrap and pass.
  if (!ImageSizeAllowed(info.frame_width, info.frame_height) || info.pic_width == 0 || info.pic_height == 0 ||
      int64_t{info.pic_x} + info.pic_width > info.frame_width ||
      int64_t{info.pic_y} + info.pic_height > info.frame_height) {
    return nullptr;
  }
  movie->width_ = static_cast<int>(info.pic_width);
  movie->height_ = static_cast<int>(info.pic_height);
  // Rounded down: 30000/1001 frames a second gives 1000000 * 1001 / 30000 = 33366. Rates above a
  // million would give 0, so 1 is the least.
  movie->frame_us_ = std::max<int64_t>(1, int64_t{1000000} * info.fps_denominator / info.fps_numerator);
  for (; next < video.size(); ++next) {
    ogg_packet op = AsOgg(video[next]);
    // `keyframes_` and `frames_` share one index. The packet is examined before the next line
    // moves its bytes away.
    movie->keyframes_.push_back(Theora()->th_packet_iskeyframe(&op) == 1);
    movie->frames_.push_back(std::move(video[next]));
  }
  if (movie->frames_.empty() || !movie->StartDecoder()) return nullptr;
  movie->sound_file_ = SoundFile(sound);
  return movie;
}

// Also runs for a movie that failed halfway through `Open`, hence the null checks. The clear calls
// free what the structs point to, so they come before the structs are deleted.
TheoraMovie::~TheoraMovie() {
  if (decoder_ != nullptr) Theora()->th_decode_free(static_cast<th_dec_ctx*>(decoder_));
  if (setup_ != nullptr) Theora()->th_setup_free(static_cast<th_setup_info*>(setup_));
  if (comment_ != nullptr) Theora()->th_comment_clear(static_cast<th_comment*>(comment_));
  if (info_ != nullptr) Theora()->th_info_clear(static_cast<th_info*>(info_));
  delete static_cast<th_comment*>(comment_);
  delete static_cast<th_info*>(info_);
}

// Replaces the decoder with a fresh one that has seen no frame, which `decoded_` = -1 records. A
// fresh decoder must be fed a keyframe first.
bool TheoraMovie::StartDecoder() {
  if (decoder_ != nullptr) Theora()->th_decode_free(static_cast<th_dec_ctx*>(decoder_));
  decoder_ = Theora()->th_decode_alloc(static_cast<th_info*>(info_), static_cast<th_setup_info*>(setup_));
  decoded_ = -1;
  return decoder_ != nullptr;
}

// Brings the decoder to `frame` by feeding every packet between, since delta frames build on
// earlier ones. `decoded_` is the last frame fed in.
bool TheoraMovie::Decode(int frame) {
  if (frame < decoded_ || frame - decoded_ > kMaxFramesToDecodeForward) {
    int key = frame;
    while (key > 0 && !keyframes_[key]) --key;
    // With the decoder at 10 and frame 20 wanted, a keyframe at 16 restarts it and 16 to 20 are
    // decoded. A keyframe at 8 gains nothing, so decoding goes on from 11.
    if (key > decoded_ || frame < decoded_) {
      if (!StartDecoder()) return false;
      // Set after `StartDecoder`, which resets it to -1, so that the loop below begins with the
      // keyframe itself.
      decoded_ = key - 1;
    }
  }
  bool any = false;
  while (decoded_ < frame) {
    ++decoded_;
    ogg_packet op = AsOgg(frames_[decoded_]);
    ogg_int64_t granule = 0;
    const int result = Theora()->th_decode_packetin(static_cast<th_dec_ctx*>(decoder_), &op, &granule);
    any = any || result == 0;
  }
  return any;
}

void TheoraMovie::Convert(uint32_t* out) const {
  th_ycbcr_buffer planes;
  // The planes point into the decoder's own memory and hold good only until it is fed again or
  // freed.
  if (Theora()->th_decode_ycbcr_out(static_cast<th_dec_ctx*>(decoder_), planes) != 0) return;
  const th_info& info = *static_cast<const th_info*>(info_);
  // Bit 0 of the format means full chroma width and bit 1 full height: 4:2:0 is 0 and halves both,
  // 4:2:2 is 2 and halves the width, 4:4:4 is 3 and halves neither.
  const int x_shift = (info.pixel_fmt & 1) == 0 ? 1 : 0;
  const int y_shift = (info.pixel_fmt & 2) == 0 ? 1 : 0;
  for (int y = 0; y < height_; ++y) {
    // The offset is added before the chroma shift, so chroma stays aligned with the coded frame
    // when the picture starts at an odd row or column.
    const int fy = y + static_cast<int>(info.pic_y);
    const uint8_t* luma = planes[0].data + static_cast<ptrdiff_t>(fy) * planes[0].stride;
    const uint8_t* cb = planes[1].data + static_cast<ptrdiff_t>(fy >> y_shift) * planes[1].stride;
    const uint8_t* cr = planes[2].data + static_cast<ptrdiff_t>(fy >> y_shift) * planes[2].stride;
    for (int x = 0; x < width_; ++x) {
      const int fx = x + static_cast<int>(info.pic_x);
      // BT.601 studio range, in integers so every machine shows the same pixels.
      const int c = luma[fx] - 16, d = cb[fx >> x_shift] - 128, e = cr[fx >> x_shift] - 128;
      // The factors are scaled by 256 and 128 rounds. Neutral chroma with luma 235 gives (298 *
      // 219 + 128) >> 8 = 255, and luma 16 gives 0.
      const uint8_t r = Clamp8((298 * c + 409 * e + 128) >> 8);
      const uint8_t g = Clamp8((298 * c - 100 * d - 208 * e + 128) >> 8);
      const uint8_t b = Clamp8((298 * c + 516 * d + 128) >> 8);
      out[static_cast<size_t>(y) * width_ + x] = 0xFF000000u | (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
    }
  }
}

bool TheoraMovie::ShowFrame(int frame, uint32_t* out) {
  // `Open` refuses a movie without frames, so the upper bound is never below 0.
  frame = std::clamp(frame, 0, frame_count() - 1);
  // False means that `out` was left untouched because this frame was the last one written.
  if (frame == shown_) return false;
  Decode(frame);
  Convert(out);
  shown_ = frame;
  return true;
}

}  // namespace platform::internal
