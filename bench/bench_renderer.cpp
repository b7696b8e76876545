// Speed of the CPU renderer: a typical map frame against the 16.6 ms frame budget, a
// layer of pictures against that frame, a frame of pictures under running effects
// against plain blits of their rectangles, and a full-screen opaque blit against memcpy
// of the same bytes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/shell_globals.h"
#include "data/game_settings.h"
#include "pictures/game_picture_list.h"
#include "platform/graphics.h"
#include "platform/graphics_testing.h"
#include "platform/presentation.h"
#include "platform/system.h"
#include "support/image_files.h"
#include "support/memory_file_source.h"
#include "support/text_fonts.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
// Divisor for the counters named of_frame_budget: a measured 4.15 ms per frame gives 0.00415 /
// 0.0166 = 0.25, and a value above 1 means the work does not fit in a frame.
constexpr double kFrameBudgetSeconds = 0.0166;
// Three values of 100, packed one to a byte (0x646464). ShowHundredPictures passes it for every
// picture except the tinted images, which get 150, 80 and 60 in the same layout.
constexpr int32_t kNeutral = 100 * 65536 + 100 * 256 + 100;
using Clock = std::chrono::steady_clock;

// A screen of the size filled with a pattern; alpha images get a soft round shape.
int PatternImage(int w, int h, bool alpha, uint32_t seed) {
  int image = platform::MakeScreen(w, h, alpha);
  std::vector<uint32_t> p(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t a = 255;
      if (alpha) {
        // Each 32 x 32 cell holds one disc around its middle: opaque within radius 14 (196 = 14 *
        // 14), alpha 128 out to radius 16, clear beyond. At x = 1, y = 16 the offsets are -15 and
        // 0, and 225 falls in the soft rim. This gives the blender all three kinds of pixel.
        int cx = x % 32 - 16, cy = y % 32 - 16;
        a = cx * cx + cy * cy < 196 ? 255 : (cx * cx + cy * cy < 256 ? 128 : 0);
      }
      uint32_t r = (x * 7 + seed) & 0xFF, g = (y * 5 + seed * 3) & 0xFF, b = ((x ^ y) + seed) & 0xFF;
      // The colour channels are stored already multiplied by alpha: red 200 at alpha 128 becomes
      // 200 * 128 / 255 = 100. Opaque pixels keep their colour, and clear ones become 0
      // throughout.
      p[static_cast<size_t>(y) * w + x] = (a << 24) | ((r * a / 255) << 16) | ((g * a / 255) << 8) | (b * a / 255);
    }
  platform::testing::WriteImagePixels(image, p);
  return image;
}

// Image handles for one benchmark run. The constructor sets the screen mode before making any
// image, and the destructor resets the graphics, which are global. So keep one Scene alive at a
// time, declared before anything that draws, and don't use its handles after it is gone.
struct Scene {
  int background = 0, tileset = 0, characters = 0, picture = 0;
  std::vector<int> cells;
  Scene() {
    platform::SetScreenMode(kWidth, kHeight);
    background = PatternImage(kWidth, kHeight, false, 1);
    tileset = PatternImage(256, 256, true, 2);
    characters = PatternImage(96, 128, true, 3);
    picture = PatternImage(64, 64, true, 4);
    // Cuts the 96 x 128 sheet into 3 columns and 4 rows of 32 x 32 cells; i = 7 gives the cell at
    // x = 32, y = 64.
    for (int i = 0; i < 12; ++i) cells.push_back(platform::DeriveImage(i % 3 * 32, i / 3 * 32, 32, 32, characters));
  }
  ~Scene() { platform::testing::ResetGraphics(); }

