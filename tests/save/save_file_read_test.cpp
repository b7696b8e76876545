/*
 * Checks how SaveManager reads a save: one it wrote itself, a missing one, and files that are
 * damaged, from another game or from a newer version. The files come from an independent test
 * writer, whose Options each case alters before Build turns them into bytes. After a read the
 * tests compare the result, the reports, the manager's flags, the stub's log and the names and
 * bytes on disk. They also expect SaveStream to be released whether the read succeeded or not.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/text_encoding.h"
#include "save_file_fixture.h"
#include "support/data_file_writer.h"

namespace save_test {
namespace {

using save_file_writer::Build;
using save_file_writer::Options;

constexpr const char* kDamaged = "セーブデータが破損しています、.brokenファイルに置き換えました";
// Shared by the reports for another title and for a newer version; what tells those apart is in
// their second line.
constexpr const char* kForeign = "【セーブエラー】";

// A file the reader accepts, so that a case changing one option is judged by that change alone.
Options PlainFile(std::vector<uint8_t> body = {1, 2, 3}) {
  Options o;
  o.title = kTitle;
  o.blocks = StubBlocks(body);
  return o;
}

// ---- Round trip ----

TEST_F(SaveFileTest, WrittenFileEqualsTheTestWritersAndReadsBack) {
  // The seed and filler bytes checked below depend on this second; another value changes them.
  clock_ = 1;
  snapshots_.bodies[name_] = Bytes("hero at 3,4");
  ASSERT_TRUE(SaveManager.WriteFile(name_));
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
  const std::vector<uint8_t> file = FileAt(name_);

  Options expected = PlainFile(Bytes("hero at 3,4"));
  expected.clock_seconds = 1;
  EXPECT_EQ(file, Build(expected));
  // The generator seeded with 1 second gives 41, 18467, 6334, 26500, 19169: seeds
  // 2, 130, 139 and filler 103 (covered by seed 1), 74, ...
  ASSERT_GT(file.size(), 21u);
  EXPECT_EQ(file[0], 2);
  EXPECT_EQ(file[3], 130);
  EXPECT_EQ(file[9], 139);
  EXPECT_EQ(file[1], 74);
  EXPECT_EQ(file[6], 0x55);
  EXPECT_EQ(file[8], 0);
  // Undoes the covering, so the content from byte 20 on can be compared directly. It opens and
  // closes with 0x19.
  const std::vector<uint8_t> plain = save_file_writer::Unscramble(file);
  EXPECT_EQ(plain[20], 0x19);
  EXPECT_EQ(plain.back(), 0x19);
  unsigned sum = 0;
  // The checksum is taken over the uncovered bytes from 20 to the end and keeps only the low eight
  // bits: a sum of 300 would be stored as 44.
  for (size_t i = 20; i < plain.size(); ++i) sum += plain[i];
  EXPECT_EQ(file[2], static_cast<uint8_t>(sum));
  // The title "Demo Quest": int16 11, the bytes, the NUL; then version 139.
  const std::vector<uint8_t> item2 = {11, 0, 'D', 'e', 'm', 'o', ' ', 'Q', 'u', 'e', 's', 't', 0, 139, 0};
  // The title's length counts its NUL, 10 + 1 = 11. The title item therefore fills bytes 21 to 33,
  // and the version follows at 34 and 35, low byte first.
  EXPECT_TRUE(std::equal(item2.begin(), item2.end(), plain.begin() + 21));

  // A successful write leaves the save marked as loaded, with nothing pending and the stream
  // released.
  EXPECT_EQ(SaveManager.LoadedFlags[key_], 1);
  EXPECT_EQ(SaveManager.MissingFlags[key_], 0);
  EXPECT_EQ(SaveManager.PendingWrites.count(key_), 0u);
  EXPECT_EQ(SaveStream.buffer, nullptr);
  EXPECT_EQ(SaveStream.position, 0);

  // A new manager remembers nothing of the write, so the content has to come from the file.
  SaveManager = Game_SaveManager();
  snapshots_.log.clear();
  ASSERT_TRUE(SaveManager.ReadFile(name_, false));
  EXPECT_EQ(snapshots_.read, Bytes("hero at 3,4"));
  // No "fresh" entry may appear: that is logged when a damaged file's snapshot is replaced.
  EXPECT_EQ(snapshots_.log, (std::vector<std::string>{"prepare " + name_, "holds " + name_}));
  EXPECT_EQ(SaveManager.LoadedFlags[key_], 1);
  // The version outlives the read although the buffer is released.
  EXPECT_EQ(SaveStream.format_version, 139);
  EXPECT_EQ(SaveStream.buffer, nullptr);
  EXPECT_EQ(SaveStream.position, 0);
  EXPECT_EQ(data_exit_code_, -1);

  // The same checked bytes can be read again, into the live game this time.
  snapshots_.read.clear();
  // The stream's buffer is already null here, so the manager itself must hold on to the bytes
  // until ReleaseReadFile. After that a reread has nothing to work on and returns false.
  EXPECT_TRUE(SaveManager.RereadBody(name_, true));
  EXPECT_EQ(snapshots_.read, Bytes("hero at 3,4"));
  SaveManager.ReleaseReadFile();
  EXPECT_FALSE(SaveManager.RereadBody(name_, true));
}

TEST_F(SaveFileTest, MissingFileSetsTheMissingFlagSilently) {
  EXPECT_FALSE(SaveManager.ReadFile(name_, false));
  EXPECT_EQ(SaveManager.MissingFlags[key_], 1);
  // An empty log means the snapshot was neither prepared nor replaced, which sets a missing file
  // apart from a damaged one.
  EXPECT_TRUE(snapshots_.log.empty());
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

// ---- Damaged, foreign and newer files ----

struct ReadCase {
  // Also picks the game's title: a name starting with "code-page" makes the test use the Japanese
  // one, so keep that prefix when renaming the case.
  const char* what;
  std::function<std::vector<uint8_t>()> file;
  bool result;
  const char* report;     // first line, nullptr for none
  bool name_on_line_two;  // the report's second line is the file's name
  const char* suffix;     // the file's name afterwards: name + suffix ("" = in place)
};

// For shortening only; a larger size would pad the file with zeros.
std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

std::vector<ReadCase> ReadCases() {
  // Captures `change` by value, since the returned function runs long after this call has ended.
  auto with = [](std::function<void(Options&)> change) {
    return [change] {
      Options o = PlainFile();
      change(o);
      return Build(o);
    };
  };
  // The cases sit on the reader's limits. Byte 20 is the first content byte, so 20 bytes hold none
  // of it and 21 hold just that one. Version 140 is one above the current 139, while 0xFFFF is -1
  // as an int16 and so counts as old. The overrun block announces 10 bytes but is cut to 8 in all,
  // leaving 4 after its count. Up to 199 bytes may follow the end byte, not 200. The checksum
  // matters only when the file is scrambled.
  return {
      // A file that does not read as a save is set aside, so that no later write of
      // a value into its slot replaces it with a fresh game.
      {"empty", [] { return std::vector<uint8_t>(); }, false, kDamaged, false, ".broken"},
      {"5 bytes", [] { return Cut(Build(PlainFile()), 5); }, false, kDamaged, false, ".broken"},
      {"20 bytes", [] { return Cut(Build(PlainFile()), 20); }, false, kDamaged, false, ".broken"},
      {"21 bytes", [] { return Cut(Build(PlainFile()), 21); }, false, kDamaged, false, ".broken"},
      {"cut inside the title",
       [] { return Cut(Build(PlainFile()), save_file_writer::LayoutOf(PlainFile()).version - 1); }, false, kDamaged,
       false, ".broken"},
      {"cut inside the version",
       [] { return Cut(Build(PlainFile()), save_file_writer::LayoutOf(PlainFile()).blocks - 1); }, false, kDamaged,
       false, ".broken"},
      {"first byte wrong", with([](Options& o) { o.first_byte = 0x18; }), false, kDamaged, false, ".broken"},
      {"another title", with([](Options& o) { o.title = "Other Quest"; }), false, kForeign, false,
       ".anotherGame"},
      {"title in other case", with([](Options& o) { o.title = "demo quest"; }), false, kForeign, false,
       ".anotherGame"},
      {"version 140", with([](Options& o) { o.version = 140; }), false, kForeign, false, ".anotherGame"},
      {"version 0xFFFF reads as an old one", with([](Options& o) { o.version = 0xFFFF; }), true, nullptr, false,
       ""},
      {"overrun in a block",
       with([](Options& o) { o.blocks = save_file_writer::StubBlock(std::vector<uint8_t>(10, 7)); o.blocks.resize(8); }),
       false, kDamaged, true, ".broken"},
      {"end byte and 199 more", with([](Options& o) { o.trailing.assign(199, 0xAA); }), true, nullptr, false, ""},
      {"end byte and 200 more", with([](Options& o) { o.trailing.assign(200, 0xAA); }), false, kDamaged, true,
       ".broken"},
      {"end byte missing", with([](Options& o) { o.end_byte_present = false; }), false, kDamaged, false, ".broken"},
      {"end byte wrong", with([](Options& o) { o.end_byte = 0x1A; }), false, kDamaged, false, ".broken"},
      // The game goes on: a damaged save is no reason to lose the running game.
      {"scrambled, checksum wrong", with([](Options& o) { o.seeds = {9, 8, 7}; o.checksum_delta = 1; }), false,
       kDamaged, false, ".broken"},
      {"scrambled, checksum right", with([](Options& o) { o.seeds = {9, 0, 7}; }), true, nullptr, false, ""},
      {"plain, checksum byte ignored", with([](Options& o) { o.checksum_delta = 5; }), true, nullptr, false, ""},
      {"code-page title equal to the game's", with([](Options& o) {
         // The stored bytes differ from the game's own title text, so the two match only if the
         // reader converts the code page before comparing.
         o.title = testsupport::CodePageBytes("デモ");
         o.utf8 = false;
       }),
       true, nullptr, false, ""},
  };
}

TEST_F(SaveFileTest, ReadingJudgesEveryKindOfFile) {
  for (const ReadCase& c : ReadCases()) {
    SCOPED_TRACE(c.what);
    Game_Settings::SetString(0, std::string(c.what).starts_with("code-page") ? "デモ" : kTitle);
    // SetUp runs once for the whole loop, so what a case leaves in the manager, the log and the
    // exit code has to be reset here.
    SaveManager = Game_SaveManager();
    snapshots_.log.clear();
    data_exit_code_ = -1;
    const std::vector<uint8_t> bytes = c.file();
    PutFile(name_, bytes);

    EXPECT_EQ(SaveManager.ReadFile(name_, false), c.result);
    std::vector<ReportedError> reports = TakeReportedErrorsForTest();
    if (c.report == nullptr) {
      EXPECT_TRUE(reports.empty());
    } else {
      ASSERT_EQ(reports.size(), 1u);
      EXPECT_EQ(reports[0].first, c.report);
      // Compared as strings, because == on two char pointers would compare addresses. The
      // remaining lines of the foreign reports have a test of their own.
      if (std::string(c.report) == kDamaged) {
        EXPECT_EQ(reports[0].second, c.name_on_line_two ? name_ : "");
        EXPECT_EQ(reports[0].third, "");
        EXPECT_EQ(snapshots_.log.back(), "fresh " + name_);
      }
    }
    EXPECT_EQ(data_exit_code_, -1);
    // With an empty suffix this is the original name, so one check covers both outcomes: an
    // accepted file stays untouched and a refused one keeps its bytes under the new name.
    const std::string after = name_ + c.suffix;
    EXPECT_EQ(FileAt(after), bytes);
    if (*c.suffix != '\0') {
      EXPECT_FALSE(Exists(name_));
    }
    // A refused file is not a missing one; the missing flag is kept for a file that was not there.
    EXPECT_EQ(SaveManager.MissingFlags[key_], 0);
    EXPECT_EQ(SaveManager.LoadedFlags[key_], c.result ? 1 : 0);
    EXPECT_EQ(SaveStream.buffer, nullptr);
    EXPECT_EQ(SaveStream.position, 0);
    // Frees the name for the next case, which would otherwise be moved to the suffix with an "x"
    // added.
    platform::DeleteFile(after);
  }
}

TEST_F(SaveFileTest, ForeignFileReportNamesTheTitleAndTheNewName) {
  Options o = PlainFile();
  o.title = "Other Quest";
  PutFile(name_, Build(o));
  EXPECT_FALSE(SaveManager.ReadFile(name_, false));
  std::vector<ReportedError> reports = TakeReportedErrorsForTest();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].second,
            "異なるゲーム「Other Quest」のセーブデータをロードしようとしました。セーブファイル名を変更します");
  EXPECT_EQ(reports[0].third, "ファイル 「" + name_ + ".anotherGame」 を削除して下さい");

  o.title = kTitle;
  o.version = 140;
  PutFile(name_, Build(o));
  EXPECT_FALSE(SaveManager.ReadFile(name_, false));
  reports = TakeReportedErrorsForTest();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].second,
            "新しい実行ファイルで生成されたセーブデータをロードしようとしました。\n読み込めないためセーブファイル名を変更します。");
  // The first file still holds the .anotherGame name, so the second gets an "x" appended, and the
  // report must give the name really used.
  EXPECT_EQ(reports[0].third, "ファイル 「" + name_ + ".anotherGamex」 を削除して下さい");
}

TEST_F(SaveFileTest, LiveLoadWithoutDatabaseTypesEndsTheGame) {
  PutFile(name_, Build(PlainFile()));
  snapshots_.live_database_has_types = false;
  // Set beforehand so that the check for 0 below shows the load cleared it.
  Screen.ResetPending = 1;
  EXPECT_FALSE(SaveManager.ReadFile(name_, true));
  EXPECT_EQ(game_exits_, 1);
  EXPECT_EQ(Screen.SceneState, -1);
  EXPECT_EQ(Screen.ResetPending, 0);
  std::vector<ReportedError> reports = TakeReportedErrorsForTest();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first,
            "マップならびに可変DB情報が保存されていないセーブデータをロードしました、ゲームを終了します");
  EXPECT_EQ(SaveStream.buffer, nullptr);
  // The file is in order and only unfit for a live load, so it keeps its name and bytes.
  EXPECT_EQ(FileAt(name_), Build(PlainFile()));

  // A plain read of the same file does not care.
  Screen = Game_Screen();
  // The stub still says the types are lacking, so only the live argument makes the difference; the
  // exit count stays at 1.
  EXPECT_TRUE(SaveManager.ReadFile(name_, false));
  EXPECT_EQ(game_exits_, 1);
}

// ---- Renames ----

TEST_F(SaveFileTest, DamagedFileTakesTheFirstFreeNameAndOverwritesNothing) {
  Options o = PlainFile();
  o.first_byte = 0;
  const std::vector<uint8_t> damaged = Build(o);
  PutFile(name_, damaged);
  PutFile(name_ + ".broken", Bytes("first"));
  PutFile(name_ + ".brokenx", Bytes("second"));
  EXPECT_FALSE(SaveManager.ReadFile(name_, false));
  // Each taken name adds one more "x": .broken and .brokenx exist, so .brokenxx is the first free
  // one.
  EXPECT_EQ(FileAt(name_ + ".brokenxx"), damaged);
  EXPECT_EQ(FileAt(name_ + ".broken"), Bytes("first"));
  EXPECT_EQ(FileAt(name_ + ".brokenx"), Bytes("second"));
  EXPECT_FALSE(Exists(name_));
}

TEST_F(SaveFileTest, RenameThatCannotSucceedEndsAndStillReports) {
  Options o = PlainFile();
  o.end_byte = 0;
  const std::vector<uint8_t> damaged = Build(o);
  PutFile(name_, damaged);
  // Refused permission is not the same as a taken name, and trying further names would not help.
  // The read must still return, with one report and the file left under its old name.
  platform::testing::FailFileCall(platform::testing::FileCall::kRename, 1, -1, EACCES);
  EXPECT_FALSE(SaveManager.ReadFile(name_, false));
  EXPECT_EQ(TakeReportedErrorsForTest().size(), 1u);
  EXPECT_EQ(FileAt(name_), damaged);
  EXPECT_FALSE(Exists(name_ + ".broken"));
}

}  // namespace
}  // namespace save_test
