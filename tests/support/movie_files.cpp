/*
 * Encodes solid-colour frames and an optional sine tone into a movie held in memory, using FFmpeg
 * functions bound at run time. MakeMovie picks a muxer and encoders from the recipe, opens a Track
 * for each stream, writes the header, lets WriteTracks feed the tracks by time and ends with the
 * trailer. The muxer's bytes reach the output string through the write and seek callbacks. The
 * function table must be bound before a Track is used, because even its destructor calls through
 * it.
 */
#include "support/movie_files.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/internal/ffmpeg_library.h"
#include "platform/internal/shared_library.h"

namespace test_support {

namespace {

using platform::internal::BindOnce;
using platform::internal::SharedLibrary;

constexpr int kSoundRate = 44100;
constexpr double kToneHz = 440;
constexpr double kToneLevel = 0.5;
constexpr int kIoBufferSize = 4096;

// The encoders and muxers, opened as the program opens the decoders, so that every
// program linking the writers needs no further libraries.
struct Encoding {
  decltype(&::av_log_set_level) av_log_set_level;
  decltype(&::av_malloc) av_malloc;
  decltype(&::av_freep) av_freep;
  decltype(&::av_frame_alloc) av_frame_alloc;
  decltype(&::av_frame_free) av_frame_free;
  decltype(&::av_frame_get_buffer) av_frame_get_buffer;
  decltype(&::av_frame_make_writable) av_frame_make_writable;
  decltype(&::av_opt_set) av_opt_set;
  decltype(&::av_channel_layout_default) av_channel_layout_default;
  decltype(&::avformat_alloc_output_context2) avformat_alloc_output_context2;
  decltype(&::avformat_new_stream) avformat_new_stream;
  decltype(&::avformat_free_context) avformat_free_context;
  decltype(&::avformat_write_header) avformat_write_header;
  decltype(&::av_interleaved_write_frame) av_interleaved_write_frame;
  decltype(&::av_write_trailer) av_write_trailer;
  decltype(&::avio_alloc_context) avio_alloc_context;
  decltype(&::avio_context_free) avio_context_free;
  decltype(&::avcodec_find_encoder_by_name) avcodec_find_encoder_by_name;
  decltype(&::avcodec_alloc_context3) avcodec_alloc_context3;
  decltype(&::avcodec_open2) avcodec_open2;
  decltype(&::avcodec_free_context) avcodec_free_context;
  decltype(&::avcodec_parameters_from_context) avcodec_parameters_from_context;
  decltype(&::avcodec_send_frame) avcodec_send_frame;
  decltype(&::avcodec_receive_packet) avcodec_receive_packet;
  decltype(&::av_packet_alloc) av_packet_alloc;
  decltype(&::av_packet_free) av_packet_free;
  decltype(&::av_packet_rescale_ts) av_packet_rescale_ts;
};

const Encoding* Ffmpeg() {
  return BindOnce<Encoding>(
      FFMPEG_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR), [](const SharedLibrary& util, Encoding& f) {
        const SharedLibrary format(FFMPEG_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR));
        const SharedLibrary codec(FFMPEG_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR));
#define BIND(library, name) library.Bind(f.name, #name)
        // The chain stops at the first symbol that is missing, so a table counts as bound only
        // when complete. A new member of Encoding needs an entry here too, or this function leaves
        // it unset.
        const bool bound =
            BIND(util, av_log_set_level) && BIND(util, av_malloc) && BIND(util, av_freep) &&
            BIND(util, av_frame_alloc) && BIND(util, av_frame_free) && BIND(util, av_frame_get_buffer) &&
            BIND(util, av_frame_make_writable) && BIND(util, av_opt_set) &&
            BIND(util, av_channel_layout_default) && BIND(format, avformat_alloc_output_context2) &&
            BIND(format, avformat_new_stream) && BIND(format, avformat_free_context) &&
            BIND(format, avformat_write_header) && BIND(format, av_interleaved_write_frame) &&
            BIND(format, av_write_trailer) && BIND(format, avio_alloc_context) &&
            BIND(format, avio_context_free) && BIND(codec, avcodec_find_encoder_by_name) &&
            BIND(codec, avcodec_alloc_context3) && BIND(codec, avcodec_open2) &&
            BIND(codec, avcodec_free_context) && BIND(codec, avcodec_parameters_from_context) &&
            BIND(codec, avcodec_send_frame) && BIND(codec, avcodec_receive_packet) &&
            BIND(codec, av_packet_alloc) && BIND(codec, av_packet_free) && BIND(codec, av_packet_rescale_ts);
#undef BIND
        if (bound) f.av_log_set_level(AV_LOG_QUIET);
        return bound;
      });
}

