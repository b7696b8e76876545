// The special command: the map setting lists and their text, file copies, folders,
// screenshots as JPEG files, hostile names for each of them, and the restart's steps.
#include <filesystem>
#include <string>
#include <vector>

#include "base/shell_globals.h"
#include "interpreter/main_interpreter.h"
#include "interpreter_fixture.h"
#include "platform/graphics.h"
#include "shell/restart_game.h"
#include "support/hostile_paths.h"

namespace {

// Sub-codes of command 10001, passed as its second integer. kNothing is the one the tests expect
// to leave the map lists alone.
constexpr int32_t kRestart = 14;
constexpr int32_t kFolder = 16;
constexpr int32_t kJpeg = 17;
constexpr int32_t kCopy = 18;
constexpr int32_t kNothing = 19;
constexpr int32_t kMapSetting = 20;
// Reports pass through Localize, so the tests compare with the localized form of this text and not
// with the literal.
constexpr const char* kOutside = "エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)";

// Fixture that gives each test a game folder of its own and runs the special command with one
// sub-code and one text. Results are read from the lists in SystemState, from files in that folder
// and from the reported errors.
class SpecialCommandTest : public test_support::InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    UseGameFolder(folder_.path());
  }
  void TearDown() override {
    platform::testing::SetExecutableFolder("");
    InterpreterTest::TearDown();
  }
  // The executable's folder and the current folder are set to the same place, so names resolve
  // alike from either.
  static void UseGameFolder(const std::string& folder) {
    platform::testing::SetExecutableFolder(folder);
    ASSERT_TRUE(platform::SetCurrentFolder(folder));
  }
  static void Special(int32_t sub_code, const std::string& text) {
    // The text travels as the command's one string; command 0 ends the list.
    Game_EventCommand c = Command({10001, sub_code});
    c.Strings = {text};
    RunAsMapEvent({c, Command({0})});
  }
  // Entry n of the five lists, as "name x y frames period".
  static std::string Entry(size_t n) {
    const Game_SystemState& s = SystemState;
    // The names' length guards the reads of the other four lists, so the five must have the same
    // length.
    if (n >= s.TileImageNames.size()) return "none";
    return s.TileImageNames[n] + " " + std::to_string(s.TileImageListA[n]) + " " + std::to_string(s.TileImageListB[n]) +
           " " + std::to_string(s.TileImageListC[n]) + " " + std::to_string(s.TileImageListD[n]);
  }
};

