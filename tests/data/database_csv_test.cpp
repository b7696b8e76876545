/*
 * Checks that database items survive the trip to CSV text and back, and that the reader copes with
 * loosely written input. BuildDatabaseCsvText writes a byte-order mark, a header of field names
 * and one row per item; ParseDatabaseCsv skips the header and fills items from a given number on.
 * The reader has a counting pass and a storing pass, which must agree on the number of rows. Each
 * test gets a fresh fixture database whose type 0 has an int, a text and an int field.
 */
#include "data/database_csv.h"

#include <gtest/gtest.h>

#include <fstream>

#include "base/error_report.h"
#include "base/event_location.h"
#include "base/text_encoding.h"
#include "current_temp_folder.h"
#include "data/database.h"
#include "data/database_builders.h"
#include "japanese_messages.h"
#include "support/data_file_writer.h"

namespace {

using database_test::AddType;

class DatabaseCsvTest : public ::testing::Test {
 protected:
  JapaneseMessages japanese_;
  void SetUp() override {
    CodePageIndex = 1;
    TakeReportedErrorsForTest();
    AddType(db, {1000, 2000, 1001}, 4);
  }
  void TearDown() override { TakeReportedErrorsForTest(); }

  // Rows go to type 0 from item 0 on. A limit m of 0 means no limit, and the last argument decides
  // whether values are stored or rows just counted.
  int Store(std::string_view text, int m = 0) { return ParseDatabaseCsv(text, db, 0, 0, m, true); }
  int Count(std::string_view text, int m = 0) { return ParseDatabaseCsv(text, db, 0, 0, m, false); }

