// The string command's files: text files written and read in UTF-8 and code-page
// games, byte-order marks, archives, folder listings, Base64, and every hostile name
// refused before anything outside the game folder is touched.
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "base/test_play_mode.h"
#include "base/text_encoding.h"
#include "data/archive_file_system.h"
#include "data/game_settings.h"
#include "interpreter_fixture.h"
#include "support/archive_writer.h"
#include "support/hostile_paths.h"

namespace {

constexpr int32_t StringVariable(int32_t n) { return 3'000'000 + n; }
constexpr int32_t kTarget = StringVariable(0);
constexpr int32_t kRead = 0x0500;
constexpr int32_t kWrite = 0x0600;
constexpr int32_t kList = 0x0700;
constexpr int32_t kBase64 = 0x0E00;

constexpr const char* kOutside = "エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)";
constexpr const char* kAbsoluteOrParent =
    "[文字列操作] ﾃｽﾄ専用ｴﾗｰ:絶対ｱﾄﾞﾚｽ指定か上位ﾌｫﾙﾀﾞ指定(..)が行われています。";
constexpr const char* kProtected =
    "【文字列操作】Basicdataと名の付くフォルダ内に.datや.projectファイルを出力することはできません。";

class StringOperationFilesTest : public test_support::InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    UseGameFolder(folder_.path());
    saved_utf8_flag_ = Game_Settings::Utf8Flag;
    Game_Settings::Utf8Flag = 1;
    CodePageIndex = 1;
  }
  void TearDown() override {
    TestPlayMode = 0;
    Game_Settings::Utf8Flag = saved_utf8_flag_;
    platform::testing::SetExecutableFolder("");
    InterpreterTest::TearDown();
  }
  static void UseGameFolder(const std::string& folder) {
    platform::testing::SetExecutableFolder(folder);
    ASSERT_TRUE(platform::SetCurrentFolder(folder));
  }

  static std::string Str(int32_t n) {
    return static_cast<size_t>(n) < VariableStore.Strings.size() ? VariableStore.Strings[n] : std::string();
  }
  // Runs 122 on string variable 0 with a literal operand; `option` is integer 4.
  static void Run(int32_t flags, const std::string& operand, std::optional<int32_t> option = std::nullopt) {
    Game_EventCommand c = Command({122, kTarget, flags, 0});
    if (option) c.Ints.push_back(*option);
    c.Strings = {operand};
    RunAsMapEvent({c, Command({0})});
  }
  static std::vector<std::string> Firsts() {
    std::vector<std::string> out;
    for (const ReportedError& r : TakeReportedErrorsForTest()) out.push_back(r.first);
    return out;
  }

  int saved_utf8_flag_ = -1;
};

TEST_F(StringOperationFilesTest, WritesTextModeWithAByteOrderMarkAndReadsItBack) {
  VariableStore.Strings.assign(1, "x\ny");
  Run(kWrite, "out/t.txt", 1);
  EXPECT_EQ(folder_.Read("out/t.txt"), "\xEF\xBB\xBF" "x\r\ny");
  EXPECT_EQ(Str(0), "x\ny");  // a write stores nothing

  // Read back: the mark goes, and the store's expansion drops the CR.
  Run(kRead, "out/t.txt");
  EXPECT_EQ(Str(0), "x\ny");
  // A backslash in a name counts as a folder separator.
  Run(kRead, "out\\t.txt");
  EXPECT_EQ(Str(0), "x\ny");
  Run(kRead, "out/missing.txt");
  EXPECT_EQ(Str(0), "<NoFile>");
  EXPECT_TRUE(Firsts().empty());
}

TEST_F(StringOperationFilesTest, CodePageGamesWriteAndReadTheirCodePage) {
  Game_Settings::Utf8Flag = 0;
  VariableStore.Strings.assign(1, "あ");
  Run(kWrite, "sjis.txt");
  EXPECT_EQ(folder_.Read("sjis.txt"), "\x82\xA0");
  Run(kRead, "sjis.txt");
  EXPECT_EQ(Str(0), "あ");

  // A UTF-8 game leaves valid UTF-8 alone, converts what is not, and integer 4 = 2
  // forces the code page.
  Game_Settings::Utf8Flag = 1;
  folder_.Write("bom.txt", "\xEF\xBB\xBF" "abc");
  Run(kRead, "bom.txt");
  EXPECT_EQ(Str(0), "abc");
  Run(kRead, "sjis.txt");
  EXPECT_EQ(Str(0), "あ");
  folder_.Write("ascii.txt", "plain");
  Run(kRead, "ascii.txt", 2);
  EXPECT_EQ(Str(0), "plain");
  // The text ends at its first zero byte.
  folder_.Write("zero.txt", std::string("ab\0cd", 5));
  Run(kRead, "zero.txt");
  EXPECT_EQ(Str(0), "ab");
}

TEST_F(StringOperationFilesTest, ReadsAnArchiveEntryByName) {
  archive_test::FileSpec entry{"notes/hello.txt", {'h', 'i'}};
  const std::vector<uint8_t> archive = archive_test::BuildArchive({entry});
  folder_.Write("Data.zelt", std::string(archive.begin(), archive.end()));
  data::ArchiveFs_CloseUnused(true);
  data::SetArchiveExtension("zelt");
  data::SetArchiveKeyString(std::nullopt);
  data::SetUseArchives(true);
  Run(kRead, "Data/notes/hello.txt");
  EXPECT_EQ(Str(0), "hi");
  Run(kRead, "<<GET_FILE_EXIST>>Data/notes/hello.txt");
  EXPECT_EQ(Str(0), "1");
  data::ArchiveFs_CloseUnused(true);
  data::SetArchiveExtension("");
  data::SetUseArchives(false);
}

