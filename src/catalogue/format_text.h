#pragma once
// FormatText: printf-style formatting of looked-up messages.
//
// A message's format comes from the table and its arguments from the caller, so the
// two can disagree (a mistyped translation, a "<ERROR STRING>" in place of the text).
// Every argument is therefore carried with its kind, and the formatter converts rather
// than trusts: nothing the format says can make it read memory it was not given.

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace format_text_detail {

struct Argument {
  enum class Kind { kSigned, kUnsigned, kReal, kText };
  Kind kind = Kind::kSigned;
  // Set for integer types wider than 32 bits; narrower ones print as the 32-bit
  // values the messages were written for ("%x" of -1 gives "ffffffff").
  bool wide = false;
  int64_t integer = 0;  // the value's bits for kSigned and kUnsigned
  double real = 0.0;
  std::string_view text;
};

template <class T>
Argument MakeArgument(const T& value) {
  using Plain = std::remove_cv_t<T>;
  Argument argument;
  if constexpr (std::is_same_v<Plain, bool>) {
    argument.integer = value ? 1 : 0;
  } else if constexpr (std::is_enum_v<Plain>) {
    return MakeArgument(static_cast<std::underlying_type_t<Plain>>(value));
  } else if constexpr (std::is_integral_v<Plain>) {
    argument.kind = std::is_signed_v<Plain> ? Argument::Kind::kSigned : Argument::Kind::kUnsigned;
    argument.wide = sizeof(Plain) > 4;
    argument.integer = static_cast<int64_t>(value);
  } else if constexpr (std::is_floating_point_v<Plain>) {
    argument.kind = Argument::Kind::kReal;
    argument.real = static_cast<double>(value);
  } else if constexpr (std::is_array_v<Plain>) {
    // A character buffer need not be terminated: never read past its end.
    argument.kind = Argument::Kind::kText;
    argument.text = std::string_view(value, strnlen(value, std::extent_v<Plain>));
  } else if constexpr (std::is_pointer_v<Plain>) {
    static_assert(std::is_same_v<std::remove_cv_t<std::remove_pointer_t<Plain>>, char>,
                  "FormatText takes numbers and UTF-8 text");
    argument.kind = Argument::Kind::kText;
    argument.text = value ? std::string_view(value) : std::string_view("(null)");
  } else {
    static_assert(std::is_convertible_v<const T&, std::string_view>, "FormatText takes numbers and UTF-8 text");
    argument.kind = Argument::Kind::kText;
    argument.text = std::string_view(value);
  }
  return argument;
}

std::string FormatWithArguments(std::string_view format, std::span<const Argument> arguments);

}  // namespace format_text_detail

// Formats a looked-up message with printf-style conversions ("%d", "%5d", "%.2i", "%s", "%I64d", "%x",
// "%f", "%c", "%%", flags/width/precision). Safe against any mismatch: a missing argument formats as
// nothing, an argument of the wrong kind is converted sensibly (number for %s prints its decimal text;
// text for %d prints 0), surplus arguments are ignored; never reads past the format text.
template <class... Args>
std::string FormatText(std::string_view format, const Args&... args) {
  if constexpr (sizeof...(Args) == 0) {
    return format_text_detail::FormatWithArguments(format, {});
  } else {
    const format_text_detail::Argument arguments[] = {format_text_detail::MakeArgument(args)...};
    return format_text_detail::FormatWithArguments(format, arguments);
  }
}
