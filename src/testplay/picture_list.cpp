/*
 * Draws the test-play list of pictures and pages through it in an input loop of its own.
 * ShowPictureList lets Open measure the screen and count the listed pictures into a Listing, which
 * stays fixed while PictureListLoop runs. A turn reads Input and calls DrawPage only when a page
 * is to be shown, so an idle list isn't repainted. DrawPage walks PictureList.records from
 * FirstRecord, and DrawEntry gives a picture three text lines and a small sketch. remembered_page
 * outlives the loop and carries the page to the next opening.
 */
#include "testplay/picture_list.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "base/start_up_values.h"
#include "base/test_play_mode.h"
#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "data/escaped_text_upgrade.h"
#include "map/game_map.h"
#include "pictures/game_picture_list.h"
#include "pictures/picture_motion.h"
#include "platform/clock.h"
#include "platform/fonts.h"
#include "platform/graphics.h"
#include "state/game_input.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"
#include "testplay/list_screen.h"

namespace {

constexpr int32_t kLineHeight = 10;
constexpr int32_t kSmallLineHeight = 9;  // tile size 16 at screen scale 1
constexpr int32_t kFooterRoom = 28;
// Counted in turns of the list's loop, not in game frames.
constexpr int32_t kHoldFrames = 12;
constexpr size_t kStringTextBytes = 150;
constexpr int32_t kSeparatorRight = 770;
constexpr int32_t kSketchRows = 30;
constexpr int32_t kWideScreen = 800;
constexpr int32_t kNarrowScreen = 640;
constexpr int32_t kCornerSketchX = 550;

// Counted from 0. It is capped at the last page only when a list opens, because fewer pictures may
// be listed by then.
int32_t remembered_page = 0;

using picture_motion::SaturatingInt;

// What one opening of the list fixes.
struct Listing {
  bool filter = false;
  // Read once at opening, so moving the mouse while paging doesn't change which pictures are
  // listed.
  int32_t mouse_x = 0, mouse_y = 0;
  int32_t line = kLineHeight;  // L
  int32_t count = 0;           // N
  int32_t per_page = 1;        // P
  int32_t last_page = 0;
  int32_t divisor = 1;  // d
};

// Without the filter every picture passes. Counting, finding a page's start and drawing all use
// this one test, so they agree on positions.
bool Listed(const Listing& l, Game_Picture& p) { return !l.filter || p.LiesUnder(l.mouse_x, l.mouse_y); }

// Small screens would give no whole picture per page, and no divisor: both stay 1 at
// least.
Listing Open() {
  Listing l;
  l.filter = Input.ShiftHeld != 0 || Input.MouseButtons[kMouseIndexMiddle] != 0;
  l.mouse_x = Input.MouseX;
  l.mouse_y = Input.MouseY;
  UseListFont();
  if (TileSize == 16 && ScreenScale == 1) l.line = kSmallLineHeight;
  if (l.filter) {
    for (Game_Picture& p : PictureList.records) l.count += Listed(l, p) ? 1 : 0;
  } else {
    l.count = static_cast<int32_t>(PictureList.records.size());
  }
  // Two lines are kept for the heading and kFooterRoom for the page count; a picture takes four
  // lines. With a height of 480 and lines of 10, (480 - 20 - 28) / 40 gives 10.
  l.per_page = std::max(1, (ScreenHeight - 2 * l.line - kFooterRoom) / (4 * l.line));
  // Taking one off first keeps an exactly filled last page from being followed by another: with 10
  // per page, 20 pictures end on page 1 and 21 on page 2.
  l.last_page = (l.count - 1) / l.per_page;
  // Scales the screen height down to the 30 rows of a sketch: 480 / 30 at screen scale 1 gives 16.
  l.divisor = std::max(1, ScreenHeight / kSketchRows / std::max(1, ScreenScale));
  return l;
}

// ---- Texts ----

std::string AnchorName(uint16_t anchor) {
  static constexpr const char* kNames[] = {"左上", "中心", "左下", "右上", "右下", "中央上", "中央下"};
  // A number past the seven names gives an empty text instead of reading beyond the table.
  return anchor < std::size(kNames) ? Localize(kNames[anchor]) : "";
}

// A value of -1 leaves its part out, and the map number appears only together with a map event.
// With " Ev", the values 3, 7, -1, 12 give " Map3 Ev7 / 12" and the word for line; four times -1
// gives an empty text.
std::string LocationText(const std::array<int32_t, 4>& at, const char* event_word) {
  const auto [map, map_event, common_event, line] = at;
  std::string text;
  if (map_event != -1) text += " Map" + std::to_string(map) + event_word + std::to_string(map_event);
  if (common_event != -1) text += Localize(" コモン") + std::to_string(common_event);
  if (line != -1) text += " / " + std::to_string(line) + Localize("行 ");
  return text;
}

// The value between start and target at the picture's present point of motion, from its remaining
// and total frames. The two overloads keep whole-number fields apart from fractional ones.
int32_t Shown(int32_t target, int32_t start, const Game_Picture& p) {
  return picture_motion::ShownValue(target, start, p.remainingFrames, p.durationFrames);
}
double Shown(double target, double start, const Game_Picture& p) {
  return picture_motion::ShownValue(target, start, p.remainingFrames, p.durationFrames);
}

// Pictures that don't follow the map get 0, so callers can subtract the result without a test of
// their own.
int32_t Scroll(const Game_Picture& p, bool horizontal) {
  if (p.followsMap == 0) return 0;
  return (horizontal ? Map.ScrollX : Map.ScrollY) / 4;
}

std::string ShownText(const Game_Picture& p) {
  if (p.isString == 0) return p.sourceName;
  // The text goes to its plain form and then back to source form before it is cut, so the limit of
  // 150 counts the bytes of the converted text.
  return EscapedText_ToSource(EscapedText_ToPlain(p.textContext.sourceText)).substr(0, kStringTextBytes);
}

// The position is the moving value less the map scroll plus the wrap offset, the sum being
// narrowed to an int only at the end.
std::string OrdinaryLine(const Game_Picture& p) {
  const int32_t x = SaturatingInt(Shown(p.xTarget, p.xStart, p) - Scroll(p, true) + p.mapWrapX);
  const int32_t y = SaturatingInt(Shown(p.yTarget, p.yStart, p) - Scroll(p, false) + p.mapWrapY);
  const bool shape = p.isShape != 0;
  // A shape has its size in the divisions fields, scaled by the zoom in percent: 320 at 50 gives
  // 160. The zoom's target is used, so the size doesn't change during a zoom. Other pictures
  // report their cell size.
  const int32_t width = shape ? SaturatingInt(p.divisionsX * p.zoomXTarget / 100) : p.cellWidth;
  const int32_t height = shape ? SaturatingInt(p.divisionsY * p.zoomYTarget / 100) : p.cellHeight;
  const char* label = p.isString != 0 ? "文字列:" : shape ? "ウィンドウ:" : "ファイル:";
  return FormatText(Localize("■ID: %d / X:%d Y:%d [%s] サイズ=X:%d Y:%d / %s%s"), p.number, x, y,
                    AnchorName(p.anchor), width, height, Localize(label), ShownText(p));
}

// Corner i has its x at 2 * i and its y at 2 * i + 1, in the order top-left, top-right,
// bottom-left, bottom-right. FourCornerLine and SketchFourCorner both rely on this layout.
std::array<int32_t, 8> CornerValues(const Game_Picture& p) {
  std::array<int32_t, 8> v{};
  for (size_t i = 0; i < 4; ++i) {
    v[2 * i] = SaturatingInt(Shown(p.cornerXTarget[i], p.cornerXStart[i], p));
    v[2 * i + 1] = SaturatingInt(Shown(p.cornerYTarget[i], p.cornerYStart[i], p));
  }
  return v;
}

std::string FourCornerLine(const Game_Picture& p) {
  const auto c = CornerValues(p);
  return FormatText(Localize("■ID: %d / 左上[%d,%d] 右上[%d,%d] 左下[%d,%d] 右下[%d,%d] / %s%s"), p.number, c[0],
                    c[1], c[2], c[3], c[4], c[5], c[6], c[7], Localize("自由変形:"), p.sourceName);
}

std::string MotionLine(const Game_Picture& p) {
  // The delay is the first value of the first waiting entry. Both emptiness tests must come before
  // the reads; with nothing waiting, 0 is shown.
  const int32_t delay = !p.delayedArgs.empty() && !p.delayedArgs.front().empty() ? p.delayedArgs.front()[0] : 0;
  return FormatText(Localize("　不透明度:%d / 角度:%d / 拡大率 横%d％ 縦%d％ /動作フレーム:残%d(ディレイ:%d)"),
                    Shown(p.opacityTarget, p.opacityStart, p), Shown(p.angleTarget, p.angleStart, p),
                    SaturatingInt(Shown(p.zoomXTarget, p.zoomXStart, p)),
                    SaturatingInt(Shown(p.zoomYTarget, p.zoomYStart, p)), std::max(0, p.remainingFrames), delay);
}

std::string LocationLine(const Game_Picture& p) {
  return FormatText(Localize("　最後に[表示]したEv 【%s】 /  最後に[移動]したEv 【%s】"),
                    LocationText(p.lastShowLocation, " Ev"), LocationText(p.lastMoveLocation, " MapEv"));
}

// ---- Sketches ----

void SketchOrdinary(const Game_Picture& p, int32_t y, int32_t d) {
  const int32_t x0 = ScreenWidth > kWideScreen ? 630 : 500;
  // Gives the frame the screen's proportions: 640 by 480 makes it 40 wide for 30 rows, and the
  // extra pixel leaves room for the border.
  const int32_t frame_right = x0 + kSketchRows * ScreenWidth / std::max(1, ScreenHeight) + 1;
  platform::DrawBox(x0 - 1, y - 1, frame_right, y + 31, platform::ColorOf(155, 155, 155), false);
  const auto& b = p.drawnBox;
  // Either edge of a pair may be the larger, so min and max sort them before the box is drawn. The
  // 1 added to right and bottom keeps a picture smaller than the divisor visible as a dot.
  const int left = SaturatingInt(x0 + std::min(b[0], b[1]) / d);
  const int top = SaturatingInt(y + std::min(b[2], b[3]) / d);
  const int right = SaturatingInt(x0 + 1 + std::max(b[0], b[1]) / d);
  const int bottom = SaturatingInt(y + 1 + std::max(b[2], b[3]) / d);
  platform::SetBlendMode(platform::kBlendAlpha, 120);
  platform::DrawBox(left, top, right, bottom, platform::ColorOf(205, 105, 105), true);
  platform::SetBlendMode(platform::kBlendNone, 255);
  platform::DrawBox(left, top, right, bottom, platform::ColorOf(255, 105, 105), false);
}

void SketchFourCorner(const Game_Picture& p, int32_t y, int32_t d) {
  platform::DrawBox(kCornerSketchX - 1, y - 1, kCornerSketchX + 41, y + 31, platform::ColorOf(155, 155, 155), false);
  const auto c = CornerValues(p);
  int px[4], py[4];  // top-left, top-right, bottom-left, bottom-right
  for (int i = 0; i < 4; ++i) {
    px[i] = kCornerSketchX + c[2 * i] / d;
    py[i] = y + c[2 * i + 1] / d;
  }
  const uint32_t fill = platform::ColorOf(105, 55, 55), edge = platform::ColorOf(255, 105, 105);
  platform::SetBlendMode(platform::kBlendAlpha, 255);
  // The two triangles share the edge from top-right to bottom-left and together fill the
  // four-sided shape.
  platform::DrawTriangle(px[0], py[0], px[1], py[1], px[2], py[2], fill, true);
  platform::DrawTriangle(px[1], py[1], px[2], py[2], px[3], py[3], fill, true);
  platform::SetBlendMode(platform::kBlendNone, 255);
  // The outline runs through 0, 1, 3, 2, because the corners are stored row by row; following the
  // index order would draw the diagonals.
  platform::DrawLine(px[0], py[0], px[1], py[1], edge);
  platform::DrawLine(px[1], py[1], px[3], py[3], edge);
  platform::DrawLine(px[3], py[3], px[2], py[2], edge);
  platform::DrawLine(px[2], py[2], px[0], py[0], edge);
}

void DrawEntry(const Game_Picture& p, int32_t y, const Listing& l) {
  const int32_t L = l.line;
  const bool corners = p.fourCorner != 0;
  platform::DrawDefaultString(0, y, corners ? FourCornerLine(p) : OrdinaryLine(p), platform::ColorOf(255, 255, 255));
  if (corners) {
    SketchFourCorner(p, y, l.divisor);
  } else {
    SketchOrdinary(p, y, l.divisor);
  }
  const uint32_t grey = platform::ColorOf(220, 220, 220);
  platform::DrawDefaultString(0, y + L, MotionLine(p), grey);
  platform::DrawDefaultString(0, y + 2 * L, LocationLine(p), grey);
  // With lines of 10 the separator lies at y + 34, inside the 40 pixels by which DrawPage moves on
  // to the next picture.
  platform::DrawLine(0, y + 3 * L + 4, std::min(ScreenWidth - 30, kSeparatorRight), y + 3 * L + 4,
                     platform::ColorOf(127, 127, 255));
}

// The bar shows the page's share of the listed pictures: positions from..to of count.
void DrawScrollBar(int32_t from, int32_t to, int32_t count) {
  int32_t x = 0, bottom = 0, span = 0;
  if (ScreenWidth <= kNarrowScreen) {
    x = 620;
    bottom = 475;
    span = 470;
  } else if (ScreenWidth >= kWideScreen) {
    x = 780;
    bottom = ScreenHeight - 5;
    span = ScreenHeight - 10;
  } else {
    // Widths between 640 and 800 get no bar.
    return;
  }
  // At least 1, so an empty list doesn't divide by zero. The products below are taken in 64 bits:
  // positions 0 to 11 of 22 on a span of 470 fill the bar from 5 to 240.
  const int64_t n = std::max(1, count);
  platform::SetBlendMode(platform::kBlendAlpha, kListDimAlpha);
  platform::DrawBox(x, 5, x + 16, bottom, platform::ColorOf(225, 225, 255), false);
  platform::DrawBox(x, static_cast<int>(5 + from * int64_t{span} / n), x + 16,
                    static_cast<int>(5 + to * int64_t{span} / n), platform::ColorOf(125, 125, 255), true);
}

// The record where page `page` begins: with the filter, after the first P x page
// listed pictures.
size_t FirstRecord(const Listing& l, int32_t page) {
  const int64_t skip = int64_t{l.per_page} * page;
  // Without the filter a list position is also the record index.
  if (!l.filter) return static_cast<size_t>(skip);
  int64_t passed = 0;
  size_t i = 0;
  for (; i < PictureList.records.size() && passed < skip; ++i) passed += Listed(l, PictureList.records[i]) ? 1 : 0;
  return i;
}

// The page test follows each picture, so a page holds P + 1 pictures and its last one
// starts the next page again.
void DrawPage(const Listing& l, int32_t page) {
  DimWholeScreen();
  const uint32_t yellow = platform::ColorOf(255, 255, 111);
  platform::DrawDefaultString(
      0, 0, Localize("■ピクチャ詳細一覧 (上下キー・ホイールでページ切り替え / キャンセル･Ctrlで抜ける）"), yellow);
  int32_t y = 2 * l.line;
  int32_t drawn = 0;
  // With a height of 480 and lines of 10, y starts at 20 and reaches 460 after the eleventh
  // picture, which passes the limit of 452 and ends the page.
  for (size_t i = FirstRecord(l, page); i < PictureList.records.size(); ++i) {
    Game_Picture& p = PictureList.records[i];
    if (!Listed(l, p)) continue;
    DrawEntry(p, y, l);
    ++drawn;
    y += 4 * l.line;
    if (y >= ScreenHeight - kFooterRoom) break;
  }
  const int32_t first = l.per_page * page;
  platform::DrawDefaultString(
      0, y, FormatText(Localize("■■■■  %d / %d ■■■■"), std::min(l.per_page * (page + 1), l.count), l.count),
      yellow);
  DrawScrollBar(first, first + drawn, l.count);
  platform::SetBlendMode(platform::kBlendNone, 255);
  platform::ScreenFlip();
}

class PictureListLoop {
 public:
  // Only the upper end is limited, in case this opening lists fewer pages than the last one.
  explicit PictureListLoop(const Listing& l) : l_(l), page_(std::min(remembered_page, l.last_page)) {}