  void Draw() const {
    // The target, brightness, draw mode and blend mode persist between calls, so every one is set
    // here. BM_PictureLayer, for one, leaves bilinear mode on at the end of each iteration.
    platform::SetDrawTarget(platform::kBackScreen);
    platform::SetDrawBrightness(255, 255, 255);
    platform::SetDrawMode(platform::kDrawNearest);
    platform::SetBlendMode(platform::kBlendNone, 255);
    platform::DrawImage(0, 0, background, false);
    platform::SetBlendMode(platform::kBlendAlpha, 255);
    for (int layer = 0; layer < 3; ++layer)
      for (int ty = 0; ty < 15; ++ty)
        for (int tx = 0; tx < 20; ++tx) {
          // 20 x 15 tiles of 32 pixels cover the screen exactly, 900 draws over the three layers.
          // The tile number stays within the 8 x 8 tileset: tx = 5, ty = 2, layer = 1 gives 52,
          // which is column 4, row 6, or source position 128, 192.
          int tile = (tx * 7 + ty * 3 + layer * 11) % 64;
          platform::DrawImagePart(tx * 32, ty * 32, tile % 8 * 32, tile / 8 * 32, 32, 32, tileset, true);
        }
    for (int i = 0; i < 64; ++i)
      platform::DrawImage((i * 97) % (kWidth - 32), (i * 53) % (kHeight - 32), cells[i % cells.size()], true);
    // 25 pictures of each kind. Unlike the characters above, these may start anywhere on the
    // screen, so some need clipping: i = 10 starts at x = 610, and its 64 pixels would reach 674.
    for (int i = 0; i < 100; ++i) {
      float x = static_cast<float>((i * 61) % kWidth), y = static_cast<float>((i * 37) % kHeight);
      switch (i % 4) {
        case 0:
          // Each case sets its own blend mode because the picture before left another one: i = 3
          // leaves additive at 200, which would otherwise carry over to i = 4.
          platform::SetBlendMode(platform::kBlendAlpha, 255);
          platform::DrawImageStretched(static_cast<int>(x), static_cast<int>(y), static_cast<int>(x) + 96,
                                       static_cast<int>(y) + 80, picture, true);
          break;
        case 1:
          platform::SetBlendMode(platform::kBlendAlpha, 255);
          platform::DrawImageRotated(x, y, 1.5, i * 0.1, picture, true);
          break;
        case 2:
          platform::SetBlendMode(platform::kBlendAlpha, 128);
          platform::DrawImage(static_cast<int>(x), static_cast<int>(y), picture, true);
          break;
        case 3:
          platform::SetBlendMode(platform::kBlendAdd, 200);
          platform::DrawImage(static_cast<int>(x), static_cast<int>(y), picture, true);
          break;
      }
    }
    platform::SetBlendMode(platform::kBlendAlpha, 96);
    platform::DrawBox(0, 0, kWidth, kHeight, platform::ColorOf(0, 0, 64), true);
    platform::SetBlendMode(platform::kBlendNone, 255);
  }
};

void BM_MapSceneFrame(benchmark::State& state) {
  Scene scene;
  Clock::duration total{};
  for (auto _ : state) {
    auto t0 = Clock::now();
    scene.Draw();
    total += Clock::now() - t0;
    benchmark::DoNotOptimize(platform::BackBuffer().pixels[0]);
  }
  double per_frame = std::chrono::duration<double>(total).count() / state.iterations();
  state.counters["ms_per_frame"] = per_frame * 1000;
  state.counters["of_frame_budget"] = per_frame / kFrameBudgetSeconds;
}
BENCHMARK(BM_MapSceneFrame)->Unit(benchmark::kMillisecond);

// 100 pictures of 64 x 64 shown by the picture commands and drawn as layer 0 in bilinear
// mode: stretched, turned, half-transparent, additive and tinted (two passes) images and
// 10 one-line string pictures. Each iteration also draws the map frame, for the ratio.
// The hundred pictures both picture benchmarks draw: images plain, zoomed, turned,
// half transparent, additive and tinted, and every tenth a text.
void ShowHundredPictures(MemoryFileSource& files) {
  test_support::UseOnlyTheProjectGothicFont();
  Game_Settings::SetDefaults();
  test_support::GiveEveryFontSlotTheProjectGothic();
  std::vector<uint32_t> pixels(64 * 64);
  // The multiplication scatters the index over the colour bits, and the OR makes each pixel
  // opaque: i = 1 gives 0xFF9E3779. Neighbouring pixels therefore differ strongly.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
  const std::string png = test_support::PngFile(pixels, 64, 64);
  files.contents.assign(png.begin(), png.end());
  // Only the address is handed over, so the callers keep the source in a static and uninstall it
  // when they finish.
  platform::InstallFileSource(&files);
  for (int32_t i = 0; i < 100; ++i) {
    Game_Picture picture;
    picture.number = i;
    const int32_t x = i * 61 % (kWidth - 64), y = i * 37 % (kHeight - 64);
    if (i % 10 == 9) {
      picture.ShowText(x, y, 1, 255, 0, 0, 100, 100, 0, 0, kNeutral, 0, false, "Picture text");
    } else {
      // The texts take every i with i % 10 == 9, which would all be kind 4. That leaves 20 images
      // each of kinds 0 to 3, 10 tinted ones and 10 texts.
      const int kind = i % 5;
      const int32_t zoom = kind == 0 ? 150 : 100;
      picture.Show(1, 1, x, y, 1, kind == 2 ? 128 : 255, kind == 3 ? 1 : 0, 0, zoom, zoom, kind == 1 ? 450 : 0, 0,
                   kind == 4 ? 150 * 65536 + 80 * 256 + 60 : kNeutral, 0, false, 0, "picture.png");
    }
    PictureList.records.push_back(std::move(picture));
  }
  // The records were appended directly, so the index is rebuilt once they are all in. Their
  // numbers rise from 0 to 99, provided the list was empty on entry.
  PictureList.RebuildIndex();
}

