// Movies through FFmpeg's libraries: the file is read through the file layer by our own
// I/O callbacks (so movies in archives play, and a large one is never held whole),
// indexed once at open (frame times, keyframes, the whole sound track), then decoded on
// demand from the nearest keyframe.
#include "platform/internal/movie_decoder.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/internal/ffmpeg_library.h"
#include "platform/internal/mixer.h"
#include "platform/internal/sound_decoder.h"

namespace platform::internal {

namespace {

// Only the containers movie pictures come in: others (playlists, concatenations) would
// read further files on their own.
constexpr char kMovieFormats[] = "mov,mp4,m4a,3gp,3g2,mj2,avi,mpeg,mpegvideo,ogg";
constexpr int kIoBufferSize = 32768;
// Four hours at 30 frames per second; a hostile file of tiny packets stops indexing here.
constexpr size_t kMaxFrames = 432000;
// Reading forward this far is cheaper than seeking back to a keyframe and decoding again.
constexpr int kMaxFramesToDecodeForward = 4;
constexpr int kSoundChannels = 2;
constexpr int kSoundRate = sound_internal::kMixRate;
constexpr int64_t kDefaultFrameUs = 33333;
// A frame time beyond any movie's length (the player refuses a movie longer than a day);
// below 2^63 microseconds, so that it rounds to a count.
constexpr double kMostFrameMicroseconds = 1e18;

int64_t SaturatingAdd(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? INT64_MAX : INT64_MIN;
  return sum;
}

const FfmpegLibrary& F() { return *Ffmpeg(); }

// A movie never opens further files (external references, segments).
int RefuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

void PutLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

std::vector<uint8_t> WaveFile(const std::vector<int16_t>& samples) {
  const uint32_t data_bytes = static_cast<uint32_t>(samples.size() * sizeof(int16_t));
  std::vector<uint8_t> file;
  file.reserve(44 + data_bytes);
  const auto tag = [&](const char* text) { file.insert(file.end(), text, text + 4); };
  tag("RIFF");
  PutLittleEndian(file, 36 + data_bytes, 4);
  tag("WAVE");
  tag("fmt ");
  PutLittleEndian(file, 16, 4);
  PutLittleEndian(file, 1, 2);  // PCM
  PutLittleEndian(file, kSoundChannels, 2);
  PutLittleEndian(file, kSoundRate, 4);
  PutLittleEndian(file, kSoundRate * kSoundChannels * 2, 4);
  PutLittleEndian(file, kSoundChannels * 2, 2);
  PutLittleEndian(file, 16, 2);
  tag("data");
  PutLittleEndian(file, data_bytes, 4);
  const auto* bytes = reinterpret_cast<const uint8_t*>(samples.data());
  file.insert(file.end(), bytes, bytes + data_bytes);
  return file;
}

}  // namespace

std::unique_ptr<MovieDecoder> MovieDecoder::Open(std::unique_ptr<FileStream> file) {
  if (Ffmpeg() == nullptr) return nullptr;
  std::unique_ptr<MovieDecoder> movie(new MovieDecoder());
  if (!file || !file->Seek(0)) return nullptr;
  movie->reader_.file = std::move(file);
  movie->packet_ = F().av_packet_alloc();
  movie->frame_ = F().av_frame_alloc();
  movie->scratch_ = F().av_frame_alloc();
  if (!movie->packet_ || !movie->frame_ || !movie->scratch_) return nullptr;
  if (!movie->OpenContainer() || !movie->OpenVideo()) return nullptr;
  movie->OpenSound();
  if (!movie->IndexFrames() || !movie->SeekToStart()) return nullptr;
  return movie;
}

MovieDecoder::~MovieDecoder() {
  if (Ffmpeg() == nullptr) return;
  F().sws_freeContext(scaler_);
  F().swr_free(&resampler_);
  F().avcodec_free_context(&video_codec_);
  F().avcodec_free_context(&sound_codec_);
  F().av_packet_free(&packet_);
  F().av_frame_free(&frame_);
  F().av_frame_free(&scratch_);
  F().avformat_close_input(&format_);
  if (io_ != nullptr) F().av_freep(&io_->buffer);
  F().avio_context_free(&io_);
}

bool MovieDecoder::OpenContainer() {
  auto* buffer = static_cast<uint8_t*>(F().av_malloc(kIoBufferSize));
  if (buffer == nullptr) return false;
  io_ = F().avio_alloc_context(
      buffer, kIoBufferSize, 0, &reader_,
      [](void* opaque, uint8_t* out, int size) -> int {
        Reader& reader = *static_cast<Reader*>(opaque);
        const int64_t got = size > 0 ? reader.file->Read(out, static_cast<size_t>(size)) : 0;
        if (got < 0) return AVERROR(EIO);
        if (got == 0) return AVERROR_EOF;
        reader.position += got;
        return static_cast<int>(got);
      },
      nullptr,
      [](void* opaque, int64_t offset, int whence) -> int64_t {
        Reader& reader = *static_cast<Reader*>(opaque);
        const int64_t size = reader.file->Size();
        if ((whence & AVSEEK_SIZE) != 0) return size;
        whence &= ~AVSEEK_FORCE;
        int64_t base = 0;
        if (whence == SEEK_CUR) {
          base = reader.position;
        } else if (whence == SEEK_END) {
          base = size;
        } else if (whence != SEEK_SET) {
          return AVERROR(EINVAL);
        }
        if (offset > size || offset < -size || base + offset < 0 || !reader.file->Seek(base + offset)) {
          return AVERROR(EINVAL);
        }
        reader.position = base + offset;
        return reader.position;
      });
  if (io_ == nullptr) {
    F().av_freep(&buffer);
    return false;
  }
  AVFormatContext* format = F().avformat_alloc_context();
  if (format == nullptr) return false;
  format->pb = io_;
  format->flags |= AVFMT_FLAG_CUSTOM_IO;
  format->io_open = RefuseOpen;
  AVDictionary* options = nullptr;
  F().av_dict_set(&options, "format_whitelist", kMovieFormats, 0);
  const int opened =
      F().avformat_open_input(&format, nullptr, nullptr, &options);  // frees `format` on failure
  F().av_dict_free(&options);
  if (opened < 0) return false;
  format_ = format;
  return F().avformat_find_stream_info(format_, nullptr) >= 0;
}

bool MovieDecoder::OpenVideo() {
  const AVCodec* codec = nullptr;
  video_stream_ = F().av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (video_stream_ < 0 || codec == nullptr) return false;
  const AVStream& stream = *format_->streams[video_stream_];
  width_ = stream.codecpar->width;
  height_ = stream.codecpar->height;
  if (width_ <= 0 || height_ <= 0 || width_ > kMaxMovieSide || height_ > kMaxMovieSide) return false;
  if (stream.time_base.num <= 0 || stream.time_base.den <= 0) return false;
  seconds_per_tick_ = static_cast<double>(stream.time_base.num) / stream.time_base.den;
  video_codec_ = F().avcodec_alloc_context3(codec);
  if (video_codec_ == nullptr || F().avcodec_parameters_to_context(video_codec_, stream.codecpar) < 0)
    return false;
  // One thread: frames come out as soon as their packet goes in, and every run decodes
  // the same way.
  video_codec_->thread_count = 1;
  video_codec_->max_pixels = int64_t{kMaxMovieSide} * kMaxMovieSide;
  return F().avcodec_open2(video_codec_, codec, nullptr) >= 0;
}

void MovieDecoder::OpenSound() {
  const AVCodec* codec = nullptr;
  const int stream = F().av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, video_stream_, &codec, 0);
  if (stream < 0 || codec == nullptr) return;
  sound_codec_ = F().avcodec_alloc_context3(codec);
  if (sound_codec_ == nullptr ||
      F().avcodec_parameters_to_context(sound_codec_, format_->streams[stream]->codecpar) < 0)
    return;
  sound_codec_->thread_count = 1;
  if (F().avcodec_open2(sound_codec_, codec, nullptr) < 0 || sound_codec_->sample_rate <= 0) return;
  AVChannelLayout in{}, out{};
  F().av_channel_layout_default(&in, sound_codec_->ch_layout.nb_channels);
  F().av_channel_layout_default(&out, kSoundChannels);
  const int made = F().swr_alloc_set_opts2(&resampler_, &out, AV_SAMPLE_FMT_S16, kSoundRate, &in,
                                           sound_codec_->sample_fmt, sound_codec_->sample_rate, 0, nullptr);
  F().av_channel_layout_uninit(&in);
  F().av_channel_layout_uninit(&out);
  if (made < 0 || F().swr_init(resampler_) < 0) {
    F().swr_free(&resampler_);
    return;
  }
  sound_stream_ = stream;
}

