// One save file named by several spellings that the file layer takes for the same
// file (letter case, a doubled separator, a backslash, a trailing dot): it has one snapshot, so no
// value written through one spelling is lost to another, and every spelling answers
// with every value.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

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

// Into a new file and into a saved game, all in one frame or flushed after each write.
// (A file that is not there yet answers nothing before its first flush, as with one
// spelling, so only the saved game is read back before it.)
TEST_F(SaveNameSpellingTest, ValuesWrittenThroughEverySpellingReachTheOneFile) {
  constexpr int32_t kSavedVariable = Normal(10);
  for (const bool saved_game : {false, true}) {
    for (const bool flush_each_frame : {false, true}) {
      for (const Spellings& spellings : kOneFile) {
        std::string trace = saved_game ? "saved game, " : "new file, ";
        trace += flush_each_frame ? "a frame each:" : "one frame:";
        for (const std::string& spelling : spellings) trace += " " + spelling;
        SCOPED_TRACE(trace);
        RemoveFilesBesideTheData();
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
        EXPECT_EQ(FilesBesideTheData().size(), 1u);

        // The file itself, read afresh.
        SaveManager = Game_SaveManager();
        ExpectEveryValueThroughEverySpelling(spellings);
        EXPECT_EQ(SaveManager.ReadSlotNumber(0, kSavedVariable, spellings.back()), saved_game ? 99 : 0);
      }
    }
  }
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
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

}  // namespace
}  // namespace save_test
