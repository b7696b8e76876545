// Showing a picture: its source (an image, a capture, a cut-out, a shape, a gradient or
// a window), and targets reached from the state shown when the command is given.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/error_report.h"
#include "base/event_location.h"
#include "base/shell_globals.h"
#include "base/start_up_values.h"
#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "data/game_settings.h"
#include "pictures/game_picture.h"
#include "pictures/game_picture_image_cache.h"
#include "pictures/game_picture_list.h"
#include "pictures/picture_command_steps.h"
#include "pictures/picture_motion.h"
#include "platform/graphics.h"
#include "platform/movies.h"
#include "state/game_system_state.h"

namespace {

using picture_steps::Shift;

constexpr int32_t kShapeMode = 4;
constexpr int32_t kBlendBits = 15;
constexpr int32_t kTileEdges = 0x200;
constexpr int64_t kMaxCells = 10000;
constexpr int64_t kMaxHandles = 32000;
constexpr int32_t kScreenshotWhole = 2;
constexpr int kFixedFormVersion = 312;
constexpr const char* kWholeScreenCapture = "<SCREENSHOT>";
constexpr const char* kCutOutPrefix = "<CUT/X";
constexpr size_t kShortestCutOut = 14;
constexpr size_t kGradientLength = 15;

enum ShapeKind : int32_t { kSquare = 0, kLine = 1, kCircle = 2, kTriangle = 3, kGradientX = 4, kGradientY = 5 };

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Decimal digits from `at` up to the first non-digit; none read as 0. Saturates.
int32_t ReadNumber(const std::string& text, size_t at) {
  int64_t value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    value = std::min<int64_t>(value * 10 + (text[at] - '0'), std::numeric_limits<int32_t>::max());
  }
  return static_cast<int32_t>(value);
}

size_t After(const std::string& text, const char* mark, size_t from) {
  if (from == std::string::npos) return std::string::npos;
  const size_t at = text.find(mark, from);
  return at == std::string::npos ? at : at + std::strlen(mark);
}

int32_t NumberAt(const std::string& text, size_t at) { return at == std::string::npos ? 0 : ReadNumber(text, at); }

// "<CUT/Xa-b/Yc-d>rest": the rectangle goes to the picture and the source becomes rest.
void TakeCutOut(Game_Picture& p, std::string& source) {
  if (source.size() < kShortestCutOut || !StartsWith(source, kCutOutPrefix)) return;
  const size_t a = std::strlen(kCutOutPrefix);
  const size_t b = After(source, "-", a);
  const size_t c = After(source, "/Y", b);
  const size_t d = After(source, "-", c);
  const int64_t x1 = NumberAt(source, a), x2 = NumberAt(source, b);
  const int64_t y1 = NumberAt(source, c), y2 = NumberAt(source, d);
  p.cutX = static_cast<int32_t>(x1);
  p.cutWidth = picture_motion::SaturatingInt(x2 - x1);
  p.cutY = static_cast<int32_t>(y1);
  p.cutHeight = picture_motion::SaturatingInt(y2 - y1);
  p.cutOut = 1;
  const size_t close = source.find('>');
  if (close != std::string::npos) source = source.substr(close + 1);
}

// The cut-out rectangle is kept within the loaded cell and becomes the cell size.
void FitCutOut(Game_Picture& p) {
  p.cutX = std::min(p.cutX, p.cellWidth - 1);
  p.cutY = std::min(p.cutY, p.cellHeight - 1);
  p.cutWidth = std::min(p.cutWidth, std::max(p.cellWidth - p.cutX, 1));
  p.cutHeight = std::min(p.cutHeight, std::max(p.cellHeight - p.cutY, 1));
  p.cellWidth = std::min(p.cutWidth, p.cellWidth);
  p.cellHeight = std::min(p.cutHeight, p.cellHeight);
}

}  // namespace