// One pass over the file: the time of every video frame, which frames are keyframes,
// and the sound track decoded whole.
bool MovieDecoder::IndexFrames() {
  std::vector<int64_t> keys;
  while (pts_.size() < kMaxFrames && F().av_read_frame(format_, packet_) >= 0) {
    // Packets an edit list leaves out are decoded but never shown.
    const bool shown = packet_->size > 0 && (packet_->flags & AV_PKT_FLAG_DISCARD) == 0;
    if (packet_->stream_index == video_stream_ && shown) {
      int64_t time = packet_->pts != AV_NOPTS_VALUE ? packet_->pts : packet_->dts;
      if (time == AV_NOPTS_VALUE)
        time = pts_.empty() ? 0 : SaturatingAdd(pts_.back(), std::max<int64_t>(1, packet_->duration));
      pts_.push_back(time);
      if ((packet_->flags & AV_PKT_FLAG_KEY) != 0) keys.push_back(time);
    } else if (packet_->stream_index == sound_stream_) {
      DecodeSound(packet_);
    }
    F().av_packet_unref(packet_);
  }
  if (sound_stream_ >= 0) DecodeSound(nullptr);
  std::sort(pts_.begin(), pts_.end());
  pts_.erase(std::unique(pts_.begin(), pts_.end()), pts_.end());
  if (pts_.empty()) return false;
  for (const int64_t key : keys) {
    keyframes_.push_back(static_cast<int>(std::lower_bound(pts_.begin(), pts_.end(), key) - pts_.begin()));
  }
  std::sort(keyframes_.begin(), keyframes_.end());
  frame_us_ = FrameLength(*format_->streams[video_stream_]);
  return true;
}

