// The file layer over a game folder: archives standing for folders, loose files,
// handles, use counts, preloading and the platform's file source.

#include "data/archive_file_system.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <thread>

#include "platform/file_source.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "support/archive_writer.h"
#include "support/image_files.h"
#include "support/unreadable_files.h"

namespace data {
namespace {

using archive_test::ArchiveOptions;
using archive_test::Coding;
using archive_test::FileSpec;
using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// Builds small game folders on disk, packed and loose, and checks what the file layer gives back
// for paths into them. Archives are never named when reading: a path such as Data/x is served from
// Data.zelt or from the folder, whichever the settings prefer. Those settings, the open archives
// and the handles are shared by the whole process, so the fixture sets them before a test and
// clears them after it. Contents come from seeded generators, so calling GameFiles again yields
// the same bytes to compare with.
Bytes Random(size_t n, uint32_t seed, int alphabet = 256) {
  std::mt19937 g(seed);
  Bytes b(n);
  for (auto& x : b) x = static_cast<uint8_t>(g() % alphabet);
  return b;
}

// Copies the characters with no terminator, so Text("loose") is five bytes long.
Bytes Text(std::string_view s) { return Bytes(s.begin(), s.end()); }

// A small game's data folder, as paths under "Data/".
std::vector<FileSpec> GameFiles() {
  // Alphabets of 3 to 30 values give some entries repetition to compress, while 決定.ogg is packed
  // from full-range bytes. The order matters: the file source test takes index 3 for
  // Picture/Title.png.
  return {{"BasicData/Game.dat", Random(900, 1), Coding::kStored},
          {"BasicData/DataBase.dat", Random(5000, 2, 8), Coding::kLzHuffman},
          {"BasicData/CommonEvent.dat", Random(3000, 3, 20), Coding::kLz},
          {"Picture/Title.png", Random(2500, 4, 30), Coding::kHuffman},
          {"Picture/Icon/icon001.png", Random(10, 5), Coding::kStored},
          {"MapData/Map001.mps", Random(1200, 6, 3), Coding::kLz},
          {"SE/決定.ogg", Random(800, 7), Coding::kLzHuffman}};
}

class ArchiveFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep folders apart when test processes run side by side.
    // The trailing slash lets tests append relative paths directly.
    root_ = (fs::temp_directory_path() / ("archive_fs_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                .string() +
            "/";
    fs::create_directories(root_);
    // An archive stays open after its last file is closed, so leftovers of an earlier test have to
    // go before the new settings count.
    ArchiveFs_CloseUnused(true);
    SetArchiveExtension("zelt");
    SetArchiveKeyString(std::string_view("synthetic test key"));
    SetLooseFilesFirst(false);
    SetUseArchives(true);
  }
  void TearDown() override {
    ArchiveFs_CloseUnused(true);
    SetArchiveExtension("");
    SetArchiveKeyString(std::nullopt);
    SetArchiveSearchFolder("");
    SetUseArchives(false);
    fs::remove_all(root_);
  }

  // Creates missing parent folders. A failed ASSERT_TRUE returns from this helper only; the test
  // that called it runs on.
  void WriteBytes(const std::string& path, const Bytes& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_TRUE(platform::WriteBinaryFile(path, bytes.data(), bytes.size())) << path;
  }
  void WriteLoose(const std::string& folder, const std::vector<FileSpec>& files) {
    for (const FileSpec& f : files) WriteBytes(folder + f.path, f.data);
  }
  // The key string must equal the one set in SetUp, or the archives built here would not open.
  Bytes Archive(const std::vector<FileSpec>& files) {
    ArchiveOptions options;
    options.key_string = "synthetic test key";
    return archive_test::BuildArchive(files, options);
  }
  // A failed read gives nullopt, which stays distinct from a file read as zero bytes.
  static std::optional<Bytes> Read(const std::string& path) {
    Bytes b;
    if (!ArchiveFs_ReadWholeFile(path, &b)) return std::nullopt;
    return b;
  }
  // Opens the file just long enough to ask where it came from: 1 for an archive, 0 for a loose
  // file. A failed open gives -2, because -1 is already what ArchiveFs_IsInArchive answers for a
  // dead handle.
  static int InArchive(const std::string& path) {
    const int h = ArchiveFs_Open(path);
    if (h == 0) return -2;
    const int r = ArchiveFs_IsInArchive(h);
    ArchiveFs_Close(h);
    return r;
  }

  std::string root_;
};

TEST_F(ArchiveFileSystemTest, PackedGameReadsFileForFileLikeTheLooseFolder) {
  const auto files = GameFiles();
  WriteLoose(root_ + "loose/Data/", files);
  // One archive for the whole data folder.
  WriteBytes(root_ + "whole/Data.zelt", Archive(files));
  // One archive per folder inside the data folder, one named in other letters.
  std::map<std::string, std::vector<FileSpec>> per_folder;
  // Moves the first folder from the entry path into the archive name: BasicData/Game.dat becomes
  // Game.dat in BasicData.zelt. The + 1 drops the slash too; a leading slash would change the
  // entry path.
  for (FileSpec f : files) {
    const std::string folder = f.path.substr(0, f.path.find('/'));
    f.path = f.path.substr(folder.size() + 1);
    per_folder[folder].push_back(f);
  }
  for (const auto& [folder, inner] : per_folder) {
    // The lookup asks for the folder Picture with the extension zelt, so PICTURE.ZELT is found
    // only if both parts match without regard to case.
    const std::string name = folder == "Picture" ? "PICTURE.ZELT" : folder + ".zelt";
    WriteBytes(root_ + "split/Data/" + name, Archive(inner));
  }
  for (const FileSpec& f : files) {
    SCOPED_TRACE(f.path);
    // The loose copy is checked against the source bytes first, which makes it a sound reference
    // for both packed layouts below.
    const auto loose = Read(root_ + "loose/Data/" + f.path);
    ASSERT_EQ(loose, f.data);
    EXPECT_EQ(InArchive(root_ + "loose/Data/" + f.path), 0);
    for (const char* packed : {"whole", "split"}) {
      const std::string base = root_ + packed + "/";
      EXPECT_EQ(Read(base + "Data/" + f.path), loose) << packed;
      EXPECT_EQ(InArchive(base + "Data/" + f.path), 1) << packed;
      // Other letter cases and Windows separators find the same entry.
      std::string variant = "data\\" + f.path;
      std::replace(variant.begin(), variant.end(), '/', '\\');
      // The cast keeps bytes above 0x7F from reaching tolower as negative values, which is
      // undefined. In the default C locale only ASCII letters change, so the UTF-8 bytes of 決定
      // stay intact.
      for (char& c : variant) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      EXPECT_EQ(Read(base + variant), loose) << packed << " " << variant;
      // The size reported is the decoded one, whatever coding the entry is stored with.
      EXPECT_EQ(ArchiveFs_FileSize(base + variant), static_cast<int64_t>(f.data.size()));
    }
  }
  EXPECT_FALSE(Read(root_ + "whole/Data/BasicData/Missing.dat"));
  // Game.dat is a file, so nothing can be found beneath it.
  EXPECT_FALSE(Read(root_ + "whole/Data/BasicData/Game.dat/x"));
  EXPECT_EQ(ArchiveFs_FileSize(root_ + "whole/Data/none"), -1);
}

TEST_F(ArchiveFileSystemTest, ArchivesAreLookedForOnlyInsideTheGameFolder) {
  const std::string game = root_ + "Game/";
  WriteLoose(game + "Data/", {{"BasicData/Game.dat", Text("loose")}});
  // Beside the game folder and named after it, this would stand for the whole game.
  WriteBytes(root_ + "Game.zelt", Archive({{"Data/BasicData/Game.dat", Text("outside")}}));
  // Limits the search for archives to Game/. Without the limit, Game.zelt next to the folder could
  // answer for Data/BasicData/Game.dat with "outside".
  SetArchiveSearchFolder(game);
  EXPECT_EQ(Read(game + "Data/BasicData/Game.dat"), Text("loose"));
  // A path that steps through ".." names the same file and has to meet the same limit.
  EXPECT_EQ(Read(root_ + "Game/Data/../Data/BasicData/Game.dat"), Text("loose"));

  // The new archive is picked up at the next read with no further call, and it wins over the loose
  // file because SetUp turns the loose-first order off.
  WriteBytes(game + "Data.zelt", Archive({{"BasicData/Game.dat", Text("packed")}}));
  EXPECT_EQ(Read(game + "Data/BasicData/Game.dat"), Text("packed"));
  // A path outside the game folder is a loose file or nothing.
  WriteBytes(root_ + "Other.zelt", Archive({{"x.txt", Text("other")}}));
  // There is no loose Other/x.txt, and Other.zelt lies outside the search folder, so nothing is
  // left to open.
  EXPECT_EQ(Read(root_ + "Other/x.txt"), std::nullopt);
}

// Games made on Windows name their files in any case, Unicode letters included, and
// may ask for a name with trailing dots or spaces, which Windows does not keep.
TEST_F(ArchiveFileSystemTest, LooseFilesMatchAsWindowsMatchesNames) {
  const std::string data = root_ + "Data/";
  WriteLoose(data, {{"Picture/Épée.png", Text("sword")},
                    {"SE/ΣΟΦΙΑ.ogg", Text("greek")},
                    {"Text/ＡＢＣ.txt", Text("wide")},
                    {"BasicData/Game.dat", Text("game")}});
  // The first rows pair letters that differ only in case, Greek and full-width ones included. In
  // "basicdata. /GAME.DAT. ." the trailing dots and spaces are dropped from the folder name as
  // well as from the file name. The two rows with nullopt guard against matching too much: an
  // accent is not ignored, and Game.da is not taken as a short form of Game.dat.
  const struct {
    const char* asked;
    std::optional<Bytes> read;
  } cases[] = {
      {"picture/épée.png", Text("sword")},
      {"PICTURE/ÉPÉE.PNG", Text("sword")},
      {"se/σοφια.ogg", Text("greek")},
      {"text/ａｂｃ.TXT", Text("wide")},
      {"BasicData/Game.dat.", Text("game")},
      {"BasicData/Game.dat ", Text("game")},
      {"basicdata. /GAME.DAT. .", Text("game")},
      {"Picture/Epee.png", std::nullopt},
      {"BasicData/Game.da", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(data + c.asked), c.read) << c.asked;
}

TEST_F(ArchiveFileSystemTest, ArchiveFirstAndLooseFirstOrders) {
  WriteBytes(root_ + "Data/BasicData/Game.dat", Text("loose"));
  WriteBytes(root_ + "Data/only_loose.txt", Text("only loose"));
  WriteBytes(root_ + "Data.zelt",
             Archive({{"BasicData/Game.dat", Text("packed")}, {"only_packed.txt", Text("only packed")}}));
  const std::string game_dat = root_ + "Data/BasicData/Game.dat";
  EXPECT_EQ(Read(game_dat), Text("packed"));
  // "packed" has 6 bytes and "loose" has 5, so the size alone tells which copy was picked.
  EXPECT_EQ(ArchiveFs_FileSize(game_dat), 6);
  // The order is a preference, not a filter: a file missing from the first place is still looked
  // for in the second. The same holds with the order reversed below.
  EXPECT_EQ(Read(root_ + "Data/only_loose.txt"), Text("only loose"));
  SetLooseFilesFirst(true);
  // Data.zelt is still open from the reads above, yet the changed order applies at once.
  EXPECT_EQ(Read(game_dat), Text("loose"));
  EXPECT_EQ(ArchiveFs_FileSize(game_dat), 5);
  EXPECT_EQ(InArchive(game_dat), 0);
  EXPECT_EQ(Read(root_ + "Data/only_packed.txt"), Text("only packed"));
  SetLooseFilesFirst(false);
  // A damaged archive holds nothing; the loose file still opens.
  ArchiveFs_CloseUnused(true);
  // The file begins with the letters DX but has no valid header. It is replaced only after the
  // close above, so that its entries have to be read afresh.
  WriteBytes(root_ + "Data.zelt", Text("DX not really an archive"));
  EXPECT_EQ(Read(game_dat), Text("loose"));
  EXPECT_FALSE(Read(root_ + "Data/only_packed.txt"));
}

TEST_F(ArchiveFileSystemTest, HandlesUseCountsAndUnusedArchives) {
  WriteBytes(root_ + "Data.zelt", Archive({{"a.txt", Text("0123456789")}, {"b.txt", Text("b")}}));
  const int first = ArchiveFs_Open(root_ + "Data/a.txt");
  const int second = ArchiveFs_Open(root_ + "Data/b.txt");
  // Handles count up from 0xF0000000, one for each open file.
  EXPECT_EQ(static_cast<uint32_t>(first), 0xF0000000u);
  EXPECT_EQ(static_cast<uint32_t>(second), 0xF0000001u);
  EXPECT_LT(first, 0);  // negative as int: only 0 means failure
  // The archive is found by its path in other letters, just like the files in it.
  const int archive = ArchiveFs_FindOpenArchive(root_ + "data.ZELT");
  ASSERT_GE(archive, 0);
  // Both open files lie in Data.zelt, and each counts as one use.
  EXPECT_EQ(ArchiveFs_ArchiveUseCount(archive), 2);

  uint32_t words[3];
  EXPECT_EQ(ArchiveFs_Read(words, 4, 3, first), 2u);  // 10 bytes hold two whole elements
  // The read that runs short does not flag the end. The next read, which gets nothing, does.
  EXPECT_EQ(ArchiveFs_Eof(first), 0);
  EXPECT_EQ(ArchiveFs_Read(words, 4, 1, first), 0u);
  EXPECT_EQ(ArchiveFs_Eof(first), -1);
  // Origin 2 counts from the end, so -3 in a 10-byte file leads to position 7.
  EXPECT_EQ(ArchiveFs_Seek(first, -3, 2), 0);
  EXPECT_EQ(ArchiveFs_Tell(first), 7);
  EXPECT_EQ(ArchiveFs_IdleCheck(first), 1);

  EXPECT_EQ(ArchiveFs_Close(first), 0);
  // A closed handle is refused rather than reused by accident: closing it again, or asking for its
  // position or source, gives -1.
  EXPECT_EQ(ArchiveFs_Close(first), -1);
  EXPECT_EQ(ArchiveFs_Tell(first), -1);
  EXPECT_EQ(ArchiveFs_IsInArchive(first), -1);
  EXPECT_EQ(ArchiveFs_Eof(12345), -1);
  // The freed value is handed out again at once, now for b.txt. A handle kept past its close may
  // therefore name a different file.
  const int reused = ArchiveFs_Open(root_ + "Data/b.txt");
  EXPECT_EQ(reused, first);
  ArchiveFs_Close(reused);
  ArchiveFs_Close(second);
  // Closing the last file leaves the archive open, unused, until unused ones go.
  EXPECT_EQ(ArchiveFs_ArchiveUseCount(archive), 0);
  EXPECT_EQ(ArchiveFs_OpenArchiveCount(), 1);
  // The one archive without users is closed here, and the count of open archives drops to 0.
  EXPECT_EQ(ArchiveFs_CloseUnused(false), 1);
  EXPECT_EQ(ArchiveFs_OpenArchiveCount(), 0);
  // A missing file gives 0, the one value that means failure.
  EXPECT_EQ(ArchiveFs_Open(root_ + "Data/none.txt"), 0);
}

TEST_F(ArchiveFileSystemTest, FreedHandlesAreGivenAgainLowestFirst) {
  WriteBytes(root_ + "Data.zelt", Archive({{"a.txt", Text("a")}}));
  const std::string path = root_ + "Data/a.txt";
  std::vector<uint32_t> handles;
  // The four opens take 0xF0000000 to 0xF0000003, even though all of them open the same file.
  for (int i = 0; i < 4; ++i) handles.push_back(static_cast<uint32_t>(ArchiveFs_Open(path)));
  ArchiveFs_Close(static_cast<int>(handles[2]));
  ArchiveFs_Close(static_cast<int>(handles[0]));
  // Slots 2 and 0 were freed in that order, but the lowest free one goes first: 0, then 2. With 0
  // to 3 taken again, the third open moves on to 4.
  EXPECT_EQ(static_cast<uint32_t>(ArchiveFs_Open(path)), 0xF0000000u);
  EXPECT_EQ(static_cast<uint32_t>(ArchiveFs_Open(path)), 0xF0000002u);
  EXPECT_EQ(static_cast<uint32_t>(ArchiveFs_Open(path)), 0xF0000004u);
  // All five handles are live at this point, so each close has to succeed exactly once.
  for (uint32_t h = 0xF0000000u; h <= 0xF0000004u; ++h) EXPECT_EQ(ArchiveFs_Close(static_cast<int>(h)), 0);
}

TEST_F(ArchiveFileSystemTest, ExtensionSettingAndItsDefault) {
  // SetUp chose zelt, so this archive is not seen until the setting is emptied and the default
  // extension applies.
  WriteBytes(root_ + "Data.DXA", Archive({{"x.txt", Text("dxa")}}));
  EXPECT_FALSE(Read(root_ + "Data/x.txt"));
  SetArchiveExtension("");
  EXPECT_EQ(Read(root_ + "Data/x.txt"), Text("dxa"));
  SetArchiveExtension("zelt");
  EXPECT_EQ(ArchiveExtensionSetting(), "zelt");
  // 64 bytes are one too many. The setting then becomes empty; it is neither cut short nor left at
  // zelt. 63 bytes are kept whole.
  SetArchiveExtension(std::string(64, 'e'));
  EXPECT_EQ(ArchiveExtensionSetting(), "");
  SetArchiveExtension(std::string(63, 'e'));
  EXPECT_EQ(ArchiveExtensionSetting(), std::string(63, 'e'));
}

TEST_F(ArchiveFileSystemTest, KeyStringSettingPicksTheArchiveKey) {
  ArchiveOptions unset;  // made with no key string: the padding string
  WriteBytes(root_ + "A.zelt", archive_test::BuildArchive({{"f", Text("pad")}}, unset));
  ArchiveOptions empty;
  // An empty key string and no key string are separate settings, so each gets an archive of its
  // own.
  empty.key_string = "";
  WriteBytes(root_ + "B.zelt", archive_test::BuildArchive({{"f", Text("empty")}}, empty));
  ArchiveOptions long_key;
  // 63 bytes is the length to which the 80-byte setting below is cut, so both sides end up with
  // the same key.
  long_key.key_string = std::string(63, 'k');
  WriteBytes(root_ + "C.zelt", archive_test::BuildArchive({{"f", Text("long")}}, long_key));
  SetArchiveKeyString(std::nullopt);
  EXPECT_EQ(Read(root_ + "A/f"), Text("pad"));
  // A.zelt was opened under the unset key; it is dropped before the key string changes.
  ArchiveFs_CloseUnused(true);
  SetArchiveKeyString(std::string_view(""));
  EXPECT_EQ(Read(root_ + "B/f"), Text("empty"));
  SetArchiveKeyString(std::string(80, 'k'));  // cut to 63 bytes
  EXPECT_EQ(Read(root_ + "C/f"), Text("long"));
}

TEST_F(ArchiveFileSystemTest, SearchesListArchiveEntriesAndLooseFiles) {
  WriteBytes(root_ + "Data.zelt", Archive(GameFiles()));
  WriteBytes(root_ + "Loose/one.png", Text("1"));
  WriteBytes(root_ + "Loose/two.txt", Text("2"));
  // Collects the names that match a pattern. FindFirst already fills in the first match, hence the
  // do loop. Here a negative handle means that nothing matched, unlike file handles, where 0 is
  // the failure, and there is then no search to close.
  auto list = [](const std::string& pattern) {
    std::vector<std::string> names;
    ArchiveFsFindData d;
    const int h = ArchiveFs_FindFirst(pattern, &d);
    if (h < 0) return names;
    do names.push_back(d.name);
    while (ArchiveFs_FindNext(h, &d) == 0);
    EXPECT_EQ(ArchiveFs_FindClose(h), 0);
    return names;
  };
  // A pattern covers one folder level, so Picture/Icon/icon001.png is not listed.
  EXPECT_EQ(list(root_ + "Data/Picture/*.png"), std::vector<std::string>{"Title.png"});
  // The folder is stored as SE. The "." and ".." entries follow the files and match a bare star.
  EXPECT_EQ(list(root_ + "Data/se/*"), (std::vector<std::string>{"決定.ogg", ".", ".."}));
  EXPECT_EQ(list(root_ + "Loose/*.png"), std::vector<std::string>{"one.png"});
  EXPECT_TRUE(list(root_ + "Data/Nothing/*").empty());
  const int archive = ArchiveFs_FindOpenArchive(root_ + "Data.zelt");
  EXPECT_EQ(ArchiveFs_ArchiveUseCount(archive), 0);  // every search let go of it
}

TEST_F(ArchiveFileSystemTest, PreloadedArchivesServeFromMemoryUntilReleased) {
  WriteBytes(root_ + "Data.zelt", Archive(GameFiles()));
  ASSERT_EQ(PreloadArchive(root_ + "Data.zelt"), 0);
  EXPECT_EQ(PreloadArchive(root_ + "Missing.zelt"), -1);
  const int archive = ArchiveFs_FindOpenArchive(root_ + "Data.zelt");
  EXPECT_TRUE(ArchiveFs_ArchiveInMemory(archive));
  // The preload itself counts as one use. Reads add their own and give it back, so the count
  // returns to 1 and the archive is not taken for an unused one.
  EXPECT_EQ(ArchiveFs_ArchiveUseCount(archive), 1);
  for (const FileSpec& f : GameFiles()) EXPECT_EQ(Read(root_ + "Data/" + f.path), f.data);
  EXPECT_EQ(ArchiveFs_ArchiveUseCount(archive), 1);
  // The release drops the preload's use, and as no file is open, the archive closes. The path is
  // matched in other letters here too.
  EXPECT_EQ(ReleaseArchive(root_ + "DATA.zelt"), 0);
  EXPECT_EQ(ArchiveFs_OpenArchiveCount(), 0);
}

TEST_F(ArchiveFileSystemTest, StartupPreloadKeepsToTheBudget) {
  // An input of 1000 gives a budget of 600. For 16 GiB the fixed limit applies instead of the same
  // share.
  EXPECT_EQ(ArchivePreloadBudget(1000), 600u);
  EXPECT_EQ(ArchivePreloadBudget(uint64_t{16} << 30), kArchivePreloadBudgetLimit);

  // Per-folder archives: each one that fits what is left of the budget.
  const Bytes a = Archive({{"a", Random(3000, 1)}}), b = Archive({{"b", Random(3000, 2)}});
  WriteBytes(root_ + "Data/A.zelt", a);
  WriteBytes(root_ + "Data/B.zelt", b);
  // A file of zero bytes would fit into any budget, yet it must not be reported as loaded.
  WriteBytes(root_ + "Data/empty.zelt", {});
  int calls = 0;
  auto loaded =
      PreloadArchivesAtStartup(root_, "Data/", ".zelt", a.size() + b.size() + 1, [&calls] { ++calls; });
  EXPECT_EQ(loaded, (std::vector<std::string>{root_ + "Data/A.zelt", root_ + "Data/B.zelt"}));
  // The callback runs once for each archive loaded, and not for the empty file.
  EXPECT_EQ(calls, 2);
  // Preloaded archives stay open until they are released. Releasing them lets the next round start
  // from none.
  for (const auto& p : loaded) ReleaseArchive(p);
  EXPECT_EQ(ArchiveFs_OpenArchiveCount(), 0);
  loaded = PreloadArchivesAtStartup(root_, "Data/", ".zelt", a.size() + 1);
  EXPECT_EQ(loaded.size(), 1u);  // the second no longer fits
  for (const auto& p : loaded) ReleaseArchive(p);

  // The whole-folder archive, when present, is the only one considered.
  WriteBytes(root_ + "Data.zelt", a);
  loaded = PreloadArchivesAtStartup(root_, "Data/", ".zelt", uint64_t{1} << 30);
  EXPECT_EQ(loaded, std::vector<std::string>{root_ + "Data.zelt"});
  for (const auto& p : loaded) ReleaseArchive(p);
  // A budget equal to the archive's size is not enough; it has to be larger. That is why the sums
  // above add 1.
  EXPECT_TRUE(PreloadArchivesAtStartup(root_, "Data/", ".zelt", a.size()).empty());
}

TEST_F(ArchiveFileSystemTest, InstalledAsThePlatformFileSource) {
  WriteBytes(root_ + "Data.zelt", Archive(GameFiles()));
  const std::string title = root_ + "Data/Picture/Title.png";
  EXPECT_TRUE(ArchiveFs_IsDefaultStreamSet());
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(platform::CurrentFileSource().ReadWhole(title, &bytes));
  EXPECT_EQ(bytes, GameFiles()[3].data);
  EXPECT_TRUE(platform::CurrentFileSource().Exists(title));
  EXPECT_FALSE(platform::CurrentFileSource().Exists(root_ + "Data/Picture/None.png"));

  SetUseArchives(false);
  // Turning archives off leaves the layer installed; it only stops looking into archives.
  // Title.png exists nowhere but in Data.zelt, so the read below fails.
  EXPECT_TRUE(ArchiveFs_IsDefaultStreamSet());
  EXPECT_FALSE(platform::CurrentFileSource().ReadWhole(title, &bytes));

  // A source of the caller's own stays through the setting's changes.
  struct Own : platform::FileSource {
    bool ReadWhole(std::string_view, std::vector<uint8_t>*) override { return false; }
    bool Exists(std::string_view) override { return true; }
  } own;
  ArchiveFs_InstallStreamFunctions(&own);
  SetUseArchives(true);
  EXPECT_FALSE(ArchiveFs_IsDefaultStreamSet());
  EXPECT_EQ(&platform::CurrentFileSource(), &own);
  // Null brings the default layer back. It also has to happen before the test ends: the platform
  // refers to own directly, and own is a local object.
  ArchiveFs_InstallStreamFunctions(nullptr);
  EXPECT_TRUE(ArchiveFs_IsDefaultStreamSet());
  EXPECT_TRUE(platform::CurrentFileSource().ReadWhole(title, &bytes));
}

// Start-up installs this layer, so its loose opens serve every game file: a pipe in a
// game file's place must not be waited on, nor a huge sparse file read whole. Both are
// missing files in either order of archives and loose files, while an ordinary, an
// empty and an archived file beside them still load.
TEST_F(ArchiveFileSystemTest, PipesAndHugeFilesAreMissingFilesBesideTheOnesThatLoad) {
  const std::string data = root_ + "Data/";
  WriteBytes(root_ + "Data.zelt", Archive({{"Picture/Packed.png", Text("packed")}}));
  const std::vector<std::string> pipes = {data + "Picture/title.png", data + "BasicData/Game.dat"};
  for (const std::string& pipe : pipes) ASSERT_TRUE(test_support::MakePipe(pipe)) << pipe;
  // The file starts with the PNG signature, so its first bytes look like an ordinary picture; what
  // sets it apart is its size.
  ASSERT_TRUE(test_support::MakeSparseFile(data + "Picture/huge.png", "\x89PNG\r\n\x1a\n",
                                           test_support::kHugeSparseFileBytes));
  WriteBytes(data + "Picture/plain.png", Text("plain"));
  WriteBytes(data + "Picture/empty.png", {});
  struct Case {
    const char* name;
    std::optional<Bytes> bytes;  // none: a missing file
  };
  const std::vector<Case> cases = {
      {"Picture/title.png", std::nullopt}, {"BasicData/Game.dat", std::nullopt},
      {"Picture/huge.png", std::nullopt},  {"Picture/plain.png", Text("plain")},
      {"Picture/empty.png", Bytes{}},      {"Picture/Packed.png", Text("packed")},
  };
  ASSERT_TRUE(ArchiveFs_IsDefaultStreamSet());
  platform::FileSource& files = platform::CurrentFileSource();
  // Peak memory never falls, so it is noted before the reads, and the difference afterwards is
  // what they added.
  const uint64_t peak_before = test_support::PeakResidentBytes();
  // The reads run under a time limit, because an open that waited on a pipe would otherwise hang
  // the test instead of failing it.
  const bool in_time = test_support::FinishesWithin(
      std::chrono::seconds(10),
      [&] {
        for (bool loose_first : {false, true}) {
          SetLooseFilesFirst(loose_first);
          for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (loose_first ? ", loose first" : ", archives first"));
            const std::string path = data + c.name;
            Bytes bytes;
            // Existence, whole read and stream must agree on each file; a pipe that exists but
            // cannot be read would break callers that ask first.
            EXPECT_EQ(files.Exists(path), c.bytes.has_value());
            EXPECT_EQ(files.ReadWhole(path, &bytes) ? std::optional(bytes) : std::nullopt, c.bytes);
            const auto stream = files.OpenStream(path);
            // On a mismatch this leaves the lambda only. An expected null stream passes, so the
            // size is checked just when there is a stream.
            ASSERT_EQ(stream != nullptr, c.bytes.has_value());
            if (stream) {
              EXPECT_EQ(stream->Size(), static_cast<int64_t>(c.bytes->size()));
            }
          }
        }
      },
      pipes);
  EXPECT_TRUE(in_time) << "a read waited on a pipe";
  // Generous: a whole read of the sparse file would take all of it.
  EXPECT_LT(test_support::PeakResidentBytes() - peak_before, test_support::kHugeSparseFileBytes / 4);
}

TEST_F(ArchiveFileSystemTest, ThreadsOpenAndReadAtTheSameTime) {
  const auto files = GameFiles();
  WriteBytes(root_ + "Data.zelt", Archive(files));
  WriteLoose(root_ + "Loose/", files);
  // Four threads add to the counter, hence the atomic. It is compared only after they have all
  // been joined.
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 30; ++round) {
        // Adding t makes each thread start at a different file. With 7 files and every third step
        // going to Loose/, 21 steps cover each file from both folders, and 30 rounds are more than
        // that.
        const FileSpec& f = files[static_cast<size_t>(round + t) % files.size()];
        const std::string folder = (round + t) % 3 ? "Data/" : "Loose/";
        if (Read(root_ + folder + f.path) != f.data) ++wrong;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong, 0);
}

