/*
 * Loads pairs of database files, a .dat with types and items and a .project with definitions, and
 * checks both sound and damaged ones. SampleType and SampleDefinition describe matching records,
 * database_writer turns them into bytes, and Write puts both files under Data/, where
 * Game_Database::Load or LoadDatabases reads them. Outcomes are the return value, 1 for success
 * and 0 for failure, the records, and global side effects: message boxes, reported errors and exit
 * codes. The fixture clears that global state before each test.
 */
#include "data/database_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/data_folder.h"
#include "base/error_report.h"
#include "base/text_encoding.h"
#include "current_temp_folder.h"
#include "data/database.h"
#include "japanese_messages.h"
#include "platform/testing.h"
#include "support/database_writer.h"

namespace {

using database_writer::StoredDefinition;
using database_writer::StoredItem;
using database_writer::StoredType;
using testsupport::DataFileOptions;

// Both exit handlers are replaced, so a load that would end the program only adds its code to
// exit_codes and returns to the test. They share one list, which therefore does not tell which
// handler was called.
class DatabaseFilesTest : public ::testing::Test {
 protected:
  JapaneseMessages japanese_;
  void SetUp() override {
    DataFolder = "Data/";
    CodePageIndex = 1;
    // The handlers capture this, so TearDown has to clear them before the fixture object is
    // destroyed.
    SetDatabaseExitHandler([this](int code) { exit_codes.push_back(code); });
    SetDataFileExitHandler([this](int code) { exit_codes.push_back(code); });
    platform::testing::TakeMessageBoxes();
    TakeReportedErrorsForTest();
    UserDatabase = Game_Database();
    SystemDatabase = Game_Database();
    ChangeableDatabase = Game_Database();
  }
  void TearDown() override {
    SetDatabaseExitHandler(nullptr);
    SetDataFileExitHandler(nullptr);
    TakeReportedErrorsForTest();
  }

  void Write(const std::string& base, const std::vector<uint8_t>& dat, const std::vector<uint8_t>& project) {
    ASSERT_TRUE(database_writer::WriteDatabaseFiles(folder / "Data/", base, dat, project));
  }

