#pragma once
// Conversions between UTF-8, UTF-16 and the games' code pages.
//
// They never fail: invalid or unmappable input becomes the code page's default
// character, as the Windows conversions behave without flags.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

constexpr int kCodePageJapanese = 932;
constexpr int kCodePageKorean = 949;
constexpr int kCodePageTraditionalChinese = 950;
constexpr int kCodePageSimplifiedChinese = 936;
constexpr int kCodePageWestern = 1252;
constexpr int kCodePageUtf8 = 65001;

// Invalid UTF-8 becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);

// Bytes that the code page does not define become U+30FB for 932 and U+003F for the
// others; an unknown code page is read as 932. CP1252 keeps Windows' mapping of its
// five undefined bytes to U+0081, U+008D, U+008F, U+0090 and U+009D.
std::u16string CodePageToUtf16(std::string_view text, int code_page);
// Characters the code page cannot hold become '?'.
std::string Utf16ToCodePage(std::u16string_view text, int code_page);

std::string CodePageToUtf8(std::string_view text, int code_page);
std::string Utf8ToCodePage(std::string_view utf8, int code_page);

// Base64 without line breaks.
std::string Base64Encode(const uint8_t* data, size_t size);

}  // namespace platform
