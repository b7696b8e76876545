// Escaped text from any bytes: the first byte is the search start (signed), the second
// the pattern length (0 to 7), then the pattern and the text. The five conversions,
// the search and the stepper with every code's value must end inside the text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/escaped_text.h"
#include "data/escaped_text_upgrade.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int32_t start = static_cast<int8_t>(data[0]);
  const size_t pattern_size = std::min<size_t>(data[1] % 8, size - 2);
  // Owned copies, so that a read past either end is caught.
  const std::string pattern(reinterpret_cast<const char*>(data + 2), pattern_size);
  const std::string text(reinterpret_cast<const char*>(data + 2 + pattern_size), size - 2 - pattern_size);

  if (EscapedText_ToPlain(text).size() > text.size()) __builtin_trap();
  EscapedText_ToSource(text);
  EscapedText_RestoreBackslashes(text);
  EscapedText_ToSource(EscapedText_Upgrade(text));
  const int32_t found = EscapedText_Find(text, pattern, start);
  if (found < -1 || found >= static_cast<int32_t>(text.size())) __builtin_trap();

  for (size_t p = 0; p < text.size();) {
    const EscapedTextStep step = StepEscapedText(text, p);
    if (step.size == 0 || step.pos + step.size > text.size()) __builtin_trap();
    for (int code = 1; code <= kHighestEscapeCode; ++code) {
      if (EscapeCodeLength(code) > 0 && step.Is(static_cast<EscapeCode>(code))) step.Value(text);
    }
    p += step.size;
  }
  return 0;
}
