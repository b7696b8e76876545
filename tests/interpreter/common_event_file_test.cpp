// The common-event table: "BasicData/CommonEvent.dat", single ".common" files, resizing
// and the name map.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/data_folder.h"
#include "catalogue/format_text.h"
#include "catalogue/localize.h"
#include "data/game_data_file_stream.h"
#include "interpreter/common_events.h"
#include "platform/files.h"
#include "platform/testing.h"
#include "support/common_event_writer.h"
#include "support/temp_folder.h"

namespace {

using testsupport::Command;
using testsupport::DataFileOptions;
using testsupport::StoredCommonEvent;

// Writes common-event files into a temporary folder, loads them into the global CommonEventTable
// and checks the records, the return value, the message boxes and the exit codes. The whole table
// loads through Load, which returns 1 or 0 and reports failures in a message box; single files
// load through LoadCommonEventSingle, which returns the number of records or -1 and shows none.
// The fixture starts each test with one default record and collects exit codes instead of letting
// them end the run. Message boxes pile up until TakeMessageBoxes removes them, so a test takes
// them after each load it wants to judge.
constexpr const char* kFile = "Data/BasicData/CommonEvent.dat";

StoredCommonEvent Named(const std::string& name, int32_t code = 101) {
  StoredCommonEvent r;
  r.name = name;
  // The text derives from the name, so a test can tell that a record's commands came along with
  // it. The closing command with code 0 ends the script.
  r.commands = {Command({code}, 0, {name + " text"}), Command({0})};
  return r;
}

std::vector<std::string> Names() {
  std::vector<std::string> names;
  for (const Game_CommonEvent& r : CommonEventTable) names.push_back(r.Name);
  return names;
}

class CommonEventFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::SetCurrentFolder(folder_.path()));
    CommonEventTable.assign(1, Game_CommonEvent());
    // Drops boxes left over from earlier, so that the counts in a test cover its own loads only.
    platform::testing::TakeMessageBoxes();
    SetDataFileExitHandler([this](int code) { exit_codes_.push_back(code); });
  }
  void TearDown() override {
    // The handler captures this fixture, so it has to be removed before the fixture is destroyed.
    SetDataFileExitHandler(nullptr);
    // Leaves the temporary folder before folder_ is destroyed. The old path was read when the
    // fixture was constructed, before SetUp changed it.
    platform::SetCurrentFolder(previous_folder_);
    CommonEventTable.assign(1, Game_CommonEvent());
    CommonEventNameMap.clear();
    platform::testing::TakeMessageBoxes();
  }

  void WriteFile(const std::string& relative, const std::vector<uint8_t>& bytes) {
    folder_.Write(relative, std::string(bytes.begin(), bytes.end()));
  }
  // The path is given without the data folder, which the loader puts in front; kFile spells out
  // the same place in full for writing.
  int Load() { return LoadCommonEventFile(CommonEventTable, kCommonEventFilePath, ""); }

  test_support::TempFolder folder_;
  std::string previous_folder_ = platform::GetCurrentFolder();
  std::vector<int> exit_codes_;
};

TEST_F(CommonEventFileTest, PlainScrambledAndCodePageFilesLoadAlike) {
  struct Case {
    const char* what;
    DataFileOptions options;
  };
  // The three option sets change how the file is stored, not what it says, so one set of
  // expectations serves them all.
  DataFileOptions plain;
  DataFileOptions scrambled;
  scrambled.scrambled = true;
  scrambled.seeds = {0x31, 0x77, 0xC5};
  DataFileOptions code_page;
  code_page.utf8 = false;
  code_page.seeds = {5, 0, 9};
  for (const Case& c : {Case{"plain", plain}, Case{"scrambled", scrambled}, Case{"code page", code_page}}) {
    SCOPED_TRACE(c.what);
    StoredCommonEvent second = Named("二つ目", 150);
    second.number = 99;  // replaced by the index
    WriteFile(kFile, testsupport::CommonEventFile({Named("最初"), second}, c.options));
    ASSERT_EQ(Load(), 1);
    ASSERT_EQ(Names(), (std::vector<std::string>{"最初", "二つ目"}));
    EXPECT_EQ(CommonEventTable[1].Number, 1);
    EXPECT_EQ(CommonEventTable[1].Commands[0].Ints[0], 150);
    EXPECT_EQ(CommonEventTable[1].Commands[0].Strings[0], "二つ目 text");
    EXPECT_EQ(CommonEventTable[1].Commands[1].Ints[0], Game_EventCommand::kEndCode);
    EXPECT_TRUE(platform::testing::TakeMessageBoxes().empty());
    EXPECT_TRUE(exit_codes_.empty());
  }
}

