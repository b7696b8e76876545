// Pictures in save files: one record per picture, its groups of fields present from the
// format version that brought them in. One field list serves the writer and the reader,
// so the two cannot disagree on an order.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/text_encoding.h"
#include "data/escaped_text_upgrade.h"
#include "data/game_save_stream.h"
#include "pictures/game_picture.h"
#include "pictures/game_picture_list.h"
#include "pictures/picture_command_steps.h"
#include "pictures/picture_filter_list.h"
#include "pictures/picture_motion.h"
#include "platform/graphics.h"
#include "state/game_system_state.h"

namespace {

// Versions that brought each group in.
constexpr int kEffectsVersion = 105;
constexpr int kFollowVersion = 107;
constexpr int kCornersVersion = 114;
constexpr int kBlinkVersion = 115;
constexpr int kBounceVersion = 116;
constexpr int kAnimationVersion = 117;
constexpr int kLocationVersion = 115;
constexpr int kShapeVersion = 118;
constexpr int kUpgradeTextsBefore = 125;
constexpr int kMotionEffectsVersion = 129;
constexpr int kMovieVersion = 135;
constexpr int kFiltersVersion = 137;
// The smallest record: the fixed head, a text of its NUL alone and the oldest body.
constexpr int32_t kSmallestRecordBytes = 12 + 1 + 72;
// Window pictures are cut 3 x 3 whatever their division fields (their size) say.
constexpr int32_t kWindowCells = 3;

class Writer {
 public:
  bool From(int) const { return true; }
  void U8(uint8_t& v) { SaveStream.WriteByte(v); }
  void U16(uint16_t& v) { SaveStream.WriteInt16(static_cast<int16_t>(v)); }
  void I32(int32_t& v) { SaveStream.WriteInt32(v); }
  void Real(double& v) { SaveStream.WriteInt32(picture_motion::SaturatingInt(v)); }
  template <size_t N>
  void I32s(std::array<int32_t, N>& list, size_t first = 0) {
    for (size_t i = first; i < N; ++i) I32(list[i]);
  }
  template <size_t N>
  void Reals(std::array<double, N>& list) {
    for (double& v : list) Real(v);
  }
};

// Reads in record order and stops for good at the first item the stream cannot give.
class Reader {
 public:
  Reader() : version_(SaveStream.format_version) {}
  bool ok() const { return ok_; }
  int version() const { return version_; }
  bool From(int version) const { return ok_ && version_ >= version; }
  void U8(uint8_t& v) {
    uint8_t read = 0;
    if (ok_ && (ok_ = SaveStream.ReadByte(&read))) v = read;
  }
  void U16(uint16_t& v) {
    int16_t read = 0;
    if (ok_ && (ok_ = SaveStream.ReadInt16(&read))) v = static_cast<uint16_t>(read);
  }
  void I32(int32_t& v) {
    int32_t read = 0;
    if (ok_ && (ok_ = SaveStream.ReadInt32(&read))) v = read;
  }
  void Real(double& v) {
    int32_t read = 0;
    if (ok_ && (ok_ = SaveStream.ReadInt32(&read))) v = read;
  }
  template <size_t N>
  void I32s(std::array<int32_t, N>& list, size_t first = 0) {
    for (size_t i = first; i < N; ++i) I32(list[i]);
  }
  template <size_t N>
  void Reals(std::array<double, N>& list) {
    for (double& v : list) Real(v);
  }
  void Text(std::string& v) {
    if (ok_) ok_ = SaveStream.ReadShortText(&v);
  }
  void Count(int32_t& v) {
    if (ok_) ok_ = SaveStream.ReadCount(&v, 4);
  }

