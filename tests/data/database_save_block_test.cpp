/*
 * Tests the part of a save that holds the changeable database: SaveChangeable writes it and
 * LoadChangeable reads it back through the global SaveStream. A test first calls WriteCurrentGame,
 * which puts the game's files on disk and loads them, then StartReading, which points SaveStream
 * at a block, and then loads into a new Game_Database. The saved types are matched against the
 * current game, so fields and types that an older save lacks are added with the definitions'
 * defaults. Blocks come either from SaveBlock or, for hand-made layouts, from database_writer.
 */
#include <gtest/gtest.h>

#include "base/data_folder.h"
#include "base/error_report.h"
#include "base/text_encoding.h"
#include "current_temp_folder.h"
#include "data/database.h"
#include "data/database_csv.h"
#include "data/database_files.h"
#include "data/game_data_file_stream.h"
#include "data/game_save_stream.h"
#include "japanese_messages.h"
#include "platform/testing.h"
#include "support/database_writer.h"

namespace {

using database_writer::StoredDefinition;
using database_writer::StoredItem;
using database_writer::StoredType;

class DatabaseSaveBlockTest : public ::testing::Test {
 protected:
  JapaneseMessages japanese_;
  void SetUp() override {
    DataFolder = "Data/";
    CodePageIndex = 1;
    SaveStream = Game_SaveStream();
    SetDatabaseExitHandler([](int) {});
    platform::testing::TakeMessageBoxes();
    TakeReportedErrorsForTest();
  }
  void TearDown() override {
    SetDatabaseExitHandler(nullptr);
    // SaveStream.buffer points into bytes_, so it is reset before the fixture and its bytes go
    // away.
    SaveStream = Game_SaveStream();
    ChangeableDatabase = Game_Database();
  }

  // The game as it is now: changeable type 0 with fields [int, int, string] and
  // defaults 4 and 5, type 1 with one integer field.
  void WriteCurrentGame(bool utf8 = true, uint8_t version = 0xC2) {
    auto text = [&](const std::string& s) { return utf8 ? s : testsupport::CodePageBytes(s); };
    StoredType t0;
    t0.field_codes = {1000, 1001, 2000};
    t0.items = {{{1, 2}, {text("x")}}};
    StoredType t1;
    t1.field_codes = {1000};
    t1.items = {{{9}, {}}};
    StoredDefinition d0;
    d0.type_name = text("名前");
    d0.field_names = {"a", "b", "c"};
    d0.data_names = {"d0"};
    d0.field_defaults = {4, 5, 0};
    StoredDefinition d1;
    d1.type_name = "second";
    d1.field_names = {"v"};
    d1.data_names = {"d0"};
    d1.field_defaults = {8};
    // The .project must use the short form exactly when the version is 0xC0, since the loader
    // picks the definition layout by that version.
    ASSERT_TRUE(database_writer::WriteDatabaseFiles(
        folder / "Data/", "BasicData/CDataBase", database_writer::DatFile({t0, t1}, {.utf8 = utf8}, version),
        database_writer::ProjectFile({d0, d1}, version != 0xC0)));
    ASSERT_TRUE(database_writer::WriteDatabaseFiles(folder / "Data/", "BasicData/SysDataBase",
                                                    database_writer::DatFile({}),
                                                    database_writer::ProjectFile({})));
    ASSERT_TRUE(database_writer::WriteDatabaseFiles(folder / "Data/", "BasicData/DataBase",
                                                    database_writer::DatFile({}),
                                                    database_writer::ProjectFile({})));
    // Needs all three file pairs on disk. It fills ChangeableDatabase and the remembered field
    // kinds and defaults that describe the current game.
    LoadDatabases(false);
    TakeReportedErrorsForTest();  // the missing sound-list types
  }

  void StartReading(std::vector<uint8_t> bytes, int16_t version = Game_SaveStream::kWriteFormatVersion,
                    bool utf8 = true) {
    // The stream keeps a plain pointer, so the bytes move into the fixture first and data() is
    // taken from there.
    bytes_ = std::move(bytes);
    SaveStream = Game_SaveStream();
    SaveStream.buffer = bytes_.data();
    SaveStream.size = static_cast<int32_t>(bytes_.size());
    SaveStream.format_version = version;
    SaveStream.text_is_utf8 = utf8 ? 1 : 0;
  }

