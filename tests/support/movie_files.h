#pragma once
// Test-side writer of movie files: tiny Ogg Theora movies of solid-colour frames, with an
// optional Vorbis sound track.

#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

struct MovieSpec {
  int width = 16;
  int height = 16;
  int fps = 10;
  // One opaque RGB colour (0xRRGGBB) per frame.
  std::vector<uint32_t> frames;
  // A keyframe every this many frames.
  int keyframe_interval = 4;
  // Seconds of a sine tone as the sound track; 0 for none.
  double sound_seconds = 0;
};

std::string MakeTheoraMovie(const MovieSpec& spec);

}  // namespace test_support