  CurrentTempFolder folder;
  std::vector<int> exit_codes;
};

// A type with an integer and two string fields, in the stored form asked for.
StoredType SampleType(int32_t marker, int32_t mode, bool utf8) {
  auto text = [&](const std::string& s) { return utf8 ? s : testsupport::CodePageBytes(s); };
  StoredType type;
  type.marker = marker;
  type.data_name_mode = mode;
  type.field_codes = {2000, 1000, 2001};
  // A marker of zero or more is the field count itself, so it has to match the three codes above.
  // Negative markers pick one of the marked forms and stay as given.
  if (marker >= 0) type.marker = 3;
  // Integers and strings are stored apart, each in field order. Field 1 is the only integer, so in
  // item 1 field 0 is "a", field 1 is 123456 and field 2 is the second string, which GetString(0,
  // 1, 2) returns.
  type.items = {{{-7}, {text("勇者"), text("")}}, {{123456}, {text("a"), text("剣")}}};
  return type;
}

StoredDefinition SampleDefinition(bool utf8) {
  auto text = [&](const std::string& s) { return utf8 ? s : testsupport::CodePageBytes(s); };
  StoredDefinition def;
  def.type_name = text("主人公");
  def.field_names = {text("名前"), "HP", "note"};
  def.data_names = {"d0", "d1"};
  def.second_text = "memo";
  def.field_flags = {1, 2, 3};
  def.field_texts = {"t0", "t1", "t2"};
  def.field_value_names = {{"x", "y"}, {}, {}};
  def.field_values = {{5, 6}, {}, {}};
  def.field_defaults = {0, 50, 0};
  return def;
}

TEST_F(DatabaseFilesTest, LoadsEveryStoredFormVersionAndEncoding) {
  struct Case {
    const char* name;
    int32_t marker, mode;
    // What the loaded type reports. A plain field count of 3 carries no marker, so it comes back
    // as -2; the negative markers come back unchanged.
    int32_t want_marker, want_mode;
    uint8_t version;
    bool utf8, scrambled;
  };
  const Case cases[] = {
      {"field count form, plain UTF-8", 3, 0, -2, 0, 0xC2, true, false},
      {"older marked form, scrambled", -1, 0, -1, 0, 0xC1, true, true},
      {"form with a data-name mode, code page", -2, 20003, -2, 20003, 0xC2, false, true},
      {"short definitions after a 0xC0 file", -5, 1, -5, 1, 0xC0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataFileOptions options;
    options.seeds = {12, 34, 56};
    options.scrambled = c.scrambled;
    options.utf8 = c.utf8;
    // Only version 0xC0 goes with the short definitions. They still give the type name, field
    // names and second_text, but no flags, texts, values or defaults, so the loader has to fill
    // those in, one entry per field.
    bool extended = c.version != 0xC0;
    Write("BasicData/DataBase",
          database_writer::DatFile({SampleType(c.marker, c.mode, c.utf8)}, options, c.version),
          database_writer::ProjectFile({SampleDefinition(c.utf8)}, extended));
    Game_Database db;
    ASSERT_EQ(db.Load("BasicData/DataBase"), 1);
    EXPECT_EQ(DatabaseFormatVersion, c.version);
    ASSERT_EQ(db.types.size(), 1u);
    const Game_DatabaseType& type = db.types[0];
    EXPECT_EQ(type.field_codes, (std::vector<int32_t>{2000, 1000, 2001}));
    EXPECT_EQ(type.stored_marker, c.want_marker);
    EXPECT_EQ(type.data_name_mode, c.want_mode);
    ASSERT_EQ(type.items.size(), 2u);
    EXPECT_EQ(type.items[1].ints, std::vector<int32_t>{123456});
    EXPECT_EQ(type.items[0].strings, (std::vector<std::string>{"勇者", ""}));
    EXPECT_EQ(db.GetString(0, 1, 2), "剣");

    ASSERT_EQ(db.definitions.size(), 1u);
    const Game_DatabaseTypeDef& def = db.definitions[0];
    EXPECT_EQ(def.type_name, "主人公");
    EXPECT_EQ(def.field_names[0], "名前");
    EXPECT_EQ(def.second_text, "memo");
    ASSERT_EQ(def.field_defaults.size(), 3u);
    ASSERT_EQ(def.field_texts.size(), 3u);
    if (extended) {
      EXPECT_EQ(def.field_flags[2], 3);
      EXPECT_EQ(def.field_texts[1], "t1");
      EXPECT_EQ(def.field_value_names[0], (std::vector<std::string>{"x", "y"}));
      EXPECT_EQ(def.field_values[0], (std::vector<int32_t>{5, 6}));
      EXPECT_EQ(def.field_defaults[1], 50);
    } else {
      EXPECT_EQ(def.field_flags[0], 0);
      EXPECT_EQ(def.field_texts[1], "");
      EXPECT_TRUE(def.field_values[0].empty());
      EXPECT_EQ(def.field_defaults[1], 0);
    }
  }
  EXPECT_TRUE(platform::testing::TakeMessageBoxes().empty());
}

// The version is checked before the type list is replaced, so the two types put in beforehand
// survive the failed load.
TEST_F(DatabaseFilesTest, WrongVersionByteFailsSilently) {
  Write("BasicData/DataBase", database_writer::DatFile({SampleType(-2, 0, true)}, {}, 0xC3),
        database_writer::ProjectFile({SampleDefinition(true)}));
  Game_Database db;
  db.types.resize(2);
  EXPECT_EQ(db.Load("BasicData/DataBase"), 0);
  // Constructing db set this to 0xC1, so the 0xC0 was written by the failed load.
  EXPECT_EQ(DatabaseFormatVersion, 0xC0);
  EXPECT_EQ(db.types.size(), 2u);
  EXPECT_TRUE(platform::testing::TakeMessageBoxes().empty());
}

// The end byte is checked only after the types are read, so the one type stays in db although Load
// returns 0, while definitions remain empty. Unlike a missing file, this shows a box without
// asking for an exit.
TEST_F(DatabaseFilesTest, WrongEndByteShowsTheDamagedFileBox) {
  Write("BasicData/DataBase", database_writer::DatFile({SampleType(-2, 0, true)}, {}, 0xC2, 0x11),
        database_writer::ProjectFile({SampleDefinition(true)}));
  Game_Database db;
  EXPECT_EQ(db.Load("BasicData/DataBase"), 0);
  EXPECT_EQ(db.types.size(), 1u);
  EXPECT_TRUE(db.definitions.empty());
  auto boxes = platform::testing::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "MsgBox");
  EXPECT_EQ(boxes[0].text,
            "データベースファイル\nBasicData/DataBaseが\n破損しているか、バージョンが古い可能性があります。");
  EXPECT_TRUE(exit_codes.empty());
}

TEST_F(DatabaseFilesTest, MissingFilesEndTheProgram) {
  Game_Database db;
  EXPECT_EQ(db.Load("BasicData/DataBase"), 0);
  Write("BasicData/SysDataBase", database_writer::DatFile({}), {});
  // Write creates both files, so the .project is removed again to reach the case where only the
  // .dat is there.
  std::filesystem::remove(folder / "Data/BasicData/SysDataBase.project");
  EXPECT_EQ(db.Load("BasicData/SysDataBase"), 0);
  EXPECT_EQ(exit_codes, (std::vector<int>{1, 1}));
  auto boxes = platform::testing::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, "読み込みエラー");
  EXPECT_EQ(boxes[0].text,
            "データベースファイル読み込みに失敗、強制終了します。\n\r\n\rData/BasicData/DataBase.dat\r\n"
            "のファイルがあるか確認してください");
  EXPECT_NE(boxes[1].text.find("Data/BasicData/SysDataBase.project"), std::string::npos);
}

