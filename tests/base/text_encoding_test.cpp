// Code-page conversions, their result rings, escaped message text, UTF-8 checks and
// display widths.
#include "base/text_encoding.h"

#include <gtest/gtest.h>

#include <thread>

TEST(TextEncoding, CodePageRoundTripsForEveryRow) {
  struct Case {
    int row;
    const char* text;
  };
  const Case cases[] = {{0, "日本語のテキスト"}, {1, "ｶﾀｶﾅと漢字"}, {2, "한국어 문장"}, {3, "繁體中文"},
                        {4, "简体中文"},         {5, "Café à 5 €"}, {6, "Grüße"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    const char* locale = CodePageLocaleName(c.row);
    std::string stored = ConvertUtf8ToCodePage(c.text, locale);
    EXPECT_NE(stored, c.text);  // really converted, not passed through
    int length = -1;
    EXPECT_EQ(ConvertCodePageToUtf8(stored, locale, &length), c.text);
    EXPECT_EQ(length, static_cast<int>(std::string(c.text).size()));
  }
  // Known bytes, so both directions are not merely each other's inverse.
  EXPECT_EQ(ConvertUtf8ToCodePage("あ", "jpn_jpn.932"), "\x82\xA0");
  EXPECT_EQ(ConvertUtf8ToCodePage("é", "DEU_DEU.1252"), "\xE9");
}

TEST(TextEncoding, RowsOutsideTheTableConvertAsJapanese) {
  for (int row : {-1, 7, 17, 127}) {
    EXPECT_STREQ(CodePageLocaleName(row), "jpn_jpn.932") << row;
  }
  CodePageIndex = 99;
  EXPECT_EQ(ConvertCodePageToUtf8("\x82\xA0", GameCodePageLocale()), "あ");
  CodePageIndex = 1;
}

// An empty locale name stands for the system's narrow text, in which file names
// reach the disk: they must come through unchanged.
TEST(TextEncoding, LocaleWithoutCodePageIsTheSystemsOwnText) {
  const std::string path = "ダウンロード/セーブ.dat";
  for (const char* locale : {"", "C", "jpn_jpn."}) {
    SCOPED_TRACE(locale);
    EXPECT_EQ(ConvertUtf8ToCodePage(path, locale), path);
    EXPECT_EQ(ConvertWideToCodePage(locale, ConvertUtf8ToWide(path)), path);
    EXPECT_EQ(ConvertCodePageToUtf8(path, locale), path);
  }
}

TEST(TextEncoding, EmptyTextConvertsToEmpty) {
  int length = -1;
  EXPECT_EQ(ConvertCodePageToUtf8("", "jpn_jpn.932", &length), "");
  EXPECT_EQ(length, 0);
}

TEST(TextEncoding, ResultRingKeepsTheLastTenResults) {
  const std::u16string* results[11];
  for (int i = 0; i < 11; ++i) results[i] = &ConvertUtf8ToWide(std::string(1, static_cast<char>('a' + i)));
  EXPECT_EQ(*results[0], u"k");  // the eleventh call took the first slot
  for (int i = 1; i < 10; ++i) EXPECT_EQ(*results[i], std::u16string(1, static_cast<char16_t>('a' + i)));
}

TEST(TextEncoding, ResultRingsBelongToOneThread) {
  const std::string& mine = ConvertCodePageToUtf8("main", "jpn_jpn.932");
  std::thread worker([] {
    for (int i = 0; i < 25; ++i) ConvertCodePageToUtf8("worker", "jpn_jpn.932");
  });
  worker.join();
  EXPECT_EQ(mine, "main");
}

TEST(TextEncoding, WideToCodePageDropsAByteOrderMarkOnlyBeforeText) {
  EXPECT_EQ(ConvertWideToCodePage("ENU_USA.1252", u"\uFEFFab"), "ab");
  EXPECT_EQ(ConvertWideToCodePage("ENU_USA.1252", u"\uFFFEab"), "ab");
  EXPECT_EQ(ConvertWideToCodePage("ENU_USA.1252", u"\uFEFF").size(), 1u);
}

TEST(TextEncoding, EscapedTextKeepsControlSequencesByteForByte) {
  const char* locale = "jpn_jpn.932";
  const std::string hero = ConvertUtf8ToCodePage("勇者", locale);
  const std::string king = ConvertUtf8ToCodePage("魔王", locale);
  // The argument 0x82 would be a lead byte if it were converted as text.
  const std::string sequence = "\x01\x03\x10\x82";
  EXPECT_EQ(ConvertEscapedTextToUtf8(hero + sequence + king, locale), "勇者" + sequence + "魔王");
  EXPECT_EQ(ConvertEscapedTextToUtf8(sequence + sequence, locale), sequence + sequence);

  // A length byte of 16 or more is no control code: the whole text is plain text.
  const std::string not_a_code = std::string("\x01\x10", 2) + hero;
  EXPECT_EQ(ConvertEscapedTextToUtf8(not_a_code, locale), ConvertCodePageToUtf8(not_a_code, locale));

  // Sequences cut off by the end of the text stay as far as they go.
  EXPECT_EQ(ConvertEscapedTextToUtf8(hero + "\x01", locale), "勇者\x01");
  EXPECT_EQ(ConvertEscapedTextToUtf8(hero + "\x01\x05\x10", locale), "勇者\x01\x05\x10");
}

TEST(TextEncoding, IsValidUtf8) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"", true},          {"plain", true},    {"\xE3\x81\x82", true}, {"\xF0\x9F\x98\x80", true},
      {"\xC3\x28", false}, {"ab\xC3", false},  {"\xE3\x81", false},    {"\xFF", false},
      {"\x80", false},     {"\xC0\x80", true},  // overlong forms are not rejected
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
  EXPECT_FALSE(IsValidUtf8(static_cast<const char*>(nullptr)));
}

TEST(TextEncoding, DisplayWidth) {
  struct Case {
    std::string text;
    int width;
  };
  const Case cases[] = {
      {"abc", 3},
      {"あいう", 6},
      {"ｶ", 1},             // half-width katakana
      {"\xEF\xBF\x9F", 1},  // last half-width form
      {"\xEF\xBF\xA0", 2},  // first full-width form after them
      {"\na", 2},           // the line feed joins the next character
      {"a\n", 1},           // trailing bytes that start nothing count 0
      {"\x01\x02\x03\x04\x05\x06\x07\x08\x09"
       "a",
       2},
      {"\xE3\x81", 2},  // a character cut off by the end
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(GetDisplayWidth(c.text), c.width) << c.text;
}
