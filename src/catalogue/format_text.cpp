/*
 * Formats printf-style messages from typed arguments, so a conversion letter that disagrees with
 * its argument converts the value instead of misreading it. FormatWithArguments copies plain text
 * and lets ReadConversion parse what follows each '%'; FormatOne then picks a formatter by the
 * letter. Numbers go through snprintf with a spec that PrintfSpec rebuilds, while text is cut and
 * padded here. Arguments are used up in order, and a sequence that cannot be parsed stays in the
 * result as written.
 */
#include "catalogue/format_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace format_text_detail {
namespace {

// A width or precision beyond this is a damaged format, not a layout; capping it keeps
// one message from asking for gigabytes.
constexpr int kMaxFieldSize = 1024;

enum class Length { kDefault, kChar, kShort, kWide };

// For width and precision, -1 means not given, which differs from 0: "%.0f" asks for no decimals,
// "%f" for the default six.
struct Conversion {
  std::string flags;  // only characters of "-+ #0"
  int width = -1;
  int precision = -1;
  Length length = Length::kDefault;
  char type = 0;
};

class FormatReader {
 public:
  explicit FormatReader(std::string_view format) : format_(format) {}

  bool AtEnd() const { return position_ >= format_.size(); }
  char Peek() const { return AtEnd() ? '\0' : format_[position_]; }
  size_t Position() const { return position_; }
  // The clamp keeps the position within the text; Take relies on it, since substr throws for a
  // start beyond the end.
  void Skip(size_t count = 1) { position_ = std::min(position_ + count, format_.size()); }
  bool Take(std::string_view text) {
    if (format_.substr(position_, text.size()) != text) return false;
    position_ += text.size();
    return true;
  }

  int TakeNumber() {
    int value = 0;
    while (Peek() >= '0' && Peek() <= '9') {
      // Capping at every digit also keeps the product from overflowing: "99999" runs 9, 99, 999,
      // 1024, 1024. Without any digit the result is 0, so "%.s" means precision 0.
      value = std::min(value * 10 + (Peek() - '0'), kMaxFieldSize);
      Skip();
    }
    return value;
  }

