// Drawing operations: where each pixel of the image lands.
#include <algorithm>
#include <cmath>
#include <functional>

#include "graphics_fixture.h"

namespace graphics_test {
namespace {

using platform::testing::ReadImagePixels;
// The colour a screen made without alpha starts with. ExpectMapping takes it to mean "untouched",
// and Picture gets it as the background, so a drawn pixel has to differ from it to count as drawn.
constexpr uint32_t kBlack = 0xFF000000u;
constexpr double kPi = 3.14159265358979323846;

// A black opaque screen of the size, made the draw target.
int Canvas(int w, int h) {
  // Each call makes a new screen, so a test that draws several times calls Canvas again to start
  // from black. Nothing is deleted here; the fixture resets the graphics state before and after
  // each test.
  int s = platform::MakeScreen(w, h, false);
  platform::SetDrawTarget(s);
  return s;
}

// Checks target pixel (x, y) against `source_of(x, y)`: the coded source pixel it must
// show, or {-1, -1} for untouched.
void ExpectMapping(int canvas, int w, int h, const std::function<std::pair<int, int>(int, int)>& source_of) {
  // The pixels are read once, row by row, so (x, y) sits at y * w + x. Both w and h must be the
  // canvas's real size, or the index points at the wrong pixel.
  std::vector<uint32_t> got = ReadImagePixels(canvas);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      auto [sx, sy] = source_of(x, y);
      // The sign of sx alone decides: a negative one means untouched, whatever sy is.
      uint32_t want = sx < 0 ? kBlack : Coded(sx, sy);
      // EXPECT rather than ASSERT, so one run lists all wrong pixels, and their shape tells a
      // shift from a mirror or a bad clip.
      EXPECT_EQ(got[y * w + x], want) << "at " << x << "," << y;
    }
}

// Each part draws onto a fresh canvas and states the inverse mapping, from target pixel back to
// image pixel.
TEST_F(GraphicsTest, PlainAndPartDrawsClipToImageAndTarget) {
  int image = CodedImage();
  int canvas = Canvas(6, 6);
  // Image pixel (u, v) lands on (u + 4, v - 1). Columns 4 and 5 of the canvas show image columns 0
  // and 1, and rows 0 to 2 show image rows 1 to 3; image row 0 falls above the canvas.
  platform::DrawImage(4, -1, image, false);  // hangs off the right and top
  ExpectMapping(canvas, 6, 6, [](int x, int y) {
    return x >= 4 && y <= 2 ? std::pair(x - 4, y + 1) : std::pair(-1, -1);
  });

  canvas = Canvas(6, 6);
  // Source rectangle from (-1, -1), 3 x 3: only image pixels (0..1, 0..1) exist; they
  // land where they would have, one pixel in from (1, 1).
  platform::DrawImagePart(1, 1, -1, -1, 3, 3, image, false);
  // The inverse takes off 2, not 1: the source starts one pixel before the image, so image (0, 0)
  // lands on (2, 2). Clipping must move the target corner along with the source corner.
  ExpectMapping(canvas, 6, 6, [](int x, int y) {
    return x >= 2 && x <= 3 && y >= 2 && y <= 3 ? std::pair(x - 2, y - 2) : std::pair(-1, -1);
  });

  canvas = Canvas(6, 6);
  // From (3, 2) a 4 x 4 image has one column and two rows left, so the 100 x 100 request is cut to
  // the target pixels (0, 0) and (0, 1).
  platform::DrawImagePart(0, 0, 3, 2, 100, 100, image, false);  // oversized
  ExpectMapping(canvas, 6, 6, [](int x, int y) {
    return x == 0 && y <= 1 ? std::pair(3, y + 2) : std::pair(-1, -1);
  });
}

// The two corners carry both size and direction: the second one is exclusive, and a second
// coordinate smaller than the first mirrors that axis.
TEST_F(GraphicsTest, StretchScalesAndReversedCornersMirror) {
  int image = CodedImage();
  // The corners are floats, so whole and fractional cases go through the same DrawImageStretchedF
  // call; source_of is the expected inverse mapping handed to ExpectMapping.
  struct Case {
    const char* name;
    float x1, y1, x2, y2;
    std::function<std::pair<int, int>(int, int)> source_of;
  };
  // "mirror x" runs from 4 to 0, so canvas column 0 shows image column 3. At half width the centre
  // of canvas column 0, at 0.5, maps to image position 1.0, right between columns 0 and 1; the
  // expected x * 2 gives such a tie to the lower column, so columns 0 and 2 are shown.
  const Case cases[] = {
      {"double", 0, 0, 8, 8, [](int x, int y) { return std::pair(x / 2, y / 2); }},
      {"mirror x", 4, 0, 0, 4,
       [](int x, int y) { return x < 4 && y < 4 ? std::pair(3 - x, y) : std::pair(-1, -1); }},
      {"mirror y, half width", 0, 4, 2, 0,
       [](int x, int y) { return x < 2 && y < 4 ? std::pair(x * 2, 3 - y) : std::pair(-1, -1); }},
      {"float corners", 1.0f, 0.0f, 5.0f, 4.0f,
       [](int x, int y) { return x >= 1 && x < 5 && y < 4 ? std::pair(x - 1, y) : std::pair(-1, -1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int canvas = Canvas(8, 8);
    platform::DrawImageStretchedF(c.x1, c.y1, c.x2, c.y2, image, false);
    ExpectMapping(canvas, 8, 8, c.source_of);
  }
  int canvas = Canvas(8, 8);
  // Equal x corners make a rectangle without width. That is a successful call that returns 0,
  // unlike a bad handle, which returns -1.
  EXPECT_EQ(platform::DrawImageStretched(2, 2, 2, 6, image, false), 0);  // empty: nothing
  ExpectMapping(canvas, 8, 8, [](int, int) { return std::pair(-1, -1); });
}

// A 4 x 2 image is used so that a swap of width and height in the transform shows.
TEST_F(GraphicsTest, RotationAboutAPointOfTheImage) {
  int image = CodedImage(4, 2);
  int canvas = Canvas(8, 8);
  // A quarter turn clockwise about image point (0, 0) placed at (5, 5): image (u, v)
  // lands on (4 - v, 5 + u).
  platform::DrawImageRotatedAbout(5, 5, 0, 0, 1.0, 1.0, kPi / 2, image, false);
  // Solving the mapping above for the image gives u = y - 5 and v = 4 - x. No upper limit on y is
  // needed: image column 3 would land on row 8, just below the canvas.
  ExpectMapping(canvas, 8, 8, [](int x, int y) {
    return x >= 3 && x <= 4 && y >= 5 ? std::pair(y - 5, 4 - x) : std::pair(-1, -1);
  });

  canvas = Canvas(8, 8);
  // Separate rates: twice as wide, as high as it is; image (2, 1) lands on (1, 1).
  platform::DrawImageRotatedAbout(1, 1, 2, 1, 2.0, 1.0, 0.0, image, false);
  // With image x = 2 held at target x = 1 and a rate of 2, the left edge is at 1 - 2 * 2 = -3 and
  // the right edge at 5.
  ExpectMapping(canvas, 8, 8, [](int x, int y) {
    // The 3 is the part hidden left of the canvas: column 0 shows image column 1, column 4 shows
    // image column 3. The height is unscaled and image row 1 stays at target row 1, so v is just
    // y.
    int u = (x + 3) / 2, v = y;
    return x <= 4 && y <= 1 ? std::pair(u, v) : std::pair(-1, -1);
  });

  canvas = Canvas(8, 8);
  // About the centre at rate 1 and a half turn: the image upside down, centred on (4, 4).
  platform::DrawImageRotated(4, 4, 1.0, kPi, image, false);
  // The 4 x 2 image centred on (4, 4) covers columns 2 to 5 and rows 3 to 4. The half turn
  // reverses both axes: target (2, 3) shows image pixel (3, 1).
  ExpectMapping(canvas, 8, 8, [](int x, int y) {
    return x >= 2 && x <= 5 && y >= 3 && y <= 4 ? std::pair(5 - x, 4 - y) : std::pair(-1, -1);
  });
}

// Reports the first pixel where our own sampling differs from pixman's.
void ExpectSamePixels(const std::vector<uint32_t>& pixman, const std::vector<uint32_t>& own, int width) {
  // The three-iterator form of mismatch takes its length from the first range, so `own` must hold
  // at least as many pixels as `pixman`. The callers pass two reads of canvases of one size.
  auto differs = std::mismatch(pixman.begin(), pixman.end(), own.begin());
  if (differs.first == pixman.end()) return;
  // The offset in the flat pixel list is turned back into a column and a row with the width, which
  // must therefore be the canvas's own.
  const auto at = differs.first - pixman.begin();
  // std::hex stays in force once it is streamed, so it comes after the coordinates: they print in
  // decimal and the two colours in hexadecimal.
  ADD_FAILURE() << "at " << at % width << "," << at / width << std::hex << ": pixman 0x" << *differs.first
                << ", own 0x" << *differs.second;
}

// A turned bilinear draw is sampled by our own loop, and under a brightness composited
// through pixman; an open mask sends it through pixman's sampling and the per-pixel loop
// instead, so both must give the same pixels, edges included, with and without alpha.
TEST_F(GraphicsTest, TurnedDrawsAgreeWithAndWithoutAnOpenMask) {
  // Every seventh pixel is half transparent and the width of 21 is a multiple of seven, so these
  // pixels form the columns 0, 7 and 14, the left edge among them. The rest are opaque.
  std::vector<uint32_t> pixels;
  // The product is unsigned and wraps; the shift by 8 leaves 24 bits, so the colour can't spill
  // into the alpha byte. 0x80402010 is a valid premultiplied pixel, as no channel exceeds its
  // alpha.
  for (int i = 0; i < 21 * 13; ++i) pixels.push_back(i % 7 == 0 ? 0x80402010u : 0xFF000000u | (i * 2654435761u >> 8));
  int image = ImageOf(pixels, 21, 13);
  std::vector<uint32_t> below;
  // An opaque background that changes from pixel to pixel, so a blend that reads the wrong target
  // pixel gives a different result.
  for (int i = 0; i < 64 * 64; ++i) below.push_back(0xFF000000u | (i * 40503u & 0xFFFFFFu));
  // The cases mix enlarging, reducing and uneven rates with three blend modes and both draw modes;
  // the angles include negative ones and a quarter turn.
  const struct {
    double angle, rate_x, rate_y;
    int mode;
    bool bilinear;
  } cases[] = {{0.3, 1, 1, platform::kBlendAlpha, true},   {kPi / 4, 2.5, 2.5, platform::kBlendAdd, true},
               {1.2, 0.5, 1.7, platform::kBlendAlpha, false}, {2.0, 1, 1, platform::kBlendNone, true},
               {-3.0, 3, 0.8, platform::kBlendAlpha, true},  {kPi / 2, 1.5, 1.5, platform::kBlendAdd, false}};
  for (const auto& c : cases) {
    // Three ways to draw each case: 0 is plain with alpha, 1 adds a brightness, 2 ignores the
    // image's alpha.
    for (int way = 0; way < 3; ++way) {
      const bool bright = way == 1, transparent = way != 2;
      SCOPED_TRACE(std::to_string(c.angle) + " way " + std::to_string(way));
      std::vector<uint32_t> results[2];
      // The same draw runs twice on equal canvases. The mask switch is the one setting that
      // differs, so a difference in the results comes from the path taken.
      for (int open_mask = 0; open_mask < 2; ++open_mask) {
        int canvas = Canvas(64, 64);
        platform::testing::WriteImagePixels(canvas, below);
        // The hook fills in the coverage for a w x h rectangle. 255 everywhere lets each pixel
        // through in full, so the mask changes the route but not the wanted picture. The size is
        // widened to size_t before multiplying.
        platform::internal::SetMaskCoverageHook([](int, int, int, int w, int h, uint8_t* cov) {
          std::fill(cov, cov + static_cast<size_t>(w) * h, 255);
          return true;
        });
        platform::SetUseMask(open_mask == 1);
        platform::SetDrawMode(c.bilinear ? platform::kDrawBilinear : platform::kDrawNearest);
        platform::SetBlendMode(c.mode, 200);
        // Three different factors, so mixed-up channels would show.
        if (bright) platform::SetDrawBrightness(200, 90, 255);
        platform::DrawImageRotatedAbout(31.3f, 30.6f, 10.5f, 6.5f, c.rate_x, c.rate_y, c.angle, image, transparent);
        // Mask and brightness are global and would carry over. Way 2 does not set a brightness
        // itself, so without this reset it would inherit the one from way 1.
        platform::SetUseMask(false);
        platform::SetDrawBrightness(255, 255, 255);
        results[open_mask] = ReadImagePixels(canvas);
      }
      // Guards the comparison below: two draws that both did nothing would agree as well.
      EXPECT_NE(results[0], below);
      EXPECT_EQ(results[0], results[1]);
    }
  }
  // The hook is global too, so it is taken out once the last case is done.
  platform::internal::SetMaskCoverageHook(nullptr);
}

// Bilinear draws are sampled by our own loop; with it off, pixman samples them. Both must
// give the same pixels in every blend, under a brightness and under a partial mask, for
// padded (stretched, four-corner) and unrepeated (turned) draws whose edges leave the
// target.
TEST_F(GraphicsTest, OwnBilinearSamplingMatchesPixman) {
  // Here the image mixes three alphas, clear, half and opaque, so that bilinear samples blend
  // across edges between them.
  std::vector<uint32_t> pixels;
  for (int i = 0; i < 23 * 17; ++i) {
    // The test for 5 comes first: pixel 15 divides by both 5 and 3 and is clear, pixel 3 is half
    // transparent, pixel 1 is opaque.
    const uint32_t a = i % 5 == 0 ? 0 : (i % 3 == 0 ? 0x80 : 0xFF);
    const uint32_t c = i * 2654435761u >> 8;
    // Premultiplies one channel, rounding down, so it can't exceed the alpha: 200 at alpha 0x80
    // becomes 200 * 128 / 255 = 100. At alpha 0 the whole pixel becomes zero.
    auto channel = [&](int shift) { return ((c >> shift) & 0xFF) * a / 255; };
    pixels.push_back(a << 24 | channel(16) << 16 | channel(8) << 8 | channel(0));
  }
  const int image = ImageOf(pixels, 23, 17);
  std::vector<uint32_t> below;
  for (int i = 0; i < 72 * 64; ++i) below.push_back(0xFF000000u | (i * 40503u & 0xFFFFFFu));
  // The image is 23 x 17, which explains the one-to-one numbers: 12 to 35 is 23 columns and 9 to
  // 26 is 17 rows. An unturned draw centred on (30.5, 20.5) starts at 30.5 - 11.5 = 19 and 20.5 -
  // 8.5 = 12, so it too lies on whole pixels. Changing the image size means redoing these corners
  // and centres.
  const struct {
    const char* name;
    std::function<void()> draw;
  } draws[] = {
      {"enlarged", [&] { platform::DrawImageStretchedF(2.3f, 3.7f, 50.2f, 40.1f, image, true); }},
      {"reduced, off the corner", [&] { platform::DrawImageStretched(-7, -5, 9, 6, image, true); }},
      {"mirrored", [&] { platform::DrawImageStretched(70, 60, 20, 10, image, true); }},
      {"opaque", [&] { platform::DrawImageStretchedF(10.5f, 1.25f, 61.0f, 30.0f, image, false); }},
      {"turned",
       [&] { platform::DrawImageRotatedAbout(31.3f, 30.6f, 11.5f, 8.5f, 2.5, 1.5, 0.7, image, true); }},
      {"half turn over the edge", [&] { platform::DrawImageRotated(66, 60, 1.0, kPi, image, true); }},
      {"turned opaque", [&] { platform::DrawImageRotated(30, 30, 0.6, -2.2, image, false); }},
      {"turned a hair", [&] { platform::DrawImageRotated(35.2f, 29.9f, 2.0, 1e-4, image, true); }},
      {"turned almost a quarter",
       [&] { platform::DrawImageRotated(33.7f, 31.1f, 2.7, kPi / 2 - 1e-5, image, true); }},
      {"turned, much enlarged past the corner",
       [&] { platform::DrawImageRotated(8, 6, 6.3, 2.9, image, true); }},
      {"turned, much reduced",
       [&] { platform::DrawImageRotatedAbout(40.5f, 20.25f, 3, 14, 0.07, 0.3, -0.9, image, true); }},
      {"four corners", [&] { platform::DrawImageCorners(5, 3, 60, 9, 50, 58, -4, 40, image, true); }},
      // One image pixel per target pixel on whole pixels: every sample is a single tap.
      {"one to one", [&] { platform::DrawImageStretched(12, 9, 35, 26, image, true); }},
      {"one to one, off the corner", [&] { platform::DrawImageStretched(-5, -3, 18, 14, image, true); }},
      {"one to one, 1/128 pixel off whole pixels",
       [&] { platform::DrawImageStretchedF(10.9921875f, 9, 33.9921875f, 26, image, true); }},
      {"one to one opaque, off the far edge",
       [&] { platform::DrawImageStretched(60, 50, 83, 67, image, false); }},
      {"unturned at rate 1", [&] { platform::DrawImageRotated(30.5f, 20.5f, 1.0, 0.0, image, true); }},
      {"unturned at rate 1 over the edge",
       [&] { platform::DrawImageRotated(-3.5f, 60.5f, 1.0, 0.0, image, true); }},
      {"four corners one to one",
       [&] { platform::DrawImageCorners(3, 4, 26, 4, 26, 21, 3, 21, image, true); }},
  };
  // Each draw runs under each blend, with and without the mask. `param` is the strength passed to
  // SetBlendMode, and `bright` adds a brightness on top.
  const struct {
    int mode, param;
    bool bright;
  } blends[] = {{platform::kBlendNone, 255, false},      {platform::kBlendAlpha, 255, false},
                {platform::kBlendAlpha, 170, true},      {platform::kBlendAdd, 200, false},
                {platform::kBlendAdd, 255, true},        {platform::kBlendNone, 255, true},
                {platform::kBlendSubtract, 180, false},  {platform::kBlendMultiplyAlpha, 255, true},
                {platform::kBlendInvertedSource, 90, false}};
  for (const auto& d : draws) {
    for (const auto& b : blends) {
      for (int masked = 0; masked < 2; ++masked) {
        // Names the draw, the blend and the mask in a failure, since the compared pixels alone
        // don't tell which combination went wrong.
        SCOPED_TRACE(std::string(d.name) + " mode " + std::to_string(b.mode) + (b.bright ? " bright" : "") +
                     (masked ? " masked" : ""));
        std::vector<uint32_t> results[2];
        // Run 0 lets pixman sample and is the reference; run 1 uses our own loop.
        for (int own = 0; own < 2; ++own) {
          int canvas = Canvas(72, 64);
          platform::testing::WriteImagePixels(canvas, below);
          // The coverage depends on the absolute target position, not on the place within the
          // requested rectangle. Both runs so get the same value for a pixel even if they ask for
          // different rectangles. Target (10, 5) gives 370 + 55 = 425, which the cast wraps to
          // 169.
          platform::internal::SetMaskCoverageHook([](int, int x, int y, int w, int h, uint8_t* cov) {
            for (int j = 0; j < h; ++j)
              for (int i = 0; i < w; ++i) cov[j * w + i] = static_cast<uint8_t>((x + i) * 37 + (y + j) * 11);
            return true;
          });
          platform::SetUseMask(masked == 1);
          // Set in each run, as the switch is global and would otherwise keep the value of the run
          // before.
          platform::internal::SetOwnSampling(own == 1);
          platform::SetDrawMode(platform::kDrawBilinear);
          platform::SetBlendMode(b.mode, b.param);
          // Factors prime to 255, so that every rounding case of the channels occurs.
          if (b.bright) platform::SetDrawBrightness(199, 91, 254);
          d.draw();
          // Put back before the next run, because the brightness is set only for some blends and
          // would leak into the others.
          platform::SetUseMask(false);
          platform::SetDrawBrightness(255, 255, 255);
          results[own] = ReadImagePixels(canvas);
        }
        // A draw that left the canvas alone would make the comparison with pixman meaningless, so
        // the background must have changed.
        EXPECT_NE(results[1], below);
        ExpectSamePixels(results[0], results[1], 72);
      }
    }
  }
}

// A picture brighter than normal draws twice through the same transform; the second draw
// reuses the first one's samples. Whatever happened to the image in between must show,
// in sampled draws of every kind.
TEST_F(GraphicsTest, SecondDrawsSeeTheImageAsItIsNow) {
  // The seed shifts the colours of the opaque pixels; the half-transparent ones stay the same for
  // any seed. Samples kept from the old pixels therefore show up as wrong colours.
  auto pattern = [](uint32_t seed) {
    std::vector<uint32_t> p;
    for (uint32_t i = 0; i < 23 * 17; ++i)
      p.push_back(i % 4 == 0 ? 0x80402010u : 0xFF000000u | ((i + seed) * 2654435761u >> 8));
    return p;
  };
  const std::vector<uint32_t> first = pattern(0), second = pattern(7);
  std::vector<uint32_t> below;
  for (int i = 0; i < 72 * 64; ++i) below.push_back(0xFF000000u | (i * 40503u & 0xFFFFFFu));
  // What happens between the two draws. The first entry does nothing and covers plain reuse; the
  // next two change the image itself, the last one just the canvas beneath it.
  const struct {
    const char* name;
    std::function<void(int image, int canvas)> between;
  } changes[] = {
      {"nothing", [](int, int) {}},
      {"pixels written", [&](int image, int) { platform::testing::WriteImagePixels(image, second); }},
      {"one pixel drawn",
       [](int image, int canvas) {
         // The image becomes the draw target for a moment and its last pixel, (22, 16), is
         // painted. The canvas has to be the target again before the second draw.
         platform::SetDrawTarget(image);
         // Need not be put back: the loop sets the blend mode again right after this step.
         platform::SetBlendMode(platform::kBlendNone, 255);
         platform::DrawBox(22, 16, 23, 17, platform::ColorOf(1, 2, 3), true);
         platform::SetDrawTarget(canvas);
       }},
      {"drawn onto the canvas",
       [](int, int) { platform::DrawBox(0, 0, 72, 64, platform::ColorOf(9, 9, 9), true); }},
  };
  const struct {
    const char* name;
    std::function<void(int image)> draw;
  } draws[] = {
      {"turned",
       [](int image) {
         platform::DrawImageRotatedAbout(31.3f, 30.6f, 11.5f, 8.5f, 2.5, 1.5, 0.7, image, true);
       }},
      {"enlarged", [](int image) { platform::DrawImageStretchedF(2.3f, 3.7f, 50.2f, 40.1f, image, true); }},
      {"one to one", [](int image) { platform::DrawImageStretched(12, 9, 35, 26, image, true); }},
  };
  for (const auto& c : changes) {
    for (const auto& d : draws) {
      SCOPED_TRACE(std::string(d.name) + ", " + c.name);
      std::vector<uint32_t> results[2];
      // As above, run 0 is the pixman reference and run 1 uses our own sampling.
      for (int own = 0; own < 2; ++own) {
        // Made anew for each run, since the step in between may write to it; a shared image would
        // give the second run a different start.
        const int image = ImageOf(first, 23, 17);
        const int canvas = Canvas(72, 64);
        platform::testing::WriteImagePixels(canvas, below);
        platform::internal::SetOwnSampling(own == 1);
        platform::SetDrawMode(platform::kDrawBilinear);
        platform::SetBlendMode(platform::kBlendAlpha, 230);
        // The first draw blends normally; the second adds with other factors. The transform stays
        // the same, and that is what allows the samples to be reused.
        platform::SetDrawBrightness(199, 91, 254);
        d.draw(image);
        // Must stand between the two draws: the second one has to show this change, while the
        // first one has to keep the old pixels.
        c.between(image, canvas);
        platform::SetBlendMode(platform::kBlendAdd, 230);
        platform::SetDrawBrightness(60, 0, 131);
        d.draw(image);
        platform::SetDrawBrightness(255, 255, 255);
        results[own] = ReadImagePixels(canvas);
      }
      ExpectSamePixels(results[0], results[1], 72);
    }
  }
}

// One target pixel stands for 40 image pixels, so a small error in the mapping moves the edges
// visibly. The image position is 40 * (x - 1200), whose constant part of 48,000 is more than the
// 16.16 fixed-point numbers of pixman can hold.
TEST_F(GraphicsTest, MuchReducedDrawsFarFromTheOriginKeepTheirEnds) {
  // 1,280 x 40: the left half red, the right half green; drawn 40 times smaller.
  constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u;
  std::vector<uint32_t> pixels;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 1280; ++x) pixels.push_back(x < 640 ? kRed : kGreen);
  int image = ImageOf(pixels, 1280, 40, false);
  // Both draws cover the same 32 x 1 pixels: the rotated one is centred on 1216 and is 1280 / 40 =
  // 32 wide, so it too runs from 1200 to 1232.
  const struct {
    const char* name;
    std::function<void()> draw;
  } cases[] = {
      {"stretched", [&] { platform::DrawImageStretchedF(1200, 0, 1232, 1, image, false); }},
      {"rotated", [&] { platform::DrawImageRotated(1216, 0.5, 1.0 / 40, 0.0, image, false); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int canvas = Canvas(1300, 1);
    c.draw();
    std::vector<uint32_t> got = ReadImagePixels(canvas);
    // The checks sit on the boundaries: first and last red pixel, first and last green one, then
    // the first pixel past the image. A shift by one pixel either way breaks at least one of them.
    EXPECT_EQ(got[1200], kRed);
    EXPECT_EQ(got[1215], kRed);
    EXPECT_EQ(got[1216], kGreen);
    EXPECT_EQ(got[1231], kGreen);
    EXPECT_EQ(got[1232], kBlack);
  }
}

TEST_F(GraphicsTest, FourCornersOfARectangleMatchTheStretch) {
  int image = CodedImage();
  int canvas = Canvas(8, 8);
  // The corners go round the image: top left, top right, bottom right, bottom left. An 8 x 8
  // square shows each image pixel as a 2 x 2 block.
  platform::DrawImageCorners(0, 0, 8, 0, 8, 8, 0, 8, image, false);
  ExpectMapping(canvas, 8, 8, [](int x, int y) { return std::pair(x / 2, y / 2); });
}

// Pixel centres inside a convex quad, counted independently of the renderer.
int CentresInside(const float q[8], int w, int h) {
  // A centre is inside when it lies on the same side of all four edges. The quad must be convex,
  // with its corners in order round the outline; either direction works.
  int n = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double px = x + 0.5, py = y + 0.5;
      int sign = 0;
      bool in = true;
      for (int i = 0; i < 4 && in; ++i) {
        // The modulo closes the outline: for i = 3 the edge runs from the last corner back to the
        // first.
        double ax = q[i * 2], ay = q[i * 2 + 1], bx = q[(i + 1) % 4 * 2], by = q[(i + 1) % 4 * 2 + 1];
        // The cross product of the edge and the vector to the centre; its sign tells the side. For
        // the edge from (1.3, 0.2) to (13.1, 2.7) and the centre (5.5, 5.5) it is 11.8 * 5.3 - 2.5
        // * 4.2 = 52.04, so positive.
        double e = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
        int s = e > 0 ? 1 : -1;
        // The first edge sets the side that the others have to match, so the function needs no
        // fixed winding. Zero means that no edge has been seen yet.
        if (sign == 0) sign = s;
        in = s == sign;
      }
      n += in;
    }
  return n;
}

TEST_F(GraphicsTest, FourCornersDrawEachPixelOnceAcrossTheDiagonal) {
  // Adding a faint image shows any pixel drawn twice (2) or left out (0) on the diagonal.
  int faint = ImageOf(std::vector<uint32_t>(16, 0xFF010101u), 4, 4, false);
  // Fractional corners make the edges cut through pixels at varying places. The shape has to stay
  // convex, as CentresInside relies on it.
  const float quad[8] = {1.3f, 0.2f, 13.1f, 2.7f, 10.6f, 12.4f, 0.4f, 9.1f};
  int canvas = Canvas(16, 16);
  // On a black canvas each pass adds 1 to a channel, so the channel value counts how often the
  // pixel was drawn.
  platform::SetBlendMode(platform::kBlendAdd, 255);
  platform::DrawImageCorners(quad[0], quad[1], quad[2], quad[3], quad[4], quad[5], quad[6], quad[7],
                             faint, false);
  int drawn = 0;
  for (uint32_t v : ReadImagePixels(canvas)) {
    // A 2 here means that both halves of the quad drew the pixel.
    EXPECT_LE(v & 0xFF, 1u);
    drawn += (v & 0xFF) == 1;
  }
  // The limit above can't notice a gap, but the total can: a pixel left out along the diagonal
  // makes `drawn` smaller than the independent count.
  EXPECT_EQ(drawn, CentresInside(quad, 16, 16));
}

TEST_F(GraphicsTest, TileRepeatsWithOffsetScaleAndAngle) {
  // Three columns make the direction of the offset visible. With two, an offset of 1 to the right
  // and one to the left would look the same.
  int wide = CodedImage(3, 2);
  int canvas = Canvas(6, 4);
  // A copy starts at x = 1, so column 0 shows the end of the copy before it.
  platform::DrawImageTiled(0, 0, 6, 4, 1, 0, 1.0, 0.0, wide, false);
  // Column 1 gives (1 + 2) % 3 = 0, the start of a copy, and column 0 gives 2, the last column of
  // the copy before.
  ExpectMapping(canvas, 6, 4, [](int x, int y) { return std::pair((x + 2) % 3, y % 2); });

  int image = CodedImage(2, 2);

  canvas = Canvas(6, 4);
  // The pattern starts at the rectangle's corner, not at the canvas's. At scale 2 columns 1 and 2
  // show image column 0, columns 3 and 4 show column 1, and columns 0 and 5 lie outside the
  // rectangle.
  platform::DrawImageTiled(1, 0, 5, 4, 0, 0, 2.0, 0.0, image, false);
  ExpectMapping(canvas, 6, 4, [](int x, int y) {
    return x >= 1 && x < 5 ? std::pair((x - 1) / 2 % 2, y / 2 % 2) : std::pair(-1, -1);
  });

  canvas = Canvas(4, 4);
  // A half turn about the rectangle's centre: the pattern read backwards.
  platform::DrawImageTiled(0, 0, 4, 4, 0, 0, 1.0, kPi, image, false);
  // Target (0, 0) reads the position (3, 3), which is image pixel (1, 1).
  ExpectMapping(canvas, 4, 4, [](int x, int y) { return std::pair((3 - x) % 2, (3 - y) % 2); });
}

// The pictures fix which end pixels belong to each shape; that differs between the primitives.
TEST_F(GraphicsTest, PrimitivesCoverTheirPixels) {
  const uint32_t white = platform::ColorOf(255, 255, 255);
  struct Case {
    const char* name;
    std::function<void()> draw;
    // Five rows of six characters, each closed by a newline, as Picture writes them. The size must
    // match the 6 x 5 canvas made in the loop.
    const char* picture;
  };
  // Boxes leave out their right and bottom edge, and a line its end point. An ellipse includes
  // both ends, so radius 2 is 5 pixels wide. The filled triangle to 5 reaches the same pixels as
  // the outlined one to 4, as the outline includes its corners.
  const Case cases[] = {
      {"filled box, right and bottom exclusive", [&] { platform::DrawBox(1, 1, 4, 3, white, true); },
       "......\n.###..\n.###..\n......\n......\n"},
      {"reversed corners", [&] { platform::DrawBox(4, 3, 1, 1, white, true); },
       "......\n.###..\n.###..\n......\n......\n"},
      {"outlined box", [&] { platform::DrawBox(0, 0, 5, 4, white, false); },
       "#####.\n#...#.\n#...#.\n#####.\n......\n"},
      {"line without its end point", [&] { platform::DrawLine(0, 1, 5, 1, white); },
       "......\n#####.\n......\n......\n......\n"},
      {"diagonal line", [&] { platform::DrawLine(0, 0, 4, 4, white); },
       "#.....\n.#....\n..#...\n...#..\n......\n"},
      {"thick line", [&] { platform::DrawLine(0, 2, 5, 2, white, 3); },
       "......\n#####.\n#####.\n#####.\n......\n"},
      {"filled ellipse", [&] { platform::DrawEllipse(2, 2, 2, 2, white, true); },
       "..#...\n.###..\n#####.\n.###..\n..#...\n"},
      {"outlined ellipse", [&] { platform::DrawEllipse(2, 2, 2, 2, white, false); },
       "..#...\n.#.#..\n#...#.\n.#.#..\n..#...\n"},
      {"filled triangle", [&] { platform::DrawTriangle(0, 0, 5, 0, 0, 5, white, true); },
       "#####.\n####..\n###...\n##....\n#.....\n"},
      {"outlined triangle", [&] { platform::DrawTriangle(0, 0, 4, 0, 0, 4, white, false); },
       "#####.\n#..#..\n#.#...\n##....\n#.....\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int canvas = Canvas(6, 5);
    c.draw();
    EXPECT_EQ(Picture(ReadImagePixels(canvas), 6, kBlack), c.picture);
  }
}

// The sides of an outline meet in its corners, where a careless drawing would paint a pixel twice;
// with adding, that pixel would show 2.
TEST_F(GraphicsTest, OutlinesDrawEachPixelOnce) {
  const uint32_t faint = platform::ColorOf(1, 1, 1);
  int canvas = Canvas(8, 8);
  platform::SetBlendMode(platform::kBlendAdd, 255);
  // The box uses rows and columns 0 and 7, the triangle stays within 1 to 6. They share no pixel,
  // so a 2 comes from within one outline.
  platform::DrawBox(0, 0, 8, 8, faint, false);
  platform::DrawTriangle(1, 1, 6, 2, 2, 6, faint, false);
  for (uint32_t v : ReadImagePixels(canvas)) EXPECT_LE(v & 0xFF, 1u);
}

TEST_F(GraphicsTest, ClearFillsBlackOrTransparent) {
  // A box is drawn before each clear, so that there is something to remove. What remains depends
  // on the target: opaque black without alpha, all zero with it.
  int opaque = Canvas(2, 1);
  platform::DrawBox(0, 0, 2, 1, platform::ColorOf(9, 9, 9), true);
  platform::ClearDrawTarget();
  EXPECT_EQ(ReadImagePixels(opaque), std::vector<uint32_t>(2, kBlack));
  int alpha = platform::MakeScreen(2, 1, true);
  platform::SetDrawTarget(alpha);
  platform::DrawBox(0, 0, 2, 1, platform::ColorOf(9, 9, 9), true);
  platform::ClearDrawTarget();
  EXPECT_EQ(ReadImagePixels(alpha), std::vector<uint32_t>(2, 0u));
}

TEST_F(GraphicsTest, BadHandlesAndFarCoordinatesDrawNothing) {
  int image = CodedImage();
  int canvas = Canvas(4, 4);
  // Each entry passes the handle on with otherwise valid arguments, so the -1 expected below comes
  // from the handle.
  const std::function<int(int)> ops[] = {
      [](int h) { return platform::DrawImage(0, 0, h, true); },
      [](int h) { return platform::DrawImagePart(0, 0, 0, 0, 2, 2, h, true); },
      [](int h) { return platform::DrawImageStretched(0, 0, 4, 4, h, true); },
      [](int h) { return platform::DrawImageRotated(2, 2, 1.0, 1.0, h, true); },
      [](int h) { return platform::DrawImageRotatedAbout(2, 2, 0, 0, 1, 1, 1.0, h, true); },
      [](int h) { return platform::DrawImageCorners(0, 0, 4, 0, 4, 4, 0, 4, h, true); },
      [](int h) { return platform::DrawImageTiled(0, 0, 4, 4, 0, 0, 1, 0, h, true); },
  };
  // A handle that was valid once, unlike the made-up numbers beside it in the list.
  int deleted = CodedImage();
  platform::DeleteImage(deleted);
  for (int bad : {-1, 0, 123456, deleted})
    for (const auto& op : ops) EXPECT_EQ(op(bad), -1) << bad;

  // Far-off, huge, degenerate and non-finite geometry with a good handle.
  const float inf = INFINITY;
  // From here on the return values are not checked; what counts is the picture at the end. Adding
  // the image's width to this x would overflow an int.
  platform::DrawImage(INT32_MAX - 1, INT32_MIN + 1, image, true);
  platform::DrawImagePart(0, 0, INT32_MAX - 2, 0, INT32_MAX, 4, image, true);
  // The width is 2^32 - 1, more than an int can hold, while the bottom edge at -10 keeps the whole
  // rectangle above the canvas.
  platform::DrawImageStretched(INT32_MIN, INT32_MIN, INT32_MAX, -10, image, true);
  platform::DrawImageStretchedF(0, 0, inf, 4, image, true);
  platform::DrawImageRotated(2, 2, 0.0, 1.0, image, true);
  platform::DrawImageRotated(-3, -3, 1e-7, 1.0, image, true);
  // A sliver a thousandth of a pixel wide, placed left of the canvas.
  platform::DrawImageStretchedF(-1.0f, -1.0f, -0.999f, 9.0f, image, true);
  platform::DrawImageRotated(2, 2, 1e30, NAN, image, true);
  platform::DrawImageRotatedAbout(1e9f, -1e9f, 0, 0, 1, 1, 0.5, image, true);
  platform::DrawImageCorners(0, 0, 0, 0, 0, 0, 0, 0, image, true);
  platform::DrawImageCorners(-1e30f, 0, 1e30f, 0, 1e30f, 1e30f, -1e30f, inf, image, true);
  platform::DrawImageTiled(0, 0, 4, 4, 1e300, -1e300, 0.0, 0, image, true);
  platform::DrawImageTiled(INT32_MIN, 9, INT32_MAX, 9, 0, 0, 1, 0, image, true);
  // The one call that should leave a mark: it passes through (0, 0) to (3, 3), and its full length
  // doesn't fit in an int.
  platform::DrawLine(-1000000000, -1000000000, 1000000000, 1000000000, 0xFFFFFFFFu, 1);
  // At 1000 thick around y = 600 it reaches up to about row 100, still well below the 4 rows of
  // the canvas.
  platform::DrawLine(INT32_MIN, 600, INT32_MAX, 600, 0xFFFFFFFFu, 1000);
  platform::DrawEllipse(INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX, 0xFFFFFFFFu, false);
  platform::DrawEllipse(1, 1, -1, 3, 0xFFFFFFFFu, true);
  platform::DrawTriangle(INT32_MIN, INT32_MIN, INT32_MAX, 9, 0, INT32_MAX, 0xFFFFFFFFu, false);
  // Its top edge is at row 9 and its sides lie at the ends of the int range, so the outline misses
  // the canvas.
  platform::DrawBox(INT32_MIN, 9, INT32_MAX, INT32_MAX, 0xFFFFFFFFu, false);
  // The diagonal line crosses the canvas; nothing else may have touched it.
  EXPECT_EQ(Picture(ReadImagePixels(canvas), 4, kBlack), "#...\n.#..\n..#.\n...#\n");
}

}  // namespace
}  // namespace graphics_test
