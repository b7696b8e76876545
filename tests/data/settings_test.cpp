// Game.dat: its lists, code page and language, clamps, format byte and warnings.
#include <gtest/gtest.h>

#include "base/error_report.h"
#include "base/text_encoding.h"
#include "catalogue/localize.h"
#include "current_temp_folder.h"
#include "data/game_settings.h"
#include "japanese_messages.h"
#include "platform/testing.h"
#include "support/data_file_writer.h"
#include "support/game_dat_writer.h"

using testsupport::BuildGameDat;
using testsupport::DefaultGameDat;
using testsupport::GameDatContents;

namespace {

// The exact text a refused format byte puts in the error reports; FormatByte compares the whole
// string, so any change of wording fails there.
constexpr const char* kDamagedLine =
    "基本情報データ Game.dat が破損しているか、この実行ファイルが古くて読み込めません";

// The settings, the reports, the message boxes and the two indexes outlive a test, so each test
// starts from defaults with both queues emptied, and puts the indexes back to 1 when it ends.
class GameSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Game_Settings::SetDefaults();
    TakeReportedErrorsForTest();
    platform::testing::TakeMessageBoxes();
  }
  void TearDown() override {
    Game_Settings::SetDefaults();
    CodePageIndex = 1;
    LanguageIndex = 1;
  }

  // Hands back what Load returns: 1 when the file was taken, 0 when it was refused. Errors are not
  // shown unless a test asks.
  int LoadContents(const GameDatContents& contents, bool show_errors = false) {
    return LoadBytes(BuildGameDat(contents), show_errors);
  }
  int LoadBytes(const std::vector<uint8_t>& bytes, bool show_errors = false) {
    // A failed write is recorded but does not stop the helper, so the Load that follows can fail
    // as a result of it.
    EXPECT_TRUE(testsupport::WriteFileBytes(path_, bytes));
    return Game_Settings::Load(path_, show_errors);
  }

  // Must stay above path_: members are initialised in the order they are declared, and path_ is
  // built from this folder.
  CurrentTempFolder folder_;
  std::string path_ = folder_ / "Data/BasicData/Game.dat";
};

}  // namespace

