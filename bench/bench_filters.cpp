// Speed of the per-frame screen filters and of glyph-by-glyph text drawing, each against
// the 16.6 ms frame budget. Each full-screen filter should stay at or under 1/8 of it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/fonts.h"
#include "platform/graphics.h"
#include "platform/graphics_testing.h"
#include "platform/image_filters.h"
#include "platform/system.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr double kFrameBudgetSeconds = 0.0166;
using Clock = std::chrono::steady_clock;

int NoisyScreen() {
  int screen = platform::MakeScreen(kWidth, kHeight, false);
  std::vector<uint32_t> p(static_cast<size_t>(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      p[static_cast<size_t>(y) * kWidth + x] =
          0xFF000000u | ((x * 7 & 0xFF) << 16) | ((y * 5 & 0xFF) << 8) | ((x ^ y) & 0xFF);
  platform::testing::WriteImagePixels(screen, p);
  return screen;
}

void Report(benchmark::State& state, Clock::duration total) {
  double per_frame = std::chrono::duration<double>(total).count() / state.iterations();
  state.counters["ms_per_frame"] = per_frame * 1000;
  state.counters["of_frame_budget"] = per_frame / kFrameBudgetSeconds;
}

// Runs `filter` on a noisy full screen, timing only the filter.
template <class Filter>
void MeasureScreenFilter(benchmark::State& state, Filter filter) {
  int screen = NoisyScreen();
  Clock::duration total{};
  for (auto _ : state) {
    auto t0 = Clock::now();
    filter(screen);
    total += Clock::now() - t0;
  }
  Report(state, total);
  platform::testing::ResetGraphics();
}

// One screen-filter pass as the system state runs it: a colour step and a level-9 blur.
void BM_ScreenFilterPass(benchmark::State& state) {
  MeasureScreenFilter(state, [](int screen) {
    platform::FilterHsb(screen, platform::kHsbRelative, 30, -40, 20);
    platform::FilterGaussianBlur(screen, 16, 900);
  });
}
BENCHMARK(BM_ScreenFilterPass)->Unit(benchmark::kMillisecond);

void BM_ScreenHsb(benchmark::State& state) {
  MeasureScreenFilter(state, [](int screen) { platform::FilterHsb(screen, platform::kHsbRelative, 30, -40, 20); });
}
BENCHMARK(BM_ScreenHsb)->Unit(benchmark::kMillisecond);

void BM_ScreenBlur(benchmark::State& state) {
  MeasureScreenFilter(state, [](int screen) { platform::FilterGaussianBlur(screen, 16, 900); });
}
BENCHMARK(BM_ScreenBlur)->Unit(benchmark::kMillisecond);

// The strongest blur a screen-filter fade reaches.
void BM_ScreenBlurStrongest(benchmark::State& state) {
  MeasureScreenFilter(state, [](int screen) { platform::FilterGaussianBlur(screen, 16, 1600); });
}
BENCHMARK(BM_ScreenBlurStrongest)->Unit(benchmark::kMillisecond);

void BM_ScreenInvert(benchmark::State& state) {
  MeasureScreenFilter(state, [](int screen) { platform::FilterInvert(screen); });
}
BENCHMARK(BM_ScreenInvert)->Unit(benchmark::kMillisecond);

void BM_ScreenLevel(benchmark::State& state) {
  MeasureScreenFilter(state, [](int screen) { platform::FilterLevel(screen, 20, 230, 140, 10, 245); });
}
BENCHMARK(BM_ScreenLevel)->Unit(benchmark::kMillisecond);

// A full message window: four lines of 24 glyphs, each glyph its own draw call with
// shadow and edge, as the text renderer draws them every frame.
void BM_MessageWindowText(benchmark::State& state) {
  platform::SetScreenMode(kWidth, kHeight);
  int font = platform::CreateFontHandle("IPAGothic", 24, 5, platform::kFontTypeAntialiasingEdge8x8,
                                        platform::kCharSetUtf8, 1);
  const std::string line = "あいうえおかきくけこさしすせそたちつてとなにぬね";
  Clock::duration total{};
  for (auto _ : state) {
    auto t0 = Clock::now();
    platform::SetDrawTarget(platform::kBackScreen);
    platform::SetBlendMode(platform::kBlendAlpha, 255);
    for (int row = 0; row < 4; ++row)
      for (size_t pos = 0, x = 20; pos < line.size(); pos += 3, x += 24) {
        std::string_view glyph(line.data() + pos, 3);
        platform::DrawFontString(static_cast<int>(x) + 2, 340 + row * 30 + 2, glyph, 0, font, 0);
        platform::DrawFontString(static_cast<int>(x), 340 + row * 30, glyph, 0xFFFFFF, font, 0);
      }
    total += Clock::now() - t0;
  }
  Report(state, total);
  platform::DeleteFontHandle(font);
  platform::testing::ResetGraphics();
}
BENCHMARK(BM_MessageWindowText)->Unit(benchmark::kMillisecond);

}  // namespace
