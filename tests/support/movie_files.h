#pragma once
// Test-side writer of movie files, encoded with FFmpeg's own encoders: small movies of
// solid-colour frames (a frame names itself by its colour) with an optional sine-tone
// sound track, in every container movie pictures come in.

#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

enum class MovieFormat {
  kOgvTheora,      // Ogg: Theora with Vorbis sound
  kMp4Mpeg4,       // MP4: MPEG-4 Part 2 with AAC sound
  kMp4H264,        // MP4: H.264 with AAC sound
  kAviMpeg4,       // AVI: MPEG-4 Part 2 with 16-bit PCM sound
  kAviMotionJpeg,  // AVI: Motion JPEG with MP3 sound
  kMpgMpeg1,       // MPEG program stream: MPEG-1 video with MPEG-1 Layer II sound
};

struct MovieSpec {
  // Theora pictures are at least 18 pixels wide.
  int width = 32;
  int height = 32;
  int fps = 10;
  // One opaque RGB colour (0xRRGGBB) per frame.
  std::vector<uint32_t> frames;
  // A keyframe every this many frames.
  int keyframe_interval = 4;
  // Seconds of a sine tone as the sound track; 0 for none.
  double sound_seconds = 0;
  // Fine noise over every frame, so that frames cost what real footage costs to decode.
  bool textured = false;
};

// Empty when this machine's FFmpeg lacks the format's encoder or muxer.
std::string MakeMovie(MovieFormat format, const MovieSpec& spec);
std::string MakeTheoraMovie(const MovieSpec& spec);

// `avi` with its video stream header claiming `scale` / `rate` seconds per frame, as a
// damaged or hostile file may; unchanged when it has no video stream header.
std::string WithAviFrameTime(std::string avi, uint32_t scale, uint32_t rate);

// File name extension of the format's files (".ogv", ".mp4", ...).
const char* MovieExtension(MovieFormat format);

}  // namespace test_support