 private:
  std::string_view format_;
  size_t position_ = 0;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads what follows a '%'; false when it is no conversion this formatter knows.
bool ReadConversion(FormatReader& reader, Conversion& conversion) {
  while (std::string_view("-+ #0").find(reader.Peek()) != std::string_view::npos && !reader.AtEnd()) {
    conversion.flags += reader.Peek();
    reader.Skip();
  }
  if (IsDigit(reader.Peek())) conversion.width = reader.TakeNumber();
  if (reader.Take(".")) conversion.precision = reader.TakeNumber();
  // Longer prefixes must be tried before their own beginnings. If "l" came before "ll", "%lld"
  // would leave an "l" where the type is expected and fail.
  if (reader.Take("I64") || reader.Take("ll") || reader.Take("q") || reader.Take("j") || reader.Take("L")) {
    conversion.length = Length::kWide;
  } else if (reader.Take("hh")) {
    conversion.length = Length::kChar;
  } else if (reader.Take("h")) {
    conversion.length = Length::kShort;
  } else if (reader.Take("I32") || reader.Take("I") || reader.Take("l") || reader.Take("z") ||
             reader.Take("t") || reader.Take("w")) {
    // Sizes that are 32 bits where the messages were written.
  }
  char type = reader.Peek();
  // On failure the offending character stays unread, so the caller copies only what was consumed:
  // "%5y" yields "%5" here and "y" as plain text afterwards. Peek gives NUL at the end, so a
  // closing "%" fails too.
  if (type == '\0' || std::string_view("diouxXfFeEgGaAcCsSn%").find(type) == std::string_view::npos) {
    return false;
  }
  reader.Skip();
  conversion.type = type == 'S' ? 's' : type == 'C' ? 'c' : type;
  return true;
}

// The spec is built at run time, so each caller must pair its length prefix with the type of
// `value`. snprintf's size leaves out the terminator: "%300d" reports 300, needs the second pass
// with 301 bytes and is then trimmed to 300.
std::string PrintfText(const std::string& spec, auto value) {
  char buffer[256];
  int size = std::snprintf(buffer, sizeof buffer, spec.c_str(), value);
  if (size < 0) return {};
  if (static_cast<size_t>(size) < sizeof buffer) return std::string(buffer, size);
  std::string text(size + 1, '\0');
  std::snprintf(text.data(), text.size(), spec.c_str(), value);
  text.resize(size);
  return text;
}

// Only parsed pieces go in, so the message's own length prefix never reaches snprintf: "%-8.3I64d"
// becomes "%-8.3lld".
std::string PrintfSpec(const Conversion& conversion, std::string_view length, char type) {
  std::string spec = "%" + conversion.flags;
  if (conversion.width >= 0) spec += std::to_string(conversion.width);
  if (conversion.precision >= 0) spec += "." + std::to_string(conversion.precision);
  spec += length;
  spec += type;
  return spec;
}

// Casting a double outside the 64-bit range is undefined, hence the limits just inside 2^63 (about
// 9.223e18); NaN has no integer value and gives 0.
int64_t RealToInteger(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9.2e18) return std::numeric_limits<int64_t>::max();
  if (value <= -9.2e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

// Text for a number: "0" as the message would have shown for a zero.
int64_t IntegerOf(const Argument& argument) {
  switch (argument.kind) {
    case Argument::Kind::kSigned:
    case Argument::Kind::kUnsigned:
      return argument.integer;
    case Argument::Kind::kReal:
      return RealToInteger(argument.real);
    case Argument::Kind::kText:
      break;
  }
  return 0;
}

// Lets "%s" take a number as well. Reals come out as the shortest text that reads back to the same
// value, such as "0.1"; 64 bytes hold the longest of these.
std::string DecimalText(const Argument& argument) {
  char buffer[64];
  std::to_chars_result result{};
  switch (argument.kind) {
    case Argument::Kind::kSigned:
      result = std::to_chars(buffer, buffer + sizeof buffer, argument.integer);
      break;
    case Argument::Kind::kUnsigned:
      result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<uint64_t>(argument.integer));
      break;
    case Argument::Kind::kReal:
      result = std::to_chars(buffer, buffer + sizeof buffer, argument.real);
      break;
    case Argument::Kind::kText:
      return std::string(argument.text);
  }
  return std::string(buffer, result.ptr);
}

size_t Utf8SequenceLength(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// A precision counts bytes, as it always has, but never splits a character in two.
std::string_view CutText(std::string_view text, int precision) {
  if (precision < 0 || static_cast<size_t>(precision) >= text.size()) return text;
  // With precision 2, "a" followed by a two-byte character would be cut inside it; byte 2 is a
  // continuation byte, so the end moves back to 1 and only "a" stays.
  size_t end = precision;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

// Width counts bytes too, so a two-byte character in width 4 gets two spaces. The fill is a space
// even with the "0" flag.
std::string PadText(std::string_view text, const Conversion& conversion) {
  std::string padded(text);
  if (conversion.width > 0 && padded.size() < static_cast<size_t>(conversion.width)) {
    std::string fill(conversion.width - padded.size(), ' ');
    bool left = conversion.flags.find('-') != std::string::npos;
    padded = left ? padded + fill : fill + padded;
  }
  return padded;
}

std::string FormatSigned(const Conversion& conversion, const Argument& argument) {
  // An unsigned argument keeps its value rather than turning negative.
  if (argument.kind == Argument::Kind::kUnsigned) {
    // This path skips the narrowing below: "%hd" shows an unsigned 70000 as 70000, but a signed
    // one as 4464.
    Conversion as_unsigned = conversion;
    as_unsigned.type = 'u';
    return PrintfText(PrintfSpec(as_unsigned, "ll", 'u'), static_cast<unsigned long long>(argument.integer));
  }
  long long value = IntegerOf(argument);
  if (conversion.length == Length::kShort) value = static_cast<short>(value);
  if (conversion.length == Length::kChar) value = static_cast<signed char>(value);
  return PrintfText(PrintfSpec(conversion, "ll", conversion.type), value);
}

std::string FormatUnsigned(const Conversion& conversion, const Argument& argument) {
  auto value = static_cast<unsigned long long>(IntegerOf(argument));
  if (conversion.length == Length::kShort) {
    value = static_cast<uint16_t>(value);
  } else if (conversion.length == Length::kChar) {
    value = static_cast<uint8_t>(value);
  } else if (conversion.length == Length::kDefault && !argument.wide) {
    // Without this cut a signed -1 under "%x" would print sixteen f's instead of eight. A wide
    // length prefix or an argument marked wide keeps all 64 bits.
    value = static_cast<uint32_t>(value);
  }
  return PrintfText(PrintfSpec(conversion, "ll", conversion.type), value);
}

std::string FormatReal(const Conversion& conversion, const Argument& argument) {
  double value = 0.0;
  if (argument.kind == Argument::Kind::kReal) value = argument.real;
  if (argument.kind == Argument::Kind::kSigned) value = static_cast<double>(argument.integer);
  if (argument.kind == Argument::Kind::kUnsigned) value = static_cast<double>(static_cast<uint64_t>(argument.integer));
  // No length prefix, because the value is a double; passing on an "L" would make snprintf read a
  // long double. A text argument prints as 0.
  return PrintfText(PrintfSpec(conversion, "", conversion.type), value);
}

std::string FormatCharacter(const Conversion& conversion, const Argument& argument) {
  std::string character;
  if (argument.kind == Argument::Kind::kText) {
    if (!argument.text.empty()) {
      character = argument.text.substr(0, Utf8SequenceLength(static_cast<unsigned char>(argument.text[0])));
    }
  } else {
    // A zero byte would end the text for every caller that reads it as C text.
    auto byte = static_cast<char>(IntegerOf(argument));
    if (byte != '\0') character = byte;
  }
  return PadText(character, conversion);
}

std::string FormatOne(const Conversion& conversion, const Argument& argument) {
  switch (conversion.type) {
    case 'd':
    case 'i':
      return FormatSigned(conversion, argument);
    case 'o':
    case 'u':
    case 'x':
    case 'X':
      return FormatUnsigned(conversion, argument);
    case 'c':
      return FormatCharacter(conversion, argument);
    case 's':
      return PadText(CutText(DecimalText(argument), conversion.precision), conversion);
    case 'n':
      return {};  // never writes through an argument
    // Just the floating-point letters arrive here, since ReadConversion rejects unknown ones and
    // the caller handles '%'. A letter newly accepted there needs its own case, or it is formatted
    // as a real.
    default:
      return FormatReal(conversion, argument);
  }
}

}  // namespace

std::string FormatWithArguments(std::string_view format, std::span<const Argument> arguments) {
  std::string result;
  result.reserve(format.size() + 16);
  size_t next_argument = 0;
  FormatReader reader(format);
  while (!reader.AtEnd()) {
    char c = reader.Peek();
    reader.Skip();
    if (c != '%') {
      result += c;
      continue;
    }
    // The reader already stands behind the '%', so one back is where the copied text must begin.
    size_t start = reader.Position() - 1;
    Conversion conversion;
    if (!ReadConversion(reader, conversion)) {
      // Not a conversion: the text stands as written.
      result += format.substr(start, reader.Position() - start);
      continue;
    }
    if (conversion.type == '%') {
      result += '%';
      continue;
    }
    if (next_argument >= arguments.size()) continue;  // a missing argument formats as nothing
    // The index moves on even when the result is empty, as for "%n", so later conversions keep
    // their own arguments. Surplus arguments are ignored.
    result += FormatOne(conversion, arguments[next_argument++]);
  }
  return result;
}

}  // namespace format_text_detail