void BM_PictureLayer(benchmark::State& state) {
  Scene scene;
  static MemoryFileSource files;
  ShowHundredPictures(files);
  SmoothScaling = 1;
  Clock::duration total{}, map_total{};
  for (auto _ : state) {
    auto t0 = Clock::now();
    scene.Draw();
    map_total += Clock::now() - t0;
    // Must follow scene.Draw(), which switches to nearest mode. It sits between the two timed
    // spans and counts towards neither.
    platform::SetDrawMode(platform::kDrawBilinear);
    t0 = Clock::now();
    PictureList.DrawLayer(0);
    total += Clock::now() - t0;
    benchmark::DoNotOptimize(platform::BackBuffer().pixels[0]);
  }
  const double per_frame = std::chrono::duration<double>(total).count() / state.iterations();
  state.counters["ms_per_frame"] = per_frame * 1000;
  state.counters["of_frame_budget"] = per_frame / kFrameBudgetSeconds;
  state.counters["ratio_to_map_scene_frame"] =
      std::chrono::duration<double>(total).count() / std::chrono::duration<double>(map_total).count();
  // The library may call this function several times while it settles on an iteration count, and
  // ShowHundredPictures appends, so the list is cleared for the next call.
  PictureList.Clear(true);
  platform::InstallFileSource(nullptr);
}
// The library's own time column covers the map frame as well; the layer's cost alone is in
// ms_per_frame.
BENCHMARK(BM_PictureLayer)->Unit(benchmark::kMillisecond);

// Effects that keep running for the whole benchmark: one or two per picture.
void StartEffects(Game_Picture& p, int32_t i) {
  constexpr int32_t kLong = 1000000;
  // The cycle of 9 shares no factor with the texts' step of 10, so the ten texts meet every case
  // too: picture 9 takes case 0, picture 19 case 1, and so on.
  switch (i % 9) {
    case 0: p.SetEffect(0, 100, 50, 0, kLong); break;
    case 1: p.SetEffect(1, -40, 20, 60, kLong); p.SetEffect(3, 6, 4, 100000, 8); break;
    case 2: p.SetEffect(7, 20, 30, 5, 20); break;
    case 3: p.SetEffect(9, 1, 1, 0, 4); p.SetEffect(5, 60, 60, 60, 30); break;
    case 4: p.SetEffect(11, 16, 8, 0, 0); p.SetEffect(13, 3600, 0, 0, kLong); break;
    case 5: p.SetEffect(6, 0, 80, 0, 20); break;
    case 6: p.SetEffect(12, 150, 80, 0, kLong); break;
    case 7: p.SetEffect(2, 300, -200, 0, kLong); p.SetEffect(14, -100, 0, 0, kLong); break;
    default: p.SetEffect(17, 100, 100, 100, kLong); p.SetEffect(4, 320, 240, 120, kLong); break;
  }
}

