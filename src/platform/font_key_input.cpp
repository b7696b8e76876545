// Drawing a text-entry field in the default font: its text, the input method's
// composition at the cursor, and the cursor of the active field.

#include <algorithm>

#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/internal/font_internal.h"

namespace platform {
namespace {

// Draws one entry field from left to right with a pen that moves by measured widths: the text
// before the cursor, the composition if there is one, then the rest. Cursors are boxes that do not
// move the pen, so the text stays put when the field becomes active.
constexpr int kCursorWidth = 2;

uint32_t Opaque(uint32_t rgb) { return 0xFF000000u | rgb; }

}  // namespace

int DrawKeyInputString(int x, int y, int handle) {
  if (CheckKeyInput(handle) < 0) return -1;
  internal::FontData* font = internal::DefaultFont();
  if (!font) return -1;
  const KeyInputColors& colors = GetKeyInputColors();
  const std::string text = GetKeyInputString(handle);
  // Clamped because substr throws when it starts past the end: with 5 bytes of text, a cursor of 9
  // becomes 5 and -1 becomes 0.
  const size_t cursor = std::min<size_t>(std::max(GetKeyInputCursorPosition(handle), 0), text.size());
  const KeyInputComposition composition = GetKeyInputComposition(handle);
  const bool active = ActiveKeyInput() == handle && CheckKeyInput(handle) == 0;
  const int height = font->size();

  // Both views point into `text`, which must outlive them.
  std::string_view before = std::string_view(text).substr(0, cursor);
  std::string_view after = std::string_view(text).substr(cursor);
  internal::DrawUnzoomedText(*font, x, y, before, colors.text, colors.text_edge);
  int pen = x + internal::TextAdvance(*font, before);
  if (!composition.text.empty()) {
    int width = internal::TextAdvance(*font, composition.text);
    // The background goes first, or it would cover the composition.
    DrawBox(pen, y, pen + width, y + height, Opaque(colors.composition_background), true);
    internal::DrawUnzoomedText(*font, pen, y, composition.text, colors.composition_text,
                               colors.composition_edge);
    // The line under the text being converted.
    DrawBox(pen, y + height - 1, pen + width, y + height, Opaque(colors.conversion_line), true);
    size_t at = std::min<size_t>(std::max(composition.cursor, 0), composition.text.size());
    int caret = pen + internal::TextAdvance(*font, std::string_view(composition.text).substr(0, at));
    if (active) DrawBox(caret, y, caret + kCursorWidth, y + height, Opaque(colors.composition_cursor), true);
    // Moved only after the caret is placed, which is measured from the composition's start. With
    // the pen at 40 and a width of 20, the rest starts at 60.
    pen += width;
  } else if (active) {
    DrawBox(pen, y, pen + kCursorWidth, y + height, Opaque(colors.cursor), true);
  }
  internal::DrawUnzoomedText(*font, pen, y, after, colors.text, colors.text_edge);
  return 0;
}

}  // namespace platform
