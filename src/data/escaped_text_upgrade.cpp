/*
 * Converts finished texts between their stored, written and plain forms, and searches them.
 * EscapedText_Upgrade scans raw bytes against a table, because the old form has no length byte for
 * StepEscapedText to follow. The other conversions walk today's sequences element by element and
 * collect the result in a new string, so a text in the old form has to be upgraded before it
 * reaches them. EscapedText_Find builds nothing and returns a byte position.
 */
#include "data/escaped_text_upgrade.h"

#include <algorithm>
#include <array>

#include "data/escaped_text.h"

namespace {

using Kind = EscapedTextStep::Kind;

// Old code byte → the length byte and code of today's sequence, in the order the old
// codes are matched. The old 0x1F was a second backslash.
struct OldCode {
  uint8_t old_code;
  // Serves twice: it is the length byte to write, and also the size of the old form in bytes,
  // since the old escape and code bytes take as much room as today's length and code bytes.
  uint8_t length;
  uint8_t code;
};
// Except for 0x1F, the code number is the same in both forms; what the upgrade adds is the length
// byte.
constexpr std::array<OldCode, 28> kOldCodes = {{
    {0x01, 2, 1},  {0x02, 6, 2},  {0x11, 4, 17}, {0x03, 5, 3},  {0x04, 5, 4},  {0x05, 2, 5},  {0x06, 2, 6},
    {0x07, 3, 7},  {0x09, 2, 9},  {0x20, 2, 32}, {0x0B, 2, 11}, {0x0C, 6, 12}, {0x0E, 2, 14}, {0x0F, 2, 15},
    {0x10, 2, 16}, {0x12, 4, 18}, {0x13, 2, 19}, {0x14, 2, 20}, {0x15, 2, 21}, {0x16, 5, 22}, {0x17, 2, 23},
    {0x18, 5, 24}, {0x19, 5, 25}, {0x1A, 2, 26}, {0x1B, 2, 27}, {0x1D, 5, 29}, {0x1E, 5, 30}, {0x1F, 2, 1},
}};

const OldCode* FindOldCode(uint8_t byte) {
  auto it = std::find_if(kOldCodes.begin(), kOldCodes.end(), [&](const OldCode& c) { return c.old_code == byte; });
  return it == kOldCodes.end() ? nullptr : &*it;
}

// The ruby and image forms end in an open bracket because their contents and the closing "]"
// follow the sequence as ordinary text. A null result means that the caller must treat the
// sequence in another way.
const char* WrittenForm(int code) {
  switch (static_cast<EscapeCode>(code)) {
    case EscapeCode::Backslash: return "\\";
    case EscapeCode::OutlineOn: return "\\E";
    case EscapeCode::OutlineOff: return "\\N";
    case EscapeCode::Ruby: return "\\r[";
    case EscapeCode::InstantOff: return "\\<";
    case EscapeCode::Pause: return "\\.";
    case EscapeCode::KeyWait: return "\\!";
    case EscapeCode::AlignLeft: return "<L>";
    case EscapeCode::AlignCentre: return "<C>";
    case EscapeCode::AlignRight: return "<R>";
    case EscapeCode::Image: return "\\img[";
    case EscapeCode::AntiAliasOn: return "\\A+";
    case EscapeCode::AntiAliasOff: return "\\A-";
    case EscapeCode::InstantOn: return "\\>";
    case EscapeCode::ImageNearest: return "\\imgS[";
    case EscapeCode::ShadowOn: return "\\sh+";
    case EscapeCode::ShadowOff: return "\\sh-";
    default: return nullptr;
  }
}

// The caller also requires length 5, which is the length these codes are written with.
bool IsDroppedFromSource(int code) {
  for (EscapeCode c : {EscapeCode::FontSize, EscapeCode::Icon, EscapeCode::MoveX, EscapeCode::MoveY,
                       EscapeCode::SetX, EscapeCode::SetY, EscapeCode::IconNearest, EscapeCode::OutlineColour,
                       EscapeCode::OutlineSize, EscapeCode::ShadowColour}) {
    if (code == static_cast<int>(c)) return true;
  }
  return false;
}

// Position just after the next `c` at or after `from`, or npos.
size_t After(std::string_view text, char c, size_t from) {
  size_t at = text.find(c, from);
  return at == std::string_view::npos ? at : at + 1;
}

}  // namespace