// One frame of the pictures: the update with every effect and a few delayed moves, then
// the layer. The reference, in the same loop, blits opaque images of the drawn
// rectangles' sizes at the same places.
void BM_PictureFrame(benchmark::State& state) {
  // Provides the screen mode, and the graphics reset at the end; its map is not drawn in this
  // benchmark.
  Scene scene;
  static MemoryFileSource files;
  ShowHundredPictures(files);
  for (int32_t i = 0; i < 100; ++i) StartEffects(PictureList.records[size_t(i)], i);
  SmoothScaling = 1;
  platform::SetDrawMode(platform::kDrawBilinear);
  // One untimed draw fills in drawnBox, which the loop below reads to size the reference blits.
  // They keep these places and sizes for the whole run, while the pictures move on.
  PictureList.DrawLayer(0);
  struct Blit {
    int x, y, image;
  };
  std::vector<Blit> blits;
  for (const Game_Picture& p : PictureList.records) {
    // drawnBox holds left, right, top, bottom, in that order. An empty box is skipped, as no image
    // can be made for it.
    const int x1 = static_cast<int>(p.drawnBox[0]), x2 = static_cast<int>(p.drawnBox[1]);
    const int y1 = static_cast<int>(p.drawnBox[2]), y2 = static_cast<int>(p.drawnBox[3]);
    if (x2 <= x1 || y2 <= y1) continue;
    blits.push_back({x1, y1, PatternImage(x2 - x1, y2 - y1, false, static_cast<uint32_t>(p.number))});
  }
  Clock::duration frame{}, plain{}, update{};
  int64_t frames = 0;
  for (auto _ : state) {
    // Pictures 0, 10, ... 90, all of them images. The offsets repeat every 35 frames and stay
    // within 30 pixels across and 20 down: picture 10 at frame 8 is sent to 34 + 5 = 39, 370 + 15
    // = 385.
    for (int32_t i = 0; i < 100; i += 10) {
      // A few delayed moves about the picture's own place, so nothing drifts away.
      Game_Picture& p = PictureList.records[size_t(i)];
      const int32_t x = i * 61 % (kWidth - 64) + static_cast<int32_t>(frames % 7) * 5;
      const int32_t y = i * 37 % (kHeight - 64) + static_cast<int32_t>(frames % 5) * 5;
      // A new move is given only when no delayed one is stored, so they cannot pile up over a long
      // run. This happens before t0 and is not timed.
      if (p.delayedArgs.empty()) {
        p.Move(x, y, Game_Picture::kKeep, Game_Picture::kKeep, 15, 6, Game_Picture::kKeep, Game_Picture::kKeep,
               Game_Picture::kKeep, Game_Picture::kKeepColour, 3, false);
      }
    }
    platform::SetDrawMode(platform::kDrawBilinear);
    auto t0 = Clock::now();
    PictureList.Update();
    const auto updated = Clock::now();
    PictureList.DrawLayer(0);
    auto t1 = Clock::now();
    update += updated - t0;
    // The layer's pictures use several blend modes, so plain copying is set again before the
    // reference blits.
    platform::SetBlendMode(platform::kBlendNone, 255);
    for (const Blit& b : blits) platform::DrawImage(b.x, b.y, b.image, false);
    auto t2 = Clock::now();
    frame += t1 - t0;
    plain += t2 - t1;
    ++frames;
    benchmark::DoNotOptimize(platform::BackBuffer().pixels[0]);
  }
  const double per_frame = std::chrono::duration<double>(frame).count() / state.iterations();
  state.counters["ms_per_frame"] = per_frame * 1000;
  state.counters["of_frame_budget"] = per_frame / kFrameBudgetSeconds;
  state.counters["over_plain_blit"] = std::chrono::duration<double>(frame) / std::chrono::duration<double>(plain);
  // The update lies within the frame's span, so this is a part of the whole: 3 ms of a 12 ms frame
  // gives 0.25.
  state.counters["update_share"] = std::chrono::duration<double>(update) / std::chrono::duration<double>(frame);
  PictureList.Clear(true);
  platform::InstallFileSource(nullptr);
}
BENCHMARK(BM_PictureFrame)->Unit(benchmark::kMillisecond);

// The blit and memcpy alternate inside one loop, so both see the same machine state.
void BM_FullScreenBlitVsMemcpy(benchmark::State& state) {
  Scene scene;
  platform::SetBlendMode(platform::kBlendNone, 255);
  // 640 * 480 * 4 = 1,228,800 bytes, as many as the blit covers. Filling both vectors here touches
  // their memory before the first timed copy.
  std::vector<uint32_t> from(static_cast<size_t>(kWidth) * kHeight, 0xFF123456u), to(from.size());
  Clock::duration blit{}, copy{};
  for (auto _ : state) {
    auto t0 = Clock::now();
    platform::DrawImage(0, 0, scene.background, false);
    auto t1 = Clock::now();
    std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
    // Nothing reads `to`, so without this barrier the compiler could drop the copy or move it past
    // the clock reading. It has to stay ahead of t2.
    benchmark::ClobberMemory();
    auto t2 = Clock::now();
    blit += t1 - t0;
    copy += t2 - t1;
  }
  state.counters["blit_us"] = std::chrono::duration<double, std::micro>(blit).count() / state.iterations();
  state.counters["memcpy_us"] = std::chrono::duration<double, std::micro>(copy).count() / state.iterations();
  state.counters["blit_over_memcpy"] = std::chrono::duration<double>(blit) / std::chrono::duration<double>(copy);
}
BENCHMARK(BM_FullScreenBlitVsMemcpy)->Unit(benchmark::kMicrosecond);

}  // namespace
