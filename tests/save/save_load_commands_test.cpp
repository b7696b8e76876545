// The save commands on the running demo game with the real save manager: the file a
// command names, hostile names, values read from and written into save files, and the
// load, which the frame carries out once no script runs.
#include <filesystem>
#include <string>
#include <vector>

#include "base/file_utilities.h"
#include "base/shell_globals.h"
#include "catalogue/localize.h"
#include "interpreter/common_events.h"
#include "interpreter/main_interpreter.h"
#include "save_command_fixture.h"
#include "support/hostile_paths.h"
#include "support/save_file_writer.h"
#include "support/script_builder.h"

namespace {

using test_support::ScriptBuilder;

constexpr int32_t Nv(int32_t n) { return 2'000'000 + n; }
constexpr int32_t Sv(int32_t n) { return 3'000'000 + n; }
constexpr int32_t kSave = 0;
constexpr int32_t kLoad = 1;
constexpr int32_t kOtherMode = 3;
// Normal variables that no demo event reads.
constexpr int32_t kValue = 75;
constexpr int32_t kProbe = 76;
constexpr int32_t kSlotHolder = 77;
constexpr const char* kOutside = "エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)";
constexpr const char* kLeftInPlace = "セーブデータとして読み込めないファイルです。ファイル名は変更しません";
constexpr const char* kDamaged = "セーブデータが破損しています、.brokenファイルに置き換えました";
constexpr const char* kParallelLoad = "【エラー】クラッシュの危険があるため、並列実行イベント内でのロードはできません！";

std::string ToText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

using save_test::Cmd;

class SaveLoadCommandsTest : public save_test::SaveCommandTest {
 protected:
  // Starts `list` on the main interpreter, to run in the next frame.
  static void StartOnMain(std::vector<Game_EventCommand> list) {
    Game_EventInterpreter& main = MainInterpreter;
    main.OwnCommands = std::move(list);
    main.OwnCommands.push_back(Cmd({0}));
    main.StartList(Game_CommandListRef::Own(), -1, -1);
  }
  static int32_t Get(int32_t n) { return VariableStore.GetInt(Nv(n)); }
  static void Set(int32_t n, int32_t v) { VariableStore.SetInt(Nv(n), v); }
};

TEST_F(SaveLoadCommandsTest, TheSlotArgumentNamesTheFile) {
  Set(kSlotHolder, 12);
  VariableStore.SetString(Sv(1), "Save\\\\Slot.sav");
  VariableStore.SetString(Sv(2), std::string("Save\x01\x02\x01") + "Lit.sav");
  struct Row {
    int32_t slot_argument;
    const char* file;
  };
  const Row rows[] = {
      {3, "Save/SaveData03.sav"},
      {Nv(kSlotHolder), "Save/SaveData12.sav"},
      {0, "Save/SaveData"},
      // Two backslashes become one, which is a folder separator in the game folder.
      {Sv(1), "Save/Slot.sav"},
      {Sv(2), "Save/Lit.sav"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    Run({Cmd({220, kSave, row.slot_argument})});
    EXPECT_TRUE(Exists(row.file));
  }
  // Other modes do nothing at all.
  Run({Cmd({220, kOtherMode, 5})});
  EXPECT_FALSE(Exists("Save/SaveData05.sav"));
  EXPECT_TRUE(Firsts().empty());
}

TEST_F(SaveLoadCommandsTest, SaveAndReadCommandsTellNumbersFromTextsTheirOwnWay) {
  // A cell of a user-database type that does not exist: its text reads as the error
  // text, so the save command takes it as a slot number, while the value commands ask
  // the id's kind and take it as a file name.
  constexpr int32_t kMissingTypeCell = 1'000'000'000 + 90 * 1'000'000 + 5;
  ASSERT_FALSE(VariableId_IsNumber(kMissingTypeCell));
  Game_EventInterpreter probe;
  ASSERT_EQ(probe.GetString(kMissingTypeCell), "<<ERROR>>");
  TakeReportedErrorsForTest();
  Run({Cmd({220, kSave, kMissingTypeCell})});
  EXPECT_TRUE(Exists("Save/SaveData"));  // slot 0: the bare prefix
  // The value command took the cell's text as the file's whole name.
  Run({Cmd({222, Nv(kValue), kMissingTypeCell, Nv(kValue)})});
  SaveManager.FlushPending();
  EXPECT_TRUE(Exists("<<ERROR>>"));
}

TEST_F(SaveLoadCommandsTest, WrittenValuesWaitForTheFlushAndReadBack) {
  Set(kValue, 5);
  VariableStore.SetString(Sv(3), "old");
  Run({Cmd({220, kSave, 4})});
  const std::string file = (folder_ / "Save/SaveData04.sav");
  std::vector<uint8_t> before;
  ASSERT_TRUE(platform::ReadWholeFile(file, &before));

  Set(kValue, 77);
  VariableStore.SetString(Sv(3), "note");
  Set(kSlotHolder, Nv(kValue));  // the id inside the file, named indirectly
  Run({Cmd({222, Nv(kValue), 4, Nv(kValue)}), Cmd({222, Sv(3), 4, Sv(3)})});
  std::vector<uint8_t> after;
  ASSERT_TRUE(platform::ReadWholeFile(file, &after));
  EXPECT_EQ(after, before);

  Set(kValue, 0);
  VariableStore.SetString(Sv(3), "");
  Run({Cmd({221, Nv(kProbe), 4, Nv(kSlotHolder), 1}), Cmd({221, Sv(2), 4, Sv(3), 0})});
  EXPECT_EQ(Get(kProbe), 77);
  EXPECT_EQ(VariableStore.GetString(Sv(2)), "note");
  // Integer 4 is read only from a command that has five integers.
  Run({Cmd({221, Nv(kProbe), 4, Nv(kSlotHolder)})});
  EXPECT_EQ(Get(kProbe), 0);

  // The next save command writes the file first, whatever its mode.
  Run({Cmd({220, kOtherMode, 4})});
  ASSERT_TRUE(platform::ReadWholeFile(file, &after));
  EXPECT_NE(after, before);
  SaveManager = Game_SaveManager();
  Run({Cmd({221, Nv(kProbe), 4, Nv(kValue)})});
  EXPECT_EQ(Get(kProbe), 77);
  EXPECT_TRUE(Firsts().empty());
}

TEST_F(SaveLoadCommandsTest, HostileNamesAreRefusedByEveryCommand) {
  test_support::HostilePaths paths;
  platform::testing::SetExecutableFolder(paths.game_folder());
  ASSERT_TRUE(platform::SetCurrentFolder(paths.game_folder()));
  const std::vector<std::vector<int32_t>> commands = {
      {220, kSave, Sv(0)}, {220, kLoad, Sv(0)}, {220, 2, Sv(0)}, {221, Nv(kProbe), Sv(0), Nv(1)},
      {222, Nv(kValue), Sv(0), Nv(1)}};
  for (const std::string& name : paths.RefusedNames()) {
    VariableStore.SetString(Sv(0), name);
    for (const std::vector<int32_t>& ints : commands) {
      SCOPED_TRACE(name + " " + std::to_string(ints[0]) + "/" + std::to_string(ints[1]));
      Run({Cmd(ints)});
      const std::vector<ReportedError> reports = TakeReportedErrorsForTest();
      ASSERT_EQ(reports.size(), 1u);
      EXPECT_EQ(reports[0].first, Localize(kOutside));
      EXPECT_EQ(reports[0].second, ReplaceAll(name, "\\\\", "\\"));  // the name as unescaped
      EXPECT_FALSE(EventLoadPending());
      EXPECT_EQ(SaveLoadedByEvent, 0);
    }
  }
  SaveManager.FlushPending();
  EXPECT_EQ(paths.Changes(), std::vector<std::string>{});
}

TEST_F(SaveLoadCommandsTest, OnlySaveNamesAreSetAsideWhenTheyDoNotReadAsSaves) {
  save_file_writer::Options foreign;
  foreign.title = "Another Quest";
  const std::string text(200, 'x');
  const std::string foreign_save = ToText(save_file_writer::Build(foreign));
  struct Row {
    const char* file;
    std::string bytes;
    const char* report;
    const char* set_aside_as;  // nullptr: left where it is
  } rows[] = {
      {"Data/MapData/town.mps", text, kLeftInPlace, nullptr},
      {"notes.txt", text, kLeftInPlace, nullptr},
      {"Data/MapData/other.mps", foreign_save, kLeftInPlace, nullptr},
      {"Data.zelt", text, kOutside, nullptr},
      {"Save/Slot.sav", text, kDamaged, "Save/Slot.sav.broken"},
      {"Save/Other.SAV", foreign_save, "【セーブエラー】", "Save/Other.SAV.anotherGame"},
      {"Save/SaveData", text, kDamaged, "Save/SaveData.broken"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    std::filesystem::remove(folder_ / (row.file + std::string(".broken")));
    folder_.Write(row.file, row.bytes);
    VariableStore.SetString(Sv(0), row.file);
    Set(kProbe, 5);
    Run({Cmd({221, Nv(kProbe), Sv(0), Nv(1)})});
    // A name the command refuses leaves the variable alone; a file read gives 0.
    EXPECT_EQ(Get(kProbe), row.report == kOutside ? 5 : 0);
    EXPECT_EQ(Firsts(), std::vector<std::string>{Localize(row.report)});
    if (row.set_aside_as == nullptr) {
      EXPECT_EQ(folder_.Read(row.file), row.bytes);
    } else {
      EXPECT_FALSE(Exists(row.file));
      EXPECT_EQ(folder_.Read(row.set_aside_as), row.bytes);
    }
  }
  SaveManager.FlushPending();
  EXPECT_EQ(folder_.Read("Data/MapData/town.mps"), text);
}

// Whether a file is set aside is decided by the file its name reaches: the default save
// spelt any way the file layer opens it is set aside, by its own name, as through its
// own spelling, and a value then written through that spelling starts a fresh save.
TEST_F(SaveLoadCommandsTest, AFileIsSetAsideByTheFileItsNameReaches) {
  const std::string text(200, 'x');
  struct Row {
    const char* file;
    const char* name;
    const char* set_aside_as;  // nullptr: left where it is
  } rows[] = {
      {"Save/SaveData", "Save/SaveData", "Save/SaveData.broken"},
      {"Save/SaveData", "save/savedata", "Save/SaveData.broken"},
      {"Save/SaveData", "SAVE/SAVEDATA", "Save/SaveData.broken"},
      {"Save/SaveData", "Save//SaveData", "Save/SaveData.broken"},
      {"Save/SaveData", "Save/SaveData.", "Save/SaveData.broken"},
      {"Save/Slot.sav", "save/SLOT.sav.", "Save/Slot.sav.broken"},
      {"Data/MapData/town.mps", "data/mapdata/TOWN.MPS", nullptr},
      {"Save/SaveData2", "save/savedata2", nullptr},
  };
  for (const bool write : {false, true}) {
    for (const Row& row : rows) {
      if (write && row.set_aside_as == nullptr) continue;
      SCOPED_TRACE(std::string(write ? "write through " : "read through ") + row.name);
      std::filesystem::remove_all(folder_ / "Save");
      folder_.Write(row.file, text);
      SaveManager = Game_SaveManager();
      VariableStore.SetString(Sv(0), row.name);
      Set(kProbe, 5);
      Run({write ? Cmd({222, Nv(kProbe), Sv(0), Nv(1)}) : Cmd({221, Nv(kProbe), Sv(0), Nv(1)})});
      EXPECT_EQ(Firsts(), std::vector<std::string>{Localize(row.set_aside_as ? kDamaged : kLeftInPlace)});
      if (row.set_aside_as == nullptr) {
        EXPECT_EQ(folder_.Read(row.file), text);
        continue;
      }
      EXPECT_EQ(folder_.Read(row.set_aside_as), text);
      SaveManager.FlushPending();
      // Beside the file set aside lies only the fresh save the write made (named as
      // the write spelt it), read back through either spelling.
      const auto entries = std::distance(std::filesystem::directory_iterator(folder_ / "Save"),
                                         std::filesystem::directory_iterator());
      EXPECT_EQ(entries, write ? 2 : 1);
      if (!write) continue;
      for (const char* reader : {row.name, row.file}) {
        SaveManager = Game_SaveManager();
        VariableStore.SetString(Sv(0), reader);
        Set(kProbe, 0);
        Run({Cmd({221, Nv(kProbe), Sv(0), Nv(1)})});
        EXPECT_EQ(Get(kProbe), 5) << reader;
      }
      EXPECT_TRUE(Firsts().empty());
    }
  }
  SaveManager.FlushPending();
  EXPECT_EQ(folder_.Read("Data/MapData/town.mps"), text);
}

TEST_F(SaveLoadCommandsTest, ALoadFromTheMainScriptRunsAtTheFramesEnd) {
  Set(kValue, 5);
  ASSERT_TRUE(SaveManager.SaveSlot(2, "Save/SaveData"));
  Set(kValue, 6);
  // Depth 0, and from a common event the main script called.
  for (bool called : {false, true}) {
    SCOPED_TRACE(called ? "called" : "depth 0");
    // The reset after a load reads the common events again.
    CommonEventTable.resize(std::max<size_t>(CommonEventTable.size(), 40));
    CommonEventTable[39].Commands = {Cmd({220, kLoad, 2}), ScriptBuilder().AddOne(kProbe).Build()[0], Cmd({0})};
    Set(kValue, 6);
    Set(kProbe, 0);
    StartOnMain(called ? std::vector<Game_EventCommand>{Cmd({210, 500039})}
                       : std::vector<Game_EventCommand>{Cmd({220, kLoad, 2}), ScriptBuilder().AddOne(kProbe).Build()[0]});
    Frames(1);
      EXPECT_EQ(Get(kValue), 5);
    EXPECT_EQ(Get(kProbe), 0);
    EXPECT_EQ(SaveLoadedByEvent, 1);
    EXPECT_EQ(Screen.ResetPending, 1);
    EXPECT_FALSE(MainInterpreter.CommandList.IsSet());
    EXPECT_EQ(Screen.TransitionRunning, 1);
    EXPECT_FALSE(EventLoadPending());
    // The next frame runs the reset, and the game goes on.
    Frames(1);
    EXPECT_EQ(SaveLoadedByEvent, 0);
    EXPECT_EQ(Screen.ResetPending, 0);
    Frames(30);
    EXPECT_EQ(Get(kProbe), 0);
    EXPECT_EQ(Get(kValue), 5);
  }
  EXPECT_TRUE(Firsts().empty());
}

TEST_F(SaveLoadCommandsTest, AParallelScriptMayNotLoad) {
  Set(kValue, 5);
  ASSERT_TRUE(SaveManager.SaveSlot(2, "Save/SaveData"));
  Set(kValue, 6);
  Run({Cmd({220, kLoad, 2}), ScriptBuilder().AddOne(kProbe).Build()[0]}, 1);
  const std::vector<ReportedError> reports = TakeReportedErrorsForTest();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first, Localize(kParallelLoad));
  EXPECT_EQ(reports[0].third, "");
  EXPECT_EQ(Get(kProbe), 1);
  EXPECT_FALSE(EventLoadPending());
  Frames(1);
  EXPECT_EQ(Get(kValue), 6);
}

TEST_F(SaveLoadCommandsTest, AMissingFileLetsTheScriptGoOnInTheSameFrame) {
  StartOnMain({Cmd({220, kLoad, 9}), ScriptBuilder().AddOne(kProbe).Build()[0]});
  Frames(1);
  EXPECT_EQ(Get(kProbe), 1);
  EXPECT_EQ(SaveLoadedByEvent, 0);
  EXPECT_FALSE(EventLoadPending());
}

TEST_F(SaveLoadCommandsTest, AFileThatFailsAtTheFramesEndLetsTheGameGoOn) {
  ASSERT_TRUE(SaveManager.SaveSlot(2, "Save/SaveData"));
  Run({Cmd({220, kLoad, 2})});
  ASSERT_TRUE(EventLoadPending());
  // Gone before the frame loads it.
  std::filesystem::remove(folder_ / "Save/SaveData02.sav");
  SaveManager = Game_SaveManager();
  Set(kValue, 6);
  Frames(1);
  EXPECT_EQ(SaveLoadedByEvent, 0);
  EXPECT_EQ(Screen.ResetPending, 0);
  EXPECT_EQ(Get(kValue), 6);
  EXPECT_FALSE(EventLoadPending());
}

// A key file may make ".bin" the archive extension: only the archives that stand for
// the data folder and its folders are then the game's own, and a save of that name
// elsewhere is saved, read, and loaded as any other.
TEST_F(SaveLoadCommandsTest, AGameWhoseArchivesEndInBinKeepsItsBinSaves) {
  struct ExtensionGuard {
    std::string kept = ArchiveExtension;
    ~ExtensionGuard() { ArchiveExtension = kept; }
  } guard;
  ArchiveExtension = ".bin";
  VariableStore.SetString(Sv(0), "Save/Global.bin");
  Set(kValue, 5);
  Run({Cmd({220, kSave, Sv(0)})});
  ASSERT_TRUE(Exists("Save/Global.bin"));
  // Read back from the disk, as a later run finds it.
  SaveManager = Game_SaveManager();
  Set(kValue, 6);
  Run({Cmd({221, Nv(kProbe), Sv(0), Nv(kValue)})});
  EXPECT_EQ(Get(kProbe), 5);
  Run({Cmd({220, kLoad, Sv(0)})});
  ASSERT_TRUE(EventLoadPending());
  Frames(1);
  EXPECT_EQ(Get(kValue), 5);
  EXPECT_TRUE(Exists("Save/Global.bin"));
  EXPECT_TRUE(Firsts().empty());
  Frames(1);  // the reset after the load
  // The data folder's own archive is still the game's.
  folder_.Write("Data.bin", "the game's archive");
  VariableStore.SetString(Sv(0), "data.BIN.");
  Run({Cmd({220, kSave, Sv(0)})});
  EXPECT_EQ(Firsts(), std::vector<std::string>{Localize(kOutside)});
  EXPECT_EQ(folder_.Read("Data.bin"), "the game's archive");
}

}  // namespace
