/*
 * Checks the table that pairs message keys with English texts, and the Localize and LocalizeW
 * lookups into it. Some tests walk all of MessageRows(), others look up chosen keys whose answers
 * are written out here. LanguageIndex is state shared with the lookups: 0 gives back the key
 * itself, 1 the English text. A test therefore sets it before calling Localize, and the fixture
 * puts the earlier value back.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "catalogue/localize.h"
#include "catalogue/message_table.h"
#include "platform/text_conversion.h"

namespace {

// The printf conversions a text takes arguments for, in order ("%%" takes none).
std::vector<std::string> Conversions(std::string_view text) {
  std::vector<std::string> found;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    // Skips flags, width and precision together. For "%08lld" the scan stops at the first 'l', the
    // length loop moves on to 'd', and the whole "%08lld" is recorded.
    size_t end = text.find_first_not_of("-+ #0123456789.", i + 1);
    if (end == std::string_view::npos) break;
    // Longer prefixes stand before their own beginnings: with "l" tried before "ll", "%lld" would
    // be recorded as "%ll".
    for (std::string_view length : {"I64", "I32", "hh", "h", "ll", "l"}) {
      if (text.substr(end, length.size()) == length) {
        end += length.size();
        break;
      }
    }
    if (end >= text.size()) break;
    // Only two adjacent percent signs count as the escape; jumping to the second keeps it from
    // starting a conversion of its own.
    if (text[end] == '%' && end == i + 1) {
      i = end;
      continue;
    }
    found.emplace_back(text.substr(i, end + 1 - i));
    i = end;
  }
  return found;
}

// Leaves the language as the other tests expect it.
class MessageTable : public ::testing::Test {
 protected:
  void TearDown() override { LanguageIndex = saved_; }
  // Read while the fixture is constructed, before the test body can change the language.
  int saved_ = LanguageIndex.load();
};

TEST_F(MessageTable, RowsAreCompleteAndKeepTheirConversions) {
  auto rows = MessageRows();
  EXPECT_EQ(rows.size(), 367u);
  std::set<std::string_view> keys;
  for (const MessageRow& row : rows) {
    EXPECT_TRUE(keys.insert(row.key).second) << "twice: " << row.key;
    EXPECT_FALSE(row.english.empty()) << row.key;
    // Order and spelling must both agree, because the same arguments are formatted with either
    // text; "%d <%s>" yields "%d", "%s".
    EXPECT_EQ(Conversions(row.english), Conversions(row.key)) << row.key << "\n -> " << row.english;
    EXPECT_EQ(platform::Utf16ToUtf8(platform::Utf8ToUtf16(row.key)), row.key) << "not clean UTF-8: " << row.key;
  }
}

TEST_F(MessageTable, EveryRowLooksUpInBothLanguages) {
  // The second 0 shows that switching back from English brings the keys back.
  for (int language : {0, 1, 0}) {
    LanguageIndex = language;
    for (const MessageRow& row : MessageRows()) {
      std::string_view expected = language == 0 ? row.key : row.english;
      EXPECT_EQ(Localize(row.key), expected);
      EXPECT_EQ(std::u16string(LocalizeW(row.key)), platform::Utf8ToUtf16(expected));
    }
  }
}

TEST_F(MessageTable, NamesAndSymbolsInEnglish) {
  LanguageIndex = 1;
  const std::pair<const char*, const char*> cases[] = {
      {"Meiryo", "MS Gothic"},
      {"←", "←"},
      {"↑", "↑"},
      {"→", "→"},
      {"↓", "↓"},
      {"□ ", "|"},
      {"■ ", "/"},
      {"★", "*"},
      {"■", "@"},
      {"×NoData", "X NoData"},
      {"新規ゲーム名", "New Game Name"},
      {"なし", "No"},
      {"Delay Reset", "Reset Delay"},
      {"左Shift", "Left Shift"},
      {"ボタン15", "Button 15"},
      {"# PictureWatch=> %d <%s>", "# PictureWatch=> %d <%s>"},
      {"エラー：\\v[の「]」が見つかりません", "ERROR: Cannot find \\v[ of ]"},
  };
  for (auto [key, english] : cases) EXPECT_STREQ(Localize(key), english) << key;
}

TEST_F(MessageTable, SettingsTemplateDiffersOnlyInTheSoundComment) {
  const char* key =
      "Start=%d\nSoftModeFlag=%d\nWindowModeFlag=%d\nSEandBGM=%d  # 0:SE･BGMなし 1:SEのみ 2:BGMのみ "
      "3:SE+BGMあり\nFrameSkip=%d\nProxy=%s\nProxyPort=%s\nScreenShotFlag=%d\nF12_Reset=%d\nDisplay_Number=%"
      "d\nOld_DirectX_Use=%d\nClipBoard_Use=%d\nMainText_to_ClipBoard=%d\nSelectedText_to_ClipBoard_F2=%d\n";
  LanguageIndex = 0;
  std::string japanese = Localize(key);
  LanguageIndex = 1;
  std::string english = Localize(key);
  auto comment_start = japanese.find("# ");
  // Must stop the test here: substr with npos as its start would throw below.
  ASSERT_NE(comment_start, std::string::npos);
  EXPECT_EQ(english.substr(0, comment_start), japanese.substr(0, comment_start));
  // Compares from the line break before FrameSkip, since the sound comments differ in length and
  // later offsets do not line up.
  auto rest = [](const std::string& text) { return text.substr(text.find("\nFrameSkip")); };
  EXPECT_EQ(rest(english), rest(japanese));
  EXPECT_EQ(english.substr(comment_start, english.find('\n', comment_start) - comment_start),
            "# 0:No Sound 1:Only SE 2:Only BGM 3:SE+BGM ON");
}

TEST_F(MessageTable, KeysAreMatchedByteForByte) {
  LanguageIndex = 0;
  // Found only as written: blanks, quotes and the odd line breaks are part of the key.
  for (const char* key : {"□ ", " コモン", "行 ", "マップEv %d ", "【アクセスエラー】ファイルにアクセスできませんでした。 ",
                          "コモンイベントファイル \"%s\"が破損しています。",
                          "データベースファイル読み込みに失敗、強制終了します。\n\r\n\r%s\r\nのファイルがあるか確認してください"}) {
    EXPECT_STREQ(Localize(key), key);
  }
  // Each differs from a key above by a trailing or leading blank, the quotes, or the order of \r
  // and \n, and so gets the placeholder text.
  for (const char* near_miss : {"□", "コモン", "行", "マップEv %d", "【アクセスエラー】ファイルにアクセスできませんでした。",
                                "コモンイベントファイル %sが破損しています。",
                                "データベースファイル読み込みに失敗、強制終了します。\r\n\r\n%s\r\nのファイルがあるか確認してください"}) {
    EXPECT_STREQ(Localize(near_miss), "<ERROR STRING>") << near_miss;
  }
}

}  // namespace
