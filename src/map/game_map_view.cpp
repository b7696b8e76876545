// The game map's view: scrolling, the screen shake and the zoom, run once per frame.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "base/start_up_values.h"
#include "data/game_settings.h"
#include "map/game_map.h"

namespace {

constexpr int32_t kScrollAtOnce = 8;
constexpr int kSettingByteShakeScale = 0;
constexpr int64_t kShakeUnitsPerPixel = 2048;

int32_t ToInt32(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int32_t StepOf(double base, int64_t distance, double dist) {
  if (!(dist > 0.0)) return 1;
  const double step = std::trunc(base * static_cast<double>(distance) / dist);
  return static_cast<int32_t>(
      std::clamp(step, 1.0, static_cast<double>(std::numeric_limits<int32_t>::max())));
}

// The per-frame distance budget of one axis before it is shared along the line.
double BaseOf(int32_t speed, int64_t remaining) {
  if (speed == kScrollAtOnce) {
    const int64_t tile2 = 2 * int64_t{std::max(TileSize, 1)};
    return static_cast<double>(tile2 * std::min<int64_t>(2000000000 / tile2, remaining));
  }
  return std::pow(2.0, speed < kScrollAtOnce ? speed + 1 : speed);
}

// One axis of the shake; `frame_factor` is the frame step. Wide enough that no stored
// power, speed or direction can overflow it.
void ShakeAxis(Game_MapShake& s, int32_t frame_factor) {
  using Wide = __int128;
  if (s.Duration <= 0 && s.Offset == 0) return;
  const Wide power = s.Power;
  const Wide delta = Wide{s.Speed} * power * s.Direction * 64 / std::max(frame_factor, 1) / 10;
  const Wide o = s.Offset;
  // The last frame ends at the centre unless the offset keeps its side.
  const Wide moved = o + delta;
  const bool keeps_side = (o > 0 && moved > 0) || (o < 0 && moved < 0);
  const Wide next = s.Duration > 1 || keeps_side ? moved : 0;
  s.Offset = static_cast<int32_t>(
      std::clamp<Wide>(next, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
  if (s.Offset > power * 128) s.Direction = -1;
  if (s.Offset < -power * 128) s.Direction = 1;
  if (s.Duration > 0 && s.Duration < kEndlessShake) --s.Duration;
}

int32_t ShakePixels(int32_t offset) {
  return static_cast<int32_t>(int64_t{Game_Settings::GetByte(kSettingByteShakeScale)} * offset /
                              kShakeUnitsPerPixel);
}

// target - (target - start) x c / D, toward zero.
int32_t Between(int32_t target, int32_t start, int32_t c, int32_t d) {
  return ToInt32(int64_t{target} - (int64_t{target} - start) * c / d);
}

}  // namespace

void Game_Map::StartScroll(int32_t dx, int32_t dy, int32_t speed) {
  ScrollDirectionX = dx > 0 ? 6 : 4;
  ScrollDirectionY = dy > 0 ? 2 : 8;
  const int64_t ax = std::llabs(int64_t{dx});
  const int64_t ay = std::llabs(int64_t{dy});
  ScrollRemainX = ToInt32(ax);
  ScrollRemainY = ToInt32(ay);
  const double dist = std::sqrt(static_cast<double>(ax) * ax + static_cast<double>(ay) * ay);
  ScrollStepX = StepOf(BaseOf(speed, ScrollRemainX), ax, dist);
  ScrollStepY = StepOf(BaseOf(speed, ScrollRemainY), ay, dist);
}

// Moves one axis by its step. Backwards on a looping map wraps by the map's size;
// forwards only adds. A plain map keeps the screen inside it (at 0 when it is smaller
// than the screen).
void Game_Map::ScrollAxis(int32_t& scroll, int32_t& remain, int32_t step, bool backwards, bool loops,
                          int64_t period, int64_t last) const {
  if (remain <= 0) return;
  const int64_t s = std::min(step, remain);
  int64_t v = scroll;
  if (backwards) {
    v = loops && period > 0 ? (period - s + v) % period : std::max<int64_t>(0, v - s);
  } else {
    v += s;
    if (!loops) v = std::max<int64_t>(0, std::min(v, last));
  }
  scroll = ToInt32(v);
  remain = ToInt32(std::max<int64_t>(0, int64_t{remain} - step));
}

void Game_Map::UpdateScroll() {
  const int64_t tile = TileSize;
  const int32_t scale = std::max(ScreenScale, 1);
  ScrollAxis(ScrollX, ScrollRemainX, ScrollStepX, ScrollDirectionX == 4, LoopHorizontal != 0,
             int64_t{Width()} * tile * 4, (int64_t{Width()} * tile - ScreenWidth / scale) * 4);
  ScrollAxis(ScrollY, ScrollRemainY, ScrollStepY, ScrollDirectionY == 8, LoopVertical != 0,
             int64_t{Height()} * tile * 4, (int64_t{Height()} * tile - ScreenHeight / scale) * 4);
}

void Game_Map::UpdateShake() {
  ShakeAxis(ShakeX, FrameFactor);
  ShakeAxis(ShakeY, FrameFactor);
  ShakePixelsX = ShakePixels(ShakeX.Offset);
  ShakePixelsY = ShakePixels(ShakeY.Offset);
}

void Game_Map::UpdateZoom() {
  if (ZoomCountdown > 0) {
    --ZoomCountdown;
    // A zoom without a duration has nothing to spread over: it ends at once.
    if (ZoomDuration <= 0) ZoomCountdown = 0;
    if (ZoomCountdown == 0) ZoomStartPercent = ZoomTargetPercent;
  }
  if (ZoomCountdown <= 0) {
    ZoomCurrentX = ZoomTargetX;
    ZoomCurrentY = ZoomTargetY;
    ZoomCurrentPercent = ZoomTargetPercent;
    return;
  }
  ZoomCurrentX = Between(ZoomTargetX, ZoomStartX, ZoomCountdown, ZoomDuration);
  ZoomCurrentY = Between(ZoomTargetY, ZoomStartY, ZoomCountdown, ZoomDuration);
  ZoomCurrentPercent = Between(ZoomTargetPercent, ZoomStartPercent, ZoomCountdown, ZoomDuration);
}