// Dereferences without a test, so Ffmpeg() must have returned non-null before; MakeMovie checks
// this at its start.
const Encoding& F() { return *Ffmpeg(); }

struct Recipe {
  const char* muxer;
  const char* video;
  const char* sound;
  const char* extension;
};

// OpenVideo compares the names mjpeg, libtheora and libx264 to choose settings, so an encoder
// renamed here must be renamed there too.
Recipe RecipeOf(MovieFormat format) {
  switch (format) {
    case MovieFormat::kOgvTheora:
      return {"ogg", "libtheora", "libvorbis", ".ogv"};
    case MovieFormat::kMp4Mpeg4:
      return {"mp4", "mpeg4", "aac", ".mp4"};
    case MovieFormat::kMp4H264:
      return {"mp4", "libx264", "aac", ".mp4"};
    case MovieFormat::kAviMpeg4:
      return {"avi", "mpeg4", "pcm_s16le", ".avi"};
    case MovieFormat::kAviMotionJpeg:
      return {"avi", "mjpeg", "libmp3lame", ".avi"};
    case MovieFormat::kMpgMpeg1:
      return {"mpeg", "mpeg1video", "mp2", ".mpg"};
  }
  return {"", "", "", ""};
}

// The file being written, which the MP4 muxer goes back into to finish its headers.
struct Output {
  std::string bytes;
  size_t position = 0;
};

int WriteBytes(void* opaque, uint8_t* data, int size) {
  Output& out = *static_cast<Output*>(opaque);
  const size_t end = out.position + static_cast<size_t>(size);
  // Grows only when the write passes the end: 4 bytes at position 40 of a 1000-byte file replace
  // old ones and leave the size at 1000. After a seek beyond the end, resize fills the gap with
  // zeros.
  if (out.bytes.size() < end) out.bytes.resize(end);
  std::memcpy(out.bytes.data() + out.position, data, static_cast<size_t>(size));
  out.position = end;
  return size;
}

int64_t SeekBytes(void* opaque, int64_t offset, int whence) {
  Output& out = *static_cast<Output*>(opaque);
  if ((whence & AVSEEK_SIZE) != 0) return static_cast<int64_t>(out.bytes.size());
  // AVSEEK_FORCE is a flag beside the origin and is masked off so that the comparisons below see
  // the bare origin.
  whence &= ~AVSEEK_FORCE;
  const int64_t base = whence == SEEK_CUR   ? static_cast<int64_t>(out.position)
                       : whence == SEEK_END ? static_cast<int64_t>(out.bytes.size())
                                            : 0;
  if (base + offset < 0) return -1;
  out.position = static_cast<size_t>(base + offset);
  return base + offset;
}

// Adding a half before the cut to an integer rounds to nearest: 235.7 becomes 236, and -3 is
// clamped to 0.
uint8_t Clamp8(double v) { return static_cast<uint8_t>(std::clamp(v + 0.5, 0.0, 255.0)); }

