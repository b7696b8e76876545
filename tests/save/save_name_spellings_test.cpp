// One save file named by several spellings that the file layer takes for the same
// file (letter case, a doubled separator, a backslash, a trailing dot): it has one snapshot, so no
// value written through one spelling is lost to another, and every spelling answers
// with every value. Two files that only the letter case tells apart, both on disk, are
// two files to the file layer and keep a snapshot each.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "interpreter/command_paths.h"
#include "save_manager_fixture.h"

namespace save_test {
namespace {

using Spellings = std::vector<std::string>;

class SaveNameSpellingTest : public SaveManagerTest {
 protected:
  // Spelling i holds normal variable i + 1 with the value 11 × (i + 1).
  static int32_t ValueOf(size_t i) { return static_cast<int32_t>(11 * (i + 1)); }
  static int32_t VariableOf(size_t i) { return Normal(static_cast<int32_t>(i + 1)); }

  void ExpectEveryValueThroughEverySpelling(const Spellings& spellings) {
    for (const std::string& reader : spellings) {
      for (size_t i = 0; i < spellings.size(); ++i) {
        SCOPED_TRACE("read through " + reader + ", written through " + spellings[i]);
        EXPECT_EQ(SaveManager.ReadSlotNumber(0, VariableOf(i), reader), ValueOf(i));
      }
    }
  }

  // The files the game folder holds beside its data.
  std::vector<std::string> FilesBesideTheData() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_.path())) {
      const std::string name = std::filesystem::relative(entry.path(), folder_.path()).generic_string();
      if (entry.is_regular_file() && !name.starts_with("Data/")) names.push_back(name);
    }
    return names;
  }
  void RemoveFilesBesideTheData() {
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
      if (entry.path().filename() != "Data") std::filesystem::remove_all(entry.path());
    }
  }

  // A saved game with normal variables 1 and 2, put on disk as `file` as if copied in
  // from elsewhere: the save manager itself never makes a second file that folds alike.
  void PutSavedGame(const std::string& file, int32_t first, int32_t second) {
    VariableStore.SetInt(Normal(1), first);
    VariableStore.SetInt(Normal(2), second);
    ASSERT_TRUE(SaveManager.SaveSlot(0, "Made.sav"));
    std::filesystem::create_directories(std::filesystem::path(folder_ / file).parent_path());
    std::filesystem::rename(folder_ / "Made.sav", folder_ / file);
    SaveManager = Game_SaveManager();
  }
  // "Save/Sys.sav" (11, 100) and "Save/sys.sav" (22, 200), or with another stem.
  void PutTwoFilesThatFoldAlike(const std::string& stem = "ys") {
    PutSavedGame("Save/S" + stem + ".sav", 11, 100);
    PutSavedGame("Save/s" + stem + ".sav", 22, 200);
  }
  void ExpectValues(const std::string& name, int32_t first, int32_t second) {
    SCOPED_TRACE("read through " + name);
    EXPECT_EQ(SaveManager.ReadSlotNumber(0, Normal(1), name), first);
    EXPECT_EQ(SaveManager.ReadSlotNumber(0, Normal(2), name), second);
  }
};

const Spellings kOneFile[] = {
    {"Save/Sys.sav"},
    {"Save/Sys.sav", "save/sys.sav"},
    {"Save/Sys.sav", "Save//Sys.sav"},
    {"Save/Sys.sav", "Save\\Sys.sav"},
    {"Save/Sys.sav", "SAVE//sys.Sav", "save\\SYS.SAV"},
    {"Save/Sys.sav", "Save/Sys.sav."},                   // trailing dots do not count
    {"Save/\xC3\x84pfel.sav", "save/\xC3\xA4PFEL.sav"},  // an accented letter folds
};

