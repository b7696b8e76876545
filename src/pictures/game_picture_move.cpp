// Moving a shown picture, by its position or by its four corners, and erasing it.
#include <cmath>

#include "base/start_up_values.h"
#include "pictures/game_picture.h"
#include "pictures/picture_command_steps.h"
#include "pictures/picture_motion.h"

namespace {

struct Fraction {
  double x = 1, y = 0;
};

// Where the position lies within the cell, as fractions of its size.
Fraction AnchorFraction(int32_t anchor) {
  // An anchor outside 0 to 6 gives the same result as 3, the top right corner.
  switch (anchor) {
    case 0: return {0, 0};
    case 1: return {0.5, 0.5};
    case 2: return {0, 1};
    case 3: return {1, 0};
    case 4: return {1, 1};
    case 5: return {0.5, 0};
    case 6: return {0.5, 1};
    default: return {1, 0};
  }
}

// The rectangle the picture occupies now becomes its corners, so that the four-corner
// form starts without a jump; `drawnBox` takes it too.
void EnterFourCorner(Game_Picture& p) {
  // The share of the motion still to run: 15 of 60 frames left give 0.25, so the start values
  // weigh a quarter. With no frames left it is 0 and the targets hold alone.
  const double t = p.remainingFrames > 0 ? static_cast<double>(p.remainingFrames) / std::max(1, p.durationFrames) : 0;
  const double zx = p.zoomXTarget + (p.zoomXStart - p.zoomXTarget) * t;
  const double zy = p.zoomYTarget + (p.zoomYStart - p.zoomYTarget) * t;
  const Fraction end = AnchorFraction(p.anchor);
  const Fraction begin = AnchorFraction(p.anchorStart);
  // Distance from the position back to the left and top edges. Anchor 1 with a cell 200 wide at
  // zoom 50 gives 0.5 * 200 * 50 / 100 = 50, so the left edge lies 50 before xTarget.
  const double ox = end.x * p.cellWidth * p.zoomXTarget / 100, oy = end.y * p.cellHeight * p.zoomYTarget / 100;
  const double ox0 = begin.x * p.cellWidthStart * p.zoomXStart / 100;
  const double oy0 = begin.y * p.cellHeightStart * p.zoomYStart / 100;
  const double r = ScreenScale == 1 ? 0.5 : 0;
  // The edges are blended, not the positions, because anchor, cell size and zoom can differ
  // between the start and the target.
  const double left_f = (p.xTarget - ox) + ((p.xStart - ox0) - (p.xTarget - ox)) * t;
  const double top_f = (p.yTarget - oy) + ((p.yStart - oy0) - (p.yTarget - oy)) * t;
  const double left = std::trunc(left_f), top = std::trunc(top_f);
  // Taken from the uncut left edge: 10.6 with a width of 20 gives left 10 but, with the half added
  // at scale 1, right 31.
  const double right = std::trunc(left_f + p.cellWidth * zx / 100 + r);
  const double bottom = std::trunc(top_f + p.cellHeight * zy / 100 + r);
  // Corner order is top left, top right, bottom left, bottom right. Start and target are equal, so
  // the corners stand still until new targets are set.
  p.cornerXTarget = p.cornerXStart = {left, right, left, right};
  p.cornerYTarget = p.cornerYStart = {top, top, bottom, bottom};
  p.drawnBox = {left, right, top, bottom};
}

}  // namespace