 private:
  int version_;
  bool ok_ = true;
};

template <class Io>
void Head(Game_Picture& p, Io& io) {
  io.I32(p.number);
  io.U8(p.erasing);
  io.U8(p.erased);
  io.U16(p.anchor);
  io.U8(p.isString);
  io.U8(p.isShape);
}

template <class Io>
void Place(Game_Picture& p, Io& io) {
  io.Real(p.xTarget);
  io.Real(p.yTarget);
  io.I32(p.divisionsX);
  io.I32(p.divisionsY);
}

template <class Io>
void Body(Game_Picture& p, Io& io) {
  for (int32_t* v : {&p.pattern, &p.opacityTarget, &p.blendMode, &p.remainingFrames, &p.durationFrames}) io.I32(*v);
  io.Real(p.zoomXTarget);
  io.Real(p.zoomYTarget);
  io.I32(p.angleTarget);
  io.I32s(p.colourTarget);
  io.I32s(p.colourStart);
  if (io.From(kEffectsVersion)) {
    for (int32_t* v : {&p.toneTarget, &p.toneStart, &p.toneRemaining, &p.toneDuration, &p.offsetXTarget,
                       &p.offsetYTarget, &p.offsetXStart, &p.offsetYStart, &p.offsetRemaining, &p.offsetDuration,
                       &p.pointZoomXTarget, &p.pointZoomXStart, &p.pointZoomYTarget, &p.pointZoomYStart,
                       &p.pointZoomRemaining, &p.pointZoomDuration, &p.pointZoomTarget, &p.pointZoomStart})
      io.I32(*v);
  }
  if (io.From(kFollowVersion)) io.U8(p.followsMap);
  if (io.From(kCornersVersion)) {
    io.U8(p.tileEdges);
    io.U8(p.fourCorner);
    io.Reals(p.cornerXTarget);
    io.Reals(p.cornerYTarget);
  }
  if (io.From(kBlinkVersion)) {
    for (int32_t* v : {&p.blinkColour, &p.blinkPeriod, &p.blinkPhase, &p.blinkWave}) io.I32(*v);
  }
  if (io.From(kBounceVersion)) {
    for (int32_t* v : {&p.bounceZoomX, &p.bounceZoomY, &p.bounceCounter, &p.bounceDuration, &p.bouncePause})
      io.I32(*v);
  }
  if (io.From(kAnimationVersion)) {
    for (int32_t* v : {&p.animFirst, &p.animLast, &p.animStepFrames, &p.animCounter, &p.animMode, &p.animPattern})
      io.I32(*v);
  }
  // The map number (index 0) of both locations is not stored.
  if (io.From(kLocationVersion)) {
    io.I32s(p.lastShowLocation, 1);
    io.I32s(p.lastMoveLocation, 1);
  }
  if (io.From(kShapeVersion)) {
    for (int32_t* v : {&p.shapeKind, &p.shapeParam, &p.shapeFill}) io.I32(*v);
  }
  if (io.From(kMotionEffectsVersion)) {
    for (int32_t* v : {&p.pivotXTarget, &p.pivotXStart, &p.pivotYTarget, &p.pivotYStart, &p.pivotDuration,
                       &p.pivotRemaining, &p.zoomFactorXTarget, &p.zoomFactorXStart, &p.zoomFactorYTarget,
                       &p.zoomFactorYStart, &p.zoomFactorDuration, &p.zoomFactorRemaining, &p.angleOffsetTarget,
                       &p.angleOffsetStart, &p.angleOffsetDuration, &p.angleOffsetRemaining, &p.nearestFilter,
                       &p.opacityOffsetTarget, &p.opacityOffsetStart, &p.opacityOffsetDuration,
                       &p.opacityOffsetRemaining})
      io.I32(*v);
  }
  if (io.From(kMovieVersion)) {
    for (int32_t* v : {&p.moviePosition, &p.moviePlaying, &p.movieLoop, &p.movieVolume, &p.movieSpeed}) io.I32(*v);
  }
}

template <class Io>
void Tail(Game_Picture& p, Io& io) {
  for (int32_t* v : {&p.maskMode, &p.screenshotKind, &p.cutOut, &p.cutX, &p.cutWidth, &p.cutY, &p.cutHeight})
    io.I32(*v);
}

bool IsShapeKeyword(const std::string& name) { return !name.empty() && name[0] == '<'; }

// The image, text size or shape of a record read for the running game.
void Recreate(Game_Picture& p) {
  if (p.isString != 0) {
    p.hidden = 0;
    p.textContext.revealSpeed = SystemState.PictureTextSpeed;
    int width = 0, height = 0;
    p.textContext.Measure(width, height);
    p.cellWidth = p.cellWidthStart = width;
    p.cellHeight = p.cellHeightStart = height;
    return;
  }
  if (p.sourceName.empty()) return;
  if (p.isShape != 0) {
    if (IsShapeKeyword(p.sourceName)) {
      p.hidden = 0;
      return;
    }
    const int32_t keep_x = p.divisionsX, keep_y = p.divisionsY;
    p.LoadSource(kWindowCells, kWindowCells, p.sourceName);
    p.divisionsX = keep_x;
    p.divisionsY = keep_y;
  } else {
    // A stored grid is held to the show command's limits: a damaged save must not
    // fill the kit's image table.
    int32_t columns = p.divisionsX, rows = p.divisionsY;
    if (!picture_steps::CheckDivisions(p, columns, rows)) return;
    p.LoadSource(p.divisionsX, p.divisionsY, p.sourceName);
    if (p.imageHandle != 0) {
      int width = 0, height = 0;
      platform::GetImageSize(p.imageHandle, &width, &height);
      p.cellWidthStart = std::max(1, width / std::max(1, p.divisionsX));
      p.cellHeightStart = std::max(1, height / std::max(1, p.divisionsY));
    }
  }
  if (p.imageHandle != 0) {
    p.hidden = 0;
    // As a show does: a later show of another source then gives this one up.
    p.loadedName = p.sourceName;
  }
}

}  // namespace

