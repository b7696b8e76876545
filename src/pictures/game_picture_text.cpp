// String pictures: a text laid out and revealed through the picture's own text context.
#include "pictures/game_picture.h"
#include "pictures/picture_command_steps.h"
#include "pictures/picture_motion.h"
#include "state/game_system_state.h"

namespace {
// The low four bits of flags carry the blend mode and the map-following bit 0x100 lies above them,
// so flags of 0x102 mean blend 2 on a picture that follows the map.
constexpr int32_t kBlendBits = 15;
}

void Game_Picture::ShowText(int32_t x, int32_t y, int32_t pattern_arg, int32_t opacity, int32_t flags,
                            int32_t duration, int32_t zoom_x, int32_t zoom_y, int32_t angle, int32_t anchor_arg,
                            int32_t colour, int32_t delay, bool relative, const std::string& text) {
  // The items must keep this order: RunQueued reads them back by index, expects 14 and calls this
  // method again with delay 0, which passes this branch by.
  if (delay >= 1) {
    picture_steps::Queue(*this,
                         {delay, kQueuedShowText, x, y, pattern_arg, opacity, flags, duration, zoom_x, zoom_y, angle,
                          anchor_arg, colour, relative ? 1 : 0},
                         text, kWatchShow);
    return;
  }
  erased = hidden = erasing = 0;
  isString = 1;
  isShape = 0;
  shapeKind = -1;
  shapeFill = 1;
  DropPrivateScreen();
  screenshotKind = -1;
  cutOut = 0;
  nearestFilter = SystemState.SystemValue123;

  const picture_steps::Shift shift = picture_steps::FollowMapShift(*this, flags, relative);
  const double px = x + shift.x, py = y + shift.y;

  // An empty last text makes the next pass lay the text out afresh and reveal it from 0.
  textContext.revealAllOnReset = 0;
  textContext.sourceText = text;
  textContext.lastText.clear();
  textContext.filterMode = nearestFilter;

  // The name has to be given up before it is cleared, or nothing is left to mark the old image by.
  // With the handle at 0, a later image show counts the picture as new.
  if (!loadedName.empty()) picture_steps::GiveUpName(*this, loadedName);
  loadedName.clear();
  sourceName.clear();
  imageHandle = 0;

  picture_steps::CountDown(*this);
  picture_steps::CatchUp(*this, false);
  // A relative target adds to the position CatchUp has just worked out, so it must be taken before
  // xStart and yStart are overwritten below.
  xTarget = px + (relative ? xStart : 0);
  yTarget = py + (relative ? yStart : 0);
  picture_steps::SetTargets(*this, pattern_arg, opacity, flags & kBlendBits, zoom_x, zoom_y, angle, colour, false);
  anchor = static_cast<uint16_t>(anchor_arg);

  // Every string show fades in from nothing at the given point.
  xStart = px;
  yStart = py;
  opacityStart = 0;
  // Copied from the targets, not the arguments, since a kept zoom or angle leaves the old target
  // standing.
  zoomXStart = zoomXTarget;
  zoomYStart = zoomYTarget;
  angleStart = angleTarget;
  anchorStart = anchor;
  if ((colour & kKeepColour) == 0) colourStart = picture_motion::ColourTerms(colour);
  remainingFrames = durationFrames = duration;

  textContext.originX = static_cast<float>(xStart);
  textContext.originY = static_cast<float>(yStart);
  textContext.revealSpeed = SystemState.PictureTextSpeed;
  int width = 0, height = 0;
  textContext.Measure(width, height);
  cellWidth = cellWidthStart = width;
  cellHeight = cellHeightStart = height;
  mapWrapX = mapWrapY = 0;
}
