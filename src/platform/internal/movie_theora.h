#pragma once
// Ogg Theora movies: the container taken apart into its video packets (and the packets
// of a Vorbis sound track, when there is one), and the video decoded frame by frame
// into ARGB pixels. Internal to the platform; movies.cpp plays them on image handles.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform::internal {

struct MoviePacket {
  std::vector<uint8_t> bytes;
  int64_t granulepos = -1;
  bool bos = false;
  bool eos = false;
  int64_t packetno = 0;
};

// True when the bytes begin an Ogg stream (movie files are told apart by their content).
bool IsOggData(const uint8_t* data, size_t size);

class TheoraMovie {
 public:
  // nullptr when the bytes hold no Theora stream that can be decoded.
  static std::unique_ptr<TheoraMovie> Open(const uint8_t* data, size_t size);
  ~TheoraMovie();
  TheoraMovie(const TheoraMovie&) = delete;
  TheoraMovie& operator=(const TheoraMovie&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  int frame_count() const { return static_cast<int>(frames_.size()); }
  // Length of one frame in microseconds (at least 1).
  int64_t frame_microseconds() const { return frame_us_; }
  // The Vorbis sound track as a file of its own; empty without one.
  const std::vector<uint8_t>& sound_file() const { return sound_file_; }

  // Decodes up to frame `frame` (clamped to the movie) and writes its picture into
  // `out` (width x height opaque ARGB). False when nothing new was written.
  bool ShowFrame(int frame, uint32_t* out);

 private:
  TheoraMovie() = default;
  bool StartDecoder();
  bool Decode(int frame);
  void Convert(uint32_t* out) const;

  std::vector<MoviePacket> headers_;
  std::vector<MoviePacket> frames_;
  std::vector<bool> keyframes_;
  std::vector<uint8_t> sound_file_;
  void* info_ = nullptr;     // th_info
  void* comment_ = nullptr;  // th_comment
  void* setup_ = nullptr;    // th_setup_info
  void* decoder_ = nullptr;  // th_dec_ctx
  int width_ = 0, height_ = 0;
  int64_t frame_us_ = 1;
  int decoded_ = -1;  // last frame fed to the decoder
  int shown_ = -1;    // last frame written out
};

}  // namespace platform::internal
