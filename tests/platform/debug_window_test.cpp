/*
 * The tests drive one debug window through free functions: hooks queue button presses or feed
 * mouse input, ProcessMessages turns queued presses into callback calls, and the results are read
 * back as text, scroll positions or pixels. The window, its text and its callbacks are global to
 * the process, so the base fixture puts them back after each test. The scrolling tests use a
 * derived fixture that starts with the window open, while the others open it themselves. Where the
 * window goes is tested as plain arithmetic, with no window at all.
 */
#include "platform/debug_window.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/fonts_testing.h"
#include "platform/internal/debug_window_layout.h"
#include "platform/system.h"

namespace {

using namespace platform;
namespace hooks = platform::testing;
namespace layout = platform::internal::debug_window_layout;
using platform::internal::HorizontalScrollBar;

class DebugWindow : public ::testing::Test {
 protected:
  void TearDown() override {
    CloseDebugWindow();
    SetDebugWindowText("");
    // Both callbacks go before ProcessMessages runs below. They capture locals of a test body that
    // has already returned, so a press delivered to them here would write to variables that no
    // longer exist.
    SetDebugWindowSaveCallback(nullptr);
    SetDebugWindowCloseCallback(nullptr);
    hooks::DebugWindowMouseUp();
    ProcessMessages();  // drops presses left for a closed window
  }
  const DebugWindowTexts texts_{"Debug", "F3: toggle", "Save"};
};

// Presses are queued and delivered in order, which the counts below rely on: nothing reaches a
// callback until ProcessMessages is called.
TEST_F(DebugWindow, OpensShowsTextAndReportsItsButtonsThroughMessageProcessing) {
  int saves = 0, closes = 0;
  SetDebugWindowSaveCallback([&] { ++saves; });
  SetDebugWindowCloseCallback([&] {
    ++closes;
    EXPECT_FALSE(IsDebugWindowOpen()) << "the window is closed before the callback runs";
  });
  ASSERT_TRUE(OpenDebugWindow(texts_));
  EXPECT_TRUE(IsDebugWindowOpen());
  SetDebugWindowText("first\r\nsecond\r\n");
  EXPECT_EQ(DebugWindowText(), "first\r\nsecond\r\n");
  // The raw text keeps its "\r\n", while the visible text is given as lines that each end in a
  // plain "\n".
  EXPECT_EQ(DebugWindowVisibleText(), "first\nsecond\n");

  hooks::PressDebugWindowSave();
  EXPECT_EQ(saves, 0) << "presses wait for message processing";
  ProcessMessages();
  EXPECT_EQ(saves, 1);
  EXPECT_TRUE(IsDebugWindowOpen());

  hooks::PressDebugWindowClose();
  hooks::PressDebugWindowSave();  // after the close: dropped
  ProcessMessages();
  EXPECT_EQ(closes, 1);
  // Still 1 from the earlier press: the close was handled first in the same pass, and the save
  // queued behind it found no window.
  EXPECT_EQ(saves, 1);
  EXPECT_FALSE(IsDebugWindowOpen());
}

TEST_F(DebugWindow, ShowsOnlyTheLastLinesThatFit) {
  ASSERT_TRUE(OpenDebugWindow(texts_));
  std::string text;
  for (int i = 0; i < 100; ++i) text += "line " + std::to_string(i) + "\r\n";
  SetDebugWindowText(text);
  std::string shown = DebugWindowVisibleText();
  EXPECT_EQ(shown.substr(shown.size() - 8), "line 99\n");
  EXPECT_EQ(shown.find("line 0\n"), std::string::npos);
  // A tail cut inside a character and a last line without its break.
  SetDebugWindowText(std::string("\xE3\x81") + "x\ny");
  // The first two bytes of a three-byte character come through unchanged, and "y" gains the line
  // break it lacked. A lone "\n" splits lines just as "\r\n" does.
  EXPECT_EQ(DebugWindowVisibleText(), "\xE3\x81x\ny\n");
  SetDebugWindowText("");
  EXPECT_EQ(DebugWindowVisibleText(), "");
}

TEST_F(DebugWindow, ACallbackThatProcessesMessagesGetsEachPressOnce) {
  // Saving the log reports the save and waits for a key, processing messages inside
  // the callback.
  int saves = 0;
  // The first press's callback processes messages itself while the second press is still queued,
  // so delivery is nested. A press must leave the queue before its callback runs, or the nested
  // passes would deliver it again.
  SetDebugWindowSaveCallback([&] {
    ++saves;
    for (int i = 0; i < 3; ++i) ProcessMessages();
  });
  ASSERT_TRUE(OpenDebugWindow(texts_));
  hooks::PressDebugWindowSave();
  hooks::PressDebugWindowSave();
  ProcessMessages();
  EXPECT_EQ(saves, 2);
  ProcessMessages();
  // Nothing is left over: a further pass finds an empty queue.
  EXPECT_EQ(saves, 2);
}

TEST_F(DebugWindow, CallbacksMayReopenOrCloseAndClosingTwiceIsHarmless) {
  // The window disappears while its own press is being delivered and a second press is still
  // waiting, so delivery must cope with the window being gone once the callback returns.
  SetDebugWindowSaveCallback([&] { CloseDebugWindow(); });
  ASSERT_TRUE(OpenDebugWindow(texts_));
  hooks::PressDebugWindowSave();
  hooks::PressDebugWindowSave();
  ProcessMessages();
  EXPECT_FALSE(IsDebugWindowOpen());
  CloseDebugWindow();
  // Opening an open window keeps it and its text.
  ASSERT_TRUE(OpenDebugWindow(texts_));
  SetDebugWindowText("kept");
  ASSERT_TRUE(OpenDebugWindow(texts_));
  EXPECT_EQ(DebugWindowText(), "kept");
}

// The expected x is the smaller of the game frame's right edge + 2 and the monitor's right edge
// less the larger of 200 and the window's own width; y is the frame's own. First case: 320 + 640 +
// 2 = 962, below 1280 - 200 = 1080, so 962 stands.
TEST(DebugWindowPlace, BesideTheGameWindowsFrameButShortOfTheMonitorsRightEdge) {
  const struct {
    const char* name;
    DisplayRect game_frame;
    int monitor_right;
    DebugWindowPlace place;
    // Cases that leave out the last value get the reserve itself as their width, so the reserve
    // alone sets their limit.
    int own_width = kDebugWindowRightReserve;
  } cases[] = {
      {"beside, at the top", {320, 160, 640, 480}, 1280, {962, 160}},
      // 1024 x 768: the centred game window's right edge + 2 would be 834.
      {"kept 200 from the edge", {192, 144, 640, 480}, 1024, {824, 144}},
      // A window manager's frame makes the window itself wider than the 200 kept.
      {"its own frame kept on the monitor", {192, 144, 640, 480}, 1024, {822, 144}, 202},
      {"a narrower window still kept 200 from the edge", {192, 144, 640, 480}, 1024, {824, 144}, 150},
      {"right edge + 2 meets the limit", {0, 0, 1078, 10}, 1280, {1080, 0}},
      {"a monitor left of the main one", {-1500, -20, 640, 480}, 0, {-858, -20}},
      {"a game window past the edge", {1700, 30, 640, 480}, 1920, {1720, 30}},
      {"far out coordinates do not wrap",
       {INT_MAX - 100, 0, 640, 480},
       INT_MAX,
       {INT_MAX - kDebugWindowRightReserve, 0}},
  };
  for (const auto& c : cases) {
    const DebugWindowPlace place = PlaceDebugWindow(c.game_frame, c.monitor_right, c.own_width);
    EXPECT_EQ(place.x, c.place.x) << c.name;
    EXPECT_EQ(place.y, c.place.y) << c.name;
  }
}

// A line far wider than the text area.
const std::string kLongLine = "long:" + std::string(120, '=') + "|end";

// Judges by the lowest byte alone, so it suits dark text on a light ground; a strong colour with
// little in that byte counts as ink too.
bool Inked(uint32_t pixel) { return (pixel & 0xFF) < 0x80; }

// The rightmost column of the text lines with ink; -1 for none.
int RightmostInk(const std::vector<uint32_t>& pixels) {
  int rightmost = -1;
  // Only the text area is searched, so the scroll bar and the buttons cannot count as ink. The
  // result is a column of the whole window, not one relative to the area.
  for (int y = layout::kLines.y; y < layout::kLines.y + layout::kLines.h; ++y)
    for (int x = layout::kLines.x; x < layout::kLines.x + layout::kLines.w; ++x)
      if (Inked(pixels[static_cast<size_t>(y) * layout::kWidth + x])) rightmost = std::max(rightmost, x);
  return rightmost;
}

// Opens the window before each test; if that fails, the ASSERT in SetUp keeps the test body from
// running. The points to click are worked out from the layout, so they follow it when it changes.
class DebugWindowScroll : public DebugWindow {
 protected:
  void SetUp() override { ASSERT_TRUE(OpenDebugWindow(texts_)); }
  static int ArrowY() { return layout::kScrollBar.y + layout::kScrollBar.h / 2; }
  static int LeftArrowX() { return layout::kScrollBar.x + 2; }
  // The third column from the bar's right end, as LeftArrowX is the third from its left end: the
  // last column is x + w - 1.
  static int RightArrowX() { return layout::kScrollBar.x + layout::kScrollBar.w - 3; }
  static void Click(int x, int y) {
    hooks::DebugWindowMouseDown(x, y);
    hooks::DebugWindowMouseUp();
  }
};

TEST_F(DebugWindowScroll, ALongLineScrollsIntoViewAndBack) {
  SetDebugWindowText("short\r\n" + kLongLine + "\r\n");
  const int range = DebugWindowScrollRange();
  // The paging check at the end needs this too: with a smaller range, one page back would stop at
  // 0 instead of at range - kLines.w.
  ASSERT_GT(range, layout::kLines.w) << "the line is several views wide";
  EXPECT_EQ(DebugWindowScrollPosition(), 0);
  // Cut at the area's right edge while scrolled to its start ...
  const int right_edge = layout::kLines.x + layout::kLines.w;
  EXPECT_GE(RightmostInk(hooks::DebugWindowPixels()), right_edge - layout::kMargin);

  Click(RightArrowX(), ArrowY());
  EXPECT_EQ(DebugWindowScrollPosition(), HorizontalScrollBar::kArrowStep);
  Click(LeftArrowX(), ArrowY());
  // One step right and two left would end a step below zero, so the second click shows the lower
  // limit.
  Click(LeftArrowX(), ArrowY());
  EXPECT_EQ(DebugWindowScrollPosition(), 0) << "no further than the lines' start";

  // ... and its end in view, a margin short of the edge, once the thumb is dragged to
  // the track's end (and past it).
  hooks::DebugWindowMouseDown(layout::kScrollBar.h + 2, ArrowY());
  // The position is 0 here, so the press just past the left arrow took hold of the thumb at the
  // start of its track.
  hooks::DebugWindowMouseMove(layout::kWidth / 2, ArrowY());
  EXPECT_GT(DebugWindowScrollPosition(), 0);
  EXPECT_LT(DebugWindowScrollPosition(), range);
  // The pointer is now 50 pixels outside the window, yet the drag goes on and stops at the range.
  hooks::DebugWindowMouseMove(layout::kWidth + 50, ArrowY());
  hooks::DebugWindowMouseUp();
  EXPECT_EQ(DebugWindowScrollPosition(), range);
  const int end_ink = RightmostInk(hooks::DebugWindowPixels());
  EXPECT_GE(end_ink, right_edge - 3 * layout::kMargin);
  // Together the two bounds place the last ink between one and three margins from the edge: the
  // line's end is in view, and a gap follows it.
  EXPECT_LT(end_ink, right_edge - layout::kMargin);
  Click(RightArrowX(), ArrowY());
  EXPECT_EQ(DebugWindowScrollPosition(), range) << "no further than the widest line's end";

  // A press on the track beside the thumb pages by the area's width.
  Click(LeftArrowX() + layout::kScrollBar.h + 2, ArrowY());
  EXPECT_EQ(DebugWindowScrollPosition(), range - layout::kLines.w);
}

TEST_F(DebugWindowScroll, TheWheelScrollsSidewaysWhenTiltedWithShiftOrOverTheBar) {
  SetDebugWindowText(kLongLine);
  const int step = HorizontalScrollBar::kWheelStep;
  const int over_text = layout::kLines.y + 20, over_bar = ArrowY(), x = layout::kWidth / 2;
  const struct {
    const char* name;
    // Wheel notches: right is positive for a tilt to the right, away is positive for a turn away
    // from the player. Turning towards the player therefore moves the view right.
    int y, right, away;
    bool shift;
    int moved;
  } cases[] = {
      {"tilted right", over_text, 1, 0, false, step},
      {"tilted left", over_text, -1, 0, false, -step},
      {"towards the player with Shift", over_text, 0, -1, true, step},
      {"away with Shift", over_text, 0, 2, true, -2 * step},
      {"plain wheel over the text: the lines do not scroll up", over_text, 0, -1, false, 0},
      {"plain wheel over the bar", over_bar, 0, -1, false, step},
  };
  for (const auto& c : cases) {
    // Starting three steps in leaves room on the left: the case that moves by -2 steps ends at one
    // step and is not cut short at 0.
    const int from = 3 * step;
    // Far more notches than needed, to return to the start from wherever the case before ended.
    hooks::DebugWindowWheel(x, over_bar, 0, 1000, false);
    ASSERT_EQ(DebugWindowScrollPosition(), 0);
    hooks::DebugWindowWheel(x, over_bar, 0, -3, false);
    ASSERT_EQ(DebugWindowScrollPosition(), from);
    hooks::DebugWindowWheel(x, c.y, c.right, c.away, c.shift);
    EXPECT_EQ(DebugWindowScrollPosition(), from + c.moved) << c.name;
  }
}

TEST_F(DebugWindowScroll, NewTextKeepsTheSidewaysPositionWhileItFits) {
  SetDebugWindowText(kLongLine);
  hooks::DebugWindowWheel(0, 0, 2, 0, false);
  const int position = DebugWindowScrollPosition();
  ASSERT_GT(position, 0);
  // The refreshed text shows its last lines; the long one has left the view but not
  // the text, and the position stays.
  std::string text = kLongLine + "\r\n";
  for (int i = 0; i < 60; ++i) text += "line " + std::to_string(i) + "\r\n";
  SetDebugWindowText(text);
  EXPECT_EQ(DebugWindowScrollPosition(), position);
  // With the long line out of view the position still held, so the range is measured over the
  // whole text and not just over the lines shown.
  EXPECT_EQ(DebugWindowVisibleText().find("long:"), std::string::npos);
  // A text whose widest line is narrower pulls it back as far as needed, no further.
  SetDebugWindowText("long:" + std::string(30, '=') + "\r\n");
  // Makes sure that the new text really forces the position back; otherwise the next check would
  // prove nothing.
  ASSERT_LT(DebugWindowScrollRange(), position);
  EXPECT_EQ(DebugWindowScrollPosition(), DebugWindowScrollRange());
  SetDebugWindowText("x");
  EXPECT_EQ(DebugWindowScrollRange(), 0);
  EXPECT_EQ(DebugWindowScrollPosition(), 0);
  // A new window starts at the lines' start.
  SetDebugWindowText(kLongLine);
  hooks::DebugWindowWheel(0, 0, 2, 0, false);
  CloseDebugWindow();
  ASSERT_TRUE(OpenDebugWindow(texts_));
  EXPECT_EQ(DebugWindowScrollPosition(), 0);
}

TEST_F(DebugWindow, TheKeyHintEndsBeforeTheSaveButton) {
  ASSERT_TRUE(OpenDebugWindow({"デバッグウィンドウ", " F3:デバッグウィンドウ切換", "ログ保存"}));
  const std::vector<uint32_t> pixels = hooks::DebugWindowPixels();
  const platform::internal::Box hint = layout::kHint, button = layout::kSaveButton;
  // Counts inked pixels in columns x0 up to but not including x1, over the Save button's rows,
  // which the hint shares.
  auto ink_in = [&](int x0, int x1) {
    int count = 0;
    for (int y = button.y; y < button.y + button.h; ++y)
      for (int x = x0; x < x1; ++x) count += Inked(pixels[static_cast<size_t>(y) * layout::kWidth + x]);
    return count;
  };
  EXPECT_GT(ink_in(hint.x, hint.x + hint.w - 2), 0) << "the hint is drawn";
  EXPECT_EQ(ink_in(hint.x + hint.w - 2, button.x), 0)
      << "the hint fits before the button, with room to spare";
  // One far too long for the row is cut there.
  CloseDebugWindow();
  // The window was closed first because opening an open one keeps it, and the new hint might never
  // be drawn.
  ASSERT_TRUE(OpenDebugWindow({"", std::string(60, 'W'), "ログ保存"}));
  const std::vector<uint32_t> cut = hooks::DebugWindowPixels();
  int rightmost = -1;
  for (int y = button.y; y < button.y + button.h; ++y)
    for (int x = 0; x < button.x; ++x)
      if (Inked(cut[static_cast<size_t>(y) * layout::kWidth + x])) rightmost = std::max(rightmost, x);
  // Ink reaches the last three columns of the hint's box but none beyond, so the text is cut at
  // the box's edge and not dropped or shortened by a whole letter. The search began at column 0
  // and ran up to the button, so any overrun would have shown.
  EXPECT_GE(rightmost, hint.x + hint.w - 3);
  EXPECT_LT(rightmost, hint.x + hint.w);
}

}  // namespace