namespace picture_steps {

bool CheckDivisions(Game_Picture& p, int32_t& columns, int32_t& rows) {
  if (columns <= 0 || rows <= 0) {
    if (TestPlayMode != 0) {
      ReportError(FormatText(Localize("[ﾃｽﾄ時専用ｴﾗｰ] ﾋﾟｸﾁｬ %d が分割数(ｻｲｽﾞ)0以下です！ > 横%d 縦%d"), p.number,
                             columns, rows),
                  Localize("ディレイを使用していた場合は↓と位置が変わることがあります"), FormatEventLocation());
    }
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
  }
  // 64-bit: a wrapped product would pass both checks.
  const int64_t cells = int64_t{columns} * rows;
  if (cells >= kMaxCells) {
    ReportError(FormatText(Localize("【エラー】ﾋﾟｸﾁｬ %d の分割数が10000個以上です！ > 横%d 縦%d"), p.number, columns, rows),
                Localize("このピクチャは表示されません。分割数は1万個以内にしてください！"), FormatEventLocation());
    p.erased = 1;
    return false;
  }
  if (platform::ImageCount() + cells >= kMaxHandles) {
    ReportError(Localize("総スプライト数が32000を超えました！　これ以上は正常に表示されません。表示中のピクチャや、ピクチャの分割数を減らしてください"),
                FormatEventLocation(), "");
    p.erased = 1;
    return false;
  }
  return true;
}

}  // namespace picture_steps

namespace {

// Shape keywords and window images; false when the source is refused.
bool TakeShapeSource(Game_Picture& p, const std::string& source) {
  p.fourCorner = 0;
  if (source.empty() || source[0] != '<') {
    // A window drawn from an image cut 3 x 3; its size lives in the division fields.
    return p.LoadSource(3, 3, source);
  }
  const bool frame = source.find("FRAME") != std::string::npos;
  if (StartsWith(source, "<SQUARE>")) {
    p.shapeKind = kSquare;
    if (frame) p.shapeFill = 0;
  } else if (StartsWith(source, "<LINE>")) {
    p.shapeKind = kLine;
  } else if (StartsWith(source, "<CIRCLE>")) {
    p.shapeKind = kCircle;
    if (frame) p.shapeFill = 0;
  } else if (StartsWith(source, "<TRI-")) {
    p.shapeKind = kTriangle;
    const std::string direction = source.substr(5);
    if (StartsWith(direction, "DOWN>")) {
      p.shapeParam = 1;
    } else if (StartsWith(direction, "LEFT>")) {
      p.shapeParam = 2;
    } else if (StartsWith(direction, "RIGHT>")) {
      p.shapeParam = 3;
    } else if (StartsWith(direction, "UP>")) {
      p.shapeParam = 4;
    } else {
      ReportError(Localize("[ピクチャ表示] <TRI-?\?\?>で入力可能な?\?\?は DOWN,LEFT,RIGHT,UP のみです"), source,
                  FormatEventLocation());
    }
    if (frame) p.shapeFill = 0;
  } else if ((StartsWith(source, "<GRADX-") || StartsWith(source, "<GRADY-")) && source.size() == kGradientLength) {
    p.shapeKind = source[5] == 'X' ? kGradientX : kGradientY;
    // "<GRADX-999-000>": both colour triples side by side as one number.
    p.shapeParam = ReadNumber(source.substr(7, 3) + source.substr(11, 3), 0);
  } else {
    ReportError(std::string(Localize("[ピクチャ表示]対応する図形モードがありません　＞　")) + "FileName",
                Localize("選択例一覧=>[<SQUARE><LINE><TRI-?\?>(?\?=UP/DOWN/LEFT/RIGHT) <CIRCLE><GRADX-999-000><GRADY-911-119>]"),
                FormatEventLocation());
    return false;
  }
  return true;
}

// Image sources; false when the source gives no image. `source` becomes the name the
// picture keeps (a cut-out's rest).
bool TakeImageSource(Game_Picture& p, int32_t columns, int32_t rows, std::string& source) {
  TakeCutOut(p, source);
  if (StartsWith(source, kWholeScreenCapture)) {
    p.screenshotKind = kScreenshotWhole;
    SystemState.FullCaptureRequest = 1;
    if (SystemState.CaptureScreen(Game_SystemState::kCaptureWholeScreen) != 0) PictureList.ReloadImage(source);
    // A capture not taken yet still counts as shown; the next capture reloads it.
    p.LoadSource(columns, rows, source);
  } else if (!p.LoadSource(columns, rows, source)) {
    return false;
  }
  if (p.cutOut != 0) FitCutOut(p);
  return true;
}

void RestartMovie(int32_t handle) {
  if (platform::PlayMovie(handle, platform::kMoviePlayNormal, false) == -1) return;
  platform::SeekMovie(handle, 0);
  platform::PlayMovie(handle, platform::kMoviePlayNormal, false);
}

// The offset of an anchor point from the cell's top-left corner, in integer halves.
Shift AnchorOffset(int32_t anchor, int32_t w, int32_t h) {
  switch (anchor) {
    case 1: return {static_cast<double>(w / 2), static_cast<double>(h / 2)};
    case 2: return {0, static_cast<double>(h)};
    case 3: return {static_cast<double>(w), 0};
    case 4: return {static_cast<double>(w), static_cast<double>(h)};
    case 5: return {static_cast<double>(w / 2), 0};
    case 6: return {static_cast<double>(w / 2), static_cast<double>(h)};
    default: return {};
  }
}

// Keeps the start in place on screen when the anchor changes.
void KeepStartAcrossAnchor(Game_Picture& p, int32_t anchor) {
  const Shift before = AnchorOffset(p.anchor, p.cellWidth, p.cellHeight);
  const Shift after = AnchorOffset(anchor, p.cellWidth, p.cellHeight);
  p.xStart -= std::trunc((before.x - after.x) * p.zoomXStart / 100);
  p.yStart -= std::trunc((before.y - after.y) * p.zoomYStart / 100);
}

// A change of source gives the old image up.
void TakeName(Game_Picture& p, const std::string& source, bool leave_four_corner) {
  if (source != p.sourceName) {
    if (!p.loadedName.empty()) picture_steps::GiveUpName(p, p.loadedName);
    if (leave_four_corner && p.fourCorner != 0) {
      p.fourCorner = 0;
      picture_steps::CornersReached(p);
      p.xTarget = p.xStart = (p.cornerXStart[0] + p.cornerXStart[1] + p.cornerXStart[2] + p.cornerXStart[3]) / 4;
      p.yTarget = p.yStart = (p.cornerYStart[0] + p.cornerYStart[1] + p.cornerYStart[2] + p.cornerYStart[3]) / 4;
    }
  }
  p.sourceName = source;
  p.loadedName = source;
  if (!source.empty()) PictureImageCache.pendingRelease.erase(source);
}

void ResetForShow(Game_Picture& p) {
  p.erased = p.hidden = p.erasing = 0;
  p.isString = 0;
  p.shapeKind = -1;
  p.screenshotKind = -1;
  p.cutOut = 0;
  p.nearestFilter = SystemState.SystemValue123;
}

// Starts of a picture that had no image: it fades in from nothing where it stands.
void StartAsNew(Game_Picture& p, int32_t angle, int32_t colour) {
  p.opacityStart = 0;
  p.zoomXStart = p.zoomXTarget;
  p.zoomYStart = p.zoomYTarget;
  p.angleStart = angle == Game_Picture::kKeep ? 0 : angle;
  if ((colour & Game_Picture::kKeepColour) == 0) p.colourStart = picture_motion::ColourTerms(colour);
}

void StartMotion(Game_Picture& p, int32_t duration) {
  p.mapWrapX = p.mapWrapY = 0;
  p.remainingFrames = p.durationFrames = duration;
}

int DataVersion() { return Game_Settings::GetValue(kSettingValueDataVersion); }

}  // namespace