std::string EscapedText_Upgrade(std::string text) {
  if (text.find(static_cast<char>(kEscapeByte)) == std::string::npos) return text;
  std::string out;
  // Each upgraded sequence grows by one byte and the shortest old form has two, so half the size
  // again is the most that can be added.
  out.reserve(text.size() + text.size() / 2);
  size_t p = 0;
  while (p < text.size()) {
    const OldCode* old = static_cast<uint8_t>(text[p]) == kEscapeByte && p + 1 < text.size()
                             ? FindOldCode(static_cast<uint8_t>(text[p + 1]))
                             : nullptr;
    // The old form is the escape byte, the old code and L - 2 arguments; one cut by the
    // end of the text stays as it is.
    if (old == nullptr || p + old->length > text.size()) {
      // Only this one byte is copied, and matching starts again at the next.
      out += text[p++];
      continue;
    }
    out += static_cast<char>(kEscapeByte);
    out += static_cast<char>(old->length);
    out += static_cast<char>(old->code);
    // The old bytes 01 02 and four arguments become 01 06 02 and the same four arguments.
    out.append(text, p + 2, old->length - 2u);
    // The arguments must be jumped over as well: some end in a byte 1, which would otherwise be
    // taken for the start of another old code.
    p += old->length;
  }
  return out;
}

std::string EscapedText_ToSource(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t p = 0; p < text.size();) {
    const EscapedTextStep step = StepEscapedText(text, p);
    p += step.size;
    // Only a sequence of exactly length 2 is replaced; one with extra bytes is not reduced to its
    // written form.
    if (step.IsSequence() && step.length == 2 && WrittenForm(step.code) != nullptr) {
      out += WrittenForm(step.code);
    } else if (!(step.IsSequence() && step.length == 5 && IsDroppedFromSource(step.code))) {
      // Characters, a cut end and the remaining sequences pass through byte for byte.
      out.append(text.substr(step.pos, step.size));
    }
  }
  return out;
}

std::string EscapedText_RestoreBackslashes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t p = 0; p < text.size();) {
    const EscapedTextStep step = StepEscapedText(text, p);
    p += step.size;
    if (step.Is(EscapeCode::Backslash)) {
      out += '\\';
    } else {
      out.append(text.substr(step.pos, step.size));
    }
  }
  return out;
}

std::string EscapedText_ToPlain(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t p = 0; p < text.size();) {
    const EscapedTextStep step = StepEscapedText(text, p);
    p += step.size;
    if (step.kind == Kind::kCharacter) {
      out.append(text.substr(step.pos, step.size));
    } else if (step.Is(EscapeCode::Backslash)) {
      out += '\\';
    } else if (step.Is(EscapeCode::Ruby)) {
      // The base up to the first ","; the "," through the next "]" is the reading.
      const size_t comma = text.find(',', p);
      // Without a comma there is no reading to remove, so the rest of the text counts as the base.
      if (comma == std::string_view::npos) {
        out.append(text.substr(p));
        break;
      }
      out.append(text.substr(p, comma - p));
      // For "base,read]x" after the ruby code, "base" is kept and p lands on "x". If "]" is
      // missing, After gives npos, which min turns into the end of the text.
      p = std::min(After(text, ']', comma), text.size());
    } else if (step.Is(EscapeCode::Image) || step.Is(EscapeCode::ImageNearest)) {
      // The image name and its "]" are dropped with the code.
      p = std::min(After(text, ']', p), text.size());
    } else if (step.kind == Kind::kCut) {
      // The rest of a cut sequence is not text to show. Whole sequences that match no branch are
      // dropped by doing nothing.
      break;
    }
  }
  return out;
}

int32_t EscapedText_Find(std::string_view text, std::string_view pattern, int32_t start) {
  if (pattern.empty() || start < 0 || static_cast<size_t>(start) > text.size()) return -1;
  // Longer patterns use a plain byte search, which also looks inside sequences.
  if (pattern.size() >= 4) {
    const size_t at = text.find(pattern, static_cast<size_t>(start));
    return at == std::string_view::npos ? -1 : static_cast<int32_t>(at);
  }
  const bool every_position = static_cast<uint8_t>(pattern[0]) == kEscapeByte;
  for (size_t p = static_cast<size_t>(start); p + pattern.size() <= text.size();) {
    if (!every_position && static_cast<uint8_t>(text[p]) == kEscapeByte) {
      const EscapedTextStep step = StepEscapedText(text, p);
      if (step.kind == Kind::kCut) return -1;
      // Argument bytes can look like letters: digit 51 is stored as 65, the byte of "A". Jumping
      // over the sequence keeps a search for "A" from stopping there.
      p += step.size;
      continue;
    }
    if (text.compare(p, pattern.size(), pattern) == 0) return static_cast<int32_t>(p);
    ++p;
  }
  return -1;
}