// The usual step between frame times: containers' own frame rates are often worked out
// from a length that counts the last frame short or long.
int64_t MovieDecoder::FrameLength(const AVStream& stream) const {
  if (pts_.size() > 1) {
    std::vector<int64_t> steps(pts_.size() - 1);
    // The times are sorted, so each step is at least 0; a hostile file's steps may not
    // fit in a signed difference, nor their microseconds in a 64-bit count.
    for (size_t i = 1; i < pts_.size(); ++i) {
      const uint64_t step = static_cast<uint64_t>(pts_[i]) - static_cast<uint64_t>(pts_[i - 1]);
      steps[i - 1] = static_cast<int64_t>(std::min<uint64_t>(step, INT64_MAX));
    }
    std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
    const double us = static_cast<double>(steps[steps.size() / 2]) * seconds_per_tick_ * 1e6;
    return std::max<int64_t>(1, std::llround(std::min(us, kMostFrameMicroseconds)));
  }
  for (const AVRational rate : {stream.avg_frame_rate, stream.r_frame_rate}) {
    if (rate.num > 0 && rate.den > 0) return std::max<int64_t>(1, int64_t{1000000} * rate.den / rate.num);
  }
  return kDefaultFrameUs;
}

void MovieDecoder::DecodeSound(const AVPacket* packet) {
  if (F().avcodec_send_packet(sound_codec_, packet) < 0 && packet != nullptr)
    return;  // a damaged packet is skipped
  while (F().avcodec_receive_frame(sound_codec_, scratch_) == 0) {
    AppendSound(scratch_);
    F().av_frame_unref(scratch_);
  }
  if (packet == nullptr) AppendSound(nullptr);  // what the resampler still holds
}

void MovieDecoder::AppendSound(const AVFrame* frame) {
  // The resampler was set up for the stream's first format; frames that change it are
  // left out rather than read as something they are not.
  if (frame != nullptr &&
      (frame->format != sound_codec_->sample_fmt || frame->sample_rate != sound_codec_->sample_rate ||
       frame->ch_layout.nb_channels != sound_codec_->ch_layout.nb_channels)) {
    return;
  }
  const int64_t in_samples = frame != nullptr ? frame->nb_samples : 0;
  const int64_t room = in_samples * kSoundRate / sound_codec_->sample_rate + 256;
  // The same bound as for sounds decoded at load; a longer track ends there.
  if (sound_.size() + static_cast<size_t>(room) * kSoundChannels > sound_internal::kMaxDecodedSamples) return;
  const size_t at = sound_.size();
  sound_.resize(at + static_cast<size_t>(room) * kSoundChannels);
  auto* out = reinterpret_cast<uint8_t*>(sound_.data() + at);
  const int got =
      F().swr_convert(resampler_, &out, static_cast<int>(room),
                      frame != nullptr ? const_cast<const uint8_t**>(frame->extended_data) : nullptr,
                      static_cast<int>(in_samples));
  sound_.resize(at + static_cast<size_t>(std::max(got, 0)) * kSoundChannels);
}

std::vector<uint8_t> MovieDecoder::TakeSoundFile() {
  std::vector<uint8_t> file;
  if (!sound_.empty()) file = WaveFile(sound_);
  sound_.clear();
  sound_.shrink_to_fit();
  return file;
}

