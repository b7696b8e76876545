#pragma once
// A horizontal scroll bar for a view narrower than its content: an arrow button at
// each end, a track, and a thumb whose width shows how much of the content is in view.
// It keeps the view's position in content pixels and answers the mouse; drawing its
// parts is left to the window it lies in.

#include <optional>

namespace platform::internal {

struct Box {
  int x = 0, y = 0, w = 0, h = 0;
  bool Holds(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

class HorizontalScrollBar {
 public:
  // An arrow press moves this far; a wheel notch three times as far.
  static constexpr int kArrowStep = 12;
  static constexpr int kWheelStep = 3 * kArrowStep;
  // Narrower thumbs would be hard to catch with the mouse.
  static constexpr int kMinThumbWidth = 10;

  explicit HorizontalScrollBar(Box bar) : bar_(bar) {}

  // The content's and the view's widths. The position is kept where it still fits,
  // so new content scrolls only when it has become too narrow for it.
  void SetExtent(int content_width, int view_width);
  void Reset() { position_ = 0; }
  int position() const { return position_; }
  // The largest position: 0 when the whole content is in view.
  int range() const;
  void ScrollTo(int position);
  void ScrollBy(int delta) { ScrollTo(position_ + delta); }

  Box bar() const { return bar_; }
  Box LeftArrow() const { return {bar_.x, bar_.y, bar_.h, bar_.h}; }
  Box RightArrow() const { return {bar_.x + bar_.w - bar_.h, bar_.y, bar_.h, bar_.h}; }
  Box Track() const { return {bar_.x + bar_.h, bar_.y, bar_.w - 2 * bar_.h, bar_.h}; }
  // None while the whole content is in view.
  std::optional<Box> Thumb() const;

  // A left press at (x, y): on an arrow it steps, on the track beside the thumb it
  // pages by a view's width, on the thumb it starts a drag. False outside the bar.
  bool Press(int x, int y);
  // The pointer moved to x while the button is held: a drag follows it.
  void Drag(int x);
  void Release() { dragging_ = false; }
  bool dragging() const { return dragging_; }

 private:
  Box bar_;
  int content_width_ = 0, view_width_ = 0, position_ = 0;
  bool dragging_ = false;
  int drag_from_x_ = 0, drag_from_position_ = 0;
};

}  // namespace platform::internal
