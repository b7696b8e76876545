// What scripts read of a picture, and whether the mouse lies on it as drawn.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "base/start_up_values.h"
#include "data/game_settings.h"
#include "map/game_map.h"
#include "pictures/game_picture.h"
#include "pictures/picture_motion.h"
#include "platform/movies.h"
#include "state/game_input.h"

namespace {

// These numbers are what callers of GetProperty pass in. Kinds 13 to 20 are handled as a range,
// and a number outside the list yields -1.
enum Kind : int32_t {
  kX = 0, kY = 1, kWidth = 2, kHeight = 3, kPattern = 4, kOpacity = 5, kAngle = 6, kZoom = 7, kUnderMouse = 8,
  kShown = 9, kRevealed = 10, kZoomX = 11, kZoomY = 12, kFirstCorner = 13, kLastCorner = 20, kMoviePosition = 21,
  kMovieLength = 22,
};

// From this data version turned and four-corner pictures are tested by their outline.
constexpr int kOutlineTestVersion = 230;
// 2 pi less a tolerance: a point inside a convex polygon sees its edges under 2 pi.
constexpr double kInsideAngleSum = 6.233185307;
constexpr double kPi = 3.1415926535;
// A stopped movie this close to its end reports the whole length.
constexpr int64_t kEndTolerance = 24;

struct Vector {
  double x = 0, y = 0;
};

// The angle between two vectors, lengths truncated first; false for a length of 0,
// where no angle exists and the point counts as outside.
bool AngleBetween(const Vector& a, const Vector& b, double* angle) {
  // The cut lengths divide an uncut product, so the ratio can pass 1: two vectors (1.9, 0) give
  // 3.61 / 1. The clamp keeps acos within its domain, here with an angle of 0.
  const double la = std::trunc(std::hypot(a.x, a.y)), lb = std::trunc(std::hypot(b.x, b.y));
  if (la == 0 || lb == 0) return false;
  *angle = std::acos(std::clamp((a.x * b.x + a.y * b.y) / (la * lb), -1.0, 1.0));
  return true;
}

// Whether the mouse sees the polygon's points, taken in turn, under more than the
// inside sum.
bool Encloses(const Vector* points, size_t count, double mx, double my) {
  // From the centre of a square each edge spans a quarter turn, 6.283 in all, which passes the
  // limit of 6.233. From outside a convex polygon the angles add up to less than that.
  double sum = 0;
  for (size_t i = 0; i < count; ++i) {
    const Vector& p = points[i];
    // The modulo joins the last point to the first, so the outline is closed.
    const Vector& q = points[(i + 1) % count];
    double angle = 0;
    if (!AngleBetween({p.x - mx, p.y - my}, {q.x - mx, q.y - my}, &angle)) return false;
    sum += angle;
  }
  return sum > kInsideAngleSum;
}

int32_t Truncated(double value) { return picture_motion::SaturatingInt(value); }

// A short-lived view of one picture. It holds a plain reference, so it must not outlive the
// picture, and the reference is not const because UnderPoint calls Draw.
class Properties {
 public:
  explicit Properties(Game_Picture& p) : p_(p) {}

  int32_t Get(int32_t kind) {
    switch (kind) {
      case kX: return Position(true);
      case kY: return Position(false);
      // For a shape the division fields hold its size, scaled by the zoom target rather than the
      // zoom now shown: 200 at 50 gives 100. Other pictures report the cell size without zoom.
      case kWidth: return p_.isShape != 0 ? Truncated(p_.divisionsX * p_.zoomXTarget / 100) : p_.cellWidth;
      case kHeight: return p_.isShape != 0 ? Truncated(p_.divisionsY * p_.zoomYTarget / 100) : p_.cellHeight;
      case kPattern: return p_.pattern;
      case kOpacity: return Shown(p_.opacityTarget, p_.opacityStart);
      case kAngle: return Shown(p_.angleTarget, p_.angleStart);
      case kZoom: {
        const double x = Shown(p_.zoomXTarget, p_.zoomXStart);
        // One number stands for both zooms: x, unless x is exactly 100, then y. So 100 by 150
        // reports 150.
        return Truncated(x == 100 ? Shown(p_.zoomYTarget, p_.zoomYStart) : x);
      }
      case kUnderMouse: return UnderPoint(Input.MouseX, Input.MouseY) ? 1 : 0;
      // An erase whose frames have run out already counts as gone, even before `erased` is set.
      case kShown: return p_.erased != 0 || (p_.erasing != 0 && p_.remainingFrames <= 0) ? 0 : 1;
      case kRevealed: return Revealed();
      case kZoomX: return Truncated(Shown(p_.zoomXTarget, p_.zoomXStart));
      case kZoomY: return Truncated(Shown(p_.zoomYTarget, p_.zoomYStart));
      case kMoviePosition: return MoviePosition();
      case kMovieLength: return Truncated(static_cast<double>(MovieLength()));
      default: break;
    }
    if (kind >= kFirstCorner && kind <= kLastCorner) return Corner(kind);
    return -1;
  }