// A version or trailer of another value fails the load as a missing file does, with
// its load error; the known ones load without a word.
TEST_F(CommonEventFileTest, VersionAndTrailerBytesOfOtherValuesFailWithTheLoadError) {
  struct Case {
    uint8_t version, trailer;
    int result;
    size_t records;  // in the table afterwards
  };
  // A wrong version stops the load before the table is touched, so the single default record
  // stays. The trailer comes after the records, so a wrong one is noticed when both are already in
  // the table, and they remain there although the load returns 0.
  const Case cases[] = {
      {0x8F, 0x8F, 1, 2}, {0xC9, 0x90, 1, 2}, {0x91, 0x90, 0, 1}, {0xC9, 0x91, 0, 2}, {0x90, 0x00, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int{c.version} << " " << int{c.trailer});
    CommonEventTable.assign(1, Game_CommonEvent());
    WriteFile(kFile, testsupport::CommonEventFile({Named("a"), Named("b")}, {}, c.version, c.trailer));
    EXPECT_EQ(Load(), c.result);
    EXPECT_EQ(CommonEventTable.size(), c.records);
    const auto boxes = platform::testing::TakeMessageBoxes();
    if (c.result == 1) {
      EXPECT_TRUE(boxes.empty());
    } else {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].caption, Localize("読み込みエラー"));
      EXPECT_EQ(boxes[0].text, Localize("コモンイベントデータの読み込みに失敗しました"));
    }
  }
}

TEST_F(CommonEventFileTest, MissingFileShowsTheReadErrorAndKeepsTheTable) {
  // Starts from an empty table to show that even a failed load leaves record 0 behind, which other
  // code can then index.
  CommonEventTable.clear();
  EXPECT_EQ(Load(), 0);
  const auto boxes = platform::testing::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, Localize("読み込みエラー"));
  EXPECT_EQ(boxes[0].text, Localize("コモンイベントデータの読み込みに失敗しました"));
  EXPECT_EQ(CommonEventTable.size(), 1u);
}

TEST_F(CommonEventFileTest, DamagedRecordNamesTheFileAndKeepsEarlierRecords) {
  StoredCommonEvent broken = Named("broken");
  // Damages the second of three records, so the table can show both what happens before the damage
  // and what happens after it.
  broken.section_bytes[0] = 0;
  WriteFile(kFile, testsupport::CommonEventFile({Named("a"), broken, Named("c")}));
  EXPECT_EQ(Load(), 0);
  const auto boxes = platform::testing::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Error");
  EXPECT_TRUE(boxes[0].system_modal);
  EXPECT_EQ(boxes[0].text, FormatText(Localize("コモンイベントファイル \"%s\"が破損しています。"),
                                      DataFolder + kCommonEventFilePath));
  // The damaged record stays, with a script that ends at once; nothing is built for
  // the records after it.
  ASSERT_EQ(CommonEventTable.size(), 2u);
  EXPECT_EQ(CommonEventTable[0].Name, "a");
  EXPECT_EQ(CommonEventTable[1].Number, 1);
  EXPECT_EQ(CommonEventTable[1].Commands.back().Ints[0], Game_EventCommand::kEndCode);
}

TEST_F(CommonEventFileTest, RecordCountsDecideTheTableSize) {
  // No records still leaves record 0 to index.
  WriteFile(kFile, testsupport::CommonEventFile({}));
  EXPECT_EQ(Load(), 1);
  ASSERT_EQ(CommonEventTable.size(), 1u);
  EXPECT_EQ(CommonEventTable[0].Name, "");

  // A count the file cannot hold, or a negative one, changes nothing.
  CommonEventTable.assign(2, Game_CommonEvent());
  CommonEventTable[1].Name = "kept";
  // The last argument replaces the stored count, while version and trailer keep valid values, so
  // the count alone makes the load fail. It has to be checked before the table is resized, or
  // "kept" would be lost.
  for (int32_t count : {100000000, -1}) {
    SCOPED_TRACE(count);
    WriteFile(kFile, testsupport::CommonEventFile({Named("a")}, {}, 0x90, 0x90, count));
    EXPECT_EQ(Load(), 0);
    EXPECT_EQ(platform::testing::TakeMessageBoxes().size(), 1u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"", "kept"}));
  }
}

TEST_F(CommonEventFileTest, WrongChecksumHandlesTheFileAsDamaged) {
  DataFileOptions options;
  options.seeds = {1, 2, 3};
  std::vector<uint8_t> file = testsupport::CommonEventFile({Named("a")}, options);
  // Flipping one bit makes the stored checksum differ from the right one, whatever that is.
  file[2] ^= 0x40;  // the stored checksum
  WriteFile(kFile, file);
  EXPECT_EQ(Load(), 0);
  // Damage of this kind asks the program to exit with code 1, once, and leaves a file with
  // ".broken" added to its name.
  EXPECT_EQ(exit_codes_, std::vector<int>{1});
  EXPECT_TRUE(platform::FileExists(folder_ / (std::string(kFile) + ".broken")));
}