TEST_F(GameSettingsTest, ReadsEveryListPlainOrScrambled) {
  for (bool scrambled : {false, true}) {
    SCOPED_TRACE(scrambled ? "scrambled" : "plain");
    GameDatContents c = DefaultGameDat();
    c.bytes[7] = 5;
    // A negative value shows that bytes are read as signed: stored unsigned, -4 would come back as
    // 252.
    c.bytes[33] = -4;
    c.strings[0] = "竜の旅";
    c.strings[8] = "体験版";
    c.values[15] = 250;
    c.values[18] = 300;
    c.scrambled = scrambled;
    c.seeds = {0x33, 0x81, 0xFE};
    c.block_entries = 3;
    ASSERT_EQ(LoadContents(c), 1);
    EXPECT_EQ(Game_Settings::Utf8Flag, 1);
    EXPECT_EQ(Game_Settings::GetByte(7), 5);
    EXPECT_EQ(Game_Settings::GetByte(33), -4);
    EXPECT_EQ(Game_Settings::GetString(0), "竜の旅");
    EXPECT_EQ(Game_Settings::GetString(8), "体験版");
    EXPECT_EQ(Game_Settings::GetValue(15), 250);
    EXPECT_EQ(Game_Settings::GetValue(16), 640);
    EXPECT_EQ(Game_Settings::GetValue(17), 480);
  }
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

TEST_F(GameSettingsTest, ShortListsLeaveLaterEntriesAlone) {
  // These three entries lie past the ends of the shortened lists below, so they show that Load
  // neither clears them nor puts defaults back.
  Game_Settings::SetByte(25, 0);
  Game_Settings::SetString(10, "kept");
  Game_Settings::SetValue(21, 77);
  GameDatContents c = DefaultGameDat();
  c.bytes.resize(20);
  // The last of the 20 stored bytes, so the test covers the edge: index 19 comes from the file,
  // while 25 and 26 keep what they held before.
  c.bytes[19] = 0;
  c.strings.resize(5);
  c.values.resize(19);
  ASSERT_EQ(LoadContents(c), 1);
  EXPECT_EQ(Game_Settings::GetByte(19), 0);
  EXPECT_EQ(Game_Settings::GetByte(25), 0);
  EXPECT_EQ(Game_Settings::GetByte(26), 1);  // default
  EXPECT_EQ(Game_Settings::GetString(10), "kept");
  EXPECT_EQ(Game_Settings::GetValue(21), 77);
  // Longer lists grow.
  c = DefaultGameDat();
  // Only the added entries get the 9, so reading index 39 proves the list grew to 40 and was
  // filled from the file.
  c.bytes.resize(40, 9);
  c.values.resize(30, 5);
  ASSERT_EQ(LoadContents(c), 1);
  EXPECT_EQ(Game_Settings::ByteCount(), 40);
  EXPECT_EQ(Game_Settings::GetByte(39), 9);
  EXPECT_EQ(Game_Settings::GetValue(29), 5);
}

TEST_F(GameSettingsTest, CodePageAndLanguage) {
  struct Case {
    int8_t selector, language;
    int code_page_row, language_index;
  };
  // A selector of 0 or below gives row 1. Row 1 keeps the language choice, while rows 2 and 3 give
  // language 1 whatever is stored: {3, 0} ends as row 3, language 1.
  const Case cases[] = {
      {0, 0, 1, 0},
      {0, 1, 1, 1},
      {1, 0, 1, 0},
      {-5, 0, 1, 0},
      {3, 0, 3, 1},
      {3, 1, 3, 1},
      {2, 0, 2, 1},
      // Only 0 and 1 are languages: other values fall to the nearer of them.
      {1, 5, 1, 1},
      {1, -3, 1, 0},
  };
  // The indexes are not reset between cases, so each load must set both itself: {1, 5} has to
  // bring the row back from the 2 left by the case before.
  for (const Case& c : cases) {
    // The casts matter: an int8_t would be streamed as a character, not as a number.
    SCOPED_TRACE(testing::Message() << int(c.selector) << "/" << int(c.language));
    GameDatContents g = DefaultGameDat();
    g.bytes[17] = c.selector;
    g.bytes[20] = c.language;
    ASSERT_EQ(LoadContents(g), 1);
    EXPECT_EQ(CodePageIndex, c.code_page_row);
    EXPECT_EQ(LanguageIndex, c.language_index);
  }
}

TEST_F(GameSettingsTest, CodePageStringsUseTheRowThisFileChooses) {
  struct Case {
    int8_t selector;
    const char* title;
  };
  const Case cases[] = {{2, "한국어 게임"}, {4, "简体游戏"}, {1, "日本のゲーム"}, {100, "日本のゲーム"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.selector));
    // Starting from row 1 each time means a Korean or Chinese title can only come out right if the
    // file's own byte 17 is applied before its strings are decoded.
    CodePageIndex = 1;
    GameDatContents g = DefaultGameDat();
    g.utf8 = false;
    g.bytes[17] = c.selector;
    g.code_page_row = c.selector;
    g.strings[0] = c.title;
    ASSERT_EQ(LoadContents(g), 1);
    EXPECT_EQ(Game_Settings::Utf8Flag, 0);
    EXPECT_EQ(Game_Settings::GetString(0), c.title);
  }
}

