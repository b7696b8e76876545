// The real program, headless, on a game whose automatic common event fills a user
// database type in a loop (prepared into the fast forms), sums and compares its
// values, writes it to a CSV file, reads that into the changeable database, inserts,
// removes and copies items, and writes a summary with the string command; two refused
// export names must leave their targets alone. Every expected byte is worked out here
// by hand.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/common_event_writer.h"
#include "support/database_writer.h"
#include "support/demo_game_writer.h"
#include "support/headless_game_run.h"
#include "support/temp_folder.h"

namespace {

using testsupport::Command;

constexpr int32_t Nv(int32_t n) { return 2'000'000 + n; }
constexpr int32_t Sv(int32_t n) { return 3'000'000 + n; }
constexpr int32_t kAdd = 0x100;
constexpr int32_t kTimes = 0x2000;
// Database command flags: source or target kind (bits 0..3), operation (4..7),
// database (8..11: 0 changeable, 2 user), direction (12..15).
constexpr int32_t kUser = 0x200;
constexpr int32_t kText = 2;
constexpr int32_t kReadInto = 0x1000;
constexpr int32_t kAddInto = 0x1010;
constexpr int32_t kLargerInto = 0x1060;
constexpr int32_t kInsert = 0x0000;
constexpr int32_t kRemove = 0x1000;
constexpr int32_t kCopy = 0x2000;
constexpr int32_t kWriteFile = 0x600;

testsupport::StoredCommonEvent Script() {
  testsupport::StoredCommonEvent e;
  e.name = "Table";
  e.start_byte = 0x21;  // automatic while normal variable 50 == 0
  e.condition_variable = Nv(50);
  e.commands = {
      // User type 0, items 0..4: field 0 = i × i, field 1 = "n" and i.
      Command({121, Nv(1), 0, 0, 0}),
      Command({179, 5}),
      Command({121, Nv(2), Nv(1), Nv(1), kTimes}, 1),
      Command({250, 0, Nv(1), 0, kUser, Nv(2)}, 1),
      Command({250, 0, Nv(1), 1, kUser | kText, 0}, 1, {"n\\v[1]", "", "", ""}),
      Command({121, Nv(1), 1, 0, kAdd}, 1),
      Command({498}),
      // Sum 0 + 1 + 4 + 9 + 16 = 30 into 10, the largest 16 into 11, the count 5 into 12.
      Command({121, Nv(1), 0, 0, 0}),
      Command({179, 5}),
      Command({250, 0, Nv(1), 0, kUser | kAddInto, Nv(10)}, 1),
      Command({250, 0, Nv(1), 0, kUser | kLargerInto, Nv(11)}, 1),
      Command({121, Nv(1), 1, 0, kAdd}, 1),
      Command({498}),
      Command({250, 0, -1, 0, kUser | kReadInto, Nv(12)}),
      // The five items to a file, then into changeable type 0 from item 2: its items
      // are (100, "p"), (200, "q"), then the rows 0, 1, 4, 9, 16.
      Command({251, 0, 0, 0, kUser | 0x1000, 5}, 0, {"out/table.csv", "", "", ""}),
      Command({251, 0, 2, 0, 0, 10}, 0, {"out/table.csv", "", "", ""}),
      // Two fresh items at 0, three removed at 1 (a fresh one, p and q): fresh, 0, 1,
      // 4, 9, 16; then item 5 (16) copied onto 7: fresh, 0, 1, 4, 9, 16, fresh, 16.
      Command({252, 0, 0, 0, kInsert, 2}),
      Command({252, 0, 1, 0, kRemove, 3}),
      Command({252, 0, 7, 0, kCopy, 5}),
      Command({250, 0, -1, 0, kReadInto, Nv(20)}),
      Command({250, 0, 7, 0, kReadInto, Nv(21)}),
      Command({250, 0, 6, 0, kReadInto, Nv(22)}),
      Command({250, 0, 1, 1, kReadInto, Sv(2)}),
      // The changeable items' sum: 0 + 0 + 1 + 4 + 9 + 16 + 0 + 16 = 46.
      Command({121, Nv(1), 0, 0, 0}),
      Command({179, 8}),
      Command({250, 0, Nv(1), 0, kAddInto, Nv(23)}, 1),
      Command({121, Nv(1), 1, 0, kAdd}, 1),
      Command({498}),
      Command({122, Sv(3), 0, 0}, 0,
              {"sum=\\v[10] max=\\v[11] n=\\v[12] count=\\v[20] copy=\\v[21] fresh=\\v[22] name=\\s[2] "
               "total=\\v[23]"}),
      Command({122, Sv(3), kWriteFile, 0}, 0, {"out/summary.txt"}),
      Command({251, 0, 0, 0, kUser | 0x1000, 5}, 0, {"../x.csv", "", "", ""}),
      Command({251, 0, 0, 0, kUser | 0x1000, 5}, 0, {"Data/BasicData/DataBase.dat", "", "", ""}),
      Command({175}),
      Command({0}),
  };
  return e;
}

void WriteDatabases(const std::string& data_folder) {
  database_writer::StoredType table;
  table.field_codes = {1000, 2000};
  database_writer::StoredDefinition table_names;
  table_names.type_name = "Table";
  table_names.field_names = {"sq", "label"};
  database_writer::WriteDatabaseFiles(data_folder, "BasicData/DataBase", database_writer::DatFile({table}),
                                      database_writer::ProjectFile({table_names}));
  database_writer::StoredType kept = table;
  kept.items = {{{100}, {"p"}}, {{200}, {"q"}}};
  database_writer::StoredDefinition kept_names = table_names;
  kept_names.data_names = {"first", "second"};
  database_writer::WriteDatabaseFiles(data_folder, "BasicData/CDataBase", database_writer::DatFile({kept}),
                                      database_writer::ProjectFile({kept_names}));
}

TEST(DatabaseFilesEndToEnd, ScriptFillsExportsImportsAndReshapesDatabases) {
  const char* bin = std::getenv("GAME_BINARY_DIR");
  if (!bin) GTEST_SKIP() << "GAME_BINARY_DIR not set";
  test_support::TempFolder root;
  const std::string game = root / "game/";
  ASSERT_TRUE(testsupport::WriteDemoGame(game));
  WriteDatabases(game + "Data/");
  const std::string user_database = root.Read("game/Data/BasicData/DataBase.dat");
  const std::vector<uint8_t> events = testsupport::CommonEventFile({Script()});
  root.Write("game/Data/BasicData/CommonEvent.dat", std::string(events.begin(), events.end()));
  // The decide key held from the start acknowledges the refusals' reports.
  root.Write("input.txt", "1 key 44 down\n");
  const int status = testsupport::RunGameHeadless(bin, game, root / "input.txt", root / "log.txt");
  ASSERT_TRUE(WIFEXITED(status)) << root.Read("log.txt");
  ASSERT_EQ(WEXITSTATUS(status), 0) << root.Read("log.txt");

  EXPECT_EQ(root.Read("game/out/table.csv"),
            "\xEF\xBB\xBF\"sq\",\"label\",\r\n0,\"n0\",\r\n1,\"n1\",\r\n4,\"n2\",\r\n9,\"n3\",\r\n16,\"n4\",\r\n");
  EXPECT_EQ(root.Read("game/out/summary.txt"), "sum=30 max=16 n=5 count=8 copy=16 fresh=0 name=n0 total=46")
      << root.Read("game/Game_ErrorLog.txt");
  EXPECT_FALSE(std::filesystem::exists(root / "x.csv"));
  EXPECT_EQ(root.Read("game/Data/BasicData/DataBase.dat"), user_database);
}

}  // namespace
