#pragma once
// Movies of every container and codec FFmpeg's libraries read (MP4 and MOV, AVI, MPEG
// program streams, Ogg): an index of the video frames, the sound track decoded at the
// mixer's rate, and the video decoded frame by frame into ARGB pixels. Internal to the
// platform; movies.cpp plays them on image handles.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/file_source.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVIOContext;
struct AVPacket;
struct AVStream;
struct SwrContext;
struct SwsContext;

namespace platform::internal {

// Larger videos are refused before any frame memory is taken.
inline constexpr int kMaxMovieSide = 4096;

class MovieDecoder {
 public:
  // nullptr when the file holds no video stream that can be decoded. The movie reads the
  // file as it plays.
  static std::unique_ptr<MovieDecoder> Open(std::unique_ptr<FileStream> file);
  ~MovieDecoder();
  MovieDecoder(const MovieDecoder&) = delete;
  MovieDecoder& operator=(const MovieDecoder&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  int frame_count() const { return static_cast<int>(pts_.size()); }
  // Length of one frame in microseconds (at least 1).
  int64_t frame_microseconds() const { return frame_us_; }
  // The sound track as a 16-bit stereo WAVE file at the mixer's rate; empty without one.
  // Handed over once, so that the movie does not keep a second copy.
  std::vector<uint8_t> TakeSoundFile();

  // Decodes frame `frame` (clamped to the movie) and writes its picture into `out`
  // (width x height opaque ARGB). False when the data ends or fails before it: `out`
  // then holds the last frame that decoded.
  bool ShowFrame(int frame, uint32_t* out);
  // The frame last written out, -1 before the first.
  int shown_frame() const { return shown_; }

 private:
  struct Reader {
    std::unique_ptr<FileStream> file;
    int64_t position = 0;
  };

  MovieDecoder() = default;
  bool OpenContainer();
  bool OpenVideo();
  void OpenSound();
  bool IndexFrames();
  int64_t FrameLength(const AVStream& stream) const;
  void DecodeSound(const AVPacket* packet);
  void AppendSound(const AVFrame* frame);
  bool NeedsSeek(int frame) const;
  bool SeekBefore(int frame);
  bool SeekToStart();
  bool DecodeForward(int frame);
  int IndexOf(const AVFrame* frame) const;
  void Convert(uint32_t* out);

  Reader reader_;
  AVIOContext* io_ = nullptr;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* video_codec_ = nullptr;
  AVCodecContext* sound_codec_ = nullptr;
  SwsContext* scaler_ = nullptr;
  SwrContext* resampler_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;    // the newest decoded frame
  AVFrame* scratch_ = nullptr;  // where the next one is received
  int video_stream_ = -1;
  int sound_stream_ = -1;
  int width_ = 0, height_ = 0;
  int64_t frame_us_ = 0;
  double seconds_per_tick_ = 0;
  std::vector<int64_t> pts_;    // presentation times of the frames, in order
  std::vector<int> keyframes_;  // indices of the frames decoding can start at
  std::vector<int16_t> sound_;  // interleaved stereo at the mixer's rate
  int decoded_ = -1;            // index of the frame in frame_, -1 for none since the last seek
  int shown_ = -1;              // last frame written out
  bool drained_ = false;        // the decoder was told the data ended
};

}  // namespace platform::internal