TEST_F(CommonEventFileTest, ReloadedRecordsCarryNothingOfTheirPredecessors) {
  CommonEventTable.assign(2, Game_CommonEvent());
  CommonEventTable[0].ReturnSlot = 5;
  CommonEventTable[0].SlotTexts[3] = "stale";
  StoredCommonEvent short_record = Named("short");
  // With a single section the record has no data for the later fields. They must come out as
  // defaults, -1 and an empty text, and not as the 5 and "stale" set above.
  short_record.sections = 1;
  WriteFile(kFile, testsupport::CommonEventFile({short_record}));
  ASSERT_EQ(Load(), 1);
  ASSERT_EQ(CommonEventTable.size(), 1u);
  EXPECT_EQ(CommonEventTable[0].ReturnSlot, -1);
  EXPECT_EQ(CommonEventTable[0].SlotTexts[3], "");
}

TEST_F(CommonEventFileTest, ResizingKeepsRecordsAndNumbersThemAll) {
  CommonEventTable.assign(3, Game_CommonEvent());
  CommonEventTable[1].Name = "one";
  CommonEventTable[2].Number = 40;
  ResizeCommonEventTable(5);
  ASSERT_EQ(CommonEventTable.size(), 5u);
  EXPECT_EQ(CommonEventTable[1].Name, "one");
  // Old records are numbered again as well as new ones: record 2 had the number 40 and now has 2.
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(CommonEventTable[static_cast<size_t>(i)].Number, i);
  ResizeCommonEventTable(2);
  EXPECT_EQ(Names(), (std::vector<std::string>{"", "one"}));
}

TEST_F(CommonEventFileTest, NameMapSkipsEmptyNamesAndTheLastOfOneNameWins) {
  WriteFile(kFile, testsupport::CommonEventFile({Named("same"), Named(""), Named("other"), Named("same")}));
  ASSERT_EQ(Load(), 1);
  // An entry that matches no record shows that the map is emptied before it is filled. "same"
  // stands at 0 and 3, and the later index stays.
  CommonEventNameMap["stale"] = 9;
  RebuildCommonEventNameMap();
  EXPECT_EQ(CommonEventNameMap, (std::map<std::string, int32_t>{{"same", 3}, {"other", 2}}));
}

TEST_F(CommonEventFileTest, SingleFilesGrowTheTableFromTheirFirstNumber) {
  CommonEventTable.assign(30, Game_CommonEvent());
  CommonEventTable[29].Name = "kept";
  WriteFile("Data/extra.common", testsupport::CommonEventSingleFile({Named("x"), Named("y")}, false));
  // Two records from number 40 on need 42 places. The gap from 30 to 39 is filled with unnamed
  // records that already carry their own numbers.
  EXPECT_EQ(LoadCommonEventSingle("extra.common", 40), 2);
  ASSERT_EQ(CommonEventTable.size(), 42u);
  EXPECT_EQ(CommonEventTable[29].Name, "kept");
  for (int32_t i = 30; i < 40; ++i) {
    EXPECT_EQ(CommonEventTable[static_cast<size_t>(i)].Number, i);
    EXPECT_EQ(CommonEventTable[static_cast<size_t>(i)].Name, "");
  }
  EXPECT_EQ(CommonEventTable[40].Name, "x");
  EXPECT_EQ(CommonEventTable[41].Number, 41);
  EXPECT_EQ(CommonEventTable[41].Commands[0].Strings[0], "y text");

  // Inside the table the records replace what is there.
  EXPECT_EQ(LoadCommonEventSingle("extra.common", 29), 2);
  EXPECT_EQ(CommonEventTable.size(), 42u);
  EXPECT_EQ(CommonEventTable[29].Name, "x");
  EXPECT_EQ(CommonEventTable[30].Number, 30);
}

TEST_F(CommonEventFileTest, UnreadableSingleFilesChangeNothing) {
  StoredCommonEvent broken = Named("broken");
  // A record without any command cannot be loaded. The good record before it must not reach the
  // table either: a single file is taken whole or not at all.
  broken.commands.clear();
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"text form", testsupport::CommonEventSingleFile({Named("x")}, true, 0x030C386E)},
      {"failed record", testsupport::CommonEventSingleFile({Named("x"), broken})},
      {"count beyond the file", testsupport::CommonEventSingleFile({Named("x")}, true, std::nullopt, 1000)},
      {"short", {0x6D, 0x38}},
  };
  CommonEventTable.assign(3, Game_CommonEvent());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("Data/bad.common", c.bytes);
    EXPECT_EQ(LoadCommonEventSingle("bad.common", 1), -1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"", "", ""}));
  }
  EXPECT_EQ(LoadCommonEventSingle("missing.common", 1), -1);
  EXPECT_EQ(LoadCommonEventSingle("bad.common", -1), -1);
  // None of these failures shows a message; the caller learns of them from the -1 alone.
  EXPECT_TRUE(platform::testing::TakeMessageBoxes().empty());
}

}  // namespace
