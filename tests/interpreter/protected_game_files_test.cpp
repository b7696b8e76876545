// The game's own files (data files, archives, the archive key file) are refused by
// every command that writes or replaces a file: each reports, and the file keeps its
// bytes.
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/shell_globals.h"
#include "database_command_fixture.h"
#include "net/game_download.h"
#include "platform/clock.h"

namespace {

using namespace database_command_test;

constexpr const char* kOutside = "エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)";
constexpr const char* kStringWriteRefused =
    "【文字列操作】Basicdataと名の付くフォルダ内に.datや.projectファイルを出力することはできません。";
constexpr const char* kSentinel = "the game's own bytes";

struct ProtectedFile {
  const char* name;  // as a script gives it
  const char* file;  // where it lies in the game folder
};

// One command that writes the file it is given.
struct Writer {
  const char* what;
  std::function<Game_EventCommand(const std::string& name)> command;
  const char* report;
};

Game_EventCommand WithStrings(std::vector<int32_t> ints, std::vector<std::string> strings) {
  Game_EventCommand c;
  c.Ints = std::move(ints);
  c.Strings = std::move(strings);
  return c;
}

class ProtectedGameFilesTest : public DatabaseCommandTest {
 protected:
  void SetUp() override {
    DatabaseCommandTest::SetUp();
    platform::testing::SetExecutableFolder(folder_.path());
    GameFolder = folder_.path();
    ASSERT_TRUE(platform::SetCurrentFolder(folder_.path()));
    platform::testing::SetFrameClock(true);
    Game_Download::SetWorkerBodyForTest([this](Game_Download& d) {
      ++downloads_started_;
      d.result = 1;
    });
  }
  void TearDown() override {
    if (Download.busy) {
      while (!Download.ended.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      Download.Poll();
    }
    Game_Download::SetWorkerBodyForTest(nullptr);
    platform::testing::SetFrameClock(false);
    platform::testing::SetExecutableFolder("");
    GameFolder.clear();
    DatabaseCommandTest::TearDown();
  }

  std::atomic<int> downloads_started_{0};
};

TEST_F(ProtectedGameFilesTest, EveryWritingCommandRefusesTheGamesOwnFiles) {
  const ProtectedFile files[] = {
      {"Data/BasicData/Game.dat", "Data/BasicData/Game.dat"},
      {"Data\\BasicData\\DataBase.project", "Data/BasicData/DataBase.project"},
      {"Data.zelt", "Data.zelt"},
      {"Data/BasicData.zelt", "Data/BasicData.zelt"},
      {"data/basicdata.ZELT", "Data/BasicData.zelt"},
      {"List.data", "List.data"},
      {"Data/GameFile.bin", "Data/GameFile.bin"},
      {"Data//Game.res", "Data/Game.res"},
      // Names the file layer resolves to the same files: trailing blanks and dots do
      // not count, and letters fold (a long s, a Kelvin sign).
      {"Data/BasicData /Game.dat", "Data/BasicData/Game.dat"},
      {"Data/Ba\u017Ficdata/Game.dat", "Data/BasicData/Game.dat"},
      {"Data.zelt.", "Data.zelt"},
      {"DATA.zelt  ", "Data.zelt"},
      {"Game.pa\u212A", "Game.pak"},
  };
  const Writer writers[] = {
      {"string write", [](const std::string& name) { return WithStrings({122, kString0, 0x0600, 0}, {name}); },
       kStringWriteRefused},
      {"database export",
       [](const std::string& name) { return DatabaseCommand(251, 0, 0, 0, Flags(0, 0, 0, 1), 1, {name, "", "", ""}); },
       kOutside},
      {"save", [](const std::string&) { return WithStrings({220, 0, kString0}, {}); }, kOutside},
      {"screenshot", [](const std::string& name) { return WithStrings({10001, 17}, {name}); }, kOutside},
      {"copy", [](const std::string& name) { return WithStrings({10001, 18}, {"inside.txt>>" + name}); }, kOutside},
      {"download", [](const std::string& name) { return WithStrings({260, 0, 0}, {"http://h/x.txt", name}); },
       kOutside},
  };
  folder_.Write("inside.txt", "a copy's source");
  for (const ProtectedFile& file : files) folder_.Write(file.file, kSentinel);
  for (const Writer& writer : writers) {
    for (const ProtectedFile& file : files) {
      SCOPED_TRACE(std::string(writer.what) + " " + file.name);
      VariableStore.Strings.assign(1, file.name);
      Run(writer.command(file.name));
      EXPECT_EQ(ReportFirstLines(), std::vector<std::string>{Localize(writer.report)});
      EXPECT_EQ(folder_.Read(file.file), kSentinel);
    }
  }
  EXPECT_EQ(downloads_started_.load(), 0);
}

// An overlong encoding of "." or ".." (two, three or four bytes) is a name of its own:
// every writer writes into a folder of that name inside the game folder, and the game's
// archives, data files and key file keep their bytes.
TEST_F(ProtectedGameFilesTest, OverlongDotsNameFoldersOfTheirOwnNotTheGamesFiles) {
  const char* game_files[] = {"Data.zelt", "Data/Picture.zelt", "Data/BasicData/Game.dat", "Game.pak"};
  struct Name {
    const char* name;
    bool written;  // false: refused all the same, as an archive inside the data folder
                   // or a data file in a folder named BasicData
  } names[] = {
      {"\xC0\xAE/Data.zelt", true},
      {"Data/\xC0\xAE\xC0\xAE/Data.zelt", false},
      {"\xE0\x80\xAE/Data/Picture.zelt", true},
      {"Data\\\xF0\x80\x80\xAE\\Picture.zelt", false},
      {"\xC0\xAE\xE0\x80\xAE/Game.pak", true},
      {"Data/BasicData/\xE0\x80\xAE\xE0\x80\xAE/BasicData/Game.dat", false},
  };
  const Writer writers[] = {
      {"string write", [](const std::string& name) { return WithStrings({122, kString0, 0x0600, 0}, {name}); }, ""},
      {"database export",
       [](const std::string& name) { return DatabaseCommand(251, 0, 0, 0, Flags(0, 0, 0, 1), 1, {name, "", "", ""}); },
       ""},
      {"save", [](const std::string&) { return WithStrings({220, 0, kString0}, {}); }, ""},
      {"screenshot", [](const std::string& name) { return WithStrings({10001, 17}, {name}); }, ""},
      {"copy", [](const std::string& name) { return WithStrings({10001, 18}, {"inside.txt>>" + name}); }, ""},
  };
  folder_.Write("inside.txt", "a copy's source");
  for (const char* file : game_files) folder_.Write(file, kSentinel);
  for (const Writer& writer : writers) {
    for (const Name& name : names) {
      SCOPED_TRACE(std::string(writer.what) + " " + name.name);
      std::string written = name.name;
      std::replace(written.begin(), written.end(), '\\', '/');
      std::filesystem::remove(folder_ / written);
      VariableStore.Strings.assign(1, name.name);
      Run(writer.command(name.name));
      ReportFirstLines();
      for (const char* file : game_files) EXPECT_EQ(folder_.Read(file), kSentinel) << file;
      EXPECT_EQ(std::filesystem::exists(folder_ / written), name.written);
    }
  }
  // The system cuts a name at a NUL byte: such a name is refused, never cut to
  // "Data.zelt" after it was checked whole.
  for (const Writer& writer : writers) {
    const std::string name("Data.zelt\0.txt", 14);
    SCOPED_TRACE(std::string(writer.what) + " with a NUL");
    VariableStore.Strings.assign(1, name);
    Run(writer.command(name));
    EXPECT_EQ(ReportFirstLines().size(), 1u);
    EXPECT_EQ(folder_.Read("Data.zelt"), kSentinel);
  }
  // A download is started for the stray name; one for the archive itself is not.
  Run(WithStrings({260, 0, 0}, {"http://h/x.txt", "\xC0\xAE/Data.zelt"}));
  while (Download.busy && !Download.ended.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (Download.busy) Download.Poll();
  EXPECT_EQ(downloads_started_.load(), 1);
  EXPECT_TRUE(ReportFirstLines().empty());
}

TEST_F(ProtectedGameFilesTest, ADownloadIntoAFolderIsCheckedWithTheFileNameFromTheAddress) {
  struct Row {
    const char* url;
    const char* destination;
    bool starts;
  } rows[] = {
      {"http://h/Game.dat", "Data/BasicData/", false},
      {"http://h/x.dat?v=1", "Data\\BasicData\\", false},
      {"http://h/BasicData.zelt", "Data/", false},
      {"http://h/notes.txt", "Data/BasicData/", true},
      // What lands in the merge folder replaces the game's data at the next start, by design.
      {"http://h/x.dat", "Data/_NetDownloadData/BasicData/x.dat", true},
      {"http://h/Game.dat", "Data/_NetDownloadData/BasicData/", true},
      // An empty destination is the game folder, where the address's file name lands.
      {"http://h/Data.zelt", "", false},
      {"http://h/Game.pak", "", false},
      {"http://h/notes.txt", "", true},
      // Elsewhere a name with the archive extension is an ordinary file.
      {"http://h/Data.zelt", "Sub/", true},
      {"http://h/x.txt", "Data.zelt.", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.url) + " " + row.destination);
    const int before = downloads_started_.load();
    Run(WithStrings({260, 0, 0}, {row.url, row.destination}));
    while (Download.busy && !Download.ended.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (Download.busy) Download.Poll();
    EXPECT_EQ(downloads_started_.load() - before, row.starts ? 1 : 0);
    EXPECT_EQ(ReportFirstLines(), row.starts ? std::vector<std::string>{} : std::vector<std::string>{kOutside});
  }
}

}  // namespace
