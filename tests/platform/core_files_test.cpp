#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_source.h"
#include "platform/files.h"
#include "platform/folder_listings.h"
#include "platform/internal/image_codecs.h"
#include "platform/presentation.h"
#include "support/ordinary_user.h"
#include "support/temp_folder.h"

namespace {

using test_support::TempFolder;

TEST(Files, ResolvePathUnifiesSeparatorsAndDots) {
  TempFolder t;
  t.Write("Data/BasicData/Game.dat", "x");
  const std::string root = t.path();
  const std::pair<std::string, std::string> cases[] = {
      {root + "Data\\BasicData\\Game.dat", root + "Data/BasicData/Game.dat"},
      {root + "Data/./BasicData//Game.dat", root + "Data/BasicData/Game.dat"},
      {root + "Data/Missing/../BasicData/Game.dat", root + "Data/BasicData/Game.dat"},
      // Existing components are matched without regard to case.
      {root + "data/basicdata/GAME.DAT", root + "Data/BasicData/Game.dat"},
      // Missing components keep their spelling.
      {root + "DATA/NewFolder/File.txt", root + "Data/NewFolder/File.txt"},
      {"/../..", "/"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(platform::ResolvePath(in), out) << in;
}

// Only the bytes "." and ".." are the folder itself and its parent. An overlong or
// otherwise invalid encoding of a dot is a name of its own, however it is placed, while
// valid names of any script keep matching in any letter case.
TEST(Files, ANameMeansWhatItsBytesSay) {
  TempFolder t;
  for (const char* file : {"Data.zelt", "Data/Picture.zelt", "Data/BasicData/Game.dat", "Game.pak",
                           "Data/\u8868/\u30BD.png", "Data/\u00C9p\u00E9e.png", "Data/a.b.c.png"})
    t.Write(file, "x");
  const std::string root = t.path();
  const std::pair<std::string, std::string> cases[] = {
      // Overlong "." (2, 3 and 4 bytes) and "..", alone and mid-path: names that exist nowhere.
      {"\xC0\xAE/Data.zelt", "\xC0\xAE/Data.zelt"},
      {"\xE0\x80\xAE/Game.pak", "\xE0\x80\xAE/Game.pak"},
      {"\xF0\x80\x80\xAE/Data.zelt", "\xF0\x80\x80\xAE/Data.zelt"},
      {"Data/\xC0\xAE\xC0\xAE/Data.zelt", "Data/\xC0\xAE\xC0\xAE/Data.zelt"},
      {"Data\\\xE0\x80\xAE\xE0\x80\xAE\\Game.pak", "Data/\xE0\x80\xAE\xE0\x80\xAE/Game.pak"},
      {"Data/\xC0\xAE/Picture.zelt", "Data/\xC0\xAE/Picture.zelt"},
      {"Data/BasicData/\xF0\x80\x80\xAE\xF0\x80\x80\xAE/BasicData/Game.dat",
       "Data/BasicData/\xF0\x80\x80\xAE\xF0\x80\x80\xAE/BasicData/Game.dat"},
      // A lone continuation byte, a surrogate and a code past U+10FFFF stand for themselves too.
      {"\xAE/Data.zelt", "\xAE/Data.zelt"},
      {"\xED\xA0\xAE/Data.zelt", "\xED\xA0\xAE/Data.zelt"},
      {"\xF4\x90\x80\xAE/Data.zelt", "\xF4\x90\x80\xAE/Data.zelt"},
      // The real "." and ".." still resolve, and legitimate names still match.
      {"Data/./Picture.zelt", "Data/Picture.zelt"},
      {"Data/BasicData/../../Game.pak", "Game.pak"},
      {"data/\u8868/\u30BD.PNG", "Data/\u8868/\u30BD.png"},
      {"DATA/\u00E9P\u00C9E.png", "Data/\u00C9p\u00E9e.png"},
      {"Data/A.B.C.png. ", "Data/a.b.c.png"},
      {"Data.zelt.", "Data.zelt"},
      // The fullwidth full stop is no dot.
      {"\uFF0E\uFF0E/Data.zelt", "\uFF0E\uFF0E/Data.zelt"},
  };
  for (const auto& [name, resolved] : cases) {
    EXPECT_EQ(platform::ResolvePath(root + name), root + resolved) << name;
    std::string within;
    ASSERT_TRUE(platform::ResolveWithin(root, name, &within)) << name;
    EXPECT_EQ(within, root + resolved) << name;
  }
  // None of the stray names finds anything to read.
  EXPECT_FALSE(platform::FileExists(root + "Data/\xC0\xAE\xC0\xAE/Data.zelt"));
  EXPECT_FALSE(platform::FileExists(root + "Data/\xC0\xAE\xC0\xAE"));
  EXPECT_FALSE(platform::IsFolder(root + "\xC0\xAE"));
}

// Listings of folders unchanged for a while are kept; changes made to such a folder
// afterwards must still be seen.
TEST(Files, LetterCaseMatchingSeesChangesToASettledFolder) {
  TempFolder t;
  t.Write("Data/Old.txt", "x");
  const std::string data = t.path() + "Data";
  auto settle = [&] {
    std::filesystem::last_write_time(data, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  };
  settle();
  EXPECT_EQ(platform::ResolvePath(data + "/OLD.TXT"), data + "/Old.txt");
  EXPECT_EQ(platform::ResolvePath(data + "/NEW.TXT"), data + "/NEW.TXT");
  t.Write("Data/New.txt", "y");
  EXPECT_EQ(platform::ResolvePath(data + "/NEW.TXT"), data + "/New.txt");
  settle();
  EXPECT_EQ(platform::ResolvePath(data + "/old.txt"), data + "/Old.txt");
  std::filesystem::rename(data + "/Old.txt", data + "/Older.txt");
  EXPECT_EQ(platform::ResolvePath(data + "/old.txt"), data + "/old.txt");
  EXPECT_EQ(platform::ResolvePath(data + "/OLDER.TXT"), data + "/Older.txt");
}

// Two names have one key exactly when the file layer opens one file for both: an
// existing element as the entry it takes (the exact name first), an element not there
// yet folded, so that writing the file through one spelling keeps the key of all.
TEST(Files, PathKeysAreTheFilesTheLayerOpens) {
  TempFolder t;
  for (const char* file : {"Save/Sys.sav", "Save/sys.sav", "Save/Own.sav", "Save/\u00C4pfel.sav"})
    t.Write(file, "x");
  const std::string root = t.path();
  auto key = [&](const std::string& name) { return platform::PathKey(root + name); };
  struct Case {
    const char* a;
    const char* b;
  };
  const Case same[] = {
      {"Save/Sys.sav", "save//Sys.sav"},          {"Save/Sys.sav", "SAVE/SYS.SAV"},
      {"Save/sys.sav", "Save\\sys.sav"},          {"Save/Sys.sav", "Save/sys.sav."},
      {"Save/Own.sav", "save/OWN.sav. "},         {"Save/\u00C4pfel.sav", "save/\u00E4PFEL.sav"},
      {"Save/New.sav", "SAVE/NEW.SAV."},          {"New/a.sav", "new//A.sav"},
      {"Save/../Save/Own.sav", "Save/./own.sav"},
  };
  const Case different[] = {
      {"Save/Sys.sav", "Save/sys.sav"},  {"Save/sys.sav", "SAVE/SYS.SAV"},
      {"Save/Own.sav", "Save/Own2.sav"}, {"Save/sys.sav", "Save/sys.sav2"},
      {"Save/Own.sav", "Own.sav"},       {"Save/Own.sav", "Save/\xC0\xAE/Own.sav"},
  };
  for (const Case& c : same) {
    EXPECT_EQ(key(c.a), key(c.b)) << c.a << " and " << c.b;
    if (platform::FileExists(root + c.a)) {
      EXPECT_EQ(platform::ResolvePath(root + c.a), platform::ResolvePath(root + c.b));
    }
  }
  for (const Case& c : different) EXPECT_NE(key(c.a), key(c.b)) << c.a << " and " << c.b;

  // A file written through one spelling keeps the key every spelling had before, in
  // folders made for it too.
  const std::u32string new_file = key("save/NEW.sav.");
  const std::u32string new_folders = key("New/Deeper/X.sav");
  ASSERT_TRUE(platform::WriteBinaryFile(root + "save/NEW.sav.", "y", 1));
  ASSERT_TRUE(platform::CreateFolder(root + "New"));
  ASSERT_TRUE(platform::CreateFolder(root + "New/Deeper"));
  ASSERT_TRUE(platform::WriteBinaryFile(root + "New/Deeper/X.sav", "y", 1));
  for (const char* spelling : {"save/NEW.sav.", "Save/New.sav", "SAVE\\new.sav"})
    EXPECT_EQ(key(spelling), new_file) << spelling;
  for (const char* spelling : {"New/Deeper/X.sav", "new/deeper/x.SAV"})
    EXPECT_EQ(key(spelling), new_folders) << spelling;
  // A key made while a file is missing is no other file's once that one is there.
  const std::u32string missing = key("Save/Pair.sav");
  t.Write("Save/Pair.sav", "1");
  t.Write("Save/pair.sav", "2");
  EXPECT_NE(key("Save/Pair.sav"), missing);
  EXPECT_NE(key("Save/pair.sav"), missing);
  EXPECT_NE(key("Save/Pair.sav"), key("Save/pair.sav"));
}

TEST(Files, RelativePathsUseTheVirtualCurrentFolder) {
  TempFolder t;
  t.Write("Save/a.sav", "1");
  std::string before = platform::GetCurrentFolder();
  ASSERT_TRUE(platform::SetCurrentFolder(t.path()));
  EXPECT_EQ(platform::GetCurrentFolder(), t.path());
  EXPECT_EQ(platform::FileSize("save\\A.SAV"), 1);
  EXPECT_FALSE(platform::SetCurrentFolder(t / "NoSuchFolder"));
  EXPECT_EQ(platform::GetCurrentFolder(), t.path());
  platform::SetCurrentFolder(before);
}

TEST(Files, ResolveWithinRefusesEveryWayOut) {
  TempFolder t;
  t.Write("Data/a.txt", "x");
  std::string out;
  const char* refused[] = {"../x", "Data/../../x", "/etc/passwd", "\\etc\\passwd", "C:\\x", "..", "a/../../b"};
  for (const char* p : refused) EXPECT_FALSE(platform::ResolveWithin(t.path(), p, &out)) << p;
  ASSERT_TRUE(platform::ResolveWithin(t.path(), "data\\A.TXT", &out));
  EXPECT_EQ(out, t / "Data/a.txt");
  ASSERT_TRUE(platform::ResolveWithin(t.path(), "Data/sub/../a.txt", &out));
  EXPECT_EQ(out, t / "Data/a.txt");
}

TEST(Files, WildcardFindFollowsWindowsRules) {
  TempFolder t;
  for (const char* n : {"icon001.png", "ICON002.PNG", "icon1000.png", "icon12.png", "iconab.txt"}) t.Write(n, "");
  auto find = [&](const std::string& pattern) {
    std::vector<std::string> names;
    platform::FindData d;
    int h = platform::FindFirst(t / pattern, &d);
    if (h < 0) return names;
    do names.push_back(d.name);
    while (platform::FindNext(h, &d));
    platform::FindClose(h);
    return names;
  };
  // A run of '?' before the dot also takes shorter names, never longer ones.
  EXPECT_EQ(find("icon???.png"), (std::vector<std::string>{"icon001.png", "ICON002.PNG", "icon12.png"}));
  EXPECT_EQ(find("icon????.png"), (std::vector<std::string>{"icon001.png", "ICON002.PNG", "icon1000.png", "icon12.png"}));
  EXPECT_EQ(find("*.TXT"), (std::vector<std::string>{"iconab.txt"}));
  auto all = find("*");
  ASSERT_GE(all.size(), 7u);
  EXPECT_EQ(all[0], ".");
  EXPECT_EQ(all[1], "..");
  EXPECT_TRUE(find("*.bmp").empty());
  EXPECT_EQ(platform::FindFirst(t / "missing/*", nullptr), -1);
  platform::FindData d;
  EXPECT_FALSE(platform::FindNext(12345, &d));
  platform::FindClose(-1);  // harmless
}

TEST(Files, WildcardMatchTable) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*", "anything", true},  {"*.*", "noext", true},  {"a?c", "abc", true},   {"a?c", "ac", false},
      {"a*c", "aXYZc", true},   {"A*C", "abc", true},    {"*.png", "x.PNG", true}, {"*.png", "x.png.bak", false},
      {"???", "ab", true},      {"???", "abcd", false},  {"テ?ト", "テスト", true},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(Files, TextWritersUseCrLf) {
  TempFolder t;
  ASSERT_TRUE(platform::WriteTextFile(t / "a.txt", "one\ntwo\n"));
  ASSERT_TRUE(platform::AppendTextFile(t / "a.txt", "three\n"));
  EXPECT_EQ(t.Read("a.txt"), "one\r\ntwo\r\nthree\r\n");
  ASSERT_TRUE(platform::WriteBinaryFile(t / "b.bin", "x\ny", 3));
  EXPECT_EQ(t.Read("b.bin"), "x\ny");
}

// A game folder can hold a pipe in a file's place (Game.ini, the error log): with no
// reader the write fails at once instead of holding the game for ever.
TEST(Files, AFileWrittenInPlaceNeverWaitsForAPipe) {
  TempFolder t;
  ASSERT_EQ(::mkfifo((t / "Game.ini").c_str(), 0600), 0);
  EXPECT_FALSE(platform::WriteTextFile(t / "Game.ini", "Start=0\n"));
  EXPECT_FALSE(platform::AppendTextFile(t / "Game.ini", "report\n"));
  EXPECT_TRUE(platform::WriteTextFile(t / "other.ini", "Start=0\n"));
}

// The loose files' source counts files in any letter case, never folders.
TEST(Files, LooseSourceFindsFilesButNotFolders) {
  TempFolder t;
  t.Write("Data/Picture/a.png", "x");
  platform::FileSource& files = platform::CurrentFileSource();
  EXPECT_TRUE(files.Exists(t / "Data/Picture/a.png"));
  EXPECT_TRUE(files.Exists(t / "data/PICTURE/A.PNG"));
  EXPECT_FALSE(files.Exists(t / "Data/Picture"));
  EXPECT_FALSE(files.Exists(t / "Data/Picture/"));
  EXPECT_FALSE(files.Exists(t / "Data/Picture/b.png"));
}

TEST(Files, RenameNoReplaceKeepsAnExistingTarget) {
  TempFolder t;
  t.Write("a", "A");
  t.Write("b", "B");
  EXPECT_FALSE(platform::RenameNoReplace(t / "a", t / "b"));
  EXPECT_EQ(t.Read("b"), "B");
  EXPECT_TRUE(platform::RenameNoReplace(t / "a", t / "c"));
  EXPECT_EQ(t.Read("c"), "A");
  EXPECT_FALSE(platform::FileExists(t / "a"));
  EXPECT_FALSE(platform::RenameNoReplace(t / "missing", t / "d"));
}

TEST(Files, FoldersCopyDeleteAndHandles) {
  TempFolder t;
  EXPECT_TRUE(platform::CreateFolder(t / "Save"));
  EXPECT_TRUE(platform::CreateFolder(t / "Save"));  // existing is no error
  EXPECT_TRUE(platform::IsFolder(t / "save"));
  t.Write("Save/x", "data");
  EXPECT_FALSE(platform::RemoveFolder(t / "Save"));  // not empty
  EXPECT_TRUE(platform::CopyFile(t / "Save/x", t / "y"));
  t.Write("z", "old");
  EXPECT_TRUE(platform::CopyFile(t / "y", t / "z"));
  EXPECT_EQ(t.Read("z"), "data");
  EXPECT_TRUE(platform::DeleteFile(t / "Save/x"));
  EXPECT_TRUE(platform::RemoveFolder(t / "Save"));
  EXPECT_EQ(platform::FileSize(t / "Save"), -1);

  int h = platform::OpenFileForWriting(t / "tmp.part");
  ASSERT_GT(h, 0);
  EXPECT_TRUE(platform::WriteToFile(h, "abc", 3));
  EXPECT_TRUE(platform::FlushFile(h));
  EXPECT_TRUE(platform::CloseFile(h));
  EXPECT_FALSE(platform::CloseFile(h));            // closed handle
  EXPECT_FALSE(platform::WriteToFile(h, "x", 1));  // closed handle
  EXPECT_EQ(t.Read("tmp.part"), "abc");
  EXPECT_EQ(platform::OpenFileForWriting(t / "no/such/folder/f"), 0);
  EXPECT_GT(platform::FreeDiskSpace(t.path()), 0);
  EXPECT_TRUE(platform::SyncFolder(t.path()));
  EXPECT_FALSE(platform::SyncFolder(t / "no/such/folder"));
}

TEST(CoreFilesTest, SafeWholeFileWriteReplacesOnlyWritableFiles) {
  test_support::TempFolder t;
  EXPECT_EQ(platform::WriteWholeFileSafely(t / "a.txt", "new", 3), platform::FileWriteResult::kWritten);
  EXPECT_EQ(t.Read("a.txt"), "new");
  EXPECT_EQ(platform::WriteWholeFileSafely(t / "missing/a.txt", "x", 1), platform::FileWriteResult::kFailed);
  t.Write("folder/inside", "x");
  EXPECT_EQ(platform::WriteWholeFileSafely(t / "folder", "x", 1), platform::FileWriteResult::kFailed);
  EXPECT_TRUE(platform::IsFolder(t / "folder"));
  EXPECT_FALSE(platform::FileExists(t / "a.txt.tmp"));
  EXPECT_FALSE(platform::FileExists(t / "folder.tmp"));
}

TEST(Files, WholeReadsAndStreamsTakeOnlyRegularFilesThatFit) {
  TempFolder t;
  // A pipe would wait for a writer for ever; a sparse file past 32-bit positions would
  // not fit in memory.
  ASSERT_EQ(::mkfifo((t / "pipe.png").c_str(), 0600), 0);
  t.Write("huge.dat", "");
  ASSERT_EQ(::truncate((t / "huge.dat").c_str(), static_cast<off_t>(platform::kMaxWholeFileBytes) + 1), 0);
  t.Write("fine.dat", "abc");
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(platform::ReadWholeFile(t / "pipe.png", &bytes));
  EXPECT_FALSE(platform::ReadWholeFile(t / "huge.dat", &bytes));
  EXPECT_FALSE(platform::ReadWholeFile(t.path(), &bytes));
  ASSERT_TRUE(platform::ReadWholeFile(t / "fine.dat", &bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "abc");
  // The loose source's existence check agrees with its reads, so what they refuse is a
  // missing file; an empty file is a file.
  t.Write("empty.dat", "");
  platform::FileSource& loose = platform::CurrentFileSource();
  for (const char* refused : {"pipe.png", "huge.dat"}) {
    EXPECT_FALSE(loose.Exists(t / refused)) << refused;
    EXPECT_EQ(loose.OpenStream(t / refused), nullptr) << refused;
  }
  for (const char* fine : {"fine.dat", "empty.dat"}) {
    EXPECT_TRUE(loose.Exists(t / fine)) << fine;
    EXPECT_NE(loose.OpenStream(t / fine), nullptr) << fine;
  }
  EXPECT_TRUE(platform::ReadWholeFile(t / "empty.dat", &bytes));
  EXPECT_TRUE(bytes.empty());
}

}  // namespace

namespace {

// A name that climbs out of the root and back is keyed as the file it reaches below the
// root when the file layer takes the climbed-back element for the root's folder (the
// exact name first, else the first that folds alike), and apart where it takes another.
TEST(Files, ANameThatClimbsOutOfTheRootAndBackIsKeyedAsTheFileBelowIt) {
  TempFolder t;
  t.Write("Game/Save/Sys.sav", "x");
  const std::string root = t / "Game/";
  platform::FolderListings listings;
  const auto reach = [&](const std::string& name) {
    return platform::ReachFile(root + name, root, &listings);
  };
  const platform::ReachedFile plain = reach("Save/Sys.sav");
  for (const bool game_beside : {false, true}) {
    // "game" beside "Game": opened by its exact name alone.
    if (game_beside) t.Write("game/Save/Sys.sav", "y");
    listings.Refresh();
    struct Case {
      const char* name;
      bool same;
    };
    const Case cases[] = {
        {"../Game/Save/Sys.sav", true},         {"../GAME/save/SYS.sav", true},
        {"..\\GAME.\\Save\\Sys.sav", true},     {"Save/../../gAME/Save/Sys.sav", true},
        {"../game/Save/Sys.sav", !game_beside}, {"../Game2/Save/Sys.sav", false},
        {"../../x/Game/Save/Sys.sav", false},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (game_beside ? " beside game" : ""));
      const platform::ReachedFile reached = reach(c.name);
      EXPECT_EQ(reached.key == plain.key, c.same);
      EXPECT_EQ(reached.path == plain.path, c.same);
      EXPECT_EQ(reached.path, platform::ResolvePath(root + c.name));
    }
  }
}

// Kept listings, once refreshed, say what a fresh walk says after every kind of change
// beside a save and to it: a copy named by case alone coming and going, a folder copied
// as a backup, a file renamed over the save, the save rewritten in place, removed and
// written again, the whole folder renamed away and back. Each step is seen at the next
// refresh.
TEST(Files, KeptListingsFollowEveryChangeOfTheirFolders) {
  namespace fs = std::filesystem;
  TempFolder t;
  t.Write("Save/SaveData01.sav", "first");
  const std::string root = t.path();
  const std::vector<std::string> names = {"Save/SaveData01.sav", "save/savedata01.sav", "SAVE/SaveData01.sav.",
                                          "Save/SaveData02.sav"};
  platform::FolderListings listings;
  const auto expect_as_fresh = [&](const std::string& step) {
    listings.Refresh();
    for (const std::string& name : names) {
      SCOPED_TRACE(step + ": " + name);
      const platform::ReachedFile kept = platform::ReachFile(root + name, root, &listings);
      const platform::ReachedFile fresh = platform::ReachFile(root + name, root);
      EXPECT_EQ(kept.key, fresh.key);
      EXPECT_EQ(kept.path, platform::ResolvePath(root + name));
      EXPECT_EQ(listings.IdentityOf(kept.path), platform::IdentityOfFile(kept.path));
    }
  };
  expect_as_fresh("at first");
  const uint64_t first_epoch = listings.Epoch();
  expect_as_fresh("nothing changed");
  EXPECT_EQ(listings.Epoch(), first_epoch);

  const std::pair<const char*, std::function<void()>> steps[] = {
      {"a copy named by case comes", [&] { fs::copy_file(t / "Save/SaveData01.sav", t / "Save/savedata01.sav"); }},
      {"the copy goes", [&] { fs::remove(t / "Save/savedata01.sav"); }},
      {"the folder is copied", [&] { fs::copy(t / "Save", t / "save", fs::copy_options::recursive); }},
      {"the folder copy goes", [&] { fs::remove_all(t / "save"); }},
      {"a file renamed over the save", [&] {
         t.Write("Save/other", "second save");
         fs::rename(t / "Save/other", t / "Save/SaveData01.sav");
       }},
      {"the save rewritten in place", [&] { t.Write("Save/SaveData01.sav", "third, longer save"); }},
      {"the save removed", [&] { fs::remove(t / "Save/SaveData01.sav"); }},
      {"another slot written", [&] { t.Write("Save/SaveData02.sav", "slot 2"); }},
      {"the whole folder renamed away", [&] { fs::rename(t / "Save", t / "Old"); }},
      {"and back", [&] { fs::rename(t / "Old", t / "Save"); }},
  };
  for (const auto& [step, change] : steps) {
    change();
    expect_as_fresh(step);
  }
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// One of the program's writes into a game folder, as the file layer makes it.
struct ProgramWrite {
  const char* what;
  const char* file;       // the file it writes, in the game folder
  const char* temporary;  // the temporary it writes beside the file first, or nullptr
  // Makes the write in the game folder `game` (with a trailing "/"); whether it says it
  // was made.
  std::function<bool(const std::string& game)> write;
  // Whether the write lands in a folder the player may not change, the file being there
  // and writable: a file written in place does; one replaced by rename cannot.
  bool lands_in_fixed_folder;
  bool appends = false;
  // Whether a link in the file's own place stays and the write is refused there, for a
  // caller that has other names to try (the download takes the next numbered name).
  bool keeps_link = false;
};

const uint32_t kPixels[4] = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0};

std::vector<ProgramWrite> ProgramWrites() {
  return {
      {"a copy: the copy command, a download's delivery, a merge", "Data/copy.txt", "Data/.copy.txt.copy-tmp",
       [](const std::string& g) { return platform::CopyFile(g + "Data/payload.txt", g + "Data/copy.txt"); },
       false},
      {"a download's temporary file", "file.dat_tmp", nullptr,
       [](const std::string& g) {
         const int h = platform::OpenFileForWriting(g + "file.dat_tmp");
         if (h == 0) return false;
         const bool written = platform::WriteToFile(h, "payload", 7);
         return platform::CloseFile(h) && written;
       },
       false, false, true},
      {"a save, a command's text file, a database CSV file", "Save/SaveData01.sav", "Save/SaveData01.sav.tmp",
       [](const std::string& g) {
         return platform::WriteWholeFileSafely(g + "Save/SaveData01.sav", "payload", 7) ==
                platform::FileWriteResult::kWritten;
       },
       false},
      {"Game.ini, DebugLog.txt", "Game.ini", nullptr,
       [](const std::string& g) { return platform::WriteTextFile(g + "Game.ini", "Start=0\n"); }, true},
      {"the error log", "Game_ErrorLog.txt", nullptr,
       [](const std::string& g) { return platform::AppendTextFile(g + "Game_ErrorLog.txt", "report\n"); },
       true, true},
      {"a screenshot", "ScreenShot.png", nullptr,
       [](const std::string& g) { return platform::WritePng(g + "ScreenShot.png", kPixels, 2, 2, 2); }, true},
      {"the JPEG command's picture", "Shot.jpg", nullptr,
       [](const std::string& g) {
         return platform::internal::WriteJpeg(g + "Shot.jpg", kPixels, 2, 2, 2, 95);
       },
       true},
  };
}

constexpr const char* kOutsideBytes = "the player's own file";

// A game folder "game/" beside a folder "outside/" holding a file of the player's.
struct GameBesideOutside {
  TempFolder t;
  std::string game = t / "game/";
  GameBesideOutside() {
    t.Write("outside/victim", kOutsideBytes);
    t.Write("game/Data/payload.txt", "payload");
    fs::create_directories(t / "game/Save");
  }
  // Whether the player's file keeps its bytes.
  ::testing::AssertionResult OutsideKept() const {
    const std::string bytes = t.Read("outside/victim");
    if (bytes == kOutsideBytes) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the file outside was written: it holds " << bytes.size() << " bytes";
  }
  // A link at `name` in the game folder to the outside file, by its absolute path or
  // by one relative to the link's folder.
  void LinkOut(const std::string& name, bool absolute) const {
    std::string target = t / "outside/victim";
    if (!absolute) {
      target = "outside/victim";
      const auto folders_up = std::count(name.begin(), name.end(), '/') + 1;
      for (auto i = folders_up; i > 0; --i) target = "../" + target;
    }
    fs::create_symlink(target, game + name);
  }
  bool IsLink(const std::string& name) const { return fs::is_symlink(fs::symlink_status(game + name)); }
};

// What the write makes in a folder of its own with nothing in the way.
std::string PlainResult(const ProgramWrite& w) {
  GameBesideOutside plain;
  EXPECT_TRUE(w.write(plain.game)) << w.what;
  return plain.t.Read("game/" + std::string(w.file));
}

struct LinkCase {
  std::string name;  // where the link stands
  bool absolute;
  std::string Describe() const { return name + (absolute ? ", absolute link" : ", relative link"); }
};

std::vector<LinkCase> LinkCases(const ProgramWrite& w) {
  std::vector<LinkCase> cases;
  for (const char* place : {w.file, w.temporary}) {
    if (place == nullptr) continue;
    for (bool absolute : {true, false}) cases.push_back({place, absolute});
  }
  return cases;
}

// A game folder can hold symbolic links: nothing the program writes follows one, in the
// file's own place or its temporary's, however the link names the file outside. In a
// folder the player may change, the write lands beside the link (the link replaced), or
// is refused where its caller takes another name.
TEST(Files, NoWriteFollowsALinkTheGameFolderHolds) {
  for (const ProgramWrite& w : ProgramWrites()) {
    const std::string made = PlainResult(w);
    for (const LinkCase& c : LinkCases(w)) {
      SCOPED_TRACE(std::string(w.what) + ": " + c.Describe());
      GameBesideOutside g;
      g.LinkOut(c.name, c.absolute);
      const bool refused = w.keeps_link && c.name == w.file;
      EXPECT_EQ(w.write(g.game), !refused);
      EXPECT_TRUE(g.OutsideKept());
      if (refused) {
        EXPECT_TRUE(g.IsLink(w.file));
        continue;
      }
      EXPECT_FALSE(g.IsLink(w.file));
      EXPECT_TRUE(g.t.Read("game/" + std::string(w.file)) == made) << "the write did not land whole";
      if (w.temporary != nullptr) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(g.game + w.temporary)));
      }
    }
  }
}

// Where the player may not change the file's folder (a game unpacked read-only), a
// link there cannot be replaced: the write fails and says so, and the outside file keeps
// its bytes. Beside no link, a file written in place still is, as it always was; a file
// replaced by rename cannot be.
TEST(Files, NoWriteFollowsALinkInAFolderThePlayerMayNotChange) {
  std::string why;
  if (!test_support::CanRunAsOrdinaryUser(&why)) GTEST_SKIP() << why;
  const std::string old_bytes = "old";
  for (const ProgramWrite& w : ProgramWrites()) {
    const std::string made = PlainResult(w);
    std::vector<LinkCase> cases = LinkCases(w);
    cases.insert(cases.begin(), {"", false});  // no link at all
    for (const LinkCase& c : cases) {
      SCOPED_TRACE(std::string(w.what) + ": " + (c.name.empty() ? "no link" : c.Describe()));
      GameBesideOutside g;
      const std::string file = g.game + w.file;
      if (c.name != w.file) g.t.Write("game/" + std::string(w.file), old_bytes);
      if (!c.name.empty()) g.LinkOut(c.name, c.absolute);
      test_support::GiveToOrdinaryUser(g.t.path());
      const std::string folder = fs::path(file).parent_path();
      ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
      const int status = test_support::RunAsOrdinaryUser([&] { return w.write(g.game) ? 1 : 0; });
      ::chmod(folder.c_str(), 0755);
      const int written = test_support::ExitCodeOf(status);
      ASSERT_TRUE(written == 0 || written == 1) << "the write's child ended with status " << status;
      EXPECT_TRUE(g.OutsideKept());
      const bool lands = c.name.empty() && w.lands_in_fixed_folder;
      EXPECT_EQ(written == 1, lands);
      if (c.name == w.file) {
        EXPECT_TRUE(g.IsLink(w.file));
      } else {
        const std::string landed = w.appends ? old_bytes + made : made;
        EXPECT_TRUE(g.t.Read("game/" + std::string(w.file)) == (lands ? landed : old_bytes))
            << (lands ? "the write did not land whole" : "the file lost its bytes");
      }
    }
  }
}

}  // namespace
