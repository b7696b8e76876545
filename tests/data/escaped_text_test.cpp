// The stored form of control codes: encoding and decoding of every code with a number,
// and the stepper every reader walks a text with.
#include "data/escaped_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/escaped_text_writer.h"
#include "text/text_bytes.h"

namespace {

using text_test::Bytes;
using Kind = EscapedTextStep::Kind;
namespace w = escaped_text_writer;

// A sequence is the byte 01, a length byte, the code and its arguments. Digits are base 64, each
// stored 14 higher: Colour 300 is 0, 4, 44, hence 0E 12 3A. Codes that take negative numbers add a
// bias first: LineSpacing adds 1000 (0 becomes 15 and 40, so 1D 36), MoveX adds 5000 (-20 becomes
// 4980, digits 77 and 52, so 5B 42) and OutlineColour adds 1, so -1 is stored as 0. CharSpacing is
// a single byte holding n + 120. Some codes close with a final 01, while others, such as Icon,
// stop at the last digit.
TEST(EscapedTextTest, NumbersEncodeAndDecodeWithTheirBiasAndFinalByte) {
  struct Row {
    EscapeCode code;
    int32_t n;
    const char* bytes;
  };
  const Row rows[] = {
      {EscapeCode::Colour, 300, "01 06 02 0E 12 3A 01"},
      {EscapeCode::Colour, 9999, "01 06 02 10 2A 1D 01"},
      {EscapeCode::Colour, 0, "01 06 02 0E 0E 0E 01"},
      {EscapeCode::FontSize, 24, "01 05 03 0E 26 01"},
      {EscapeCode::LineHeight, 480, "01 05 04 15 2E 01"},
      {EscapeCode::CharSpacing, -100, "01 03 07 14"},
      {EscapeCode::CharSpacing, 100, "01 03 07 DC"},
      {EscapeCode::Speed, 65535, "01 06 0C 1D 4D 4D 01"},
      {EscapeCode::FontSlot, 3, "01 04 11 11 01"},
      {EscapeCode::LineSpacing, 0, "01 04 12 1D 36"},
      {EscapeCode::LineSpacing, -1000, "01 04 12 0E 0E"},
      {EscapeCode::Icon, 12, "01 05 16 0E 0E 1A"},
      {EscapeCode::MoveX, -20, "01 05 18 5B 42 01"},
      {EscapeCode::MoveX, 5000, "01 05 18 AA 1E 01"},  // v = 10,000: first digit byte 170
      {EscapeCode::MoveY, -5000, "01 05 19 0E 0E 01"},
      {EscapeCode::SetX, 0, "01 05 1D 5C 16 01"},
      {EscapeCode::SetY, 1, "01 05 1E 5C 17 01"},
      {EscapeCode::IconNearest, 9999, "01 05 1F 10 2A 1D"},
      {EscapeCode::OutlineColour, -1, "01 05 21 0E 0E 0E"},
      {EscapeCode::OutlineSize, 3, "01 05 23 0E 11 01"},
      {EscapeCode::ShadowColour, 5, "01 05 24 0E 0E 14"},
      {EscapeCode::IconSize, 150, "01 05 25 0E 10 24"},
      {EscapeCode::LineStartX, 100, "01 05 26 5D 3A 01"},
      {EscapeCode::FontSizeAdd, -4, "01 05 27 5C 12 01"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.bytes);
    const std::string text = Bytes(row.bytes);
    EXPECT_EQ(EncodeEscape(row.code, row.n), text);
    // The length counts itself, the code and the arguments but not the leading 01, hence the + 1:
    // Colour has length 6 and takes 7 bytes.
    EXPECT_EQ(EscapeCodeLength(static_cast<int>(row.code)) + 1, static_cast<int>(text.size()));
    const EscapedTextStep step = StepEscapedText(text, 0);
    ASSERT_TRUE(step.Is(row.code));
    EXPECT_EQ(step.size, text.size());
    EXPECT_EQ(step.Value(text), row.n);
  }
}

TEST(EscapedTextTest, CodesWithoutNumbersAreThreeBytesAndUnusedNumbersHaveNoLength) {
  for (int code = 0; code <= 45; ++code) {
    const bool unused = code == 0 || code == 8 || code == 10 || code == 13 || code == 28 || code > 41;
    // A length of 0 marks a number that no code uses, distinct from the 2 of a code without
    // arguments.
    if (unused) {
      EXPECT_EQ(EscapeCodeLength(code), 0) << code;
    } else if (EscapeCodeLength(code) == 2) {
      // The 77 must leave no trace, because a length of 2 has room only for the length byte and
      // the code.
      EXPECT_EQ(EncodeEscape(static_cast<EscapeCode>(code), 77), w::Sequence(code)) << code;
    }
  }
  EXPECT_EQ(EncodeEscape(EscapeCode::Ruby), Bytes("01 02 09"));
}

TEST(EscapedTextTest, NumbersBeyondTheDigitsAreClampedAndSlotBytesWrap) {
  EXPECT_EQ(EncodeEscape(EscapeCode::Colour, -5), EncodeEscape(EscapeCode::Colour, 0));
  // Two digits hold at most 241 x 64 + 63 before the first byte would overflow.
  EXPECT_EQ(EncodeEscape(EscapeCode::FontSize, 1000000), Bytes("01 05 03 FF 4D 01"));
  // A slot byte is n + 14 with no clamp: 250 + 14 = 264, which wraps to 8.
  EXPECT_EQ(EncodeEscape(EscapeCode::FontSlot, 250), Bytes("01 04 11 08 01"));
}

TEST(EscapedTextTest, DigitBytesBelowTheOffsetDecodeNegative) {
  const std::string text = w::Damaged(w::Damage::kLowDigits);
  const EscapedTextStep step = StepEscapedText(text, 1);
  ASSERT_TRUE(step.Is(EscapeCode::Icon));
  // The digit bytes are 0, 5 and 13. Value takes 14 off each without a floor, so the result is
  // -57921.
  EXPECT_EQ(step.Value(text), (0 - 14) * 4096 + (5 - 14) * 64 + (13 - 14));
  // A font slot byte below 14 too: readers clamp.
  const std::string slot = Bytes("01 04 11 05 01");
  EXPECT_EQ(StepEscapedText(slot, 0).Value(slot), -9);
}

TEST(EscapedTextTest, StepperVisitsCharactersAndWholeSequences) {
  const std::string text = w::MixedText();
  // あ, ruby, 漢 字 , か ん じ ], image, p i c . p n g ], icon, colour, é, backslash, z
  const std::vector<size_t> positions = {0,  3,  6,  9,  12, 13, 16, 19, 22, 23, 26, 27, 28,
                                         29, 30, 31, 32, 33, 34, 40, 47, 49, 52};
  // In order: ruby, image, icon, colour, backslash. Ruby and image are three bytes long, and their
  // text up to the ] is walked as plain characters, so those characters have positions of their
  // own.
  const std::vector<int> codes = {9, 23, 22, 2, 1};
  std::vector<size_t> visited;
  std::vector<int> visited_codes;
  // Only the step size moves the walk, so a size of 0 would never reach the end.
  for (size_t p = 0; p < text.size();) {
    const EscapedTextStep step = StepEscapedText(text, p);
    ASSERT_NE(step.kind, Kind::kCut);
    visited.push_back(p);
    if (step.IsSequence()) visited_codes.push_back(step.code);
    p += step.size;
    ASSERT_LE(p, text.size());
  }
  EXPECT_EQ(visited, positions);
  EXPECT_EQ(visited_codes, codes);
}

TEST(EscapedTextTest, DamagedSequencesAreCutOrSteppedOverWithoutEffect) {
  struct Row {
    w::Damage damage;
    Kind kind;     // of the element after "A"
    size_t size;   // its size
    bool applies;  // whether a reader acts on it
  };
  const Row rows[] = {
      {w::Damage::kCutAfterEscape, Kind::kCut, 1, false},  {w::Damage::kCutAfterLength, Kind::kCut, 2, false},
      {w::Damage::kCutAfterCode, Kind::kCut, 3, false},    {w::Damage::kCutInArguments, Kind::kCut, 5, false},
      {w::Damage::kLengthZero, Kind::kCut, 4, false},      {w::Damage::kLengthOne, Kind::kCut, 3, false},
      {w::Damage::kUnknownCode, Kind::kSequence, 6, false}, {w::Damage::kShortKnownCode, Kind::kSequence, 4, false},
      {w::Damage::kLeadByteAtEnd, Kind::kCharacter, 2, false},
  };
  for (const Row& row : rows) {
    const std::string text = w::Damaged(row.damage);
    SCOPED_TRACE(static_cast<int>(row.damage));
    // The damaged element starts at offset 1, after the "A".
    const EscapedTextStep step = StepEscapedText(text, 1);
    EXPECT_EQ(step.kind, row.kind);
    EXPECT_EQ(step.size, row.size);
    // Readers advance by the size, so even a cut element must end within the text.
    EXPECT_LE(step.pos + step.size, text.size());
    EXPECT_FALSE(step.Is(EscapeCode::Colour));
    // A sequence can be complete and still mean nothing: the unknown code and the too short one
    // are stepped over whole, yet neither passes for a colour and their value is 0.
    EXPECT_EQ(step.Value(text), 0);
  }
}

}  // namespace