TEST_F(ArchiveFileSystemTest, ImagesLoadedByPathComeFromArchives) {
  // Width and height differ, so swapped values would show.
  const std::string png = test_support::PngFile(std::vector<uint32_t>(6 * 4, 0xFF336699u), 6, 4);
  WriteBytes(root_ + "Data.zelt", Archive({{"Picture/Face.png", Bytes(png.begin(), png.end()),
                                            Coding::kLzHuffman}}));
  const int image = platform::LoadImage(root_ + "data/picture/face.PNG");
  ASSERT_NE(image, -1);
  int width = 0, height = 0;
  platform::GetImageSize(image, &width, &height);
  EXPECT_EQ(width, 6);
  EXPECT_EQ(height, 4);
  platform::DeleteImage(image);
  EXPECT_EQ(platform::LoadImage(root_ + "Data/Picture/None.png"), -1);
}

TEST_F(ArchiveFileSystemTest, ShutdownClosesArchivesUnderOpenFiles) {
  WriteBytes(root_ + "Data.zelt", Archive({{"a.txt", Text("abc")}}));
  const int h = ArchiveFs_Open(root_ + "Data/a.txt");
  ASSERT_NE(h, 0);
  ArchiveFs_Startup();
  // Shutdown closes Data.zelt although h still uses it. The second call finds nothing started and
  // gives -1.
  EXPECT_EQ(ArchiveFs_Shutdown(), 0);
  EXPECT_EQ(ArchiveFs_Shutdown(), -1);
  EXPECT_EQ(ArchiveFs_OpenArchiveCount(), 0);
  char c;
  EXPECT_EQ(ArchiveFs_Read(&c, 1, 1, h), 0u);  // the handle is gone, not dangling
  EXPECT_EQ(ArchiveFs_Close(h), -1);
}

}  // namespace
}  // namespace data