void Game_Picture::Show(int32_t divisions_x, int32_t divisions_y, int32_t x, int32_t y, int32_t pattern_arg,
                        int32_t opacity, int32_t flags, int32_t duration, int32_t zoom_x, int32_t zoom_y,
                        int32_t angle, int32_t anchor_arg, int32_t colour, int32_t delay, bool relative, int32_t kind,
                        const std::string& source_arg) {
  if (delay >= 1) {
    picture_steps::Queue(*this,
                         {delay, kind, divisions_x, divisions_y, x, y, pattern_arg, opacity, flags, duration, zoom_x,
                          zoom_y, angle, anchor_arg, colour, relative ? 1 : 0},
                         source_arg, kWatchShow);
    return;
  }
  ResetForShow(*this);
  const bool shape = kind == kShapeMode;
  shapeFill = 1;
  DropPrivateScreen();
  if (!shape && !picture_steps::CheckDivisions(*this, divisions_x, divisions_y)) return;

  const Shift shift = picture_steps::FollowMapShift(*this, flags, relative);
  const double px = x + shift.x, py = y + shift.y;
  tileEdges = (flags & kTileEdges) != 0 ? 1 : 0;
  const bool is_new = imageHandle == 0;

  std::string source = source_arg;
  const bool loaded = shape ? TakeShapeSource(*this, source) : TakeImageSource(*this, divisions_x, divisions_y, source);
  if (!loaded) {
    erased = 1;
    return;
  }
  // Only a show that took its source changes the kind: a window left as an image
  // picture by a refused show would read its size as divisions, and a filter would
  // then cut its copy into millions of cells.
  isShape = shape ? 1 : 0;
  // Shapes keep their size here; image pictures keep the divisions their cells were
  // cut with (1 x 1 when the asked ones did not fit the image).
  if (isShape != 0 || imageHandle == 0) {
    divisionsX = divisions_x;
    divisionsY = divisions_y;
  }
  RestartMovie(imageHandle);
  TakeName(*this, source, true);

  picture_steps::CountDown(*this);
  picture_steps::CatchUp(*this, false);
  if (fourCorner == 0) {
    xTarget = px + (relative ? xStart : 0);
    yTarget = py + (relative ? yStart : 0);
    if (!is_new) KeepStartAcrossAnchor(*this, anchor_arg);
  } else {
    picture_steps::TranslateCorners(*this, px, py, relative);
  }
  picture_steps::SetTargets(*this, pattern_arg, opacity, flags & kBlendBits, zoom_x, zoom_y, angle, colour, false);
  anchor = anchorStart = static_cast<uint16_t>(anchor_arg);
  cellWidthStart = cellWidth;
  cellHeightStart = cellHeight;
  if (is_new) {
    xStart = px;
    yStart = py;
    StartAsNew(*this, angle, colour);
  }
  if (picture_steps::PatternTooLarge(*this)) return;
  StartMotion(*this, duration);
}