TEST_F(GameSettingsTest, ClampsAndScreenSize) {
  struct Case {
    const char* name;
    int8_t tile, free_size;
    int16_t width, height, speed;
    int want_width, want_height;
  };
  // With free_size set, width is held to 100..1920 and height to 100..1440. Without it the stored
  // size is ignored and the tile decides: 48 gives 20 x 48 = 960 by 15 x 48 = 720.
  const Case cases[] = {
      {"free size clamped", 32, 1, 2000, 50, 0, 1920, 100},
      {"free size kept", 32, 1, 800, 600, 3, 800, 600},
      {"free size clamped low and high", 32, 1, 99, 1441, -7, 100, 1440},
      {"tiles of 16", 16, 0, 1234, 999, 1, 320, 240},
      {"tiles of 48", 48, 0, 640, 480, 1, 960, 720},
      // Any other positive size still spans 20 x 15 of its tiles, past the clamps.
      {"tiles of 24", 24, 0, 640, 480, 1, 480, 360},
      {"tiles of 100", 100, 0, 640, 480, 1, 2000, 1500},
      // A size below 1 gives the screen of 32-pixel tiles, never a screen of no size.
      {"tile size 0", 0, 0, 640, 480, 1, 640, 480},
      {"tile size -16", -16, 0, 640, 480, 1, 640, 480},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameDatContents g = DefaultGameDat();
    g.bytes[0] = c.tile;
    g.bytes[21] = c.free_size;
    g.values[16] = c.width;
    g.values[17] = c.height;
    // Values 1 to 14 share a lower limit of 1: 0 and -7 both read back as 1, while 3 stays 3.
    for (int i = 1; i <= 14; ++i) g.values[i] = c.speed;
    ASSERT_EQ(LoadContents(g), 1);
    EXPECT_EQ(Game_Settings::GetValue(16), c.want_width);
    EXPECT_EQ(Game_Settings::GetValue(17), c.want_height);
    // The explicit int is needed, as std::max cannot deduce one type from an int and an int16_t.
    for (int i = 1; i <= 14; ++i) EXPECT_EQ(Game_Settings::GetValue(i), std::max<int>(1, c.speed));
  }
}

TEST_F(GameSettingsTest, CodePageDataTakesAnOldDataVersion) {
  struct Case {
    bool utf8;
    int16_t stored, read;
  };
  // Only files that are not UTF-8 are changed, and only from 10000 up: 9999 is kept, 10000 becomes
  // 229, and the same 10000 in a UTF-8 file stays.
  const Case cases[] = {
      {false, 10000, 229}, {false, 12000, 229}, {false, 9999, 9999}, {false, 220, 220}, {true, 10000, 10000}};
  for (const Case& c : cases) {
    GameDatContents g = DefaultGameDat();
    g.utf8 = c.utf8;
    g.values[15] = c.stored;
    ASSERT_EQ(LoadContents(g), 1);
    EXPECT_EQ(Game_Settings::GetValue(15), c.read) << c.utf8 << " " << c.stored;
  }
}

TEST_F(GameSettingsTest, NewerEditorVersionWarnsOnlyWhenAsked) {
  struct Case {
    int16_t version;
    bool show_errors;
    bool warns;
  };
  // The warning needs both a version above 313 and errors shown. The load succeeds in every case,
  // so a newer version is never a reason to refuse the file.
  const Case cases[] = {{314, true, true}, {313, true, false}, {-400, true, false}, {314, false, false}};
  for (const Case& c : cases) {
    GameDatContents g = DefaultGameDat();
    g.values[18] = c.version;
    ASSERT_EQ(LoadContents(g, c.show_errors), 1);
    auto boxes = platform::testing::TakeMessageBoxes();
    // Stops the test on a wrong count, because boxes[0] is read next and must exist.
    ASSERT_EQ(boxes.size(), c.warns ? 1u : 0u) << c.version;
    if (c.warns) {
      EXPECT_EQ(boxes[0].caption, "エラー");
      EXPECT_NE(boxes[0].text.find("ゲームデータのバージョン:3.14\r\nGame.exeのバージョン:3.13"),
                std::string::npos);
    }
  }
}