  Game_Database db;
};

TEST_F(DatabaseCsvTest, ExportWritesTheFixedDialect) {
  Game_Database small;
  AddType(small, {1000, 2000}, 1);
  small.SetInt(0, 0, 0, 5);
  small.SetString(0, 0, 1, "ab");
  std::string text;
  BuildDatabaseCsvText(&text, small, 0, 0, 1);
  EXPECT_EQ(text, "\xEF\xBB\xBF\"f0\",\"f1\",\r\n5,\"ab\",\r\n");

  // Quotes are doubled; an escape sequence is written whole even when its
  // argument bytes hold a quote.
  small.SetInt(0, 0, 0, -3);
  // The second byte is one less than the size of the sequence: 3 for these four bytes. The third
  // byte is a quote that must not be doubled, unlike those in the text before it.
  const std::string sequence("\x01\x03\x22!", 4);
  small.SetString(0, 0, 1, "say \"hi\"" + sequence);
  small.definitions[0].field_names[1] = "a\"b";
  text.clear();
  BuildDatabaseCsvText(&text, small, 0, 0, 1);
  EXPECT_EQ(text, "\xEF\xBB\xBF\"f0\",\"a\"\"b\",\r\n-3,\"say \"\"hi\"\"" + sequence + "\",\r\n");
}

TEST_F(DatabaseCsvTest, ImportReadsQuotedAndLooseFields) {
  struct Case {
    const char* name;
    std::string text;
    int rows;
    int32_t i0;
    std::string s1;
    int32_t i2;
  };
  const Case cases[] = {
      {"exported form", "h\r\n7,\"abc\",8,\r\n", 1, 7, "abc", 8},
      {"doubled quotes", "h\n1,\"a\"\"b\",2\n", 1, 1, "a\"b", 2},
      {"line end inside quotes", "h\n1,\"x\r\ny\",2\n", 1, 1, "x\r\ny", 2},
      {"LF alone inside quotes", "h\n1,\"x\ny\",2\n", 1, 1, "x\r\ny", 2},
      {"stray quote in a loose field", "h\n1,x\"y,2\n", 1, 1, "xy", 2},
      {"text after a closing quote", "h\n1,\"a\"zz,2\n", 1, 1, "a", 2},
      {"number text", "h\n  -12abc,s,+4\n", 1, -12, "s", 4},
      {"quoted numbers after blanks and a line end", "h\n\"\n5\",s,\"\t\v7\"\n", 1, 5, "s", 7},
      {"empty number, trailing comma", "h\n,s,\n", 1, 0, "s", 99},
      {"extra fields dropped", "h\n1,s,2,3,4,5\n", 1, 1, "s", 2},
      {"missing fields unchanged", "h\n1\n", 1, 1, "keep", 99},
      {"byte-order mark", "\xEF\xBB\xBFh\n3,\"é\",4\n", 1, 3, "é", 4},
      {"last row without line end", "h\n1,s,2", 1, 1, "s", 2},
      {"last row ends after a quote", "h\n1,\"s\"", 1, 1, "s", 99},
      {"no header line end", "h,1,2", 0, 0, "keep", 99},
      {"stops at a NUL", std::string("h\n1,a,2\n\0\n5,b,6\n", 16), 1, 1, "a", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Known values go in first, so "keep" and 99 still standing afterwards show that a short row
    // left those fields alone.
    db.SetInt(0, 0, 0, 0);
    db.SetString(0, 0, 1, "keep");
    db.SetInt(0, 0, 2, 99);
    EXPECT_EQ(Store(c.text), c.rows);
    EXPECT_EQ(db.GetInt(0, 0, 0), c.i0);
    EXPECT_EQ(db.GetString(0, 0, 1), c.s1);
    EXPECT_EQ(db.GetInt(0, 0, 2), c.i2);
    EXPECT_EQ(Count(c.text), c.rows);
  }
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

TEST_F(DatabaseCsvTest, CodePageTextIsConverted) {
  std::string text = "h\n1," + testsupport::CodePageBytes("回復薬") + ",2\n";
  // Makes sure the bytes really need converting; text that passed as UTF-8 would not test the code
  // page at all.
  ASSERT_FALSE(IsValidUtf8(text));
  EXPECT_EQ(Store(text), 1);
  EXPECT_EQ(db.GetString(0, 0, 1), "回復薬");
}

TEST_F(DatabaseCsvTest, RowsAreCountedAndLimited) {
  EXPECT_EQ(Count("h\n1,2\n1,2\n1,2\n"), 3);
  EXPECT_EQ(Count("h\n1,2\n1,2\n1,2"), 3);
  // The limit of 2 leaves out the third row, so item 2 keeps its 0.
  EXPECT_EQ(Store("h\n1,a,1\n2,b,2\n3,c,3\n", 2), 2);
  EXPECT_EQ(db.GetInt(0, 1, 0), 2);
  EXPECT_EQ(db.GetInt(0, 2, 0), 0);
  // Both passes agree also where a quote stands inside a loose field.
  const std::string loose = "h\nx\"y,1\nz,2\n";
  // If the quote inside x"y opened a quoted part, the comma and line ends after it would be
  // swallowed and fewer rows counted.
  EXPECT_EQ(Count(loose), 2);
  EXPECT_EQ(Store(loose), 2);
  EXPECT_EQ(db.GetString(0, 0, 1), "1");
  EXPECT_EQ(db.GetString(0, 1, 1), "2");
}

TEST_F(DatabaseCsvTest, EscapeSequencesAreCopiedWhole) {
  // A sequence whose argument bytes hold a comma and a quote stays one field.
  std::string seq("\x01\x04\x05,\"", 5);
  EXPECT_EQ(Store("h\n1," + seq + "x,2\n"), 1);
  EXPECT_EQ(db.GetString(0, 0, 1), seq + "x");
  // A damaged length byte runs to the end of the text and no further.
  EXPECT_EQ(Store("\xEF\xBB\xBFh\n1,\x01\xF0zz"), 1);
  // The length byte 0xF0 claims 240 bytes where two follow. These bytes are not valid UTF-8
  // either; the byte-order mark keeps them from being converted as code page text.
  EXPECT_EQ(db.GetString(0, 0, 1), std::string("\x01\xF0zz", 4));
}

TEST_F(DatabaseCsvTest, ExportThenImportGivesTheSameValues) {
  // Written as a subtraction because 2147483648 does not fit an int, so the lowest value has no
  // direct literal.
  db.SetInt(0, 1, 0, -2147483647 - 1);
  db.SetString(0, 1, 1, "名前, \"quoted\"\r\nnext line \x01\x03\x22 end");
  db.SetInt(0, 1, 2, 2147483647);
  db.SetString(0, 2, 1, "");
  db.SetInt(0, 3, 0, 42);
  std::string text;
  BuildDatabaseCsvText(&text, db, 0, 1, 3);

  Game_Database copy;
  AddType(copy, {1000, 2000, 1001}, 4);
  EXPECT_EQ(ParseDatabaseCsv(text, copy, 0, 1, 0, false), 3);
  EXPECT_EQ(ParseDatabaseCsv(text, copy, 0, 1, 0, true), 3);
  for (int d = 1; d < 4; ++d) {
    EXPECT_EQ(copy.types[0].items[d].ints, db.types[0].items[d].ints);
    EXPECT_EQ(copy.types[0].items[d].strings, db.types[0].items[d].strings);
  }
}

// More fields than the hundred the stored field kinds once held, and no definition
// to name them: the header is still written and the values still come back.
TEST_F(DatabaseCsvTest, WideTypeWithoutDefinition) {
  Game_Database wide;
  Game_DatabaseType type;
  type.field_codes.clear();
  // Even fields are ints and odd ones texts, 60 of each: field 118 has code 1059 and field 119
  // code 2059.
  for (int f = 0; f < 120; ++f) type.field_codes.push_back(f % 2 ? 2000 + f / 2 : 1000 + f / 2);
  type.SizeItemValues(type.items[0]);
  wide.types.push_back(type);
  wide.SetInt(0, 0, 118, 77);
  wide.SetString(0, 0, 119, "last");
  std::string text;
  BuildDatabaseCsvText(&text, wide, 0, 0, 1);
  EXPECT_EQ(text.rfind("\xEF\xBB\xBF\"×NoData\",", 0), 0u);

  Game_Database copy = wide;
  // The copy already holds the values, so the last two are wiped to prove that they come from the
  // text.
  copy.SetInt(0, 0, 118, 0);
  copy.SetString(0, 0, 119, "");
  EXPECT_EQ(ParseDatabaseCsv(text, copy, 0, 0, 0, true), 1);
  EXPECT_EQ(copy.GetInt(0, 0, 118), 77);
  EXPECT_EQ(copy.GetString(0, 0, 119), "last");
}

TEST_F(DatabaseCsvTest, FilesOnDisk) {
  CurrentTempFolder folder;
  db.SetInt(0, 0, 0, 31);
  ASSERT_TRUE(db.ExportCsv("out.csv", 0, 0, 2));
  Game_Database copy;
  AddType(copy, {1000, 2000, 1001}, 2);
  EXPECT_EQ(copy.ImportCsv("out.csv", 0, 0, 0, true), 2);
  EXPECT_EQ(copy.GetInt(0, 0, 0), 31);

  EXPECT_FALSE(db.ExportCsv("no/such/folder/out.csv", 0, 0, 1));
  EXPECT_EQ(copy.ImportCsv("missing.csv", 0, 0, 0, true), 0);
  auto reports = TakeReportedErrorsForTest();
  // Only the missing import file is reported; the failed export shows in its return value alone.
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first, "読み込みエラー");
  EXPECT_EQ(reports[0].second, "データファイル missing.csv がありません");
  EXPECT_EQ(reports[0].third, FormatEventLocation());
}

}  // namespace