TEST_F(DatabaseFilesTest, ChecksumMismatchRenamesTheFile) {
  DataFileOptions options;
  options.seeds = {1, 2, 3};
  std::vector<uint8_t> dat = database_writer::DatFile({SampleType(-2, 0, true)}, options);
  // One flipped bit is enough: the load fails, asks for exit code 1 and moves the file to a name
  // ending in .broken.
  dat[2] ^= 0x40;
  Write("BasicData/DataBase", dat, database_writer::ProjectFile({SampleDefinition(true)}));
  Game_Database db;
  EXPECT_EQ(db.Load("BasicData/DataBase"), 0);
  EXPECT_EQ(exit_codes, std::vector<int>{1});
  EXPECT_TRUE(std::filesystem::exists(folder / "Data/BasicData/DataBase.dat.broken"));
}

// Damaged files: cut short anywhere, or counts no file of that size could hold.
TEST_F(DatabaseFilesTest, DamagedFilesAreRefusedWithoutReadingPastThem) {
  std::vector<uint8_t> dat = database_writer::DatFile({SampleType(-2, 0, true), SampleType(3, 0, true)});
  std::vector<uint8_t> project =
      database_writer::ProjectFile({SampleDefinition(true), SampleDefinition(true)});
  for (size_t cut = 11; cut < dat.size(); cut += 3) {
    SCOPED_TRACE("dat cut at " + std::to_string(cut));
    std::vector<uint8_t> damaged(dat.begin(), dat.begin() + cut);
    Write("BasicData/DataBase", damaged, project);
    Game_Database db;
    EXPECT_EQ(db.Load("BasicData/DataBase"), 0);
  }
  for (size_t cut = 0; cut < project.size(); cut += 5) {
    SCOPED_TRACE("project cut at " + std::to_string(cut));
    Write("BasicData/DataBase", dat, std::vector<uint8_t>(project.begin(), project.begin() + cut));
    Game_Database db;
    EXPECT_EQ(db.Load("BasicData/DataBase"), 0);
  }
  database_writer::Bytes huge;
  huge.Int32(0x7FFFFFFF);  // definition count
  // The .dat is whole here, so the refusal comes from the count alone: 2147483647 definitions
  // claimed by a file of four bytes.
  Write("BasicData/DataBase", dat, huge.data);
  Game_Database db;
  EXPECT_EQ(db.Load("BasicData/DataBase"), 0);
  std::vector<uint8_t> big_items = database_writer::DatFile({});
  // version, count 1, v = 0 fields, item count 2^31-1 of zero-byte items
  database_writer::Bytes body;
  body.Byte(0xC2);
  body.Int32(1);
  body.Int32(0);
  body.Int32(0x7FFFFFFF);
  body.Byte(0xC2);
  // An item without fields takes no bytes, so comparing the count with the bytes left cannot
  // refuse it; the loader needs a limit of its own.
  Write("BasicData/DataBase", testsupport::BuildDataFile(kDatabaseFileHeader, body.data), project);
  EXPECT_EQ(db.Load("BasicData/DataBase"), 0);
  EXPECT_TRUE(exit_codes.empty());
}