  // Writes the block as the save file writer does: a sizing pass, then the real one.
  std::vector<uint8_t> SaveBlock(Game_Database& db) {
    std::vector<uint8_t> out;
    EXPECT_TRUE(WriteSaveStreamTwoPass([&] { db.SaveChangeable(); }, &out));
    // Checked before the caller builds another Game_Database, because its constructor also sets
    // the switch to 0 and would hide one left on.
    EXPECT_EQ(DatabaseStreamSwitch, 0);
    return out;
  }

  CurrentTempFolder folder;
  std::vector<uint8_t> bytes_;
};

TEST_F(DatabaseSaveBlockTest, SavedDatabaseComesBackEqual) {
  WriteCurrentGame();
  ChangeableDatabase.SetInt(0, 0, 1, -77);
  ChangeableDatabase.SetString(0, 0, 2, "変更");
  ChangeableDatabase.types[1].data_name_mode = 30000;
  // Grows type 1 from one item to three; the new items start at the default 8, which the last
  // check reads from item 2.
  ChangeableDatabase.ResizeType(1, 3);
  std::vector<uint8_t> block = SaveBlock(ChangeableDatabase);
  EXPECT_EQ(block[0], 'o');

  StartReading(block);
  Game_Database restored;
  ASSERT_TRUE(restored.LoadChangeable());
  // The load must use up exactly the block, or whatever follows it in a save would be read from
  // the wrong place.
  EXPECT_EQ(SaveStream.position, static_cast<int32_t>(block.size()));
  ASSERT_EQ(restored.types.size(), 2u);
  for (size_t t = 0; t < 2; ++t) {
    EXPECT_EQ(restored.types[t].field_codes, ChangeableDatabase.types[t].field_codes);
    EXPECT_EQ(restored.types[t].data_name_mode, ChangeableDatabase.types[t].data_name_mode);
    ASSERT_EQ(restored.types[t].items.size(), ChangeableDatabase.types[t].items.size());
    for (size_t d = 0; d < restored.types[t].items.size(); ++d) {
      EXPECT_EQ(restored.types[t].items[d].ints, ChangeableDatabase.types[t].items[d].ints);
      EXPECT_EQ(restored.types[t].items[d].strings, ChangeableDatabase.types[t].items[d].strings);
    }
  }
  // Type names come from the game's definition files: the blocks that ChangeableSaveBlock builds
  // are made from types alone.
  EXPECT_EQ(restored.GetTypeName(0), "名前");
  EXPECT_EQ(restored.GetInt(1, 2, 0), 8);
}

// Saves of older versions keep code-page text; the text comes back as UTF-8.
TEST_F(DatabaseSaveBlockTest, FormatVersionsAndTextEncodings) {
  WriteCurrentGame();
  struct Case {
    int16_t version;
    bool utf8;
  };
  for (Case c : {Case{139, true}, Case{130, false}, Case{110, false}}) {
    SCOPED_TRACE(c.version);
    StoredType t0;
    t0.field_codes = {1000, 1001, 2000};
    // Only the save's text changes encoding; the game files stay UTF-8, so the two must be handled
    // apart.
    std::string text = c.utf8 ? "魔法" : testsupport::CodePageBytes("魔法");
    t0.items = {{{3, 4}, {text}}};
    StoredType t1;
    t1.field_codes = {1000};
    t1.items = {{{1}, {}}};
    StartReading(database_writer::ChangeableSaveBlock({t0, t1}), c.version, c.utf8);
    Game_Database restored;
    ASSERT_TRUE(restored.LoadChangeable());
    EXPECT_EQ(restored.GetString(0, 0, 2), "魔法");
    EXPECT_EQ(restored.GetInt(0, 0, 1), 4);
  }
}

TEST_F(DatabaseSaveBlockTest, OlderSaveGainsTheFieldsAddedSince) {
  WriteCurrentGame();
  StoredType t0;  // saved when type 0 had only its first integer field
  t0.field_codes = {1000};
  t0.items = {{{11}, {}}, {{12}, {}}};
  StoredType t1;
  t1.field_codes = {1000};
  t1.items = {{{1}, {}}};
  StartReading(database_writer::ChangeableSaveBlock({t0, t1}));
  Game_Database restored;
  ASSERT_TRUE(restored.LoadChangeable());
  EXPECT_EQ(restored.types[0].field_codes, (std::vector<int32_t>{1000, 1001, 2000}));
  for (int d = 0; d < 2; ++d) {
    EXPECT_EQ(restored.GetInt(0, d, 0), 11 + d);
    // Field 1 is new, so it takes the default 5, while field 0 keeps the saved 11 and 12 instead
    // of its default 4.
    EXPECT_EQ(restored.GetInt(0, d, 1), 5);
    EXPECT_EQ(restored.GetString(0, d, 2), "");
  }
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

// The type a save lacks is built with the current fields, so that its integer
// values start at the definition's defaults in the right places.
TEST_F(DatabaseSaveBlockTest, OlderSaveGainsTheTypesAddedSince) {
  WriteCurrentGame();
  StoredType t0;
  t0.field_codes = {1000, 1001, 2000};
  t0.items = {{{1, 2}, {"x"}}};
  StartReading(database_writer::ChangeableSaveBlock({t0}));
  Game_Database restored;
  ASSERT_TRUE(restored.LoadChangeable());
  ASSERT_EQ(restored.types.size(), 2u);
  EXPECT_EQ(restored.types[1].field_codes, std::vector<int32_t>{1000});
  EXPECT_EQ(restored.GetDataCount(1), 1);
  // The current game's own item holds 9, so 8 shows that the added type starts from the default,
  // not from that item.
  EXPECT_EQ(restored.GetInt(1, 0, 0), 8);
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

TEST_F(DatabaseSaveBlockTest, SaveWithoutTypesStaysEmpty) {
  WriteCurrentGame();
  StartReading(database_writer::ChangeableSaveBlock({}));
  Game_Database restored;
  ASSERT_TRUE(restored.LoadChangeable());
  // A save with no types at all is left alone, although the current game has two; one saved type
  // would have gained the other.
  EXPECT_TRUE(restored.types.empty());
}

TEST_F(DatabaseSaveBlockTest, ShortBlocksFail) {
  WriteCurrentGame();
  StoredType t0;
  t0.field_codes = {1000, 2000};
  t0.items = {{{1}, {"abc"}}};
  std::vector<uint8_t> block = database_writer::ChangeableSaveBlock({t0});
  // Tries each length short of the whole block, from nothing up to one byte missing, so the end
  // falls inside each stored value in turn.
  for (size_t cut = 0; cut < block.size(); ++cut) {
    SCOPED_TRACE(cut);
    StartReading(std::vector<uint8_t>(block.begin(), block.begin() + cut));
    Game_Database restored;
    EXPECT_FALSE(restored.LoadChangeable());
    EXPECT_EQ(SaveStream.overrun, 1);
    // The switch must be 0 after a failed load as well as after a good save.
    EXPECT_EQ(DatabaseStreamSwitch, 0);
  }
  database_writer::Bytes huge;  // a type count no save could hold
  huge.Byte('o');
  huge.Int32(0x7FFFFFFF);
  StartReading(huge.data);
  Game_Database restored;
  EXPECT_FALSE(restored.LoadChangeable());
}

// A CSV import in between leaves the data-file stream's text flag at UTF-8; the
// definitions of a code-page game must still be read as code-page text.
TEST_F(DatabaseSaveBlockTest, DefinitionsAreReadWithTheEncodingOfTheChangeableDatabase) {
  WriteCurrentGame(/*utf8=*/false);
  Game_Database scratch;
  ParseDatabaseCsv("h\nplain utf-8 text\n", scratch, 0, 0, 0, false);
  // Guards the set-up: without the flag left at 1 the load below would prove nothing.
  ASSERT_EQ(DataFileStream.Utf8Flag(), 1);
  StartReading(SaveBlock(ChangeableDatabase));
  Game_Database restored;
  ASSERT_TRUE(restored.LoadChangeable());
  EXPECT_EQ(restored.GetTypeName(0), "名前");
}

// A game saved by the oldest tool stores short definitions. Building the snapshot's
// database resets the format version, yet they must still be read in their short form.
TEST_F(DatabaseSaveBlockTest, OldestGameReadsItsShortDefinitionsAfterASave) {
  WriteCurrentGame(/*utf8=*/true, /*version=*/0xC0);
  StartReading(SaveBlock(ChangeableDatabase));
  // This constructor already sets DatabaseFormatVersion to 0xC1, so the load cannot go by that
  // global to know the definitions are short.
  Game_Database restored;
  ASSERT_TRUE(restored.LoadChangeable());
  // The second definition is found only if the first was read at its right length.
  EXPECT_EQ(restored.GetTypeName(1), "second");
  EXPECT_EQ(restored.GetFieldName(0, 2), "c");
  EXPECT_TRUE(platform::testing::TakeMessageBoxes().empty());
}

}  // namespace
