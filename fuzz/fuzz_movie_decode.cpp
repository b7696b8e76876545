// Movies from any bytes, or from small well-formed movies of every container with the
// input written over them: the image loads, plays, seeks and decodes a few frames on the
// clock, then goes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_clean_state.h"
#include "platform/graphics.h"
#include "platform/movies.h"
#include "platform/system.h"
#include "platform/testing.h"
#include "seeded_input.h"
#include "support/memory_file_source.h"
#include "support/movie_files.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

using test_support::MovieFormat;

// One seed per container; MPEG-4 Part 2 comes in the AVI, H.264 in the MP4.
const std::vector<uint8_t> (&Seeds())[4] {
  // Built on the first call and kept for the process, so the cost of encoding the four movies is
  // paid once and later inputs share them read-only.
  static const std::vector<uint8_t> seeds[4] = {
      Bytes(test_support::MakeTheoraMovie({.frames = {0xFF0000, 0x00FF00, 0x0000FF}, .sound_seconds = 0.2})),
      Bytes(test_support::MakeMovie(MovieFormat::kMp4H264, {.width = 20, .height = 12, .fps = 30,
                                                           .frames = {0x123456, 0xABCDEF}, .keyframe_interval = 1,
                                                           .sound_seconds = 0.1})),
      Bytes(test_support::MakeMovie(MovieFormat::kAviMpeg4, {.frames = {0x808080, 0x101010}, .sound_seconds = 0.1})),
      Bytes(test_support::MakeMovie(MovieFormat::kMpgMpeg1, {.frames = {0xFF0000, 0x00FF00, 0x0000FF},
                                                            .sound_seconds = 0.1})),
  };
  return seeds;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartFromCleanState();
  std::vector<uint8_t> bytes = SeededInput(data, size, Seeds());
  if (bytes.empty()) return 0;
  static MemoryFileSource source;
  platform::InstallFileSource(&source);
  source.contents = std::move(bytes);
  // The same name serves all four containers, so its ending says nothing about the format of the
  // bytes.
  const int movie = platform::LoadImage("movie.ogv");
  // A result of -1 means no image was made, and the input then only takes its file source away.
  if (movie != -1) {
    // An 8 by 8 piece of the movie image, alive through playback and seeking and deleted before
    // the movie it was derived from.
    const int cell = platform::DeriveImage(1, 1, 8, 8, movie);
    // The low three bits give speeds from 0 to 3.5 in halves: a last byte of 0x0D gives 5, so 2.5.
    platform::SetMoviePlaySpeed(movie, (data[size - 1] & 7) * 0.5);
    platform::PlayMovie(movie, platform::kMoviePlayNormal, false);
    for (int step = 0; step < 4; ++step) {
      // Each step is 40 to 190 ms, the same for all four: a middle byte of 0x23 gives 3, so 70 ms
      // a step and 280 ms in total.
      platform::testing::AdvanceClockMicroseconds(40000 + 10000 * (data[size / 2] & 15));
      platform::ProcessMessages();
      platform::TellMovie(movie);
      platform::GetMovieState(movie);
    }
    // Targets run from 0 to 9435 in steps of 37.
    platform::SeekMovie(movie, data[size / 3] * 37);
    platform::SetMovieVolume(data[0] * 40, movie);
    platform::PauseMovie(movie);
    platform::DeleteImage(cell);
    platform::DeleteImage(movie);
    // One more pass with both images gone, after a movie that was paused rather than played out.
    platform::ProcessMessages();
  }
  platform::InstallFileSource(nullptr);
  return 0;
}
