/*
 * Checks a printf-like formatter that knows the real type of each argument. Each table row formats
 * its text while the table is being built, and ExpectAll then compares the finished strings. The
 * first test covers conversions whose arguments fit them. The second covers formats that disagree
 * with their arguments, are cut short or ask for absurd sizes, where the result must still be a
 * defined text.
 */
#include "catalogue/format_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Both strings are owned by the row, so a result does not depend on any buffer the formatter may
// reuse for later rows.
struct Case {
  const char* name;
  std::string got;
  std::string expected;
};

void ExpectAll(const std::initializer_list<Case>& cases) {
  // A failed row does not stop the loop, and its name in the message tells which conversion broke.
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
}

TEST(FormatText, ConversionsAsTheMessagesUseThem) {
  const std::string kName = "ぷよ";
  // The argument's own size decides how -1 looks in hex: 8 digits for an int, 16 for an int64_t.
  // With %hd the value is cut to 16 bits, so 65535 becomes -1. An unsigned char prints as the
  // number 200, not as a character.
  ExpectAll({
      {"plain text", FormatText("エラー"), "エラー"},
      {"%d", FormatText("格納先 %d", 42), "格納先 42"},
      {"negative %d", FormatText("%d", -7), "-7"},
      {"%i", FormatText("%i", 5), "5"},
      {"width", FormatText("[%5d]", 42), "[   42]"},
      {"left", FormatText("[%-5d]", 42), "[42   ]"},
      {"zero pad", FormatText("[%05d]", -42), "[-0042]"},
      {"plus", FormatText("%+d", 3), "+3"},
      {"precision on integer", FormatText("S%.2i", 3), "S03"},
      {"debug variable line", FormatText("■V%d-%.2i:%5d(%s)", 1, 2, 30, "名前"), "■V1-02:   30(名前)"},
      {"%I64d", FormatText("%I64d.%I64dms", int64_t{12345678901}, int64_t{7}), "12345678901.7ms"},
      {"%lld", FormatText("%lld", int64_t{-5000000000}), "-5000000000"},
      {"%u", FormatText("%u", 4000000000u), "4000000000"},
      {"%x of 32-bit -1", FormatText("%x", -1), "ffffffff"},
      {"%X of 64-bit -1", FormatText("%X", int64_t{-1}), "FFFFFFFFFFFFFFFF"},
      {"%#x", FormatText("%#x", 255), "0xff"},
      {"%o", FormatText("%o", 8), "10"},
      {"%hd wraps", FormatText("%hd", 65535), "-1"},
      {"%f", FormatText("%f", 1.5), "1.500000"},
      {"%.2f", FormatText("%.2f", 3.14159), "3.14"},
      {"%e", FormatText("%.1e", 1500.0), "1.5e+03"},
      {"%g", FormatText("%g", 0.5), "0.5"},
      {"%c", FormatText("[%c]", 'A'), "[A]"},
      {"%3c", FormatText("[%3c]", 'A'), "[  A]"},
      {"%s std::string", FormatText("<%s>", kName), "<ぷよ>"},
      {"%s string_view", FormatText("<%s>", std::string_view("abc")), "<abc>"},
      {"%s width", FormatText("[%5s]", "ab"), "[   ab]"},
      {"%-s width", FormatText("[%-5s]", "ab"), "[ab   ]"},
      {"%.2s", FormatText("%.2s", "abcdef"), "ab"},
      {"%%", FormatText("100%% %d％", 5), "100% 5％"},
      {"unsigned char", FormatText("%d", static_cast<unsigned char>(200)), "200"},
      {"bool", FormatText("%d", true), "1"},
  });
}

TEST(FormatText, MismatchesAreConvertedNeverTrusted) {
  // There is no closing zero, so reading must stop at the end of the array.
  char unterminated[3] = {'a', 'b', 'c'};
  // A missing argument yields nothing, and an unknown conversion stays as text without using one
  // up: "%y%d" with 3 gives "%y3". By contrast %n does use one up, so the %d after it prints 2.
  // Reals too large for an integer stop at the 64-bit maximum. Precision counts bytes but never
  // splits a character: "あい" has 3 bytes each, so a limit of 4 leaves only "あ".
  ExpectAll({
      {"missing argument", FormatText("A%dB%sC"), "ABC"},
      {"one of two missing", FormatText("%d/%d", 1), "1/"},
      {"surplus ignored", FormatText("<ERROR STRING>", 1, "x", 2.0), "<ERROR STRING>"},
      {"number for %s", FormatText("%s", 42), "42"},
      {"negative for %s", FormatText("%s", int64_t{-9000000000}), "-9000000000"},
      {"real for %s", FormatText("%s", 2.5), "2.5"},
      {"number for %5s", FormatText("[%5s]", 7), "[    7]"},
      {"text for %d", FormatText("%d", "abc"), "0"},
      {"text for %x", FormatText("%x", std::string("1")), "0"},
      {"text for %f", FormatText("%.1f", "abc"), "0.0"},
      {"real for %d", FormatText("%d", 3.9), "3"},
      {"huge real for %d", FormatText("%d", 1e300), "9223372036854775807"},
      {"integer for %f", FormatText("%.1f", 2), "2.0"},
      {"unsigned stays positive in %d", FormatText("%d", uint32_t{4294967295u}), "4294967295"},
      {"text for %c", FormatText("[%c]", "あい"), "[あ]"},
      {"zero for %c", FormatText("[%c]", 0), "[]"},
      {"null text", FormatText("%s", static_cast<const char*>(nullptr)), "(null)"},
      {"unterminated buffer", FormatText("%s", unterminated), "abc"},
      {"%n writes nothing", FormatText("a%nb%d", 1, 2), "ab2"},
      {"lone % at end", FormatText("50%"), "50%"},
      {"unfinished conversion", FormatText("x%5"), "x%5"},
      {"unknown conversion", FormatText("%y%d", 3), "%y3"},
      {"%* is not a conversion", FormatText("%*d", 3), "%*d"},
      {"huge width is capped", std::to_string(FormatText("%999999999999d", 1).size()), "1024"},
      {"precision keeps characters whole", FormatText("%.4s", "あい"), "あ"},
  });
}

}  // namespace
