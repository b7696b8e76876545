/*
 * Checks the C runtime's random sequence and the conversions between code pages, UTF-8, UTF-16 and
 * Base64 against fixed results. The random tests seed first, since the generator's state lives on
 * in its thread from one draw to the next. The conversion tests take whole texts, and input that
 * cannot be converted has to come out as a replacement character, not as a cut or empty text.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/crt_random.h"
#include "platform/text_conversion.h"

namespace {

using platform::CodePageToUtf8;
using platform::Utf8ToCodePage;

TEST(CrtRandom, FollowsTheRuntimeSequence) {
  platform::CrtSrand(1);
  // Each draw multiplies the state by 214013, adds 2531011 and returns bits 16 to 30: seed 1 gives
  // 2745024, whose upper part is 41, and seed 0 gives 38.
  const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
  for (int e : expected) EXPECT_EQ(platform::CrtRand(), e);
  platform::CrtSrand(0);
  EXPECT_EQ(platform::CrtRand(), 38);
}

TEST(CrtRandom, StateIsPerThread) {
  platform::CrtSrand(1);
  platform::CrtRand();
  int other = -1;
  std::thread t([&] { other = platform::CrtRand(); });  // a new thread starts at seed 1
  t.join();
  // With one state for both threads the new one would have drawn 18467 and this one 6334.
  EXPECT_EQ(other, 41);
  EXPECT_EQ(platform::CrtRand(), 18467);
}

struct CodePageCase {
  const char* name;
  int code_page;
  std::string bytes;
  std::string utf8;
};

TEST(TextConversion, CodePagesToUtf8) {
  // An undefined cp1252 byte keeps its number as a code point, 0x81 becoming U+0081. A refused
  // sequence gives a middle dot in cp932 but a question mark in cp949.
  const CodePageCase cases[] = {
      {"cp932 kana", 932, "\x83\x65\x83\x58\x83\x67", "テスト"},
      {"cp932 wave dash is fullwidth tilde", 932, "\x81\x60", "\xEF\xBD\x9E"},
      {"cp932 backslash byte stays", 932, "\x5C", "\\"},
      {"cp932 second byte 0x5C", 932, "\x95\x5C", "表"},
      {"cp932 lone lead byte at end", 932, "a\x83", "a\xE3\x83\xBB"},
      {"cp932 invalid byte", 932, "\xFF" "b", "\xE3\x83\xBB" "b"},
      {"cp949 hangul", 949, "\xC7\xD1", "한"},
      // The converter steps past this refused pair and reports it with nothing left.
      {"cp949 refused pair at end", 949, "a\xA2\xE8", "a?"},
      {"cp950 traditional", 950, "\xA4\xA4", "中"},
      {"cp936 simplified", 936, "\xD6\xD0", "中"},
      {"cp1252 euro", 1252, "\x80", "€"},
      {"cp1252 undefined 0x81", 1252, "\x81", "\xC2\x81"},
      {"cp1252 undefined 0x8D 0x8F 0x90 0x9D", 1252, "\x8D\x8F\x90\x9D", "\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
      {"cp1252 latin-1 range", 1252, "\xE9", "é"},
      {"unknown code page reads as 932", 12345, "\x83\x65", "テ"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CodePageToUtf8(c.bytes, c.code_page), c.utf8) << c.name;
  }
}

TEST(TextConversion, Utf8ToCodePagesAndBack) {
  EXPECT_EQ(Utf8ToCodePage("テスト", 932), "\x83\x65\x83\x58\x83\x67");
  EXPECT_EQ(Utf8ToCodePage("한", 949), "\xC7\xD1");
  EXPECT_EQ(Utf8ToCodePage("\xC2\x81", 1252), "\x81");
  EXPECT_EQ(Utf8ToCodePage("€é", 1252), "\x80\xE9");
  // Unmappable characters become '?', never an empty or cut result.
  EXPECT_EQ(Utf8ToCodePage("a한b", 1252), "a?b");
  // The emoji is two UTF-16 units, yet only one '?' comes out.
  EXPECT_EQ(Utf8ToCodePage("😀", 932), "?");
  for (int cp : {932, 949, 950, 936, 1252}) {
    std::string ascii = "Hello, World 0123";
    EXPECT_EQ(CodePageToUtf8(Utf8ToCodePage(ascii, cp), cp), ascii) << cp;
  }
}

TEST(TextConversion, Utf8AndUtf16) {
  EXPECT_EQ(platform::Utf8ToUtf16("aé中😀"), std::u16string(u"aé中😀"));
  EXPECT_EQ(platform::Utf16ToUtf8(u"aé中😀"), "aé中😀");
  // Invalid UTF-8: stray continuation, cut sequence, overlong form, surrogate.
  EXPECT_EQ(platform::Utf8ToUtf16("\x80" "a"), std::u16string(u"\uFFFDa"));
  // A whole bad sequence gives one U+FFFD, not one for each byte.
  EXPECT_EQ(platform::Utf8ToUtf16("a\xE3\x83"), std::u16string(u"a\uFFFD"));
  EXPECT_EQ(platform::Utf8ToUtf16("\xC0\xAF"), std::u16string(u"\uFFFD"));
  EXPECT_EQ(platform::Utf8ToUtf16("\xED\xA0\x80"), std::u16string(u"\uFFFD"));
  std::u16string lone_surrogate(1, char16_t{0xD800});
  EXPECT_EQ(platform::Utf16ToUtf8(lone_surrogate), "\xEF\xBF\xBD");
}

TEST(TextConversion, Base64WithoutLineBreaks) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}};
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(platform::Base64Encode(reinterpret_cast<const uint8_t*>(in.data()), in.size()), out);
  }
  std::string long_input(100, 'x');
  std::string encoded = platform::Base64Encode(reinterpret_cast<const uint8_t*>(long_input.data()), long_input.size());
  EXPECT_EQ(encoded.find('\n'), std::string::npos);
  // 100 bytes make 33 full groups of three and one part group, padded: 34 groups of four
  // characters are 136.
  EXPECT_EQ(encoded.size(), 136u);
}

}  // namespace