TEST_F(GameSettingsTest, FormatByte) {
  GameDatContents g = DefaultGameDat();
  g.format_byte = 0xC3;
  EXPECT_EQ(LoadContents(g), 1);

  g.format_byte = 0xC1;
  g.values[15] = 321;
  g.strings[0] = "read anyway";
  EXPECT_EQ(LoadContents(g), 0);
  // Everything before the format byte has been read all the same.
  EXPECT_EQ(Game_Settings::GetValue(15), 321);
  EXPECT_EQ(Game_Settings::GetString(0), "read anyway");
  // The load ran without errors shown, yet one report is expected: reports do not depend on that
  // flag.
  auto reports = TakeReportedErrorsForTest();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first, kDamagedLine);

  // One offset before the file, one about a billion bytes in, and the largest int32_t, where
  // adding even 1 would overflow.
  for (int32_t offset : {-5, 1 << 30, 0x7FFFFFFF}) {
    // Fresh contents drop the refused 0xC1 set above, so the offset alone must cause the failure.
    g = DefaultGameDat();
    g.format_offset = offset;
    EXPECT_EQ(LoadContents(g), 0);
    EXPECT_EQ(TakeReportedErrorsForTest().size(), 1u);
  }
}

TEST_F(GameSettingsTest, MissingFileShowsAMessageOnlyWhenAsked) {
  JapaneseMessages japanese;
  EXPECT_EQ(Game_Settings::Load(folder_ / "nowhere/Game.dat", false), 0);
  EXPECT_TRUE(platform::testing::TakeMessageBoxes().empty());
  EXPECT_EQ(Game_Settings::Load(folder_ / "nowhere/Game.dat", true), 0);
  auto boxes = platform::testing::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "読み込みエラー");
  EXPECT_EQ(boxes[0].buttons, platform::MessageBoxButtons::kOkCancel);
  // rfind with position 0 returns 0 only when the text begins with this string, so whatever
  // follows is left open. The "/" binds before the "+", so the path is joined first.
  EXPECT_EQ(boxes[0].text.rfind("基本情報データ " + folder_ / "nowhere/Game.dat" + " が見つかりません。", 0),
            0u);
}

TEST_F(GameSettingsTest, DamagedFilesAreReportedNeverRead) {
  const std::vector<uint8_t> whole = BuildGameDat(DefaultGameDat());
  // Every cut short file: a file that cannot be read to its end is told in a box when
  // errors are shown (at start-up), and in nothing otherwise; one cut just before the
  // format byte is taken for a damaged file, reported, and with errors shown also told
  // in a box, since reports are silent at start-up.
  for (bool show_errors : {true, false}) {
    // Runs from an empty file up to one two bytes short: for 100 bytes, sizes 0 to 98.
    for (size_t size = 0; size + 1 < whole.size(); ++size) {
      std::vector<uint8_t> cut = whole;
      testsupport::Truncate(cut, size);
      EXPECT_EQ(LoadBytes(cut, show_errors), 0) << size;
      // Both queues are emptied on every pass, or the counts would add up from one size to the
      // next.
      const size_t boxes = platform::testing::TakeMessageBoxes().size();
      const size_t reports = TakeReportedErrorsForTest().size();
      if (show_errors) {
        EXPECT_EQ(boxes, 1u) << size;
        EXPECT_LE(reports, 1u) << size;
      } else {
        EXPECT_EQ(boxes, 0u) << size;
        EXPECT_LE(reports, 1u) << size;
      }
    }
  }
  // Counts far beyond the file.
  testsupport::DataFileBody body;
  // A count of 2147483647 with a single byte behind it: the load must fail and return 0.
  body.Int32(0x7FFFFFFF).Byte(1);
  EXPECT_EQ(LoadBytes(testsupport::BuildDataFile(kGameDatHeader, body.bytes()), true), 0);
  testsupport::DataFileBody strings;
  // The leading 0 is an empty byte list, which lets the reader reach the huge string count.
  strings.Int32(0).Int32(0x40000000).String("a");
  EXPECT_EQ(LoadBytes(testsupport::BuildDataFile(kGameDatHeader, strings.bytes()), true), 0);
  testsupport::DataFileBody values;
  values.Int32(0).Int32(0).Int32(100).Int32(0).Int32(-1);
  EXPECT_EQ(LoadBytes(testsupport::BuildDataFile(kGameDatHeader, values.bytes()), true), 0);
  // Nothing was taken between the three loads, so one box from each makes three.
  const auto boxes = platform::testing::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].caption, "読み込みエラー");
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}