// One frame of a solid colour in BT.601, studio range or (Motion JPEG) full range.
void FillPicture(AVFrame* frame, uint32_t rgb, bool full_range, bool textured, int index) {
  const double r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  const double y =
      full_range ? 0.299 * r + 0.587 * g + 0.114 * b : 16 + (65.738 * r + 129.057 * g + 25.064 * b) / 256;
  const double cb = full_range ? 128 - 0.168736 * r - 0.331264 * g + 0.5 * b
                               : 128 + (-37.945 * r - 74.494 * g + 112.439 * b) / 256;
  const double cr = full_range ? 128 + 0.5 * r - 0.418688 * g - 0.081312 * b
                               : 128 + (112.439 * r - 94.154 * g - 18.285 * b) / 256;
  uint32_t noise = 2463534242u + static_cast<uint32_t>(index);
  for (int row = 0; row < frame->height; ++row) {
    uint8_t* line = frame->data[0] + static_cast<ptrdiff_t>(row) * frame->linesize[0];
    for (int x = 0; x < frame->width; ++x) {
      noise ^= noise << 13, noise ^= noise >> 17, noise ^= noise << 5;
      line[x] = Clamp8(y + (textured ? static_cast<int>(noise % 41) - 20 : 0));
    }
  }
  for (int plane = 1; plane <= 2; ++plane) {
    // Chroma has half the resolution both ways, rounded up, so a 5 x 5 picture has 3 x 3 chroma
    // samples.
    for (int row = 0; row < (frame->height + 1) / 2; ++row) {
      std::memset(frame->data[plane] + static_cast<ptrdiff_t>(row) * frame->linesize[plane],
                  Clamp8(plane == 1 ? cb : cr), static_cast<size_t>((frame->width + 1) / 2));
    }
  }
}

// Mono samples of the tone from sample `first` on, in the encoder's format.
void FillSound(AVFrame* frame, int64_t first) {
  for (int i = 0; i < frame->nb_samples; ++i) {
    // The phase comes from the absolute sample number, so the sine runs on without a jump from one
    // block to the next.
    const double v = kToneLevel * std::sin(2 * M_PI * kToneHz * static_cast<double>(first + i) / kSoundRate);
    switch (static_cast<AVSampleFormat>(frame->format)) {
      case AV_SAMPLE_FMT_S16:
      case AV_SAMPLE_FMT_S16P:
        // With a single channel, packed and planar formats both keep their samples in data[0], so
        // each pair shares a case.
        reinterpret_cast<int16_t*>(frame->data[0])[i] = static_cast<int16_t>(v * 32767);
        break;
      case AV_SAMPLE_FMT_S32:
      case AV_SAMPLE_FMT_S32P:
        reinterpret_cast<int32_t*>(frame->data[0])[i] = static_cast<int32_t>(v * 2147483647.0);
        break;
      case AV_SAMPLE_FMT_FLT:
      case AV_SAMPLE_FMT_FLTP:
        reinterpret_cast<float*>(frame->data[0])[i] = static_cast<float>(v);
        break;
      case AV_SAMPLE_FMT_DBL:
      case AV_SAMPLE_FMT_DBLP:
        reinterpret_cast<double*>(frame->data[0])[i] = v;
        break;
      default:
        break;
    }
  }
}

// One encoder and the stream it writes to.
class Track {
 public:
  // Also runs for a track that was never opened, where both pointers are null, which these
  // functions accept. The file context owns the stream.
  ~Track() {
    F().av_frame_free(&frame_);
    F().avcodec_free_context(&codec_);
  }
  bool OpenVideo(AVFormatContext* file, const char* name, const MovieSpec& spec) {
    const AVCodec* codec = F().avcodec_find_encoder_by_name(name);
    if (codec == nullptr || !Start(file, codec)) return false;
    codec_->width = spec.width;
    codec_->height = spec.height;
    codec_->time_base = {1, spec.fps};
    codec_->framerate = {spec.fps, 1};
    // mjpeg takes the full-range variant of 4:2:0, which has to agree with the full_range flag
    // MakeMovie derives from the format.
    codec_->pix_fmt = std::strcmp(name, "mjpeg") == 0 ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
    codec_->gop_size = spec.keyframe_interval;
    codec_->max_b_frames = 0;
    codec_->thread_count = 1;
    codec_->strict_std_compliance = FF_COMPLIANCE_UNOFFICIAL;  // MPEG-1 at 10 frames per second
    codec_->flags |= AV_CODEC_FLAG_QSCALE;
    // The quality scales run in opposite directions: 10 is the top for Theora, while for the MPEG
    // encoders a low quantiser such as 2 is fine.
    codec_->global_quality = FF_QP2LAMBDA * (std::strcmp(name, "libtheora") == 0 ? 10 : 2);
    if (std::strcmp(name, "libx264") == 0) {
      // Private options must be set before Finish opens the encoder; crf 12 asks for high quality,
      // ultrafast for speed.
      F().av_opt_set(codec_->priv_data, "preset", "ultrafast", 0);
      F().av_opt_set(codec_->priv_data, "crf", "12", 0);
    }
    if (!Finish()) return false;
    frame_->format = codec_->pix_fmt;
    frame_->width = spec.width;
    frame_->height = spec.height;
    return F().av_frame_get_buffer(frame_, 0) >= 0;
  }
  bool OpenSound(AVFormatContext* file, const char* name) {
    const AVCodec* codec = F().avcodec_find_encoder_by_name(name);
    if (codec == nullptr || !Start(file, codec)) return false;
    // Takes the first format the encoder lists; FillSound has to know it, as its default case
    // writes nothing.
    codec_->sample_fmt = codec->sample_fmts != nullptr ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    codec_->sample_rate = kSoundRate;
    F().av_channel_layout_default(&codec_->ch_layout, 1);
    codec_->time_base = {1, kSoundRate};
    codec_->bit_rate = 64000;
    if (!Finish()) return false;
    frame_->format = codec_->sample_fmt;
    frame_->sample_rate = kSoundRate;
    F().av_channel_layout_default(&frame_->ch_layout, 1);
    // PCM reports a frame size of 0 as it takes blocks of any length, so 1024 is used; other
    // encoders dictate theirs.
    frame_->nb_samples = codec_->frame_size > 0 ? codec_->frame_size : 1024;
    return F().av_frame_get_buffer(frame_, 0) >= 0;
  }

