#include "base/text_encoding.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "platform/text_conversion.h"

const char* const kCodePageTable[kCodePageRowCount] = {"jpn_jpn.932", "jpn_jpn.932", "KOR_KOR.949",
                                                       "cht_hkg.950", "chs_chn.936", "ENU_USA.1252",
                                                       "DEU_DEU.1252"};

std::atomic<int> CodePageIndex{1};

namespace {

constexpr int kRingSize = 10;

// Each function owns one ring per thread; the slot advances before it is written.
template <typename Text>
class ResultRing {
 public:
  Text& Next() {
    slot_ = (slot_ + 1) % kRingSize;
    return slots_[slot_];
  }

 private:
  std::array<Text, kRingSize> slots_;
  int slot_ = 0;
};

constexpr unsigned char kEscapeByte = 0x01;
// A length byte this large cannot belong to a control code; the text is then taken
// as plain text.
constexpr int kLongestEscape = 16;

bool IsByteOrderMark(char16_t c) { return c == 0xFEFF || c == 0xFFFE; }

}  // namespace

const char* CodePageLocaleName(int row) {
  if (row < 0 || row >= kCodePageRowCount) return kCodePageTable[0];
  return kCodePageTable[row];
}

const char* GameCodePageLocale() { return CodePageLocaleName(CodePageIndex.load()); }

int CodePageOfLocale(std::string_view locale_name) {
  // A name without a code page means the system's own narrow text, which on this
  // system is UTF-8: the paths the download worker and its merge pass that way are
  // file names, and must reach the disk unchanged.
  size_t dot = locale_name.find('.');
  if (dot == std::string_view::npos) return platform::kCodePageUtf8;
  std::string_view digits = locale_name.substr(dot + 1);
  int code_page = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), code_page);
  return code_page > 0 ? code_page : platform::kCodePageUtf8;
}

const std::u16string& ConvertUtf8ToWide(std::string_view utf8) {
  thread_local ResultRing<std::u16string> ring;
  std::u16string& out = ring.Next();
  out = platform::Utf8ToUtf16(utf8);
  return out;
}

const std::string& ConvertWideToUtf8(std::u16string_view wide) {
  thread_local ResultRing<std::string> ring;
  std::string& out = ring.Next();
  out = platform::Utf16ToUtf8(wide);
  return out;
}

const std::string& ConvertWideToCodePage(std::string_view locale_name, std::u16string_view wide) {
  thread_local ResultRing<std::string> ring;
  std::string& out = ring.Next();
  if (wide.size() >= 2 && IsByteOrderMark(wide[0])) wide.remove_prefix(1);
  out = platform::Utf16ToCodePage(wide, CodePageOfLocale(locale_name));
  return out;
}

const std::string& ConvertCodePageToUtf8(std::string_view text, std::string_view locale_name, int* length) {
  thread_local ResultRing<std::string> ring;
  std::string& out = ring.Next();
  if (text.empty()) {
    out.clear();
  } else {
    out = platform::CodePageToUtf8(text, CodePageOfLocale(locale_name));
  }
  if (length) *length = static_cast<int>(out.size());
  return out;
}

const std::string& ConvertUtf8ToCodePage(std::string_view utf8, std::string_view locale_name) {
  thread_local ResultRing<std::string> ring;
  std::string& out = ring.Next();
  out = platform::Utf8ToCodePage(utf8, CodePageOfLocale(locale_name));
  return out;
}

const std::string& ConvertEscapedTextToUtf8(std::string_view text, std::string_view locale_name) {
  thread_local ResultRing<std::string> ring;
  std::string& out = ring.Next();
  const int code_page = CodePageOfLocale(locale_name);
  out.clear();
  if (text.find(static_cast<char>(kEscapeByte)) == std::string_view::npos) {
    out = platform::CodePageToUtf8(text, code_page);
    return out;
  }
  size_t run_start = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (static_cast<unsigned char>(text[i]) != kEscapeByte) {
      ++i;
      continue;
    }
    // A sequence cut off by the end of the text has no length byte.
    int length = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (length >= kLongestEscape) {
      out = platform::CodePageToUtf8(text, code_page);
      return out;
    }
    out += platform::CodePageToUtf8(text.substr(run_start, i - run_start), code_page);
    // The sequence is the escape byte and L more bytes; a cut one is kept as far as it goes.
    size_t end = std::min(text.size(), i + 1 + static_cast<size_t>(length));
    if (end == i) end = i + 1;
    out.append(text.substr(i, end - i));
    i = end;
    run_start = i;
  }
  out += platform::CodePageToUtf8(text.substr(run_start), code_page);
  return out;
}

bool IsValidUtf8(const char* text) {
  if (!text) return false;
  return IsValidUtf8(std::string_view(text));
}

bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t trail;
    if (c < 0x80) {
      trail = 0;
    } else if ((c & 0xE0) == 0xC0) {
      trail = 1;
    } else if ((c & 0xF0) == 0xE0) {
      trail = 2;
    } else if ((c & 0xF8) == 0xF0) {
      trail = 3;
    } else {
      return false;
    }
    if (i + trail >= text.size() && trail > 0) return false;
    for (size_t k = 1; k <= trail; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += 1 + trail;
  }
  return true;
}

namespace {

// Bytes a character started by `c` spans; 0 for bytes that start nothing.
int CharacterBytes(unsigned char c) {
  if (c >= 0x20 && c <= 0x7E) return 1;
  if (c >= 0xC2 && c <= 0xDF) return 2;
  if (c >= 0xE0 && c <= 0xEF) return 3;
  if (c >= 0xF0 && c <= 0xF4) return 4;
  return 0;
}

// U+FF66 to U+FFDF: the half-width katakana and Hangul forms, one cell wide.
bool IsHalfWidthForm(std::string_view c) {
  if (c.size() < 3 || static_cast<unsigned char>(c[0]) != 0xEF) return false;
  unsigned char b1 = static_cast<unsigned char>(c[1]);
  unsigned char b2 = static_cast<unsigned char>(c[2]);
  if (b1 == 0xBD) return b2 >= 0xA6 && b2 <= 0xBF;
  if (b1 == 0xBE) return b2 >= 0x80 && b2 <= 0xBF;
  if (b1 == 0xBF) return b2 >= 0x80 && b2 <= 0x9F;
  return false;
}

}  // namespace

int GetDisplayWidth(std::string_view utf8) {
  int width = 0;
  size_t i = 0;
  while (i < utf8.size()) {
    // Bytes that start nothing are gathered into the group of the next character.
    size_t group_start = i;
    while (i < utf8.size() && CharacterBytes(static_cast<unsigned char>(utf8[i])) == 0) ++i;
    if (i == utf8.size()) break;  // trailing bytes that start no character count 0
    i = std::min(utf8.size(), i + CharacterBytes(static_cast<unsigned char>(utf8[i])));
    std::string_view group = utf8.substr(group_start, i - group_start);
    width += group.size() == 1 || IsHalfWidthForm(group) ? 1 : 2;
  }
  return width;
}
