// Drawing one picture: its geometry, the drawing state, the first pass in its colour and
// an additive second pass for colours above normal.
#include <algorithm>

#include "base/shell_globals.h"
#include "base/start_up_values.h"
#include "data/game_settings.h"
#include "pictures/game_picture_geometry.h"
#include "pictures/game_picture_list.h"
#include "pictures/picture_motion.h"
#include "platform/graphics.h"
#include "state/game_mask_screen.h"
#include "state/game_system_state.h"

namespace {

using namespace picture_draw;
using picture_motion::SaturatingInt;

// Pictures with negative numbers take on the system tone from this data version on; BaseBrightness
// makes the check.
constexpr int kNegativeToneVersion = 306;
constexpr int kSeparateRatesVersion = 230;
constexpr int kNumberClassLower = 0, kNumberClassUpper = 1, kNumberClassBetween = -1, kNumberClassBottom = -2;
// Both bounds are inclusive: 100000 is already upper and -100000 already bottom, so 99999 is still
// lower and -99999 still between.
constexpr int32_t kUpperFrom = 100000, kBottomTo = -100000;

int KitBlend(int32_t mode) {
  switch (mode) {
    case 1: return platform::kBlendAdd;
    case 2: return platform::kBlendSubtract;
    case 3: return platform::kBlendMultiplyAlpha;
    case 4: return platform::kBlendInvertedSource;
    // 0, and the values 5..14 the commands can store, draw as normal alpha.
    default: return platform::kBlendAlpha;
  }
}

int DataVersion() { return Game_Settings::GetValue(kSettingValueDataVersion); }

// The image (or cut-out) pass of an image picture.
void DrawCell(const Game_Picture& p, const Geometry& g, const Working& w, const PictureEffectTerms& e, int cell) {
  // The handle starts as the picture's own cell. A cut-out replaces it with a temporary image, and
  // comparing the two at the end tells whether there is something to delete.
  int handle = cell;
  if (p.cutOut == 1) {
    handle = platform::DeriveImage(p.cutX, p.cutY, p.cutWidth, p.cutHeight, cell);
    if (handle == -1) return;
  }
  const int32_t s = ScreenScale;
  switch (g.kind) {
    case Kind::Image:
      // The products are formed in 64 bits and then clamped, so a far-off coordinate times the
      // screen scale cannot wrap round to the other side.
      platform::DrawImageStretched(SaturatingInt(int64_t{g.x1} * s), SaturatingInt(int64_t{g.y1} * s),
                                   SaturatingInt(int64_t{g.x2} * s), SaturatingInt(int64_t{g.y2} * s), handle, true);
      break;
    case Kind::FourCorner: {
      auto f = [s](int32_t c) { return static_cast<float>(double(c) * s); };
      // Corners are stored row by row but passed around the outline, which is why index 3 comes
      // before index 2. Passing them in stored order would cross the edges.
      platform::DrawImageCorners(f(g.cx[0]), f(g.cy[0]), f(g.cx[1]), f(g.cy[1]), f(g.cx[3]), f(g.cy[3]), f(g.cx[2]),
                                 f(g.cy[2]), handle, true);
      break;
    }
    case Kind::Rotated: {
      const float angle = static_cast<float>(w.AngleRadians());
      if (DataVersion() >= kSeparateRatesVersion) {
        // Zoom and point zoom are percentages, the screen scale a factor: zoom 150 at scale 2 with
        // point zoom 100 gives a rate of 3.0.
        const float rx = static_cast<float>(w.ZoomX() * 0.01 * s * e.pointZoom / 100);
        const float ry = static_cast<float>(w.ZoomY() * 0.01 * s * e.pointZoom / 100);
        int32_t ex = 0, ey = 0;
        // These two anchors move the turning point left by half the drawn width and down by half
        // the drawn height. A cell 100 wide at rate 2 gives ex = -100. The shift is added to the
        // screen position and does not turn with the angle.
        if (p.anchor == 5 || p.anchor == 6) {
          ex = SaturatingInt(-p.cellWidth * double(rx) * 0.5);
          ey = SaturatingInt(p.cellHeight * double(ry) * 0.5);
        }
        platform::DrawImageRotatedAbout(static_cast<float>(double(g.px) * s + ex),
                                        static_cast<float>(double(g.py) * s + ey), p.cellWidth / 2.0f,
                                        p.cellHeight / 2.0f, rx, ry, angle, handle, true);
      } else {
        // Older data has one rate for both axes: X counts unless it is exactly 100, then Y does.
        // Zooms 120 and 150 give 120; 100 and 150 give 150. The choice is made separately for the
        // target and the start, before Shown combines them.
        auto rate_of = [&](double zx, double zy) { return (zx == 100 ? zy : zx) * e.pointZoom / 100; };
        const double rate = w.Shown(rate_of(w.zoomXT, w.zoomYT), rate_of(w.zoomXS, w.zoomYS)) * 0.01 * s;
        platform::DrawImageRotated(static_cast<float>(double(g.px) * s), static_cast<float>(double(g.py) * s),
                                   static_cast<float>(rate), angle, handle, true);
      }
      break;
    }
    default: break;
  }
  // The cell itself stays in divisionHandles for later frames, so it must not be deleted here.
  if (handle != cell) platform::DeleteImage(handle);
}

// Draws with whatever blend mode and brightness the caller has set. Draw may call it twice with
// the same geometry, so that the second pass covers exactly the first.
void DrawOnce(Game_Picture& p, const Geometry& g, const Working& w, const PictureEffectTerms& e, int cell) {
  if (g.kind == Kind::String) {
    p.textContext.originX = static_cast<float>(g.originX);
    p.textContext.originY = static_cast<float>(g.originY);
    p.textContext.Render(true, static_cast<float>(w.AngleRadians()), w.ZoomX() * 0.01 * e.pointZoom / 100,
                         w.ZoomY() * 0.01 * e.pointZoom / 100);
  } else if (g.kind == Kind::Shape || g.kind == Kind::Window) {
    DrawShape(p, g, w);
  } else {
    DrawCell(p, g, w, e, cell);
  }
}

// The cell an image picture draws; -1 when its number names no division handle.
int CellHandle(const Game_Picture& p, const PictureEffectTerms& e) {
  const int64_t count = static_cast<int64_t>(p.divisionHandles.size());
  int64_t n = p.pattern;
  // An animation that runs past the last cell stays on it: pattern 6 of 4 cells draws cell 4. The
  // picture's own pattern is not capped, so 6 of 4 yields -1 and nothing is drawn.
  if (e.animating) n = std::min<int64_t>(e.animationPattern, count);
  if (n <= 0 || n > count) return -1;
  return p.divisionHandles[static_cast<size_t>(n - 1)];
}

std::array<int32_t, 3> BaseBrightness(const Game_Picture& p) {
  std::array<int32_t, 3> base{255, 255, 255};
  if (p.number < 0 && DataVersion() >= kNegativeToneVersion) {
    // The system tone can darken but not brighten here: -55 gives a base of 200, while +40 leaves
    // 255.
    for (int c = 0; c < 3; ++c) base[c] = 255 + std::min<int32_t>(0, SystemState.ToneCurrent[c]);
  }
  return base;
}

}  // namespace

