// The five conversions of escaped text: upgrade of the old form, back to written codes,
// backslashes for the debug text, plain text and search, on sound and damaged texts.
#include <gtest/gtest.h>

#include <string>

#include "data/escaped_text.h"
#include "data/escaped_text_upgrade.h"
#include "support/escaped_text_writer.h"
#include "text/text_bytes.h"

namespace {

using namespace std::string_literals;
using text_test::Bytes;
namespace w = escaped_text_writer;

TEST(EscapedTextUpgradeTest, EveryOldCodeGetsItsLengthAndItsArgumentsArePassedOver) {
  struct Row {
    int old_code, length, code;
  };
  const Row rows[] = {{0x01, 2, 1},  {0x02, 6, 2},  {0x11, 4, 17}, {0x03, 5, 3},  {0x04, 5, 4},  {0x05, 2, 5},
                      {0x06, 2, 6},  {0x07, 3, 7},  {0x09, 2, 9},  {0x20, 2, 32}, {0x0B, 2, 11}, {0x0C, 6, 12},
                      {0x0E, 2, 14}, {0x0F, 2, 15}, {0x10, 2, 16}, {0x12, 4, 18}, {0x13, 2, 19}, {0x14, 2, 20},
                      {0x15, 2, 21}, {0x16, 5, 22}, {0x17, 2, 23}, {0x18, 5, 24}, {0x19, 5, 25}, {0x1A, 2, 26},
                      {0x1B, 2, 27}, {0x1D, 5, 29}, {0x1E, 5, 30}, {0x1F, 2, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.old_code);
    // Arguments that would themselves read as old codes if the upgrade looked at them.
    const std::string arguments(static_cast<size_t>(row.length - 2), '\x01');
    EXPECT_EQ(EscapedText_Upgrade("a" + w::OldSequence(row.old_code, arguments) + "b"),
              "a" + w::Sequence(row.code, arguments) + "b");
  }
}

TEST(EscapedTextUpgradeTest, WorkedExampleUnknownOldCodesAndCutSequences) {
  EXPECT_EQ(EscapedText_Upgrade(Bytes("01 02 0E 0E 18 01")), Bytes("01 06 02 0E 0E 18 01"));
  EXPECT_EQ(EscapedText_Upgrade("plain text"), "plain text");
  // Old codes 8, 10, 13, 28 and 33 on have no entry: left as they are.
  for (const char* kept : {"01 08 41", "01 0A", "01 0D 42", "01 1C", "01 21 43", "01 FF"}) {
    EXPECT_EQ(EscapedText_Upgrade(Bytes(kept)), Bytes(kept)) << kept;
  }
  // Unknown code, then a real one: the walk goes on byte by byte.
  EXPECT_EQ(EscapedText_Upgrade(Bytes("01 08 01 05")), Bytes("01 08 01 02 05"));
  // A cut old sequence, and the escape byte at the end, stay as they are.
  EXPECT_EQ(EscapedText_Upgrade(Bytes("41 01 02 0E 0E")), Bytes("41 01 02 0E 0E"));
  EXPECT_EQ(EscapedText_Upgrade(Bytes("41 01")), Bytes("41 01"));
}

TEST(EscapedTextToSourceTest, ArgumentFreeCodesAreWrittenSettingsDroppedOthersKept) {
  const std::string colour = EncodeEscape(EscapeCode::Colour, 300);
  EXPECT_EQ(EscapedText_ToSource(colour + "A" + EncodeEscape(EscapeCode::AlignRight) + EncodeEscape(EscapeCode::Pause)),
            colour + "A<R>\\.");
  EXPECT_EQ(EscapedText_ToSource(EncodeEscape(EscapeCode::FontSize, 30) + EncodeEscape(EscapeCode::MoveX, -20)), "");

  struct Row {
    EscapeCode code;
    const char* written;
  };
  const Row written[] = {{EscapeCode::Backslash, "\\"},    {EscapeCode::OutlineOn, "\\E"},
                         {EscapeCode::OutlineOff, "\\N"},  {EscapeCode::Ruby, "\\r["},
                         {EscapeCode::InstantOff, "\\<"},  {EscapeCode::Pause, "\\."},
                         {EscapeCode::KeyWait, "\\!"},     {EscapeCode::AlignLeft, "<L>"},
                         {EscapeCode::AlignCentre, "<C>"}, {EscapeCode::AlignRight, "<R>"},
                         {EscapeCode::Image, "\\img["},    {EscapeCode::AntiAliasOn, "\\A+"},
                         {EscapeCode::AntiAliasOff, "\\A-"}, {EscapeCode::InstantOn, "\\>"},
                         {EscapeCode::ImageNearest, "\\imgS["}, {EscapeCode::ShadowOn, "\\sh+"},
                         {EscapeCode::ShadowOff, "\\sh-"}};
  for (const Row& row : written) EXPECT_EQ(EscapedText_ToSource(EncodeEscape(row.code) + "x]"), row.written + "x]"s);

  for (EscapeCode dropped : {EscapeCode::FontSize, EscapeCode::Icon, EscapeCode::MoveX, EscapeCode::MoveY,
                             EscapeCode::SetX, EscapeCode::SetY, EscapeCode::IconNearest, EscapeCode::OutlineColour,
                             EscapeCode::OutlineSize, EscapeCode::ShadowColour}) {
    EXPECT_EQ(EscapedText_ToSource("a" + EncodeEscape(dropped, 3) + "b"), "ab") << static_cast<int>(dropped);
  }
  // No written form and no rule: the sequence stays and the conversion ends.
  for (const std::string& kept :
       {EncodeEscape(EscapeCode::AutoClose), EncodeEscape(EscapeCode::LineHeight, 9),
        EncodeEscape(EscapeCode::IconSize, 50), EncodeEscape(EscapeCode::LineStartX, 5),
        EncodeEscape(EscapeCode::FontSizeAdd, 2), EncodeEscape(EscapeCode::Speed, 10),
        EncodeEscape(EscapeCode::CharSpacing, 4), EncodeEscape(EscapeCode::FontSlot, 1),
        EncodeEscape(EscapeCode::LineSpacing, 8), w::Sequence(50), w::Sequence(50, "\x0E\x0E\x0E"s)}) {
    EXPECT_EQ(EscapedText_ToSource("a" + kept + EncodeEscape(EscapeCode::Pause)), "a" + kept + "\\.");
  }
}

TEST(EscapedTextRestoreBackslashesTest, OnlyBackslashSequencesChange) {
  const std::string colour = EncodeEscape(EscapeCode::Colour, 1);
  EXPECT_EQ(EscapedText_RestoreBackslashes("a" + w::Sequence(1) + "\\" + colour + w::Sequence(5)),
            "a\\\\" + colour + w::Sequence(5));
}

TEST(EscapedTextToPlainTest, RubyKeepsItsBaseImagesAndCodesDisappear) {
  struct Row {
    std::string text, plain;
  };
  const Row rows[] = {
      {"x" + w::Sequence(9) + "漢字,かんじ]y", "x漢字y"},
      {w::Sequence(1), "\\"},
      {"a" + w::Sequence(23) + "pic.png]b" + w::Sequence(34) + "p2.png]", "ab"},
      {"a" + EncodeEscape(EscapeCode::Colour, 4) + "b" + EncodeEscape(EscapeCode::Speed, 9) + "c", "abc"},
      // No "," after a ruby: the rest is copied as it stands.
      {"x" + w::Sequence(9) + "base]" + w::Sequence(5) + "z", "xbase]" + w::Sequence(5) + "z"},
      // A "," without a "]" after it: the reading runs to the end.
      {"x" + w::Sequence(9) + "base,reading", "xbase"},
      // An image name without "]" runs to the end.
      {"x" + w::Sequence(23) + "pic.png", "x"},
  };
  for (const Row& row : rows) EXPECT_EQ(EscapedText_ToPlain(row.text), row.plain);
}

TEST(EscapedTextFindTest, ShortPatternsSkipSequencesLongOnesSearchBytes) {
  const std::string icon = EncodeEscape(EscapeCode::Icon, 12);  // 01 05 16 0E 0E 1A
  const std::string text = "ab" + icon + "cab";
  struct Row {
    std::string pattern;
    int32_t start;
    int32_t found;
  };
  const Row rows[] = {
      {"", 0, -1},
      {"\x16", 0, -1},  // only inside the sequence
      {"\x0E\x0E", 0, -1},
      {"ab", 0, 0},
      {"ab", 1, 9},
      {"b" + icon.substr(0, 3), 0, 1},  // four bytes, spanning the sequence
      {icon.substr(2, 4), 0, 4},
      {"\x01\x05", 0, 2},  // a pattern that starts with the escape byte is compared everywhere
      {"\x01", 3, -1},
      {"c", -1, -1},
      {"b", static_cast<int32_t>(text.size()), -1},
      {"b", static_cast<int32_t>(text.size()) + 1, -1},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(EscapedText_Find(text, row.pattern, row.start), row.found) << row.pattern << " " << row.start;
  }
}

TEST(EscapedTextDamageTest, CutSequencesAreDroppedByPlainAndKeptByTheOthers) {
  struct Row {
    w::Damage damage;
    std::string plain;
    int32_t find_b;  // position of "B" as the search finds it
    bool source_unchanged = true;
  };
  const Row rows[] = {
      {w::Damage::kCutAfterEscape, "A", -1},  {w::Damage::kCutAfterLength, "A", -1},
      {w::Damage::kCutAfterCode, "A", -1},    {w::Damage::kCutInArguments, "A", -1},
      {w::Damage::kLengthZero, "A", -1},      {w::Damage::kLengthOne, "A", -1},
      {w::Damage::kUnknownCode, "AB", 7},     {w::Damage::kLowDigits, "AB", 7, false},
      {w::Damage::kShortKnownCode, "AB", 5},  {w::Damage::kLeadByteAtEnd, "A\xE3\x81", -1},
  };
  for (const Row& row : rows) {
    const std::string text = w::Damaged(row.damage);
    SCOPED_TRACE(static_cast<int>(row.damage));
    EXPECT_EQ(EscapedText_ToPlain(text), row.plain);
    EXPECT_EQ(EscapedText_Find(text, "B", 0), row.find_b);
    EXPECT_EQ(EscapedText_ToSource(text), row.source_unchanged ? text : row.plain);
    EXPECT_EQ(EscapedText_RestoreBackslashes(text), text);
  }
}

TEST(EscapedTextDamageTest, EveryConversionEndsInsideEveryDamagedText) {
  for (const std::string& text : w::DamagedTexts()) {
    SCOPED_TRACE(::testing::PrintToString(text));
    for (int pass = 0; pass < 2; ++pass) {  // the same output twice: nothing left over between calls
      const std::string plain = EscapedText_ToPlain(text);
      EXPECT_LE(plain.size(), text.size());
      EXPECT_EQ(EscapedText_ToPlain(text), plain);
      EXPECT_EQ(EscapedText_ToSource(text), EscapedText_ToSource(text));
      EXPECT_EQ(EscapedText_Upgrade(text), EscapedText_Upgrade(text));
      EXPECT_EQ(EscapedText_RestoreBackslashes(text), EscapedText_RestoreBackslashes(text));
    }
    for (size_t at = 0; at < text.size(); ++at) {
      for (size_t n = 1; n <= 4 && at + n <= text.size(); ++n) {
        const int32_t found = EscapedText_Find(text, text.substr(at, n), 0);
        EXPECT_GE(found, -1);
        EXPECT_LT(found, static_cast<int32_t>(text.size()));
      }
    }
  }
}

}  // namespace