  // The encoder may still hold a reference to the last contents; the frame then gets a buffer of
  // its own, so refilling it does not alter data still being encoded.
  AVFrame* frame() { return F().av_frame_make_writable(frame_) >= 0 ? frame_ : nullptr; }
  // Encodes the frame (nullptr at the end) and writes out what the encoder gives.
  bool Send(AVFormatContext* file, AVFrame* frame, int64_t pts) {
    if (frame != nullptr) frame->pts = pts;
    // A null frame starts draining: the loop below then collects the packets the encoder held
    // back, and no more frames can follow.
    if (F().avcodec_send_frame(codec_, frame) < 0) return false;
    AVPacket* packet = F().av_packet_alloc();
    while (F().avcodec_receive_packet(codec_, packet) == 0) {
      // A video frame lasts one tick: without it, MP4's edit list would cut the last one.
      if (packet->duration == 0 && codec_->codec_type == AVMEDIA_TYPE_VIDEO) packet->duration = 1;
      // The muxer may replace the stream's time base when the header is written, so it is read
      // here and not assumed equal to the encoder's: tick 3 at 1/10 becomes 300 at 1/1000.
      F().av_packet_rescale_ts(packet, codec_->time_base, stream_->time_base);
      packet->stream_index = stream_->index;
      F().av_interleaved_write_frame(file, packet);
    }
    F().av_packet_free(&packet);
    return true;
  }

 private:
  bool Start(AVFormatContext* file, const AVCodec* codec) {
    stream_ = F().avformat_new_stream(file, nullptr);
    codec_ = F().avcodec_alloc_context3(codec);
    frame_ = F().av_frame_alloc();
    if (stream_ == nullptr || codec_ == nullptr || frame_ == nullptr) return false;
    // Formats such as MP4 keep the codec headers in the container and not in the packets; the
    // encoder has to be told before it is opened.
    if ((file->oformat->flags & AVFMT_GLOBALHEADER) != 0) codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    return true;
  }
  bool Finish() {
    if (F().avcodec_open2(codec_, nullptr, nullptr) < 0) return false;
    stream_->time_base = codec_->time_base;
    // The parameters are copied after opening, because only then does the context hold final
    // values such as the codec headers.
    return F().avcodec_parameters_from_context(stream_->codecpar, codec_) >= 0;
  }

  AVCodecContext* codec_ = nullptr;
  AVStream* stream_ = nullptr;
  AVFrame* frame_ = nullptr;
};

