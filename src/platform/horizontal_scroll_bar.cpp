/*
 * Turns presses and drags on a scroll bar into a position between 0 and the width of content that
 * does not fit the view. Thumb derives the thumb from that position, and Drag does the reverse. A
 * drag works only after Press has hit the thumb.
 */
#include "platform/internal/horizontal_scroll_bar.h"

#include <algorithm>
#include <cstdint>

namespace platform::internal {

void HorizontalScrollBar::SetExtent(int content_width, int view_width) {
  content_width_ = std::max(content_width, 0);
  view_width_ = std::max(view_width, 0);
  // A smaller range may leave the old position beyond its end; this pulls it back.
  ScrollTo(position_);
}

int HorizontalScrollBar::range() const { return std::max(content_width_ - view_width_, 0); }

void HorizontalScrollBar::ScrollTo(int position) { position_ = std::clamp(position, 0, range()); }

std::optional<Box> HorizontalScrollBar::Thumb() const {
  const Box track = Track();
  if (range() == 0 || track.w <= 0) return std::nullopt;
  // A track of 200, a view of 100 and content of 400 give a width of 50; position 150 of range 300
  // then puts the thumb 75 into the track.
  const int width = std::clamp(static_cast<int>(int64_t{track.w} * view_width_ / content_width_),
                               std::min(kMinThumbWidth, track.w), track.w);
  const int x = track.x + static_cast<int>(int64_t{track.w - width} * position_ / range());
  return Box{x, track.y, width, track.h};
}

bool HorizontalScrollBar::Press(int x, int y) {
  if (!bar_.Holds(x, y)) return false;
  if (LeftArrow().Holds(x, y)) {
    ScrollBy(-kArrowStep);
  } else if (RightArrow().Holds(x, y)) {
    ScrollBy(kArrowStep);
  } else if (const std::optional<Box> thumb = Thumb()) {
    if (thumb->Holds(x, y)) {
      dragging_ = true;
      drag_from_x_ = x;
      drag_from_position_ = position_;
    } else {
      ScrollBy(x < thumb->x ? -view_width_ : view_width_);
    }
  }
  return true;
}

void HorizontalScrollBar::Drag(int x) {
  const std::optional<Box> thumb = Thumb();
  if (!dragging_ || !thumb) return;
  // The thumb's free travel along the track spans the whole range.
  const int travel = Track().w - thumb->w;
  if (travel <= 0) return;
  ScrollTo(drag_from_position_ + static_cast<int>(int64_t{x - drag_from_x_} * range() / travel));
}

}  // namespace platform::internal
