#include "catalogue/localize.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* kError = "<ERROR STRING>";

// Texts looked up while the globals are built, as the game settings and map
// headers do for their defaults; the language is still the start value then.
struct DefaultsBuiltBeforeMain {
  std::string title = Localize("新規ゲーム名");
  std::string map_name = Localize("なし");
};
const DefaultsBuiltBeforeMain kDefaults;

class Localization : public ::testing::Test {
 protected:
  void TearDown() override { LanguageIndex = saved_; }
  int saved_ = LanguageIndex.load();
};

TEST_F(Localization, WorksBeforeMainInEnglish) {
  EXPECT_EQ(kDefaults.title, "New Game Name");
  EXPECT_EQ(kDefaults.map_name, "No");
}

TEST_F(Localization, LanguageTakesEffectAtTheNextLookup) {
  struct Step {
    int language;
    const char* expected;  // for the key "エラー"
  };
  const Step steps[] = {{0, "エラー"}, {1, "Error"}, {0, "エラー"}, {2, kError}, {0, "エラー"},
                        {-1, kError},  {1, "Error"}, {7, kError},  {1, "Error"}};
  for (const Step& step : steps) {
    LanguageIndex = step.language;
    EXPECT_STREQ(Localize("エラー"), step.expected) << "language " << step.language;
    EXPECT_EQ(std::u16string(LocalizeW("エラー")), step.language == 0   ? u"エラー"
                                                    : step.language == 1 ? u"Error"
                                                                         : u"<ERROR STRING>");
    // Without a table no key at all is found, not even plain ASCII ones.
    EXPECT_STREQ(Localize("Meiryo"), step.language == 0   ? "Meiryo"
                                     : step.language == 1 ? "MS Gothic"
                                                          : kError);
  }
}

TEST_F(Localization, OnlyExactKeysAreFound) {
  const char* near_misses[] = {
      "エラー ",                                          // trailing blank
      " エラー",                                          // leading blank
      "Game.iniに書き込めませんでした。\nアクセス権限などをご確認下さい。",  // "\n" for "\r\n"
      "ERROR:キー設定(キーボード)で範囲外(100~355外)の値を与えました",   // half-width for full-width
      "meiryo",                                           // case
      "",
      "not a message",
  };
  for (int language : {0, 1}) {
    LanguageIndex = language;
    for (const char* key : near_misses) {
      EXPECT_STREQ(Localize(key), kError) << key;
      EXPECT_EQ(std::u16string(LocalizeW(key)), u"<ERROR STRING>") << key;
    }
  }
}

TEST_F(Localization, ResultSurvivesTwentyNineFurtherLookups) {
  LanguageIndex = 0;
  const char* first = Localize("ゲーム基本情報ファイル読み込み完了\n");
  for (int i = 0; i < 29; ++i) {
    EXPECT_STREQ(Localize("エラー"), "エラー");
    EXPECT_STREQ(Localize("missing key"), kError);  // misses take no slot
    ASSERT_STREQ(first, "ゲーム基本情報ファイル読み込み完了\n") << "after " << i + 1 << " lookups";
  }
  // The 30th successful lookup takes the first one's slot.
  const char* thirtieth = Localize("Move");
  EXPECT_EQ(thirtieth, first);
  EXPECT_STREQ(first, "Move");
}

TEST_F(Localization, WideResultStaysUntilTheTableIsRefilled) {
  LanguageIndex = 0;
  const char16_t* wide = LocalizeW("エラー");
  for (int i = 0; i < 100; ++i) {
    Localize("読み込みエラー");
    LocalizeW("書き込みエラー");
  }
  EXPECT_EQ(LocalizeW("エラー"), wide);
  EXPECT_EQ(std::u16string(wide), u"エラー");
  LanguageIndex = 1;
  EXPECT_EQ(std::u16string(LocalizeW("エラー")), u"Error");
}

// A worker thread looks messages up while the main thread does too and keeps
// switching the language: every result must be a whole text of one language, and
// must stay intact through its own thread's next 29 lookups.
TEST_F(Localization, ThreadsNeverSeeTornOrOverwrittenTexts) {
  struct Message {
    const char* key;
    const char* english;
  };
  const Message messages[] = {
      {"ファイル %s のダウンロードに失敗しました", "Failed to download file %s"},
      {"リプレイデータが終了しました", "Replay Completed"},
      {"【ソフトウェアモード】", "[Software Mode]"},
  };
  auto run = [&](int rounds, bool switch_language, std::atomic<int>& failures) {
    for (int round = 0; round < rounds; ++round) {
      if (switch_language) LanguageIndex = round % 2;
      std::vector<std::pair<const char*, std::string>> held;
      for (int i = 0; i < 30; ++i) {
        const Message& message = messages[(round + i) % 3];
        const char* result = Localize(message.key);
        std::string text = result;
        if (text != message.key && text != message.english) ++failures;
        held.emplace_back(result, text);
      }
      // The first of 30 was reused by the 30th; the other 29 must be untouched.
      for (size_t i = 1; i < held.size(); ++i) {
        if (held[i].second != held[i].first) ++failures;
      }
    }
  };
  std::atomic<int> worker_failures = 0;
  std::atomic<int> main_failures = 0;
  std::thread worker([&] { run(300, false, worker_failures); });
  run(300, true, main_failures);
  worker.join();
  EXPECT_EQ(worker_failures, 0);
  EXPECT_EQ(main_failures, 0);
}

TEST_F(Localization, ThreadsThatEndHandTheirRingOnSafely) {
  LanguageIndex = 1;
  for (int i = 0; i < 20; ++i) {
    std::string seen;
    std::thread([&] { seen = Localize("リプレイデータが終了しました"); }).join();
    EXPECT_EQ(seen, "Replay Completed");
  }
}

}  // namespace