TEST_F(SpecialCommandTest, MapSettingTexts) {
  VariableStore.NumberSets[0][1] = 3;
  struct Row {
    const char* text;
    // The list index to look at, one above the number in the text, since number n is stored at n +
    // 1.
    size_t entry;
    const char* stored;
    // The length expected of the lists, which grow just far enough to hold the entry.
    size_t lists;
    bool refresh;
    // Null when the text is taken, or passed over, without a report.
    const char* report;
  };
  // In the first row number 3 goes to index 4 and makes the lists 5 long. Frames and period are at
  // least 1, so 0/0,0 is stored as 1 1 and -3 frames as 1, while a negative y stays. A part that
  // is no number reads as 0, and a further part such as the 9 is dropped. Numbers of 0 and below
  // store nothing, silently. 100031 is the highest number taken; 2147483647 has to be turned away
  // before 1 is added, as the sum would overflow. RESET counts in capitals only.
  const Row rows[] = {
      {"water.png=>3,16,0/4,10", 4, "water.png 16 0 4 10", 5, true, nullptr},
      {"water.png=>\\v[1],16,0/0,0", 4, "water.png 16 0 1 1", 5, true, nullptr},
      // Each part without its separator stands for the rest of the text.
      {"a=>3", 4, "a 3 3 1 1", 5, true, nullptr},
      // The number's part runs to the first comma, wherever the slash stands.
      {"a=>3/0,0", 4, "a 0 0 1 1", 5, true, nullptr},
      {"b=>1,x,-2/-3,7,9", 2, "b 0 -2 1 7", 3, true, nullptr},
      {"water.png=>0,0,0/1,1", 1, "none", 0, false, nullptr},
      {"w=>-5", 0, "none", 0, false, nullptr},
      {"RESET", 0, "none", 0, false, nullptr},
      {"reset", 0, "none", 0, false, "[MapSetting Error] Not found \"=>\""},
      {"no arrow", 0, "none", 0, false, "[MapSetting Error] Not found \"=>\""},
      {"w=>100031", 100032, "w 100031 100031 1 1", 100033, true, nullptr},
      {"w=>100032", 0, "none", 0, false, "[MapSetting Error] Number out of range"},
      {"w=>2147483647", 0, "none", 0, false, "[MapSetting Error] Number out of range"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    // Each row needs empty lists: after the row that makes them 100033 long, the next ones expect
    // a length of 0.
    SystemState = Game_SystemState();
    RenewMainInterpreter(MainInterpreter);
    Screen.TilemapRefresh = 0;
    Special(kMapSetting, row.text);
    EXPECT_EQ(Entry(row.entry), row.stored);
    EXPECT_EQ(SystemState.TileImageNames.size(), row.lists);
    // The last list is measured as well as the names, to show that they grow together.
    EXPECT_EQ(SystemState.TileImageListD.size(), row.lists);
    EXPECT_EQ(Screen.TilemapRefresh, row.refresh ? 1 : 0);
    const std::vector<ReportedError> reports = TakeReportedErrorsForTest();
    if (row.report == nullptr) {
      EXPECT_TRUE(reports.empty());
    } else {
      // Stops here when nothing was reported, as the next lines read element 0.
      ASSERT_EQ(reports.size(), 1u);
      EXPECT_EQ(reports[0].first, row.report);
      EXPECT_EQ(reports[0].third, "");
    }
  }
}

TEST_F(SpecialCommandTest, EntriesKeepTheirPlaceAndResetEmptiesAll) {
  // Number 5 is stored at index 6, which makes the lists 7 long.
  Special(kMapSetting, "a=>5,1,2/3,4");
  // A smaller number fills index 2 inside the existing lists; they neither shrink nor lose entry
  // 6.
  Special(kMapSetting, "b=>1,5,6/7,8");
  EXPECT_EQ(SystemState.TileImageNames.size(), 7u);
  EXPECT_EQ(Entry(6), "a 1 2 3 4");
  EXPECT_EQ(Entry(2), "b 5 6 7 8");
  // Cleared because the two settings above raised it; the check below shows that RESET does not
  // raise it again.
  Screen.TilemapRefresh = 0;
  Special(kMapSetting, "RESET");
  EXPECT_TRUE(SystemState.TileImageNames.empty());
  EXPECT_TRUE(SystemState.TileImageListA.empty());
  EXPECT_TRUE(SystemState.TileImageListC.empty());
  EXPECT_EQ(Screen.TilemapRefresh, 0);
  Special(kNothing, "a=>5");
  EXPECT_TRUE(SystemState.TileImageNames.empty());
}

TEST_F(SpecialCommandTest, CopiesReplaceTheDestinationOnlyWhenTheCopyWorks) {
  folder_.Write("a.txt", "new");
  folder_.Write("b.txt", "old");
  // \s[0] in the destination becomes b, so the copy goes to b.txt.
  VariableStore.Strings.assign(1, "b");
  Special(kCopy, "a.txt>>\\s[0].txt");
  EXPECT_EQ(folder_.Read("b.txt"), "new");
  folder_.Write("b.txt", "old");
  // With no source to copy, the old destination must survive. This and the empty destination after
  // it pass without a report.
  Special(kCopy, "missing.txt>>b.txt");
  EXPECT_EQ(folder_.Read("b.txt"), "old");
  Special(kCopy, "a.txt>>");
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
  // A copy never replaces the game's own data; other files of the data folder it may.
  folder_.Write("Data/BasicData/x.dat", "data");
  // The folder and the extension decide together: x.dat in BasicData is refused with one report,
  // while x.txt beside it is written.
  Special(kCopy, "a.txt>>Data/BasicData/x.dat");
  EXPECT_EQ(folder_.Read("Data/BasicData/x.dat"), "data");
  EXPECT_EQ(TakeReportedErrorsForTest().size(), 1u);
  Special(kCopy, "a.txt>>Data/BasicData/x.txt");
  EXPECT_EQ(folder_.Read("Data/BasicData/x.txt"), "new");
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());

  // Without the separator there is no destination, and this is reported, unlike an empty one.
  Special(kCopy, "a.txt");
  const std::vector<ReportedError> reports = TakeReportedErrorsForTest();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first, "[Copy Error] Not found \">>\"");
  EXPECT_EQ(reports[0].third, "");
}