// Entries past what a definition keeps must still be consumed, or the next definition would start
// at the wrong byte; the name "second" at the end proves it. Five texts and four defaults shrink
// to the three fields, and of 150 flags index 99 is the last one kept.
TEST_F(DatabaseFilesTest, OverlongDefinitionListsAreReadPastAndDropped) {
  StoredDefinition first = SampleDefinition(true);
  first.field_flags.assign(150, 9);  // more than the 100 flags a definition keeps
  first.field_texts = {"t0", "t1", "t2", "t3", "t4"};
  first.field_defaults = {1, 2, 3, 4};
  StoredDefinition second = SampleDefinition(true);
  second.type_name = "second";
  Write("BasicData/DataBase", database_writer::DatFile({SampleType(-2, 0, true), SampleType(-2, 0, true)}),
        database_writer::ProjectFile({first, second}));
  Game_Database db;
  ASSERT_EQ(db.Load("BasicData/DataBase"), 1);
  EXPECT_EQ(db.definitions[0].field_flags[99], 9);
  EXPECT_EQ(db.definitions[0].field_texts.size(), 3u);
  EXPECT_EQ(db.definitions[0].field_defaults, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(db.definitions[1].type_name, "second");
}

TEST_F(DatabaseFilesTest, LoadDatabasesGrowsTheSoundListsAndRemembersTheChangeableLayout) {
  StoredType five;
  five.field_codes = {2000};
  five.items.assign(5, StoredItem{{}, {"a"}});
  StoredType none;
  none.field_codes = {2000};
  Write("BasicData/SysDataBase", database_writer::DatFile({none, five, none}),
        database_writer::ProjectFile({{}, {}, {}}));
  Write("BasicData/DataBase", database_writer::DatFile({}), database_writer::ProjectFile({}));
  Write("BasicData/CDataBase", database_writer::DatFile({SampleType(-2, 0, true), none}),
        database_writer::ProjectFile({SampleDefinition(true), {}}));
  LoadDatabases(false);
  EXPECT_EQ(SystemDatabase.kind, Game_Database::kSystem);
  EXPECT_EQ(UserDatabase.kind, Game_Database::kUser);
  // An empty type counts as -1, as ChangeableItemCounts shows below, so both figures fit a growth
  // of ten: 5 + 10 = 15 and -1 + 10 = 9.
  EXPECT_EQ(SystemDatabase.GetDataCount(1), 15);
  EXPECT_EQ(SystemDatabase.GetDataCount(2), 9);
  auto reports = TakeReportedErrorsForTest();  // type 3 does not exist
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first, "このDBにタイプ3は存在しません、対象DBを間違えていないかご確認下さい");

  EXPECT_EQ(ChangeableDatabase.kind, Game_Database::kChangeable);
  // Each kind is the thousands digit of the field code: 2000, 1000, 2001 give 2, 1, 2.
  EXPECT_EQ(ChangeableFieldKinds, (std::vector<std::vector<int32_t>>{{2, 1, 2}, {2}}));
  // The second definition is empty, yet its defaults are sized to the type's one field.
  EXPECT_EQ(ChangeableFieldDefaults, (std::vector<std::vector<int32_t>>{{0, 50, 0}, {0}}));
  EXPECT_EQ(ChangeableItemCounts, (std::vector<int32_t>{2, -1}));

  // The file holds -7 here, so reading 999 after the second LoadDatabases shows the database was
  // not reloaded.
  ChangeableDatabase.SetInt(0, 0, 1, 999);
  LoadDatabases(true);  // keeps the changeable database
  EXPECT_EQ(ChangeableDatabase.GetInt(0, 0, 1), 999);
}

}  // namespace