void Game_Picture::ShowFourCorner(int32_t divisions_x, int32_t divisions_y, const std::array<int32_t, 8>& corners,
                                  int32_t pattern_arg, int32_t opacity, int32_t flags, int32_t duration,
                                  int32_t zoom_x, int32_t zoom_y, int32_t angle, int32_t anchor_arg, int32_t colour,
                                  int32_t delay, bool relative, int32_t kind, const std::string& source_arg) {
  if (delay >= 1) {
    std::vector<int32_t> values{delay, kind, divisions_x, divisions_y};
    values.insert(values.end(), corners.begin(), corners.end());
    values.insert(values.end(), {pattern_arg, opacity, flags, duration, zoom_x, zoom_y, angle, anchor_arg, colour,
                                 relative ? 1 : 0});
    picture_steps::Queue(*this, std::move(values), source_arg, kWatchShow);
    return;
  }
  if (fourCorner == 0) {
    // The picture enters the form where it was drawn last, without a jump.
    cornerXTarget = cornerXStart = {drawnBox[0], drawnBox[1], drawnBox[0], drawnBox[1]};
    cornerYTarget = cornerYStart = {drawnBox[2], drawnBox[2], drawnBox[3], drawnBox[3]};
  }
  ResetForShow(*this);
  if (!picture_steps::CheckDivisions(*this, divisions_x, divisions_y)) return;

  const Shift shift = picture_steps::FollowMapShift(*this, flags, relative);
  std::array<double, 4> xs{}, ys{};
  for (int i = 0; i < 4; ++i) {
    xs[i] = corners[2 * i] + shift.x;
    ys[i] = corners[2 * i + 1] + shift.y;
  }
  DropPrivateScreen();
  const bool is_new = imageHandle == 0;

  std::string source = source_arg;
  if (!TakeImageSource(*this, divisions_x, divisions_y, source)) {
    erased = 1;
    return;
  }
  // As in the show: only a show that took its source changes the kind.
  isShape = 0;
  if (imageHandle == 0) {
    divisionsX = divisions_x;
    divisionsY = divisions_y;
  }
  TakeName(*this, source, false);

  picture_steps::CountDown(*this);
  const uint8_t form = fourCorner;
  fourCorner = 1;
  picture_steps::CatchUp(*this, false);
  fourCorner = form;
  for (int i = 0; i < 4; ++i) {
    cornerXTarget[i] = xs[i] + (relative ? cornerXStart[i] : 0);
    cornerYTarget[i] = ys[i] + (relative ? cornerYStart[i] : 0);
  }
  if (!is_new) KeepStartAcrossAnchor(*this, anchor_arg);
  if (DataVersion() >= kFixedFormVersion) zoom_x = zoom_y = 100, angle = 0;
  picture_steps::SetTargets(*this, pattern_arg, opacity, flags & kBlendBits, zoom_x, zoom_y, angle, colour, false);
  anchor = anchorStart = static_cast<uint16_t>(anchor_arg);
  cellWidthStart = cellWidth;
  cellHeightStart = cellHeight;
  if (is_new) {
    cornerXTarget = cornerXStart = xs;
    cornerYTarget = cornerYStart = ys;
    StartAsNew(*this, angle, colour);
  }
  if (picture_steps::PatternTooLarge(*this)) return;
  fourCorner = 1;
  StartMotion(*this, duration);
}