// Writes the frames and the tone in time order, so the muxer never waits for one track.
bool WriteTracks(AVFormatContext* file, const MovieSpec& spec, bool full_range, Track& video, Track* sound) {
  const auto frames = static_cast<int64_t>(spec.frames.size());
  const auto samples = static_cast<int64_t>(spec.sound_seconds * kSoundRate);
  int64_t frame = 0, sample = 0;
  while (frame < frames || (sound != nullptr && sample < samples)) {
    // Compares frame / fps with sample / rate by cross-multiplying, which avoids fractions. At 10
    // frames per second, frame 1 is due at sample 4410, so with blocks of 1024 it follows the
    // fifth block.
    const bool video_first = sound == nullptr || sample >= samples || frame * kSoundRate <= sample * spec.fps;
    if (video_first && frame < frames) {
      AVFrame* picture = video.frame();
      if (picture == nullptr) return false;
      FillPicture(picture, spec.frames[static_cast<size_t>(frame)], full_range, spec.textured,
                  static_cast<int>(frame));
      if (!video.Send(file, picture, frame)) return false;
      ++frame;
    } else {
      AVFrame* block = sound->frame();
      if (block == nullptr) return false;
      FillSound(block, sample);
      if (!sound->Send(file, block, sample)) return false;
      // Sound is sent in whole blocks, so it may run past the request: 44100 samples in blocks of
      // 1024 end at 45056.
      sample += block->nb_samples;
    }
  }
  // Both encoders are drained before the caller writes the trailer, or packets they still hold
  // would be missing from the movie.
  return video.Send(file, nullptr, 0) && (sound == nullptr || sound->Send(file, nullptr, 0));
}

}  // namespace

const char* MovieExtension(MovieFormat format) { return RecipeOf(format).extension; }

std::string MakeMovie(MovieFormat format, const MovieSpec& spec) {
  if (Ffmpeg() == nullptr) return {};
  const Recipe recipe = RecipeOf(format);
  Output output;
  AVFormatContext* file = nullptr;
  if (F().avformat_alloc_output_context2(&file, nullptr, recipe.muxer, nullptr) < 0) return {};
  auto* buffer = static_cast<uint8_t*>(F().av_malloc(kIoBufferSize));
  file->pb = F().avio_alloc_context(buffer, kIoBufferSize, 1, &output, nullptr, WriteBytes, SeekBytes);
  bool written = false;
  {
    // The inner scope destroys the tracks while the file that owns their streams still exists.
    Track video, sound;
    const bool with_sound = spec.sound_seconds > 0;
    if (file->pb != nullptr && video.OpenVideo(file, recipe.video, spec) &&
        (!with_sound || sound.OpenSound(file, recipe.sound)) &&
        F().avformat_write_header(file, nullptr) >= 0) {
      written = WriteTracks(file, spec, format == MovieFormat::kAviMotionJpeg, video,
                            with_sound ? &sound : nullptr) &&
                F().av_write_trailer(file) == 0;
    }
  }
  // The context may have swapped its buffer since, so the current one is freed and not the local
  // pointer. This comes first because freeing the context does not free its buffer.
  if (file->pb != nullptr) F().av_freep(&file->pb->buffer);
  F().avio_context_free(&file->pb);
  F().avformat_free_context(file);
  return written ? output.bytes : std::string();
}

std::string MakeTheoraMovie(const MovieSpec& spec) { return MakeMovie(MovieFormat::kOgvTheora, spec); }

std::string WithAviFrameTime(std::string avi, uint32_t scale, uint32_t rate) {
  // A stream header chunk: its tag and size, then the stream's type, handler, flags,
  // priority, language and initial frames before the time scale and rate.
  constexpr size_t kTypeOffset = 8;
  // Tag, size, type, handler and flags take 4 bytes each, priority and language 2 each, and
  // initial frames 4, which adds up to 28.
  constexpr size_t kScaleOffset = 28;
  for (size_t at = avi.find("strh"); at != std::string::npos; at = avi.find("strh", at + 1)) {
    if (at + kScaleOffset + 8 > avi.size() || avi.compare(at + kTypeOffset, 4, "vids") != 0) continue;
    for (int i = 0; i < 4; ++i) {
      // Both values are little-endian and the rate directly follows the scale. Frames per second
      // are rate / scale, so 1001 and 30000 give about 29.97.
      avi[at + kScaleOffset + i] = static_cast<char>(scale >> (8 * i));
      avi[at + kScaleOffset + 4 + i] = static_cast<char>(rate >> (8 * i));
    }
    // Only the first video stream is changed; without one the bytes come back as they were.
    break;
  }
  return avi;
}

}  // namespace test_support