 private:
  double Shown(double target, double start) const {
    return picture_motion::ShownValue(target, start, p_.remainingFrames, p_.durationFrames);
  }
  int32_t Shown(int32_t target, int32_t start) const {
    return picture_motion::ShownValue(target, start, p_.remainingFrames, p_.durationFrames);
  }
  // The map scroll in pixels for a picture that follows the map.
  int32_t Scroll(bool horizontal) const {
    if (p_.followsMap == 0) return 0;
    // Scroll is kept in quarter pixels, so 128 gives 32.
    return (horizontal ? Map.ScrollX : Map.ScrollY) / 4;
  }

  int32_t Position(bool horizontal) const {
    const int32_t wrap = horizontal ? p_.mapWrapX : p_.mapWrapY;
    if (p_.fourCorner == 0) {
      const double shown = horizontal ? Shown(p_.xTarget, p_.xStart) : Shown(p_.yTarget, p_.yStart);
      return Truncated(shown - Scroll(horizontal) + wrap);
    }
    const auto& target = horizontal ? p_.cornerXTarget : p_.cornerYTarget;
    const auto& start = horizontal ? p_.cornerXStart : p_.cornerYStart;
    // The running sum is truncated after each corner.
    int64_t sum = 0;
    // A four-corner picture reports the mean of its corners. With x at 10.6, 20.6, 10.6 and 20.6
    // the sum runs 10, 30, 40, 60 and the result is 15, where an uncut mean would be 15.6.
    for (size_t i = 0; i < 4; ++i) sum = Truncated(static_cast<double>(sum) + Shown(target[i], start[i]));
    return picture_motion::SaturatingInt(sum / 4 + wrap - Scroll(horizontal));
  }

  // Kinds 13..20: x and y of the corners in the record's order.
  int32_t Corner(int32_t kind) const {
    if (p_.fourCorner == 0) return -1;
    // Kind 17 is 4 past the first, so it is the x of corner 2, bottom left; kind 18 is its y.
    const size_t corner = static_cast<size_t>((kind - kFirstCorner) / 2);
    const bool horizontal = (kind - kFirstCorner) % 2 == 0;
    const double shown = horizontal ? Shown(p_.cornerXTarget[corner], p_.cornerXStart[corner])
                                    : Shown(p_.cornerYTarget[corner], p_.cornerYStart[corner]);
    return Truncated(shown - Scroll(horizontal));
  }

  int32_t Revealed() const {
    if (p_.isString == 0) return -1;
    const Game_TextContext& t = p_.textContext;
    // With 20 bytes of text, a FrameFactor of 1 and a speed of 30, one is taken off and one added:
    // revealed 20 reaches 20 and reports 1, while 19.5 is cut to 19 and reports 0.
    const double reach = std::trunc(t.revealed + t.skippedBytes - FrameFactor * t.revealSpeed / 30 + 1);
    return reach >= static_cast<double>(t.workText.size()) ? 1 : 0;
  }

  int64_t MovieLength() const {
    // The 64-bit type matters for the product below: a frame time of 33333 over 90000 frames is
    // about 3 billion, beyond 32 bits.
    const int64_t frame = std::max(1, platform::GetMovieFrameTime(p_.imageHandle));
    return frame * platform::GetMovieTotalFrames(p_.imageHandle) / 1000;
  }

  int32_t MoviePosition() const {
    const int64_t position = platform::TellMovie(p_.imageHandle);
    const int64_t length = MovieLength();
    // Stopped at 9980 of 9999, the movie is 19 short and reports 9999. While it plays, the
    // position is returned as it is.
    if (p_.moviePlaying == 0 && length > 0 && length - position <= kEndTolerance) return Truncated(double(length));
    return static_cast<int32_t>(position);
  }

