/*
 * Supplies the steps from which the show commands build a new motion. A command takes the map
 * shift, counts the old motion down, catches the starts up with the values reached so far and then
 * sets new targets, so that a picture already shown moves on from where it is. Catching up reads
 * the old targets and frame counts, so it must come before they are replaced. Other steps queue
 * delayed commands and mark image names for release.
 */
#include "pictures/picture_command_steps.h"

#include <algorithm>
#include <cmath>

#include "base/debug_text.h"
#include "base/error_report.h"
#include "base/event_location.h"
#include "base/shell_globals.h"
#include "base/start_up_values.h"
#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "map/game_map.h"
#include "pictures/game_picture_image_cache.h"
#include "pictures/picture_motion.h"

namespace picture_steps {

using picture_motion::ShownValue;

namespace {

constexpr int32_t kFollowsMap = 0x100;

// Opacity is missing from the running case on purpose of the split: CatchUp decides whether to
// carry it. Once no frames remain, every start here, opacity included, takes its target.
void CatchUpShared(Game_Picture& p) {
  const int32_t r = p.remainingFrames, d = p.durationFrames;
  if (r > 0) {
    p.zoomXStart = ShownValue(p.zoomXTarget, p.zoomXStart, r, d);
    p.zoomYStart = ShownValue(p.zoomYTarget, p.zoomYStart, r, d);
    p.angleStart = ShownValue(p.angleTarget, p.angleStart, r, d);
    for (int i = 0; i < 3; ++i) p.colourStart[i] = ShownValue(p.colourTarget[i], p.colourStart[i], r, d);
    return;
  }
  p.opacityStart = p.opacityTarget;
  p.zoomXStart = p.zoomXTarget;
  p.zoomYStart = p.zoomYTarget;
  p.angleStart = p.angleTarget;
  p.colourStart = p.colourTarget;
}

}  // namespace

// Scroll is divided by 4 in integers, so 403 gives 100. At that scroll, a first following show at
// x 50 lands at 150; a later relative one adds 0, as the position already holds the shift; a
// relative one without the flag takes 100 off again. Call it once per command, because it changes
// followsMap and a second call would answer differently.
Shift FollowMapShift(Game_Picture& picture, int32_t flags, bool relative) {
  const Shift scroll{static_cast<double>(Map.ScrollX / 4), static_cast<double>(Map.ScrollY / 4)};
  if ((flags & kFollowsMap) != 0) {
    const bool already = relative && picture.followsMap == 1;
    picture.followsMap = 1;
    return already ? Shift{} : scroll;
  }
  if (picture.followsMap == 1) {
    picture.followsMap = 0;
    if (relative) return Shift{-scroll.x, -scroll.y};
  }
  return Shift{};
}

// Comes before CatchUp, which reads the lowered count. The floor of -1 marks a finished motion,
// and the 64-bit subtraction cannot wrap.
void CountDown(Game_Picture& picture) {
  picture.remainingFrames =
      static_cast<int32_t>(std::max<int64_t>(int64_t{picture.remainingFrames} - FrameFactor, -1));
}

// Corners in motion are cut to whole numbers towards zero, while finished ones take their targets
// unchanged. TakeName also calls this to average the corners when a picture leaves the four-corner
// form.
void CornersReached(Game_Picture& p) {
  for (int i = 0; i < 4; ++i) {
    if (p.remainingFrames > 0) {
      p.cornerXStart[i] = std::trunc(ShownValue(p.cornerXTarget[i], p.cornerXStart[i], p.remainingFrames, p.durationFrames));
      p.cornerYStart[i] = std::trunc(ShownValue(p.cornerYTarget[i], p.cornerYStart[i], p.remainingFrames, p.durationFrames));
    } else {
      p.cornerXStart[i] = p.cornerXTarget[i];
      p.cornerYStart[i] = p.cornerYTarget[i];
    }
  }
}

// In the four-corner form xStart, yStart and carry_opacity are passed over; ShowFourCorner sets
// fourCorner for the length of this call to get that branch. With carry_opacity false, a running
// motion keeps its old opacityStart.
void CatchUp(Game_Picture& p, bool carry_opacity) {
  const int32_t r = p.remainingFrames, d = p.durationFrames;
  if (p.fourCorner != 0) {
    CornersReached(p);
  } else if (r > 0) {
    p.xStart = std::trunc(ShownValue(p.xTarget, p.xStart, r, d));
    p.yStart = std::trunc(ShownValue(p.yTarget, p.yStart, r, d));
    if (carry_opacity) p.opacityStart = ShownValue(p.opacityTarget, p.opacityStart, r, d);
  } else {
    p.xStart = p.xTarget;
    p.yStart = p.yTarget;
  }
  CatchUpShared(p);
}

double CornerMean(const std::array<double, 4>& corners) {
  return std::trunc((corners[0] + corners[1] + corners[2] + corners[3]) / 4);
}

// An absolute move shifts all corners alike until their mean meets the point, which keeps the
// shape: x starts of 0, 100, 0, 100 have mean 50, so x 200 adds 150 and gives 150, 250, 150, 250.
// A relative x of 20 gives 20, 120, 20, 120.
void TranslateCorners(Game_Picture& p, double x, double y, bool relative) {
  const double dx = relative ? x : x - CornerMean(p.cornerXStart);
  const double dy = relative ? y : y - CornerMean(p.cornerYStart);
  for (int i = 0; i < 4; ++i) {
    p.cornerXTarget[i] = p.cornerXStart[i] + dx;
    p.cornerYTarget[i] = p.cornerYStart[i] + dy;
  }
}

// Pattern and blend change at once, while the other values become targets to move towards. With
// both_zooms, one kept zoom leaves both unchanged. Colour is kept through a bit inside its value,
// not through kKeep.
void SetTargets(Game_Picture& p, int32_t pattern, int32_t opacity, int32_t blend, int32_t zoom_x, int32_t zoom_y,
                int32_t angle, int32_t colour, bool both_zooms) {
  if (pattern != Game_Picture::kKeep) p.pattern = pattern;
  if (opacity != Game_Picture::kKeep) p.opacityTarget = opacity;
  if (blend != Game_Picture::kKeepBlend) p.blendMode = blend;
  if (both_zooms) {
    if (zoom_x != Game_Picture::kKeep && zoom_y != Game_Picture::kKeep) {
      p.zoomXTarget = zoom_x;
      p.zoomYTarget = zoom_y;
    }
  } else {
    if (zoom_x != Game_Picture::kKeep) p.zoomXTarget = zoom_x;
    if (zoom_y != Game_Picture::kKeep) p.zoomYTarget = zoom_y;
  }
  if (angle != Game_Picture::kKeep) p.angleTarget = angle;
  if ((colour & Game_Picture::kKeepColour) == 0) p.colourTarget = picture_motion::ColourTerms(colour);
}

bool PatternTooLarge(const Game_Picture& p) {
  if (p.isString != 0 || p.isShape != 0 || p.divisionHandles.empty()) return false;
  const int64_t cells = static_cast<int64_t>(p.divisionHandles.size());
  // A pattern equal to the cell count passes: with 10 cells, 10 is accepted and 11 refused. The
  // shows return on a refusal before they start the new motion.
  if (p.pattern <= cells) return false;
  ReportError(FormatText(Localize("ｴﾗｰ【ピクチャ】パターン番号が大きすぎます！ >ID%d パターン%d(Max%d)"), p.number,
                         p.pattern, cells),
              Localize("※ディレイが設定されていた場合は、↓の位置とは異なります"), FormatEventLocation());
  return true;
}

// The two lists run in parallel: RunDueCommands takes the same index out of both, so they must
// grow together. The values begin with the countdown and the kind.
void Queue(Game_Picture& picture, std::vector<int32_t> values, const std::string& text, int32_t operation) {
  std::vector<std::string> texts{text};
  // Made now, so that the line names the script line that queued the command.
  if (TestPlayMode != 0 && DebugWindowOpen == 1) texts.push_back(picture.MakePictureWatchLine(operation));
  picture.delayedArgs.push_back(std::move(values));
  picture.delayedTexts.push_back(std::move(texts));
}

void ShrinkToCutOut(Game_Picture& picture) {
  if (picture.cutOut == 0) return;
  picture.cellWidth = picture.cellWidthStart = std::min(picture.cutWidth, picture.cellWidth);
  picture.cellHeight = picture.cellHeightStart = std::min(picture.cutHeight, picture.cellHeight);
}

// Only marks the name; TakeName strikes the mark off when a show takes the same name up again.
void GiveUpName(const Game_Picture& picture, const std::string& name) {
  PictureImageCache.pendingRelease.insert(name);
  PictureImageCache.lastEraser[name] = picture.number;
}

}  // namespace picture_steps
