// The debug window's look: a white text area whose lines start at the scroll position,
// the scroll bar along its bottom, and the row of the key hint and the save button.

#include "platform/internal/debug_window_drawing.h"

#include <algorithm>
#include <cstddef>

#include "platform/internal/debug_window_layout.h"

namespace platform::internal {
namespace {

using namespace debug_window_layout;

constexpr uint32_t kFaceColor = 0xFFF0F0F0u;
constexpr uint32_t kTextAreaColor = 0xFFFFFFFFu;
constexpr uint32_t kTrackColor = 0xFFE4E4E4u;
constexpr uint32_t kArrowBoxColor = 0xFFD4D4D4u;
constexpr uint32_t kThumbColor = 0xFFB4B4B4u;
constexpr uint32_t kArrowColor = 0xFF505050u;
constexpr uint32_t kDisabledArrowColor = 0xFFA8A8A8u;
constexpr uint32_t kButtonColor = 0xFFD0D0D0u;

using Pixels = std::vector<uint32_t>;

void FillBox(Pixels& px, Box r, uint32_t color) {
  for (int y = std::max(r.y, 0); y < std::min(r.y + r.h, kHeight); ++y)
    for (int x = std::max(r.x, 0); x < std::min(r.x + r.w, kWidth); ++x)
      px[static_cast<size_t>(y) * kWidth + x] = color;
}

// Black text on whatever lies below, clipped to `clip`.
void Text(Pixels& px, int x, int y, std::string_view text, Box clip, FontData* font) {
  if (!font) return;
  TextImage image;
  LineClip wanted{clip.x - x, clip.y - y, clip.x + clip.w - x, clip.y + clip.h - y};
  LayoutText(*font, text, wanted, &image);
  for (int r = 0; r < image.height; ++r) {
    int py = y + image.origin_y + r;
    if (py < clip.y || py >= clip.y + clip.h) continue;
    for (int c = 0; c < image.width; ++c) {
      int pxx = x + image.origin_x + c;
      if (pxx < clip.x || pxx >= clip.x + clip.w) continue;
      uint32_t a = image.body[static_cast<size_t>(r) * image.width + c];
      uint32_t& p = px[static_cast<size_t>(py) * kWidth + pxx];
      auto ch = [&](int s) { return (((p >> s) & 0xFF) * (255 - a) / 255) << s; };
      p = 0xFF000000u | ch(16) | ch(8) | ch(0);
    }
  }
}

// A small solid triangle in the middle of an arrow button, pointing left or right.
void Arrow(Pixels& px, Box button, bool right, uint32_t color) {
  constexpr int kHalfHeight = 3;
  const int cx = button.x + button.w / 2, cy = button.y + button.h / 2;
  for (int i = 0; i <= kHalfHeight; ++i) {
    const int column = right ? cx + 1 - kHalfHeight + i : cx - 1 + kHalfHeight - i;
    FillBox(px, {column, cy - (kHalfHeight - i), 1, 2 * (kHalfHeight - i) + 1}, color);
  }
}

void DrawScrollBar(Pixels& px, const HorizontalScrollBar& bar) {
  FillBox(px, bar.bar(), kTrackColor);
  const uint32_t arrow = bar.range() > 0 ? kArrowColor : kDisabledArrowColor;
  FillBox(px, bar.LeftArrow(), kArrowBoxColor);
  Arrow(px, bar.LeftArrow(), false, arrow);
  FillBox(px, bar.RightArrow(), kArrowBoxColor);
  Arrow(px, bar.RightArrow(), true, arrow);
  if (std::optional<Box> thumb = bar.Thumb())
    FillBox(px, {thumb->x, thumb->y + 1, thumb->w, thumb->h - 2}, kThumbColor);
}

}  // namespace

std::vector<std::string_view> DebugWindowLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t from = 0;
  while (from < text.size()) {
    size_t nl = text.find('\n', from);
    size_t end = nl == std::string_view::npos ? text.size() : nl;
    std::string_view line = text.substr(from, end - from);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    from = end + 1;
  }
  return lines;
}

// A cut character at the start of the tail is left to the font, which shows it as one
// replacement glyph.
std::vector<std::string_view> DebugWindowVisibleLines(std::string_view text) {
  std::vector<std::string_view> lines = DebugWindowLines(text);
  const size_t fit = static_cast<size_t>((kLines.h - kMargin) / kLineHeight);
  if (lines.size() > fit) lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(fit));
  return lines;
}

std::vector<uint32_t> DrawDebugWindow(const DebugWindowLook& look) {
  Pixels px(static_cast<size_t>(kWidth) * kHeight, kFaceColor);
  FillBox(px, kLines, kTextAreaColor);
  int y = kLines.y + kMargin;
  for (std::string_view line : DebugWindowVisibleLines(look.text)) {
    Text(px, kLines.x + kMargin - look.scroll.position(), y, line, kLines, look.font);
    y += kLineHeight;
  }
  DrawScrollBar(px, look.scroll);
  // Should the hint not fit even in its smallest size, it is cut before the button
  // rather than running under it.
  Text(px, kMargin, kSaveButton.y + 6, look.texts.hint, kHint, look.hint_font);
  FillBox(px, kSaveButton, kButtonColor);
  Text(px, kSaveButton.x + 6, kSaveButton.y + 6, look.texts.save_button, kSaveButton, look.font);
  return px;
}

}  // namespace platform::internal