 public:
  bool UnderPoint(double mx, double my) {
    if (p_.erased != 0) return false;
    // Runs before the tests, because they read drawnBox and the drawn corners rather than the
    // targets.
    p_.Draw(false);
    const int32_t offset = picture_motion::ShownValue(p_.angleOffsetTarget, p_.angleOffsetStart,
                                                      p_.angleOffsetRemaining, p_.angleOffsetDuration);
    // Angles are tenths of a degree: 900 * pi / 1800 is a quarter turn. The sum is taken in 64
    // bits so that two large angles cannot overflow.
    const double theta = (int64_t{Shown(p_.angleTarget, p_.angleStart)} + offset) * kPi / 1800;
    const bool outline = Game_Settings::GetValue(kSettingValueDataVersion) >= kOutlineTestVersion &&
                         p_.isShape == 0 && (p_.fourCorner != 0 || theta != 0);
    if (outline) return p_.fourCorner != 0 ? OnFourCorners(mx, my) : OnTurnedBox(theta, mx, my);
    // Without the outline test, the upright rectangle around all four corners decides, its edges
    // included.
    if (p_.fourCorner != 0) {
      std::array<double, 4> xs{}, ys{};
      for (size_t i = 0; i < 4; ++i) {
        xs[i] = std::trunc(p_.drawnCornerX[i]);
        ys[i] = std::trunc(p_.drawnCornerY[i]);
      }
      return *std::min_element(xs.begin(), xs.end()) <= mx && mx <= *std::max_element(xs.begin(), xs.end()) &&
             *std::min_element(ys.begin(), ys.end()) <= my && my <= *std::max_element(ys.begin(), ys.end());
    }
    const auto& b = p_.drawnBox;
    // The smaller and larger of each pair are sought, so a box with its sides swapped is still
    // tested correctly.
    return std::min(b[0], b[1]) <= mx && mx <= std::max(b[0], b[1]) && std::min(b[2], b[3]) <= my &&
           my <= std::max(b[2], b[3]);
  }

 private:
  // The drawn corners as top-left, top-right, bottom-right, bottom-left, split into
  // four triangles tried in turn.
  bool OnFourCorners(double mx, double my) const {
    auto at = [&](size_t i) { return Vector{p_.drawnCornerX[i], p_.drawnCornerY[i]}; };
    // Corners are stored row by row, so 3 and 2 change places here to walk around the outline.
    const Vector a = at(0), b = at(1), c = at(3), d = at(2);
    // Each triangle leaves out one corner, so the quadrilateral is split along both diagonals. A
    // triangle is always convex, which the angle sum in Encloses relies on.
    const Vector triangles[4][3] = {{a, c, d}, {a, b, c}, {b, c, d}, {d, a, b}};
    for (const auto& triangle : triangles) {
      if (Encloses(triangle, 3, mx, my)) return true;
    }
    return false;
  }

  bool OnTurnedBox(double theta, double mx, double my) const {
    const auto& b = p_.drawnBox;
    const double cx = std::trunc((b[0] + b[1]) * 0.5), cy = std::trunc((b[2] + b[3]) * 0.5);
    const double cosine = std::cos(theta), sine = std::sin(theta);
    auto turned = [&](double x, double y) {
      // Turns a point about the box's centre. With y pointing down, a quarter turn takes a point
      // 10 to the right of the centre to 10 below it.
      return Vector{cx + cosine * (x - cx) - sine * (y - cy), cy + sine * (x - cx) + cosine * (y - cy)};
    };
    // Listed around the outline, since Encloses measures between neighbours; row order would cross
    // the box.
    const Vector corners[4] = {turned(b[0], b[2]), turned(b[1], b[2]), turned(b[1], b[3]), turned(b[0], b[3])};
    return Encloses(corners, 4, mx, my);
  }

  Game_Picture& p_;
};

}  // namespace

int32_t Game_Picture::GetProperty(int32_t kind) { return Properties(*this).Get(kind); }

// The same test as kind 8, but for a point the caller chooses.
bool Game_Picture::LiesUnder(int32_t x, int32_t y) { return Properties(*this).UnderPoint(x, y); }