// Into a new file and into a saved game, all in one frame or flushed after each write,
// with and without two files beside it that fold alike.
// (A file that is not there yet answers nothing before its first flush, as with one
// spelling, so only the saved game is read back before it.)
TEST_F(SaveNameSpellingTest, ValuesWrittenThroughEverySpellingReachTheOneFile) {
  constexpr int32_t kSavedVariable = Normal(10);
  const std::vector<std::string> pair = {"Save/Side.sav", "Save/side.sav"};
  PutTwoFilesThatFoldAlike("ide");
  const std::vector<std::string> pair_bytes = {folder_.Read(pair[0]), folder_.Read(pair[1])};
  VariableStore = Game_VariableStore();
  for (const bool beside_pair : {false, true}) {
    for (const bool saved_game : {false, true}) {
      for (const bool flush_each_frame : {false, true}) {
        for (const Spellings& spellings : kOneFile) {
          std::string trace = beside_pair ? "beside Side.sav and side.sav, " : "";
          trace += saved_game ? "saved game, " : "new file, ";
          trace += flush_each_frame ? "a frame each:" : "one frame:";
          for (const std::string& spelling : spellings) trace += " " + spelling;
          SCOPED_TRACE(trace);
          RemoveFilesBesideTheData();
          if (beside_pair) {
            for (size_t i = 0; i < pair.size(); ++i) folder_.Write(pair[i], pair_bytes[i]);
          }
          if (saved_game) {
            VariableStore.SetInt(kSavedVariable, 99);
            ASSERT_TRUE(SaveManager.SaveSlot(0, spellings[0]));
          }
          SaveManager = Game_SaveManager();
          for (size_t i = 0; i < spellings.size(); ++i) {
            SaveManager.WriteSlotNumber(0, VariableOf(i), ValueOf(i), spellings[i]);
            if (flush_each_frame) SaveManager.FlushPending();
          }
          if (saved_game) ExpectEveryValueThroughEverySpelling(spellings);
          SaveManager.FlushPending();
          ExpectEveryValueThroughEverySpelling(spellings);
          EXPECT_EQ(FilesBesideTheData().size(), beside_pair ? 3u : 1u);

          // The file itself, read afresh.
          SaveManager = Game_SaveManager();
          ExpectEveryValueThroughEverySpelling(spellings);
          EXPECT_EQ(SaveManager.ReadSlotNumber(0, kSavedVariable, spellings.back()), saved_game ? 99 : 0);
          if (beside_pair) {
            EXPECT_EQ(folder_.Read(pair[0]), pair_bytes[0]);
            EXPECT_EQ(folder_.Read(pair[1]), pair_bytes[1]);
          }
        }
      }
    }
  }
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

// "Save/Sys.sav" and "Save/sys.sav" both on disk: the file layer opens each by its exact
// name, so each answers with its own values, and a value written into one changes that
// value of that file alone, in one frame and across a flush.
TEST_F(SaveNameSpellingTest, TwoFilesThatFoldAlikeKeepTheirOwnValues) {
  for (const bool flush : {false, true}) {
    for (const std::string written : {"Save/Sys.sav", "Save/sys.sav"}) {
      SCOPED_TRACE(written + (flush ? ", flushed" : ", one frame"));
      RemoveFilesBesideTheData();
      PutTwoFilesThatFoldAlike();
      ExpectValues("Save/Sys.sav", 11, 100);
      ExpectValues("Save/sys.sav", 22, 200);
      SaveManager.WriteSlotNumber(0, Normal(1), 33, written);
      if (flush) {
        SaveManager.FlushPending();
        SaveManager = Game_SaveManager();  // what the files hold
      }
      const bool upper = written == "Save/Sys.sav";
      ExpectValues("Save/Sys.sav", upper ? 33 : 11, 100);
      ExpectValues("Save/sys.sav", upper ? 22 : 33, 200);
    }
  }
  // Any other spelling reaches the file the file layer opens for it: its exact name,
  // else the first of the two by its bytes ("Sys.sav").
  const std::pair<std::string, std::string> reached[] = {
      {"save//Sys.sav", "Save/Sys.sav"},
      {"Save\\sys.sav", "Save/sys.sav"},
      {"SAVE/SYS.SAV", "Save/Sys.sav"},
      {"Save/sys.sav.", "Save/Sys.sav"},
  };
  RemoveFilesBesideTheData();
  PutTwoFilesThatFoldAlike();
  for (const auto& [name, file] : reached) {
    SCOPED_TRACE(name);
    EXPECT_EQ(platform::ResolvePath(folder_.path() + name), folder_.path() + file);
    if (file == "Save/Sys.sav") {
      ExpectValues(name, 11, 100);
    } else {
      ExpectValues(name, 22, 200);
    }
  }
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

// With the one of the two a name opens damaged and set aside, the name reaches the other:
// a value written through it goes into that file with its own values, never into a
// fresh game written over them.
TEST_F(SaveNameSpellingTest, ANameWhoseFileIsSetAsideWritesIntoTheFileItNowReaches) {
  PutTwoFilesThatFoldAlike();
  const std::string damaged(100, 'x');
  folder_.Write("Save/sys.sav", damaged);
  SaveManager.WriteSlotNumber(0, Normal(1), 33, "Save/sys.sav");
  SaveManager.FlushPending();
  EXPECT_EQ(folder_.Read("Save/sys.sav.broken"), damaged);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "Save/sys.sav"));
  SaveManager = Game_SaveManager();
  ExpectValues("Save/Sys.sav", 33, 100);
  EXPECT_EQ(TakeReportedErrorsForTest().size(), 1u);
}