bool MovieDecoder::NeedsSeek(int frame) const {
  if (decoded_ < 0 || drained_ || frame < decoded_) return true;
  if (frame - decoded_ <= kMaxFramesToDecodeForward) return false;
  // Only worth it when a keyframe lies between the decoder and the frame.
  const auto key = std::upper_bound(keyframes_.begin(), keyframes_.end(), frame);
  return key != keyframes_.begin() && *(key - 1) > decoded_;
}

bool MovieDecoder::SeekBefore(int frame) {
  const auto key = std::upper_bound(keyframes_.begin(), keyframes_.end(), frame);
  const int from = key == keyframes_.begin() ? 0 : *(key - 1);
  if (from == 0) return SeekToStart();
  if (F().av_seek_frame(format_, video_stream_, pts_[from], AVSEEK_FLAG_BACKWARD) < 0) return SeekToStart();
  F().avcodec_flush_buffers(video_codec_);
  decoded_ = -1;
  drained_ = false;
  return true;
}

bool MovieDecoder::SeekToStart() {
  if (F().av_seek_frame(format_, video_stream_, pts_.front(), AVSEEK_FLAG_BACKWARD) < 0 &&
      F().av_seek_frame(format_, -1, 0, AVSEEK_FLAG_BYTE) < 0) {
    return false;
  }
  F().avcodec_flush_buffers(video_codec_);
  decoded_ = -1;
  drained_ = false;
  return true;
}

int MovieDecoder::IndexOf(const AVFrame* frame) const {
  const int64_t time =
      frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
  if (time == AV_NOPTS_VALUE) return decoded_ + 1;
  const auto at = std::lower_bound(pts_.begin(), pts_.end(), time);
  return static_cast<int>(std::min<ptrdiff_t>(at - pts_.begin(), frame_count() - 1));
}

// Decodes until frame_ holds `frame`; false when the data ends or fails first.
bool MovieDecoder::DecodeForward(int frame) {
  // Every packet of the movie once, and a few that belong to no frame.
  for (size_t reads = 0; reads <= pts_.size() + 64;) {
    const int received = F().avcodec_receive_frame(video_codec_, scratch_);
    if (received == 0) {
      const int index = IndexOf(scratch_);
      std::swap(frame_, scratch_);
      F().av_frame_unref(scratch_);
      decoded_ = index;
      if (decoded_ >= frame) return true;
      continue;
    }
    if (received != AVERROR(EAGAIN)) return false;
    ++reads;
    if (F().av_read_frame(format_, packet_) < 0) {
      // The end: the decoder gives out the frames it still holds.
      F().avcodec_send_packet(video_codec_, nullptr);
      drained_ = true;
      continue;
    }
    // A damaged packet is skipped; the decoder hides what it can.
    if (packet_->stream_index == video_stream_) F().avcodec_send_packet(video_codec_, packet_);
    F().av_packet_unref(packet_);
  }
  return false;
}

void MovieDecoder::Convert(uint32_t* out) {
  if (frame_->width <= 0 || frame_->height <= 0 || frame_->format < 0) return;
  // Exact arithmetic, so that every machine shows the same pixels; a frame whose size
  // changed mid-stream is scaled to the movie's size.
  scaler_ = F().sws_getCachedContext(
      scaler_, frame_->width, frame_->height, static_cast<AVPixelFormat>(frame_->format), width_, height_,
      AV_PIX_FMT_BGRA, SWS_BILINEAR | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr, nullptr);
  if (scaler_ == nullptr) return;
  uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(out), nullptr, nullptr, nullptr};
  const int strides[4] = {width_ * 4, 0, 0, 0};
  F().sws_scale(scaler_, frame_->data, frame_->linesize, 0, frame_->height, planes, strides);
}

bool MovieDecoder::ShowFrame(int frame, uint32_t* out) {
  frame = std::clamp(frame, 0, frame_count() - 1);
  if (frame == shown_) return true;
  bool reached = true;
  if (frame != decoded_) {
    const bool seek = NeedsSeek(frame);
    if (seek && !SeekBefore(frame)) return false;
    reached = DecodeForward(frame);
    // A seek that landed after the frame (a poor index) is made good from the start.
    if (seek && decoded_ > frame && SeekToStart()) reached = DecodeForward(frame);
  }
  if (decoded_ >= 0 && decoded_ != shown_) {
    Convert(out);
    shown_ = decoded_;
  }
  return reached && decoded_ >= 0;
}

}  // namespace platform::internal