TEST_F(SpecialCommandTest, FoldersAndJpegScreenshots) {
  Special(kFolder, "shots");
  EXPECT_TRUE(std::filesystem::is_directory(folder_ / "shots"));
  // Asking again for a folder that exists is no error; the check at the end of the test would show
  // a report.
  Special(kFolder, "shots");
  Special(kFolder, "none/deeper");  // the parent is missing: nothing, silently
  EXPECT_FALSE(std::filesystem::exists(folder_ / "none"));
  // The folder's name is taken as written.
  Special(kFolder, "shots\\v[1]");
  EXPECT_TRUE(std::filesystem::is_directory(folder_ / "shots/v[1]"));

  VariableStore.NumberSets[0][1] = 4;
  // In a screenshot's name the variable is expanded, so the file is s4.jpg.
  Special(kJpeg, "shots/s\\v[1].jpg");
  const std::string jpeg = folder_.Read("shots/s4.jpg");
  ASSERT_GE(jpeg.size(), 3u);
  // FF D8 FF is how a JPEG file begins, so the format is checked and not just the extension.
  EXPECT_EQ(jpeg.substr(0, 3), "\xFF\xD8\xFF");
  // Loading the file again proves that it decodes, and lets its size be compared with the
  // screen's.
  const int image = platform::LoadImage(folder_ / "shots/s4.jpg");
  ASSERT_GT(image, 0);
  int width = 0;
  int height = 0;
  platform::GetImageSize(image, &width, &height);
  EXPECT_EQ(width, ScreenWidth);
  EXPECT_EQ(height, ScreenHeight);
  platform::DeleteImage(image);
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

TEST_F(SpecialCommandTest, HostileNamesTouchNothingOutsideTheGameFolder) {
  test_support::HostilePaths paths;
  UseGameFolder(paths.game_folder());
  // A plain file inside the game folder, to be the source of the copies whose destination is
  // refused.
  std::filesystem::copy_file(paths.game_folder() + "link/x.txt", paths.game_folder() + "inside.txt");
  // Taken after inside.txt is made, so that this file does not count as a change.
  paths.Rebase();
  for (const std::string& name : paths.RefusedNames()) {
    std::string lower = name;
    // tolower needs a value in the range of unsigned char; a plain char of a non-ASCII name may be
    // negative.
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const bool names_basic_data = lower.find("basicdata") != std::string::npos;
    struct Use {
      int32_t sub_code;
      std::string text;
      bool refused;
    };
    // The game's data lies inside the game folder: it may be read, never replaced.
    const Use uses[] = {{kFolder, name, !names_basic_data},
                        {kJpeg, name, true},
                        {kCopy, name + ">>copy.txt", !names_basic_data},
                        {kCopy, "inside.txt>>" + name, true}};
    for (const Use& use : uses) {
      if (!use.refused) continue;
      SCOPED_TRACE(std::to_string(use.sub_code) + " " + use.text);
      Special(use.sub_code, use.text);
      const std::vector<ReportedError> reports = TakeReportedErrorsForTest();
      ASSERT_EQ(reports.size(), 1u);
      EXPECT_EQ(reports[0].first, Localize(kOutside));
      // The report carries the offending name alone, even when the text held both names of a copy.
      EXPECT_EQ(reports[0].second, name);
    }
  }
  std::vector<std::string> changes = paths.Changes(false);
  // The refusals may themselves write to the error log in the game folder, so that file is taken
  // out before the rest is compared with an empty list.
  std::erase(changes, "game/Game_ErrorLog.txt");
  EXPECT_EQ(changes, std::vector<std::string>{});
}

// Logs every step of the restart; the process goes on.
class LoggingRestart : public RestartServices {
 public:
  // Reported as open, so that closing the debug window is among the steps logged.
  bool DebugWindowOpen() override { return true; }
  void DestroyDebugWindow() override { log.push_back("destroy debug window"); }
  void AbortDownload() override { log.push_back("abort download"); }
  void ReleaseArchive(const std::string& path) override { log.push_back("release " + path); }
  void DeleteKitResources() override { log.push_back("release graphics, sounds, fonts"); }
  void EnsureMidiPlayer() override { log.push_back("midi"); }
  void ClearMidiList() override { log.push_back("midi list"); }
  // Both numbers are logged, so that the test can check the frame mode handed to the new start.
  void WriteGameIni(int32_t start, int32_t frame_mode) override {
    log.push_back("ini " + std::to_string(start) + " " + std::to_string(frame_mode));
  }
  void Sleep(int ms) override { log.push_back("sleep " + std::to_string(ms)); }
  void SetCurrentFolder(const std::string& folder) override { log.push_back("folder " + folder); }
  void RemovePrivateFont(const std::string& path) override { log.push_back("font " + path); }
  void FlushPendingSaves() override { log.push_back("flush"); }
  void EndKit() override { log.push_back("end kit"); }
  void StartAgain() override { log.push_back("start again"); }
  // The steps in the order they were called, which is what the test compares.
  std::vector<std::string> log;
};

TEST_F(SpecialCommandTest, RestartWritesPendingSavesAndStopsTheDownloadFirst) {
  LoggingRestart services;
  // From here the restart calls the logger instead of the real services; the pointer is to a local
  // object, so it has to be reset before the test returns.
  SetRestartServicesForTest(&services);
  PrivateFontList = {"a.ttf", "b.ttf"};
  // Comes back as the second number of the ini 0 2 step.
  SystemState.FrameMode = 2;
  Special(kRestart, "");
  SetRestartServicesForTest(nullptr);
  PrivateFontList.clear();
  // The whole list is compared, so a missing, extra or moved step fails the test. Saves are
  // flushed before anything is torn down, the ini file is written after the kit has ended, the
  // fonts go in list order, and the new start comes last.
  const std::vector<std::string> expected = {"flush",        "abort download", "destroy debug window",
                                             "release graphics, sounds, fonts", "end kit", "ini 0 2",
                                             "folder " + folder_.path(), "font a.ttf", "font b.ttf",
                                             "start again"};
  EXPECT_EQ(services.log, expected);
}

}  // namespace