// A value that waits for the flush while the other of the two is set aside follows its
// name to the file it now reaches: read back before the flush, and written with that
// file's own values, not as a fresh game over them.
TEST_F(SaveNameSpellingTest, AWaitingValueKeepsItsFileWhenTheOtherOfTheTwoIsSetAside) {
  PutTwoFilesThatFoldAlike();
  const std::string damaged(100, 'x');
  folder_.Write("Save/Sys.sav", damaged);
  SaveManager.WriteSlotNumber(0, Normal(1), 33, "Save/sys.sav");
  EXPECT_EQ(SaveManager.ReadSlotNumber(0, Normal(1), "Save/Sys.sav"), 0);
  EXPECT_EQ(folder_.Read("Save/Sys.sav.broken"), damaged);
  for (const std::string name : {"Save/sys.sav", "Save/Sys.sav"}) ExpectValues(name, 33, 200);
  SaveManager.FlushPending();
  SaveManager = Game_SaveManager();
  ExpectValues("Save/sys.sav", 33, 200);
  EXPECT_EQ(TakeReportedErrorsForTest().size(), 1u);
}

// A copy that only the letter case tells apart comes beside a save between frames and
// goes again (a file copied in, a backup of the whole Save folder, a damaged copy that
// the game sets aside itself): the save's key changes with it and back. The game's own
// save made meanwhile and the value written after the copy went both stay in the file;
// nothing known of the file from before the save comes back into use.
TEST_F(SaveNameSpellingTest, ASaveKeepsTheGamesValuesWhileACopyNamedByCaseComesAndGoes) {
  namespace fs = std::filesystem;
  const std::string damaged(100, 'x');
  const auto copy_folder = [&] { fs::copy(folder_ / "Save", folder_ / "save", fs::copy_options::recursive); };
  const auto remove_folder = [&] { fs::remove_all(folder_ / "save"); };
  struct Case {
    const char* what;
    int32_t slot;
    std::function<void()> comes, goes;
    size_t reports = 0;
  };
  const Case cases[] = {
      {"a copy of the file", 1,
       [&] { fs::copy_file(folder_ / "Save/SaveData01.sav", folder_ / "Save/savedata01.sav"); },
       [&] { fs::remove(folder_ / "Save/savedata01.sav"); }},
      {"a backup of the folder", 1, copy_folder, remove_folder},
      {"a backup of the folder, the slot missing at first", 3, copy_folder, remove_folder},
      {"a damaged copy set aside by the game", 1, [&] { folder_.Write("Save/savedata01.sav", damaged); },
       [&] { EXPECT_EQ(SaveManager.ReadSlotNumber(0, Normal(1), "Save/savedata01.sav"), 0); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RemoveFilesBesideTheData();
    VariableStore.SetInt(Normal(1), 11);
    ASSERT_TRUE(SaveManager.SaveSlot(1, kPrefix));
    SaveManager = Game_SaveManager();
    // Each step is a frame of its own, with the flush that ends it.
    const auto frame = [&](const std::function<void()>& step) {
      step();
      SaveManager.FlushPending();
    };
    frame([&] { EXPECT_EQ(SaveManager.ReadSlotNumber(c.slot, Normal(1), kPrefix), c.slot == 1 ? 11 : 0); });
    frame(c.comes);
    frame([&] {
      VariableStore.SetInt(Normal(1), 33);
      ASSERT_TRUE(SaveManager.SaveSlot(c.slot, kPrefix));
    });
    frame(c.goes);
    frame([&] { SaveManager.WriteSlotNumber(c.slot, Normal(2), 55, kPrefix); });
    SaveManager = Game_SaveManager();
    EXPECT_EQ(SaveManager.ReadSlotNumber(c.slot, Normal(1), kPrefix), 33);
    EXPECT_EQ(SaveManager.ReadSlotNumber(c.slot, Normal(2), kPrefix), 55);
    EXPECT_EQ(TakeReportedErrorsForTest().size(), c.reports);
  }
}

TEST_F(SaveNameSpellingTest, AReadThroughAnotherSpellingAnswersFromTheSavedSnapshot) {
  VariableStore.SetInt(Normal(1), 11);
  ASSERT_TRUE(SaveManager.SaveSlot(0, "Save/Sys.sav"));
  files_.opened.clear();
  EXPECT_EQ(SaveManager.ReadSlotNumber(0, Normal(1), "save//SYS.sav"), 11);
  EXPECT_TRUE(files_.opened.empty());

  // A value written through a third spelling joins the saved game, seen through all.
  SaveManager.WriteSlotNumber(0, Normal(2), 22, "Save\\sys.sav");
  const Spellings spellings = {"Save/Sys.sav", "save//SYS.sav", "Save\\sys.sav"};
  for (const std::string& reader : spellings) {
    SCOPED_TRACE(reader);
    EXPECT_EQ(SaveManager.ReadSlotNumber(0, Normal(1), reader), 11);
    EXPECT_EQ(SaveManager.ReadSlotNumber(0, Normal(2), reader), 22);
  }
  SaveManager.FlushPending();
  SaveManager = Game_SaveManager();
  EXPECT_EQ(SaveManager.ReadSlotNumber(0, Normal(1), "Save/Sys.sav"), 11);
  EXPECT_EQ(SaveManager.ReadSlotNumber(0, Normal(2), "Save/Sys.sav"), 22);
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

// Names that only look alike reach files of their own, each with its own value.
TEST_F(SaveNameSpellingTest, DifferentFilesKeepTheirOwnValues) {
  const Spellings files = {"Save/Sys.sav", "Save/Sys2.sav", "Sys.sav",
                           "Save/\xEF\xBC\xB3ys.sav" /* fullwidth S */,
                           "Save/\xE8\xA1\xA8.sav" /* 0x5C is the second byte of its CP932 form */};
  for (size_t i = 0; i < files.size(); ++i) {
    SaveManager.WriteSlotNumber(0, VariableOf(i), ValueOf(i), files[i]);
  }
  SaveManager.FlushPending();
  SaveManager = Game_SaveManager();
  for (size_t i = 0; i < files.size(); ++i) {
    for (size_t j = 0; j < files.size(); ++j) {
      SCOPED_TRACE(files[i] + " variable of " + files[j]);
      EXPECT_EQ(SaveManager.ReadSlotNumber(0, VariableOf(j), files[i]), i == j ? ValueOf(i) : 0);
    }
  }
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

// A name that climbs out of the game folder and back reaches a file below it, also with
// the game folder's name in another letter case: the file layer opens that file, so its
// values are the file's, however the name is spelt. The save commands still refuse such
// a name, and one that climbs into a folder beside the game's reaches a file of its own.
TEST_F(SaveNameSpellingTest, ANameThatClimbsOutAndBackIsTheFileItReachesBelowTheGameFolder) {
  const std::string game = std::filesystem::path(folder_.path()).parent_path().filename();
  const std::string above = std::filesystem::path(folder_.path()).parent_path().parent_path().filename();
  std::string other_case = game;
  for (char& c : other_case) c = static_cast<char>(std::isupper(c) ? std::tolower(c) : std::toupper(c));
  ASSERT_NE(other_case, game);
  const Spellings spellings = {
      "Save/Sys.sav",
      "../" + game + "/Save/Sys.sav",
      "../" + other_case + "/save/SYS.sav",
      "..\\" + other_case + ".\\Save\\Sys.sav",
      "Save/../../" + other_case + "//Save/Sys.sav",
      "../../" + above + "/" + other_case + "/Save/Sys.sav",
  };
  for (const std::string& spelling : spellings) {
    SCOPED_TRACE(spelling);
    EXPECT_EQ(SaveManager.KeyOf(Game_SaveManager::SlotFileName(0, spelling)),
              SaveManager.KeyOf(Game_SaveManager::SlotFileName(0, spellings[0])));
  }
  for (size_t i = 0; i < spellings.size(); ++i) {
    SaveManager.WriteSlotNumber(0, VariableOf(i), ValueOf(i), spellings[i]);
  }
  SaveManager.FlushPending();
  ExpectEveryValueThroughEverySpelling(spellings);
  EXPECT_EQ(FilesBesideTheData(), std::vector<std::string>{"Save/Sys.sav"});
  SaveManager = Game_SaveManager();
  ExpectEveryValueThroughEverySpelling(spellings);

  for (size_t i = 1; i < spellings.size(); ++i) {
    SCOPED_TRACE(spellings[i]);
    EXPECT_FALSE(IsCommandPathAllowed(spellings[i]));
    EXPECT_FALSE(SaveManager.SaveSlot(0, spellings[i]));
  }
  test_support::TempFolder beside;
  const std::string beside_name =
      "../" + std::filesystem::path(beside.path()).parent_path().filename().string();
  EXPECT_NE(SaveManager.KeyOf(Game_SaveManager::SlotFileName(0, beside_name + "/Save/Sys.sav")),
            SaveManager.KeyOf(Game_SaveManager::SlotFileName(0, spellings[0])));
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

}  // namespace
}  // namespace save_test