void Game_Picture::Move(int32_t x, int32_t y, int32_t pattern_arg, int32_t opacity, int32_t blend, int32_t duration,
                        int32_t zoom_x, int32_t zoom_y, int32_t angle, int32_t colour, int32_t delay, bool relative) {
  // A delayed command goes to the queue whole, delay and kind first, and none of the steps below
  // run for it now.
  if (delay >= 1) {
    picture_steps::Queue(*this,
                         {delay, kQueuedMove, x, y, pattern_arg, opacity, blend, duration, zoom_x, zoom_y, angle,
                          colour, relative ? 1 : 0},
                         std::string(), kWatchMove);
    return;
  }
  picture_steps::CountDown(*this);
  picture_steps::CatchUp(*this, true);
  anchorStart = anchor;
  if (fourCorner == 0) {
    // A relative move counts from xStart as CatchUp leaves it, not from the old target: 30 with a
    // start of 100 gives 130.
    xTarget = x + (relative ? xStart : 0);
    yTarget = y + (relative ? yStart : 0);
  } else {
    picture_steps::TranslateCorners(*this, x, y, relative);
  }
  picture_steps::SetTargets(*this, pattern_arg, opacity, blend, zoom_x, zoom_y, angle, colour, true);
  if (isString != 0) {
    int width = 0, height = 0;
    textContext.Measure(width, height);
    cellWidth = width;
    cellHeight = height;
  }
  if (picture_steps::PatternTooLarge(*this)) return;
  // Equal counts put the motion at its very start; a duration of 0 leaves no frames, so the
  // targets apply at once.
  remainingFrames = durationFrames = duration;
}

void Game_Picture::MoveFourCorner(const std::array<int32_t, 8>& corners, int32_t pattern_arg, int32_t opacity,
                                  int32_t blend, int32_t duration, int32_t zoom_x, int32_t zoom_y, int32_t angle,
                                  int32_t colour, int32_t delay, bool relative) {
  if (delay >= 1) {
    std::vector<int32_t> values{delay, kQueuedMoveFourCorner};
    values.insert(values.end(), corners.begin(), corners.end());
    values.insert(values.end(), {pattern_arg, opacity, blend, duration, zoom_x, zoom_y, angle, colour, relative ? 1 : 0});
    picture_steps::Queue(*this, std::move(values), std::string(), kWatchMove);
    return;
  }
  // Texts and shapes have no corners to move.
  if (isString != 0 || isShape != 0) {
    Move(corners[0], corners[1], pattern_arg, opacity, blend, duration, zoom_x, zoom_y, angle, colour, 0, relative);
    return;
  }
  // Must come before CountDown, since the corners are worked out from the frame count as it stands
  // now.
  if (fourCorner == 0) EnterFourCorner(*this);
  picture_steps::CountDown(*this);
  const uint8_t form = fourCorner;
  // CatchUp runs with the four-corner form switched on, then the old form returns. It changes for
  // good only on the last line, so a pattern that is too large leaves the form as it was.
  fourCorner = 1;
  picture_steps::CatchUp(*this, false);
  fourCorner = form;
  anchorStart = anchor;
  for (int i = 0; i < 4; ++i) {
    // The corners arrive as x, y pairs: corner 2 takes corners[4] and corners[5].
    cornerXTarget[i] = corners[2 * i] + (relative ? cornerXStart[i] : 0);
    cornerYTarget[i] = corners[2 * i + 1] + (relative ? cornerYStart[i] : 0);
  }
  picture_steps::SetTargets(*this, pattern_arg, opacity, blend, zoom_x, zoom_y, angle, colour, true);
  if (picture_steps::PatternTooLarge(*this)) return;
  remainingFrames = durationFrames = duration;
  fourCorner = 1;
}

void Game_Picture::Erase(int32_t duration, int32_t delay, int32_t colour) {
  if (delay >= 1) {
    picture_steps::Queue(*this, {delay, kQueuedErase, duration, colour}, std::string(), kWatchErase);
    return;
  }
  // A running erase is neither restarted nor shortened.
  if (erasing != 0) return;
  remainingFrames = durationFrames = duration;
  // The blend starts from the last colour target. With kKeepColour set, start and target are then
  // equal and the colour does not change.
  colourStart = colourTarget;
  if ((colour & kKeepColour) == 0) colourTarget = picture_motion::ColourTerms(colour);
  erasing = 1;
  // Without frames to wait for, the picture is ended here.
  if (duration < 1) {
    DropPrivateScreen();
    erased = 1;
    imageHandle = 0;
  }
}

void Game_Picture::FinishErase() {
  if (!sourceName.empty()) picture_steps::GiveUpName(*this, sourceName);
  DropPrivateScreen();
  erased = 1;
  hidden = 1;
  imageHandle = 0;
}
