// Decoding and converting one 640x480 movie frame, MPEG-4 Part 2 and H.264, as a share
// of the 16.6 ms frame budget (the goal is at most 1/8 per shown frame at 30 movie
// frames per second). Frames are shown in order and the movie starts again at its end,
// as a looping picture does.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/internal/movie_decoder.h"
#include "support/movie_files.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kFrames = 60;
constexpr double kFrameBudgetSeconds = 1.0 / 60;

std::unique_ptr<platform::internal::MovieDecoder> Movie(test_support::MovieFormat format) {
  test_support::MovieSpec spec{
      .width = kWidth, .height = kHeight, .fps = 30, .frames = {}, .keyframe_interval = 30, .textured = true};
  for (int i = 0; i < kFrames; ++i) spec.frames.push_back(0x102030u * static_cast<uint32_t>(i % 8));
  const std::string bytes = test_support::MakeMovie(format, spec);
  return platform::internal::MovieDecoder::Open(
      platform::MemoryFileStream(std::vector<uint8_t>(bytes.begin(), bytes.end())));
}

void ShowFrames(benchmark::State& state, test_support::MovieFormat format) {
  const auto movie = Movie(format);
  if (!movie) {
    state.SkipWithError("this machine's FFmpeg cannot encode the movie");
    return;
  }
  std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
  int frame = 1;
  for (auto _ : state) {
    movie->ShowFrame(frame, pixels.data());
    frame = (frame + 1) % movie->frame_count();
    benchmark::DoNotOptimize(pixels.data());
  }
  // Time per frame over the frame budget.
  state.counters["share_of_frame_budget"] = benchmark::Counter(
      kFrameBudgetSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Mpeg4Frame(benchmark::State& state) { ShowFrames(state, test_support::MovieFormat::kMp4Mpeg4); }
BENCHMARK(BM_Mpeg4Frame)->Unit(benchmark::kMillisecond);

void BM_H264Frame(benchmark::State& state) { ShowFrames(state, test_support::MovieFormat::kMp4H264); }
BENCHMARK(BM_H264Frame)->Unit(benchmark::kMillisecond);

}  // namespace