// Measures first and draws afterwards. With draw false the drawn box and corners are still
// refreshed, but no drawing state is touched.
void Game_Picture::Draw(bool draw) {
  if (erased || hidden) return;
  // The pivot term interpolates over this length, so it is raised to 1 before the effect terms are
  // worked out.
  if (durationFrames < 1) durationFrames = 1;
  if (erasing) {
    // A fading picture stands still.
    xStart = xTarget, yStart = yTarget;
    // With start equal to target there is no motion left to interpolate. Opacity is left out
    // because the fade computes it separately below.
    zoomXStart = zoomXTarget, zoomYStart = zoomYTarget;
    angleStart = angleTarget;
    cornerXStart = cornerXTarget, cornerYStart = cornerYTarget;
  }
  // The order is fixed: the working values need the effect terms, and the geometry needs both.
  const PictureEffectTerms e = DrawnEffectTerms(*this);
  const Working w = MakeWorking(*this, e);
  const Geometry g = MakeGeometry(*this, w, e);
  drawnBox = g.box;
  if (g.kind == Kind::FourCorner) {
    // Stored top-left, top-right, bottom-left, bottom-right.
    for (int k = 0; k < 4; ++k) drawnCornerX[k] = g.cx[k], drawnCornerY[k] = g.cy[k];
  }
  const bool image = g.kind == Kind::Image || g.kind == Kind::Rotated || g.kind == Kind::FourCorner;
  const int cell = image ? CellHandle(*this, e) : -1;
  if (image && cell == -1) return;
  if (w.Shown(w.opacityT, w.opacityS) <= 0) return;
  // This is the last way out before the drawing state changes, so the resets at the end run
  // whenever something was set.
  if (g.offScreen || !draw) return;

  // A mask mode other than -1, 0 or 1 keeps the setting left by the picture drawn before.
  if (MaskScreen.Created) {
    if (maskMode == -1 || maskMode == 0) platform::SetUseMask(false);
    else if (maskMode == 1) platform::SetUseMask(true);
  }
  if (nearestFilter == 1) platform::SetDrawMode(platform::kDrawNearest);
  int32_t a = SaturatingInt(w.Shown(double(w.opacityT), double(w.opacityS)));
  platform::SetBlendMode(KitBlend(blendMode), a);
  drawnOpacity = a;
  if (erasing) {
    // A fade replaces the opacity set above with one scaled down from opacityTarget; opacityStart
    // plays no part. The second pass uses this value too.
    a = SaturatingInt(double(opacityTarget) * w.r / w.d);
    platform::SetBlendMode(KitBlend(blendMode), a);
    drawnOpacity = a;
  }

  const std::array<int32_t, 3> base = BaseBrightness(*this);
  std::array<int64_t, 3> term{};
  std::array<int32_t, 3> bright{};
  bool brighter = false;
  for (int c = 0; c < 3; ++c) {
    term[c] = int64_t{SaturatingInt(w.Shown(double(colourTarget[c]), double(colourStart[c])))} + e.colourAdd[c];
    // Zero is the normal colour. A term of -55 on base 200 gives 200 * 200 / 255 = 156. A term of
    // +80 is held at 255 here, and its excess is left to the second pass.
    const int64_t full = std::min<int64_t>(255, 255 + term[c]);
    bright[c] = SaturatingInt(full * base[c] / 255);
    // Both ends of the colour motion are tested, not the value shown now. The second pass can
    // therefore run while the current term is still below zero; it then adds black, which changes
    // nothing.
    brighter = brighter || int64_t{colourTarget[c]} + e.colourAdd[c] > 0 || int64_t{colourStart[c]} + e.colourAdd[c] > 0;
  }
  platform::SetDrawBrightness(bright[0], bright[1], bright[2]);
  DrawOnce(*this, g, w, e, cell);

  if (brighter) {
    auto add = [&](int c) { return SaturatingInt(std::max<int64_t>(0, term[c])); };
    platform::SetDrawBrightness(add(0), add(1), add(2));
    // The excess is added at the same opacity, whatever blend mode the picture itself has.
    platform::SetBlendMode(platform::kBlendAdd, a);
    DrawOnce(*this, g, w, e, cell);
  }

  // Blend, brightness and scaling are shared drawing state; without these resets the next thing
  // drawn would inherit them.
  platform::SetBlendMode(platform::kBlendNone, 255);
  platform::SetDrawBrightness(255, 255, 255);
  if (nearestFilter == 1) platform::SetDrawMode(SmoothScaling);
}

// The four ranges cover every number without overlap. Within a layer, pictures are drawn in the
// order of records, later ones on top.
void Game_PictureList::DrawLayer(int32_t layer) {
  auto in_layer = [layer](int32_t n) {
    switch (layer) {
      case kNumberClassLower: return n >= 0 && n < kUpperFrom;
      case kNumberClassUpper: return n >= kUpperFrom;
      case kNumberClassBetween: return n > kBottomTo && n < 0;
      case kNumberClassBottom: return n <= kBottomTo;
      default: return false;
    }
  };
  if (layer < kNumberClassBottom || layer > kNumberClassUpper) return;
  for (Game_Picture& picture : records) {
    if (in_layer(picture.number)) picture.Draw(true);
  }
  // The last picture may have left the mask on, so it is switched off for whatever follows the
  // layer.
  if (MaskScreen.Created) platform::SetUseMask(false);
}