  void Run() {
    // Stores the capped page, so leaving at once doesn't keep a page this list lacks.
    remembered_page = page_;
    DrawPage(l_, page_);
    while (ListLoopTurn()) {
      if (!Turn()) break;
      platform::WaitMilliseconds(kListPollMs);
    }
  }

 private:
  // False when the player leaves.
  bool Turn() {
    const bool decide = Input.ButtonsPressed[kButtonDecide] || Input.MouseButtonsPressed[kMouseIndexLeft];
    // The decide key and the left button may leave from the last page; the down key and the wheel
    // just stay there.
    if ((decide || Input.DirectionPressed[kDirDown] || Input.WheelDelta < 0) && !Next(decide)) return false;
    const bool decide_held = Input.Buttons[kButtonDecide] || Input.MouseButtons[kMouseIndexLeft];
    // Held stands first in the condition because it must run to count this turn. Its first repeat
    // comes on the 13th turn in a row, and a released key starts again from 0.
    if (Held(decide_held || Input.DirectionHeld[kDirDown], &next_hold_) && !Next(decide_held)) return false;
    if (Input.DirectionPressed[kDirUp] || Input.WheelDelta > 0) Previous();
    if (Held(Input.DirectionHeld[kDirUp], &previous_hold_)) Previous();
    // Leaving this way keeps the remembered page, unlike running past the end in Next.
    return !(Input.CtrlPressed || Input.Buttons[kButtonCancel] || Input.MouseButtons[kMouseIndexRight]);
  }