TEST_F(StringOperationFilesTest, Base64AndFolderListings) {
  folder_.Write("bin.dat", std::string("\x00\x01\x02\xFF", 4));
  Run(kBase64, "bin.dat");
  EXPECT_EQ(Str(0), "AAEC/w==");
  Run(kBase64, "none.dat");
  EXPECT_EQ(Str(0), "<NoFile>");

  folder_.Write("list/b.txt", "");
  folder_.Write("list/A.txt", "");
  std::filesystem::create_directory(folder_ / "list/c");
  Run(kList, "list");
  EXPECT_EQ(Str(0), "A.txt\nb.txt\nc");
  Run(kList, "list/c");
  EXPECT_EQ(Str(0), "");
  Run(kList, "bin.dat");
  EXPECT_EQ(Str(0), "<<ERROR>>");
  EXPECT_TRUE(Firsts().empty());

  // A missing folder is reported in every run and stores nothing.
  VariableStore.Strings[0] = "kept";
  Run(kList, "gone");
  EXPECT_EQ(Str(0), "kept");
  EXPECT_EQ(Firsts(), std::vector<std::string>{Localize("【文字列操作】指定されたフォルダが存在しません。")});
}

TEST_F(StringOperationFilesTest, FailedWritesAreReportedAndKeepTheOldFile) {
  folder_.Write("ro/t.txt", "old");
  std::filesystem::permissions(folder_ / "ro/t.txt", std::filesystem::perms::owner_read);
  VariableStore.Strings.assign(1, "new");
  Run(kWrite, "ro/t.txt");
  EXPECT_EQ(folder_.Read("ro/t.txt"), "old");
  EXPECT_EQ(Firsts(), std::vector<std::string>{Localize("【テキスト出力】 ファイルを出力できませんでした。")});

  // An empty name: reported in test play only, as a missing name.
  TestPlayMode = 1;
  Run(kWrite, "");
  EXPECT_EQ(Firsts(), std::vector<std::string>{
                          Localize("[文字列操作] テスト専用エラー:書き込み先が空欄です。ファイル出力しませんでした。")});
}

// What each file use reports for a refused name, in and outside test play.
struct HostileUse {
  const char* name;
  int32_t flags;
  std::string operand_prefix;
  std::string answer;  // what a query stores; empty: nothing is stored
};

TEST_F(StringOperationFilesTest, HostileNamesTouchNothingOutsideTheGameFolder) {
  test_support::HostilePaths paths;
  UseGameFolder(paths.game_folder());
  const HostileUse uses[] = {
      {"read", kRead, "", ""},
      {"write", kWrite, "", ""},
      {"list", kList, "", ""},
      {"base64", kBase64, "", ""},
      {"exists", kRead, "<<GET_FILE_EXIST>>", "0"},
      {"sound time", kRead, "<<GET_SOUNDTIME>>", "-1"},
  };
  for (int32_t test_play : {0, 1}) {
    TestPlayMode = test_play;
    for (const HostileUse& use : uses) {
      for (const std::string& name : paths.RefusedNames()) {
        SCOPED_TRACE(std::string(use.name) + " " + name + " test play " + std::to_string(test_play));
        std::string lower = name;
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        const bool names_basic_data = lower.find("basicdata") != std::string::npos;
        // The game's data files lie inside the game folder: only writing them is refused.
        if (names_basic_data && use.flags != kWrite) continue;
        VariableStore.Strings.assign(1, "kept");
        Run(use.flags, use.operand_prefix + name);
        EXPECT_EQ(Str(0), use.answer.empty() ? "kept" : use.answer);
        const std::vector<std::string> reports = Firsts();
        const bool drive_or_parent = name.find(':') != std::string::npos || name.find("..") != std::string::npos;
        std::vector<std::string> expected;
        if (use.flags == kWrite) {
          if (drive_or_parent) {
            if (test_play) expected = {Localize(kAbsoluteOrParent)};
          } else {
            expected = {Localize(names_basic_data ? kProtected : kOutside)};
          }
        } else if (use.answer.empty() && test_play) {
          expected = {Localize(kAbsoluteOrParent)};
        }
        EXPECT_EQ(reports, expected);
      }
    }
  }
  EXPECT_EQ(paths.Changes(), std::vector<std::string>{});
  // "MyBasicData/a.project" lies inside the game folder but is a refused write too.
  EXPECT_FALSE(std::filesystem::exists(paths.game_folder() + "MyBasicData"));
}

TEST_F(StringOperationFilesTest, AllowedNamesAreWrittenWhereTheySay) {
  test_support::HostilePaths paths;
  UseGameFolder(paths.game_folder());
  for (const auto& allowed : test_support::HostilePaths::AllowedNames()) {
    VariableStore.Strings.assign(1, "text");
    Run(kWrite, allowed.name);
    EXPECT_TRUE(std::filesystem::exists(paths.game_folder() + allowed.written_as)) << allowed.name;
    Run(kRead, allowed.name);
    EXPECT_EQ(Str(0), "text");
  }
  EXPECT_EQ(paths.Changes(), std::vector<std::string>{});
  EXPECT_TRUE(Firsts().empty());
}

}  // namespace