bool Game_Picture::WriteSave() const {
  Game_Picture& p = const_cast<Game_Picture&>(*this);  // the writer only reads the fields
  Writer io;
  Head(p, io);
  SaveStream.WriteShortText(isString != 0 ? textContext.sourceText : sourceName);
  Place(p, io);
  Body(p, io);
  SaveStream.WriteInt32(static_cast<int32_t>(filters.size()));
  for (const std::vector<int32_t>& entry : filters) {
    SaveStream.WriteInt32(static_cast<int32_t>(entry.size()));
    for (int32_t v : entry) SaveStream.WriteInt32(v);
  }
  Tail(p, io);
  return true;
}

bool Game_Picture::ReadSave(bool live) {
  Reader io;
  Head(*this, io);
  std::string text;
  io.Text(text);
  if (!io.ok()) return false;
  if (SaveStream.text_is_utf8 == 0) text = ConvertEscapedTextToUtf8(text, GameCodePageLocale());
  if (isString != 0) {
    if (io.version() < kUpgradeTextsBefore) text = EscapedText_Upgrade(std::move(text));
    textContext.sourceText = std::move(text);
  } else {
    sourceName = std::move(text);
  }
  Place(*this, io);
  if (!io.ok()) return false;
  if (live) Recreate(*this);
  Body(*this, io);
  // The text's sampling follows the picture's setting, which the context does not keep.
  if (isString != 0) textContext.filterMode = nearestFilter;
  if (io.From(kMovieVersion)) movieRestart = 1;
  if (io.From(kFiltersVersion)) {
    int32_t count = 0;
    io.Count(count);
    // Kept as the running game keeps them, so that a long list costs a few passes.
    filters.clear();
    for (int32_t i = 0; io.ok() && i < count; ++i) {
      int32_t values = 0;
      io.Count(values);
      if (!io.ok()) break;
      picture_filters::Entry entry(static_cast<size_t>(values), 0);
      for (int32_t& v : entry) io.I32(v);
      picture_filters::Keep(filters, std::move(entry));
    }
    Tail(*this, io);
    if (!io.ok()) return false;
    // Applied once the cut-out is known, which decides the private copy's cells.
    if (live) {
      const std::vector<std::vector<int32_t>> entries = filters;
      for (const std::vector<int32_t>& entry : entries) ApplyFilter(entry);
    }
    picture_steps::ShrinkToCutOut(*this);
    anchorStart = anchor;
  }
  if (!io.ok()) return false;
  // A picture with nothing to show, and a capture, do not survive a load. Read for a
  // snapshot, the record is only marked: the running game's images stay untouched.
  if ((isString == 0 && sourceName.empty()) || screenshotKind >= 1) {
    if (live) {
      FinishErase();
    } else {
      erased = 1;
    }
  }
  return true;
}

bool Game_PictureList::ReadSave(bool live) {
  Game_SaveStream& s = SaveStream;
  int16_t stored = 0;
  if (s.Remaining() < 2 || !s.ReadInt16(&stored)) {
    s.overrun = 1;
    return false;
  }
  // The file reader judges only the overrun flag: a count no record list can have, or
  // more records than the bytes left could hold, is damage found before the list grows.
  if (stored < 0 || stored > s.Remaining() / kSmallestRecordBytes) {
    s.overrun = 1;
    return false;
  }
  records.assign(static_cast<size_t>(stored), Game_Picture());
  size_t whole = 0;
  while (whole < records.size() && records[whole].ReadSave(live)) ++whole;
  const bool ok = whole == records.size();
  records.resize(whole);
  std::erase_if(records, [](const Game_Picture& picture) { return picture.erased != 0; });
  RebuildIndex();
  return ok;
}