  // A held key repeats every frame once it has been held past the hold frames.
  static bool Held(bool held, int32_t* counter) {
    *counter = held ? *counter + 1 : 0;
    return *counter > kHoldFrames;
  }

  // The next page; past the last one, `may_leave` leaves (false) and forgets the page.
  bool Next(bool may_leave) {
    // With 22 pictures and 10 per page, 22 > 20 still leads from page 1 to page 2, and 22 > 30
    // fails there.
    if (l_.count > l_.per_page * (page_ + 1)) {
      Show(page_ + 1);
      return true;
    }
    if (!may_leave) return true;
    remembered_page = 0;
    return false;
  }

  // On page 0 this shows the same page again.
  void Previous() { Show(std::max(0, page_ - 1)); }

  void Show(int32_t page) {
    page_ = page;
    remembered_page = page;
    DrawPage(l_, page_);
  }

  const Listing l_;
  int32_t page_;
  int32_t next_hold_ = 0, previous_hold_ = 0;
};

}  // namespace

// The loop runs inside this call, so the caller continues only after the player has left. The font
// size is put back unless the program is ending, which SceneState -1 marks.
void ShowPictureList() {
  if (TestPlayMode == 0) return;
  PictureListLoop(Open()).Run();
  if (Screen.SceneState != -1) platform::SetDefaultFontSize(SystemState.SystemFontSize);
}

int32_t PictureListPage() { return remembered_page; }
// The page isn't checked here; the next opening caps it.
void SetPictureListPage(int32_t page) { remembered_page = page; }
