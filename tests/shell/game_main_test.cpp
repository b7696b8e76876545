/*
 * Checks the start of the program, from the command line to the call of the main loop. The first
 * tests try single rules: options, screen sizes, the kinds of archive and the monitor list. The
 * StartUpTest tests write a game folder, run GameMain() with a RecordingServices that logs calls
 * and replaces the outside world, and then look at the log, the globals, the message boxes and
 * Game.ini. Much of this state is global, so the fixture resets it around a test, and tests with
 * several cases reset it between them. The last test runs the built program itself as a separate
 * process.
 */
#include "shell/game_main.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/data_folder.h"
#include "base/error_report.h"
#include "base/screen_size.h"
#include "base/shell_globals.h"
#include "base/start_up_values.h"
#include "base/text_encoding.h"
#include "catalogue/localize.h"
#include "data/archive_file_system.h"
#include "data/database_files.h"
#include "data/game_data_file_stream.h"
#include "data/game_data_kind.h"
#include "data/game_settings.h"
#include "interpreter/command_paths.h"
#include "platform/files.h"
#include "platform/testing.h"
#include "save/game_save_manager.h"
#include "shell/command_line.h"
#include "shell/exit_game.h"
#include "shell/startup_services.h"
#include "shell/window_caption.h"
#include "state/game_system_state.h"
#include "support/archive_writer.h"
#include "support/data_file_writer.h"
#include "support/game_folder_writer.h"
#include "support/temp_folder.h"

namespace {

using testsupport::GameFolderContents;
using testsupport::GamePacking;

// ---- Rules that need no game -------------------------------------------------------

TEST(CommandLine, TokensAndOptions) {
  // The data folder comes out with a slash added to the name after -f. With -f as the last token
  // the name is empty, which leaves "/". A token taken as the folder's name is not looked at
  // again, so "-f Test_Of_Main" does not switch test play on.
  struct Case {
    const char* line;
    bool test_play;
    const char* data_folder;
    bool debug_window;
  } cases[] = {
      {"", false, "Data/", false},
      {"Test_Of_Main", true, "Data/", false},
      {"test_of_main", false, "Data/", false},
      {"  Test_Of_Main\t-f  MyData Use_Debug_Window ", true, "MyData/", true},
      {"-f", false, "/", false},
      {"-f Test_Of_Main", false, "Test_Of_Main/", false},  // the folder's token is skipped
  };
  for (const Case& c : cases) {
    CommandLineOptions options = ReadCommandLine(SplitCommandLine(c.line));
    EXPECT_EQ(options.test_play, c.test_play) << c.line;
    EXPECT_EQ(options.data_folder_name, c.data_folder) << c.line;
    EXPECT_EQ(options.use_debug_window, c.debug_window) << c.line;
  }
}

TEST(CommandLine, OnlyTheFirstFortyTokensAreSeenAndTokensAreBounded) {
  std::string line;
  for (int i = 0; i < 40; ++i) line += "x ";
  // With 40 fillers in front, the option is token 41 and goes unseen; with 39 below it is token 40
  // and still counts.
  EXPECT_FALSE(ReadCommandLine(SplitCommandLine(line + "Test_Of_Main")).test_play);
  std::string fortieth;
  for (int i = 0; i < 39; ++i) fortieth += "x ";
  EXPECT_TRUE(ReadCommandLine(SplitCommandLine(fortieth + "Test_Of_Main")).test_play);

  for (int i = 0; i < 30; ++i) line += "y ";
  // The line now holds 40 + 30 = 70 tokens and the split keeps 50, a higher limit than the 40 that
  // ReadCommandLine() looks at. A token of 300 characters is cut to 255.
  EXPECT_EQ(SplitCommandLine(line).size(), 50u);
  EXPECT_EQ(SplitCommandLine(std::string(300, 'a'))[0].size(), 255u);
}

TEST(ScreenSize, SizesScalesAndSnapping) {
  // Small screens are doubled: 320 x 240 becomes 640 x 480 at scale 2. Without snapping 330 x 250
  // stays as it is, with snapping it ends at 640 x 480 too. A width of 851 lies three away from
  // both 848 and 854 and goes to 848, while 852 goes to 854.
  struct Case {
    int w, h;
    bool snap;
    int scale, width, height;
  } cases[] = {
      {320, 240, false, 2, 640, 480}, {800, 600, false, 1, 800, 600},   {330, 250, false, 1, 330, 250},
      {330, 250, true, 2, 640, 480},  {1920, 1080, true, 1, 1280, 960}, {1366, 768, true, 1, 1280, 720},
      {852, 480, true, 1, 854, 480},  {851, 480, true, 1, 848, 480},    {640, 480, true, 1, 640, 480},
      {100, 100, true, 2, 640, 480},
  };
  for (const Case& c : cases) {
    ScreenSizeChoice s = ChooseScreenSize(c.w, c.h, c.snap);
    EXPECT_EQ(s.scale, c.scale) << c.w << "x" << c.h << " " << c.snap;
    EXPECT_EQ(s.width, c.width) << c.w << "x" << c.h << " " << c.snap;
    EXPECT_EQ(s.height, c.height) << c.w << "x" << c.h << " " << c.snap;
  }
}

TEST(ScreenSize, FrameFactorIsAlwaysAtLeastOne) {
  // The factor is 60 divided by the frame rate in whole numbers: 30 gives 2 and 59 gives 1. A rate
  // of 61 would give 0 and is raised to 1; zero and negative rates count as 1 and give 60.
  struct Case {
    int8_t fps;
    int factor;
  } cases[] = {{60, 1}, {30, 2}, {20, 3}, {59, 1}, {1, 60}, {0, 60}, {-5, 60}, {61, 1}, {127, 1}};
  // The braces turn the int8_t into an int, since a stream would print it as a character.
  for (const Case& c : cases) EXPECT_EQ(FrameFactorFor(c.fps), c.factor) << int{c.fps};
}

class GameDataKindTest : public ::testing::Test {
 protected:
  // Builds an archive with one small file; the tests vary the three header fields that decide its
  // kind.
  std::vector<uint8_t> Archive(uint16_t kind_code, uint16_t version = 8, uint16_t magic = 0x5844) {
    archive_test::ArchiveOptions options;
    options.data_kind = kind_code;
    options.version = version;
    options.magic = magic;
    return archive_test::BuildArchive({{"f", {1, 2, 3}}}, options);
  }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    // A failing ASSERT leaves just this helper, not the test that called it; the test goes on and
    // reports the wrong kind as well.
    ASSERT_TRUE(testsupport::WriteFileBytes(folder_ / name, bytes));
  }
  test_support::TempFolder folder_;
};

TEST_F(GameDataKindTest, KindsOfFilesAndFolders) {
  Write("first.zelt", Archive(0));
  Write("second.zelt", Archive(300));
  Write("unknown.zelt", Archive(7));
  Write("old.zelt", Archive(0, 6));
  Write("magic.zelt", Archive(0, 8, 0x1234));
  Write("text.zelt", std::vector<uint8_t>(100, 'a'));
  // Short files cannot be archives, whatever their first bytes say.
  Write("short.zelt", {'D', 'X', 6, 0});
  Write("empty.zelt", {});
  Write("Folder/x", {1});
  // Kind codes 0 and 300 give 10 and 11, and an unknown code gives -3. Version 6 gives 9, a file
  // that is no archive -2, and nothing at all -1. "Folder.zelt" was not written, but the folder
  // "Folder" stands for it and gives 0.
  struct Case {
    const char* name;
    int kind;
  } cases[] = {{"first.zelt", 10}, {"second.zelt", 11},  {"unknown.zelt", -3}, {"old.zelt", 9},
               {"magic.zelt", -2}, {"text.zelt", -2},    {"short.zelt", -2},   {"empty.zelt", -2},
               {"Folder.zelt", 0}, {"missing.zelt", -1}, {"Folder", 0}};
  for (const Case& c : cases) EXPECT_EQ(DetectGameDataKind(folder_ / c.name), c.kind) << c.name;
}

TEST(MainWindow, HookAndMonitorList) {
  MainWindowHook(platform::WindowSizeEvent::kMaximized);
  EXPECT_EQ(WindowMaximised, 1);
  MainWindowHook(platform::WindowSizeEvent::kRestored);
  EXPECT_EQ(WindowMaximised, 0);

  MonitorRectList list;
  // The callback goes on returning true when the list is full and drops the surplus. Monitors come
  // in as position and size and are stored as edges: entry 31 starts at 3100, is 100 wide and so
  // ends at 3200.
  for (int i = 0; i < 40; ++i) EXPECT_TRUE(CollectMonitorRect({i * 100, 0, 100, 50}, &list));
  EXPECT_EQ(list.count, kMonitorRectListCapacity);
  EXPECT_EQ(list.items[31].left, 3100);
  EXPECT_EQ(list.items[31].right, 3200);
  EXPECT_EQ(list.items[31].bottom, 50);
}

// ---- Start-up on written game folders ----------------------------------------------

constexpr const char* kFirstKey = "synthetic key of the first kind";
// Differs from the first key, so the logged ConfigureArchiveLayer call shows which kind's key was
// chosen.
constexpr const char* kSecondKey = "synthetic key of the second kind, longer";

// The real services, with the kit's outside world replaced and every call logged.
class RecordingServices : public KitStartupServices {
 public:
  // One entry per logged call, in order, with the arguments that matter. Tests compare it whole,
  // so an added or moved start-up step has to be entered in their lists.
  std::vector<std::string> calls;
  std::string language = "Japanese";
  int desktop_depth = 32;
  // Zero really starts the platform layer; another value is handed back in its place, as if the
  // kit had failed.
  int kit_result = 0;
  bool midi_present = true;
  // The numbers are those DetectGameDataKind() gives for the two known kinds. A test empties a
  // text to play a program that lacks that key.
  std::map<int, std::string> kind_keys = {{10, kFirstKey}, {11, kSecondKey}};
  // Must be set before GameMain() runs: the overrides cut this many characters off the front of
  // paths, so that the log does not depend on where the temporary folder lies.
  std::string game_folder;
  // What Game.ini and the window caption held at two moments of the start, since later steps
  // overwrite both.
  std::string ini_at_kit_start, ini_at_databases, caption_at_kit_start;

  std::string SystemLanguageName() override { return language; }
  int DesktopColorDepth() override { return desktop_depth; }
  void WriteKitLog(std::string_view line) override { calls.push_back("log " + std::string(line)); }
  void SetUseArchives(bool use) override {
    calls.push_back("SetUseArchives");
    KitStartupServices::SetUseArchives(use);
  }
  void ApplyDownloadedData() override {
    calls.push_back("ApplyDownloadedData");
    KitStartupServices::ApplyDownloadedData();
  }
  std::string BuildArchiveKeyText(int mode, std::string* extension) override {
    calls.push_back("BuildArchiveKeyText " + std::to_string(mode));
    return KitStartupServices::BuildArchiveKeyText(mode, extension);
  }
  std::string ArchiveKindKeyText(int kind) override {
    calls.push_back("ArchiveKindKeyText " + std::to_string(kind));
    // For a kind without an entry the map's index operator adds an empty text, which means there
    // is no key.
    return kind_keys[kind];
  }
  void ConfigureArchiveLayer(std::string_view extension, std::string_view key) override {
    calls.push_back("ConfigureArchiveLayer " + std::string(extension) + "|" + std::string(key));
    KitStartupServices::ConfigureArchiveLayer(extension, key);
  }
  int LoadGameSettings(std::string_view path) override {
    calls.push_back("LoadGameSettings " + std::string(path.substr(game_folder.size())));
    return KitStartupServices::LoadGameSettings(path);
  }
  void ResetSystemStateForScreen() override {
    calls.push_back("ResetSystemStateForScreen");
    KitStartupServices::ResetSystemStateForScreen();
  }
  int StartKit() override {
    calls.push_back("StartKit");
    // Read before the kit starts, to catch the start flag while it is still set.
    ini_at_kit_start = ReadIni();
    caption_at_kit_start = platform::WindowCaption();
    return kit_result == 0 ? platform::Start() : kit_result;
  }
  // Logs the call without passing it on, so the tests can use text files as fonts. The current
  // folder is logged too, because the path handed over is relative to it.
  void RegisterPrivateFont(std::string_view path) override {
    calls.push_back("RegisterPrivateFont " + std::string(path) + " in " +
                    platform::GetCurrentFolder().substr(game_folder.size()));
  }
  std::vector<std::string> PreloadArchives() override {
    calls.push_back("PreloadArchives");
    return KitStartupServices::PreloadArchives();
  }
  void CreateDebugWindow() override { calls.push_back("CreateDebugWindow"); }
  bool LoadMidiPlayer() override {
    calls.push_back("LoadMidiPlayer");
    return midi_present;
  }
  void OpenMidiDevice(int device) override { calls.push_back("OpenMidiDevice " + std::to_string(device)); }
  void LoadDatabases() override {
    calls.push_back("LoadDatabases");
    // Taken before the databases are read, when the kit is running and the start flag should be
    // cleared.
    ini_at_databases = ReadIni();
    KitStartupServices::LoadDatabases();
  }
  void BuildMapScene() override { calls.push_back("BuildMapScene"); }
  void RegisterGraphicsRestore() override { calls.push_back("RegisterGraphicsRestore"); }
  // Returns at once in place of the title and the game, so GameMain() ends with the state the
  // start left behind.
  int RunTitleAndMainLoop() override {
    calls.push_back("RunTitleAndMainLoop");
    return 0;
  }

 private:
  std::string ReadIni() {
    std::vector<uint8_t> bytes;
    // Tells a missing file from an empty one, for which an empty text is returned.
    if (!platform::ReadWholeFile(game_folder + "Game.ini", &bytes)) return "(none)";
    return std::string(bytes.begin(), bytes.end());
  }
};

// The full text of a Game.ini with Japanese remarks and default settings, except for the three
// values given. It is compared byte by byte with what the start and the exit write.
std::string IniWith(int start, int window_mode = 1, int frame_mode = 0) {
  return "Start=" + std::to_string(start) +
         "\r\nSoftModeFlag=0\r\nWindowModeFlag=" + std::to_string(window_mode) +
         "\r\nSEandBGM=3  # 0:SE･BGMなし 1:SEのみ 2:BGMのみ 3:SE+BGMあり\r\nFrameSkip=" +
         std::to_string(frame_mode) +
         "\r\nProxy=\r\nProxyPort=\r\nScreenShotFlag=1\r\nF12_Reset=1\r\nDisplay_Number=0\r\n"
         "Old_DirectX_Use=0\r\nClipBoard_Use=1\r\nMainText_to_ClipBoard=0\r\nSelectedText_to_ClipBoard_F2="
         "0\r\n";
}

class StartUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::testing::ResetHarness();
    platform::testing::TakeMessageBoxes();
    platform::testing::SetExecutableFolder(folder_.path());
    // Two displays side by side. The tests tell them apart by the right edge, which is 1920 for
    // the first.
    platform::testing::SetDisplays({{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}});
    services_.game_folder = folder_.path();
    // Handlers that do nothing let a start with damaged data run on; the test with a damaged
    // Game.dat expects Start() to return 0.
    SetDatabaseExitHandler([](int) {});
    SetDataFileExitHandler([](int) {});
    Reset();
  }
  void TearDown() override {
    // Goes first, while the list still names the archives this start opened: they are released,
    // then closed as unused, and after that the shared state is reset.
    for (const std::string& path : PreloadedArchiveList) data::ReleaseArchive(path);
    data::ArchiveFs_CloseUnused(true);
    data::SetArchiveExtension("");
    data::SetArchiveKeyString(std::nullopt);
    data::SetUseArchives(false);
    SetDatabaseExitHandler(nullptr);
    SetDataFileExitHandler(nullptr);
    Reset();
    platform::testing::ResetHarness();
    platform::testing::SetExecutableFolder("");
    // GameMain() made the game's folder the current one, so the process has to leave it before
    // folder_ is destroyed.
    platform::SetCurrentFolder(previous_folder_);
    platform::SetScreenMode(640, 480);
    // Reset() does not set the language or the code page, and starts change at least the language,
    // so they are put back here.
    LanguageIndex = 1;
    CodePageIndex = 1;
  }
  // Puts the globals that a start changes back to their beginning. It is static and separate from
  // SetUp() because tests that start several games call it between them.
  static void Reset() {
    ResetShellGlobals();
    Game_Settings::SetDefaults();
    DataFolder = "Data/";
    ScreenWidth = 640;
    ScreenHeight = 480;
    ScreenScale = 1;
    TileSize = 32;
    FrameFactor = 1;
    FrameModeSetting = 0;
  }

  void WriteGame(const GameFolderContents& contents = {}) {
    ASSERT_TRUE(testsupport::WriteGameFolder(folder_.path(), contents));
  }
  int Start(const std::string& command_line = "") { return GameMain(command_line, services_); }
  std::string Ini() const { return folder_.Read("Game.ini"); }

  test_support::TempFolder folder_;
  RecordingServices services_;
  // Initialised when the fixture is built, and so before a start can change the current folder.
  std::string previous_folder_ = platform::GetCurrentFolder();
};

TEST_F(StartUpTest, PlainGameStartsInOrder) {
  WriteGame();
  // Chosen to differ from the language in Game.dat, so that LanguageIndex 0 below proves that the
  // file decided.
  services_.language = "English";
  ASSERT_EQ(Start(), 0);
  // The archive layer is set up before Game.dat is read, because that file may lie in an archive.
  // Game.dat in turn comes before StartKit, which needs the screen size and the caption. An
  // unpacked game has no key, hence nothing after the bar.
  EXPECT_EQ(services_.calls,
            (std::vector<std::string>{"SetUseArchives", "ApplyDownloadedData", "BuildArchiveKeyText -1",
                                      "BuildArchiveKeyText 0", "ConfigureArchiveLayer zelt|",
                                      "LoadGameSettings Data/BasicData/Game.dat", "ResetSystemStateForScreen",
                                      "StartKit", "PreloadArchives", "LoadDatabases", "BuildMapScene",
                                      "RegisterGraphicsRestore", "RunTitleAndMainLoop"}));
  // Game.dat's language choice replaces the system's.
  EXPECT_EQ(LanguageIndex, 0);
  EXPECT_EQ(GameFolder, folder_.path());
  EXPECT_EQ(DataFolderPath, folder_.path() + "Data/");
  EXPECT_EQ(platform::GetCurrentFolder(), folder_.path());
  EXPECT_EQ(ScreenWidth, 640);
  EXPECT_EQ(ScreenHeight, 480);
  EXPECT_EQ(ScreenScale, 1);
  EXPECT_EQ(FrameFactor, 1);
  EXPECT_EQ(MidiAllowed, 1);
  EXPECT_EQ(Game_Settings::GetByte(22), 1);  // key switches on until the title start
  EXPECT_EQ(Game_Settings::GetByte(31), 1);
  EXPECT_EQ(platform::ScreenWidth(), 640);
  EXPECT_TRUE(platform::IsWindowMode());
  EXPECT_EQ(MonitorRect.right, 1920);
  EXPECT_EQ(platform::StartDisplay(), -1) << "the display under the cursor";
  EXPECT_EQ(services_.caption_at_kit_start, "Demo　 　 F4:画面変更 / F8:情報変更");
  // The caption seen at kit start was a temporary one; by the end the start has put the composed
  // one in its place.
  EXPECT_EQ(platform::WindowCaption(), ComposeWindowCaption(1));
  // Start=1 stands in the file while the kit starts, Start=0 once it runs.
  EXPECT_EQ(services_.ini_at_kit_start, IniWith(1));
  EXPECT_EQ(services_.ini_at_databases, IniWith(0));
  EXPECT_TRUE(platform::testing::TakeMessageBoxes().empty());
}

TEST_F(StartUpTest, ScreenFrameStepAndTileSizeFromGameDat) {
  GameFolderContents game;
  game.game_dat.bytes[kSettingByteTileSize] = 48;
  // A frame rate of 30 gives the frame factor 60 / 30 = 2 checked below.
  game.game_dat.bytes[4] = 30;
  game.game_dat.bytes[kSettingByteFreeScreenSize] = 1;
  // 330 x 250 ends as 640 x 480 at scale 2, which is the snapped row of the ScreenSize test;
  // unsnapped it would have stayed 330 x 250 at scale 1.
  game.game_dat.values[kSettingValueScreenWidth] = 330;
  game.game_dat.values[kSettingValueScreenHeight] = 250;
  game.game_dat.bytes[kSettingByteCodePage] = 2;  // not the Japanese code page
  WriteGame(game);
  ASSERT_EQ(Start(), 0);
  EXPECT_EQ(TileSize, 48);
  EXPECT_EQ(FrameFactor, 2);
  EXPECT_EQ(ScreenScale, 2);
  EXPECT_EQ(ScreenWidth, 640);
  EXPECT_EQ(ScreenHeight, 480);
  EXPECT_EQ(Game_Settings::GetValue(kSettingValueScreenWidth), 330);  // the file's own size stays
  // The code page in Game.dat selected the language, though the system's language here is
  // Japanese; the caption below is English for the same reason.
  EXPECT_EQ(LanguageIndex, 1);
  EXPECT_EQ(platform::WindowCaption(), "Starting up, running initialization /|||  ");
}

TEST_F(StartUpTest, TestPlayMidiDebugWindowFontsAndDownloads) {
  GameFolderContents game;
  game.game_dat.bytes[3] = 1;  // MIDI player
  // With this byte set, the device opened is -1100, as the expected list shows.
  game.game_dat.bytes[6] = 1;  // the other MIDI device
  WriteGame(game);
  GameFolderContents downloaded = game;
  downloaded.game_dat.strings[0] = "Downloaded";
  // Takes Game.dat alone from the second set of files. It differs from the installed one in its
  // title, so the title read later shows whether the download was put in place before the settings
  // were loaded.
  for (const auto& [path, bytes] : testsupport::GameDataFiles(downloaded)) {
    if (path == "BasicData/Game.dat") {
      ASSERT_TRUE(testsupport::WriteFileBytes(folder_ / "Data/_NetDownloadData/BasicData/Game.dat", bytes));
    }
  }
  // An empty file is enough: its presence sets the lowest bit of PositionCheckOff, checked below.
  folder_.Write("Game_PosErrorStop.txt", "");
  folder_.Write("Game_ErrorLog.txt", "old report");
  // One font beside the program and one in the data folder. They are registered in that order,
  // each from its own folder, but PrivateFontList keeps the second with "Data/" in front, relative
  // to the game's folder.
  folder_.Write("beside.ttf", "not really a font");
  folder_.Write("Data/inside.ttc", "not really a font");

  ASSERT_EQ(Start("Test_Of_Main Use_Debug_Window"), 0);
  const std::vector<std::string> expected = {"SetUseArchives",
                                             "ApplyDownloadedData",
                                             "BuildArchiveKeyText -1",
                                             "BuildArchiveKeyText 0",
                                             "ConfigureArchiveLayer zelt|",
                                             "LoadGameSettings Data/BasicData/Game.dat",
                                             "ResetSystemStateForScreen",
                                             "StartKit",
                                             "RegisterPrivateFont beside.ttf in ",
                                             "RegisterPrivateFont inside.ttc in Data/",
                                             "PreloadArchives",
                                             "CreateDebugWindow",
                                             "LoadMidiPlayer",
                                             "OpenMidiDevice -1100",
                                             "LoadDatabases",
                                             "BuildMapScene",
                                             "RegisterGraphicsRestore",
                                             "log タイトル処理開始\n",
                                             "RunTitleAndMainLoop"};
  std::vector<std::string> calls = services_.calls;
  // In test play the start writes many log lines. Those without the word for the title are
  // dropped, which keeps the place of the title line in the order but leaves the other texts free
  // to change.
  std::erase_if(calls, [](const std::string& c) {
    return c.starts_with("log ") && c.find("タイトル") == std::string::npos;
  });
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(services_.calls[0], "log Main 初期化開始\n");
  EXPECT_EQ(TestPlayMode, 1);
  EXPECT_EQ(PositionCheckOff & 1, 1);
  EXPECT_EQ(PrivateFontList, (std::vector<std::string>{"beside.ttf", "Data/inside.ttc"}));
  EXPECT_EQ(Game_Settings::GetString(0), "Downloaded");
  // The download folder must be gone after it was applied, or the next start would find it again.
  EXPECT_FALSE(platform::FileExists(folder_ / "Data/_NetDownloadData"));
  EXPECT_FALSE(platform::FileExists(folder_ / "Game_ErrorLog.txt"));
}

TEST_F(StartUpTest, MissingMidiPlayerStartsWithoutMidi) {
  GameFolderContents game;
  game.game_dat.bytes[3] = 1;
  WriteGame(game);
  services_.midi_present = false;
  LanguageIndex = 0;
  // A missing MIDI player is no reason to stop: the start tells the player, clears MidiAllowed and
  // still returns 0.
  ASSERT_EQ(Start(), 0);
  EXPECT_EQ(MidiAllowed, 0);
  auto boxes = platform::testing::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "初期化失敗");
  EXPECT_EQ(boxes[0].buttons, platform::MessageBoxButtons::kOkCancel);
  EXPECT_FALSE(std::count(services_.calls.begin(), services_.calls.end(), "OpenMidiDevice -1"));
}

TEST_F(StartUpTest, WindowModeRules) {
  // A 24-bit desktop brings up a box and full screen even when a window was asked for, unless
  // Start=1 shows that the last start did not finish; then the window stays and a second box
  // appears. The debug window is created just in the row that asks for it and ends up windowed.
  struct Case {
    const char* name;
    int desktop_depth;
    const char* ini;
    const char* command_line;
    bool windowed;
    std::vector<std::string> captions;
    bool debug_window;
  } cases[] = {
      {"24-bit desktop", 24, "WindowModeFlag=1\r\n", "Use_Debug_Window", false, {"画面モード調整"}, false},
      {"24-bit desktop, unfinished start",
       24,
       "Start=1\r\n",
       "Use_Debug_Window",
       true,
       {"画面モード調整", "起動中です、初期化処理を行っています"},
       true},
      {"full screen by choice", 32, "WindowModeFlag=0\r\n", "Use_Debug_Window", false, {}, false},
      {"16-bit desktop", 16, "", "", true, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteGame();
    folder_.Write("Game.ini", c.ini);
    // A new object drops the log of the case before, and its game_folder is empty again and has to
    // be set.
    services_ = RecordingServices();
    services_.game_folder = folder_.path();
    services_.desktop_depth = c.desktop_depth;
    Reset();
    platform::testing::ResetHarness();
    ASSERT_EQ(Start(c.command_line), 0);
    EXPECT_EQ(platform::IsWindowMode(), c.windowed);
    EXPECT_EQ(WindowModeFlag, c.windowed ? 1 : 0);
    std::vector<std::string> captions;
    for (const auto& box : platform::testing::TakeMessageBoxes()) captions.push_back(box.caption);
    EXPECT_EQ(captions, c.captions);
    // The bool is compared as a number, so the window must be created exactly once or not at all.
    EXPECT_EQ(std::count(services_.calls.begin(), services_.calls.end(), "CreateDebugWindow"),
              c.debug_window);
    // The 24-bit desktop gets a 32-bit screen as well; just the 16-bit one keeps its own depth.
    EXPECT_EQ(platform::ScreenDepth(), c.desktop_depth == 16 ? 16 : 32);
  }
}

TEST_F(StartUpTest, ChosenDisplayOrTheOneUnderTheCursor) {
  // The setting counts displays from 1 and the platform from 0, so 2 becomes 1. Setting 0 becomes
  // -1, the display under the cursor, and that is the case in which MonitorRect is filled.
  const struct {
    const char* ini;
    int start_display;
    int monitor_right;  // 0: not recorded
  } cases[] = {{"Display_Number=0\r\n", -1, 1920}, {"Display_Number=2\r\n", 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ini);
    WriteGame();
    folder_.Write("Game.ini", c.ini);
    Reset();
    // Cleared by hand, since the first case leaves 1920 here and the second expects that nothing
    // was recorded.
    MonitorRect = {};
    ASSERT_EQ(Start(), 0);
    EXPECT_EQ(platform::StartDisplay(), c.start_display);
    EXPECT_EQ(MonitorRect.right, c.monitor_right);
  }
}

TEST_F(StartUpTest, SoftwareModeLeavesNoStartFlag) {
  WriteGame();
  folder_.Write("Game.ini", "SoftModeFlag=1\r\nProxy=my host\r\n");
  ASSERT_EQ(Start(), 0);
  // In software mode the file is untouched up to this point: no Start=1 is written before the kit
  // starts.
  EXPECT_EQ(services_.ini_at_kit_start, "SoftModeFlag=1\r\nProxy=my host\r\n");
  EXPECT_TRUE(services_.ini_at_databases.starts_with("Start=0\r\nSoftModeFlag=1\r\n"));
  // The blank in the proxy's name is gone, which shows that the file was written anew from the
  // values read and not patched in place.
  EXPECT_TRUE(services_.ini_at_databases.find("\r\nProxy=myhost\r\n") != std::string::npos);
}

TEST_F(StartUpTest, FailedKitStartWritesStartZero) {
  WriteGame();
  services_.kit_result = -1;
  EXPECT_EQ(Start(), -1);
  auto boxes = platform::testing::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "エラー");
  EXPECT_TRUE(boxes[0].text.starts_with("起動に失敗しました。"));
  // The flag was already set when the kit failed. It has to be cleared on this path too, or the
  // next start would take this one for unfinished.
  EXPECT_EQ(services_.ini_at_kit_start, IniWith(1));
  EXPECT_EQ(Ini(), IniWith(0));
  // Nothing may follow a failed kit start: no fonts, archives or databases.
  EXPECT_EQ(services_.calls.back(), "StartKit");
}

TEST_F(StartUpTest, PackedGamesStart) {
  // Rows with a key prove that the key for the detected kind reaches the archive layer. The rows
  // marked false prove that archives flagged as unkeyed start when the program has no key text at
  // all.
  struct Case {
    const char* name;
    GamePacking packing;
    uint16_t kind_code;
    const char* key;
    const char* preloaded;
    bool enciphered = true;
  } cases[] = {
      {"one archive of the first kind", GamePacking::kWholeArchive, 0, kFirstKey, "Data.zelt"},
      {"one archive of the second kind", GamePacking::kWholeArchive, 300, kSecondKey, "Data.zelt"},
      {"per-folder archives", GamePacking::kPerFolderArchives, 300, kSecondKey, "Data/BasicData.zelt"},
      // Archives whose flags say "no key" start without any key text.
      {"one unkeyed archive of the first kind", GamePacking::kWholeArchive, 0, "", "Data.zelt", false},
      {"one unkeyed archive of the second kind", GamePacking::kWholeArchive, 300, "", "Data.zelt", false},
      {"unkeyed per-folder archives", GamePacking::kPerFolderArchives, 0, "", "Data/BasicData.zelt", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::TempFolder game_folder;
    platform::testing::SetExecutableFolder(game_folder.path());
    GameFolderContents game;
    game.packing = c.packing;
    game.archive_kind_code = c.kind_code;
    // For unkeyed archives the writer gets a text that the start does not know, so a start that
    // depended on it would fail.
    game.archive_key = c.enciphered ? c.key : "a key the archive does not use";
    game.archive_enciphered = c.enciphered;
    game.game_dat.strings[0] = "Packed";
    // The screen of 320 x 240 is then doubled, which gives the scale 2 and width 640 checked
    // below.
    game.game_dat.bytes[kSettingByteTileSize] = 16;  // 20 x 15 tiles: 320 x 240
    ASSERT_TRUE(testsupport::WriteGameFolder(game_folder.path(), game));
    services_ = RecordingServices();
    services_.game_folder = game_folder.path();
    if (!c.enciphered) services_.kind_keys = {{10, ""}, {11, ""}};
    Reset();
    platform::testing::ResetHarness();

    ASSERT_EQ(Start(), 0);
    // The key text is asked for once for an enciphered game and not at all for an unkeyed one,
    // even when several archives lie in the folder.
    EXPECT_EQ(std::count_if(services_.calls.begin(), services_.calls.end(),
                            [](const std::string& call) { return call.starts_with("ArchiveKindKeyText"); }),
              c.enciphered ? 1 : 0);
    EXPECT_TRUE(std::count(services_.calls.begin(), services_.calls.end(),
                           std::string("ConfigureArchiveLayer zelt|") + c.key));
    EXPECT_EQ(Game_Settings::GetString(0), "Packed");
    EXPECT_EQ(ScreenScale, 2);
    EXPECT_EQ(ScreenWidth, 640);
    EXPECT_EQ(services_.caption_at_kit_start, "Packed　 　 F4:画面変更 / F8:情報変更");
    EXPECT_EQ(PreloadedArchiveList, std::vector<std::string>{game_folder.path() + c.preloaded});
    EXPECT_TRUE(platform::testing::TakeMessageBoxes().empty());
    // The archives have to be let go before game_folder is destroyed and before the next case
    // resets the list.
    for (const std::string& path : PreloadedArchiveList) data::ReleaseArchive(path);
    PreloadedArchiveList.clear();
    data::ArchiveFs_CloseUnused(true);
  }
}

// A damaged file read from an unkeyed archive is reported as damaged, not as missing.
TEST_F(StartUpTest, DamagedGameDatInAnUnkeyedArchiveIsReported) {
  GameFolderContents game;
  game.packing = GamePacking::kWholeArchive;
  game.archive_enciphered = false;
  // Spoils the file's content and not the archive around it, so the archive opens and the fault is
  // found when Game.dat is read.
  game.game_dat.format_byte = 0x00;
  WriteGame(game);
  services_.kind_keys = {{10, ""}, {11, ""}};
  // Empties the list of reports, so the one counted below comes from this start.
  TakeReportedErrorsForTest();

  ASSERT_EQ(Start(), 0);
  auto reports = TakeReportedErrorsForTest();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_TRUE(reports[0].first.starts_with("基本情報データ Game.dat が破損している")) << reports[0].first;
  // Reports are silent at start-up: the player is told in a box.
  const auto boxes = platform::testing::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, reports[0].first);
  for (const std::string& path : PreloadedArchiveList) data::ReleaseArchive(path);
  PreloadedArchiveList.clear();
}

TEST_F(StartUpTest, GameDataFailuresStopTheStart) {
  // Builds an archive that holds no real game; these starts are expected to stop before its
  // content matters.
  auto archive = [](uint16_t kind_code, uint16_t version = 8, bool enciphered = true) {
    archive_test::ArchiveOptions options;
    options.data_kind = kind_code;
    options.version = version;
    options.key_string = kFirstKey;
    options.no_key = !enciphered;
    return archive_test::BuildArchive({{"BasicData/x", {1}}}, options);
  };
  // A lone Data.zelt that is no archive gets the same message as one that is too old. An archive
  // whose key is missing gets the message for an unknown kind. In the last row b.zelt needs no
  // key, yet a.zelt beside it still stops the start and is the one named.
  struct Case {
    const char* name;
    std::map<std::string, std::vector<uint8_t>> files;
    std::map<int, std::string> keys;
    std::string message_start;
    std::vector<std::string> names;  // the message ends with these, in order
  } cases[] = {
      {"nothing", {}, {}, "以下のゲームデータのフォルダが見つかりませんでした", {"Data/"}},
      {"whole archive of an unknown kind",
       {{"Data.zelt", archive(5)}},
       {},
       "以下のゲームデータの読み込みに失敗しました",
       {"Data.zelt"}},
      {"whole archive too old",
       {{"Data.zelt", archive(0, 6)}},
       {},
       "以下のゲームデータが古すぎるバージョン",
       {"Data.zelt"}},
      {"whole file not game data",
       {{"Data.zelt", std::vector<uint8_t>(10, 'x')}},
       {},
       "以下のゲームデータが古すぎるバージョン",
       {"Data.zelt"}},
      {"whole archive without its key",
       {{"Data.zelt", archive(0)}},
       {{10, ""}},
       "以下のゲームデータの読み込みに失敗しました",
       {"Data.zelt"}},
      {"two kinds",
       {{"Data/a.zelt", archive(0)}, {"Data/b.zelt", archive(300)}},
       {},
       "以下の2つの暗号化データの種類が異なります",
       {"a.zelt", "b.zelt"}},
      {"unknown kind in the folder",
       {{"Data/a.zelt", archive(0)}, {"Data/b.zelt", archive(9)}},
       {},
       "以下の暗号化データは、現在の Game.exe では",
       {"b.zelt"}},
      {"old format in the folder",
       {{"Data/a.zelt", archive(0, 5)}},
       {},
       "以下の暗号化データは、古すぎる",
       {"a.zelt"}},
      {"folder archive without its key",
       {{"Data/a.zelt", archive(300)}},
       {{11, ""}},
       "以下の暗号化データは、現在の Game.exe では",
       {"a.zelt"}},
      {"unkeyed folder archive beside one without its key",
       {{"Data/a.zelt", archive(300)}, {"Data/b.zelt", archive(300, 8, false)}},
       {{11, ""}},
       "以下の暗号化データは、現在の Game.exe では",
       {"a.zelt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::TempFolder game_folder;
    platform::testing::SetExecutableFolder(game_folder.path());
    for (const auto& [path, bytes] : c.files)
      ASSERT_TRUE(testsupport::WriteFileBytes(game_folder / path, bytes));
    game_folder.Write("Game.ini", "WindowModeFlag=0\r\n");
    services_ = RecordingServices();
    services_.game_folder = game_folder.path();
    // Replaces the listed keys and leaves the other kind's key in place.
    for (const auto& [kind, key] : c.keys) services_.kind_keys[kind] = key;
    Reset();

    EXPECT_EQ(Start(), -1);
    auto boxes = platform::testing::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Error!");
    EXPECT_TRUE(boxes[0].text.starts_with(c.message_start)) << boxes[0].text;
    // Builds the end of the message from the names. The data folder and the whole archive appear
    // with their full path, archives inside the folder by bare name: the row with two kinds ends
    // in a.zelt and then b.zelt, with an empty line before each.
    std::string ending;
    for (const std::string& name : c.names) {
      ending += "\r\n\r\n " +
                (name.find('/') != std::string::npos || name == "Data.zelt" ? game_folder.path() : "") + name;
    }
    EXPECT_TRUE(boxes[0].text.ends_with(ending)) << boxes[0].text;
    EXPECT_EQ(std::count(services_.calls.begin(), services_.calls.end(), "StartKit"), 0);
    // The current folder is set before the data is looked at, so even a failed start leaves it
    // changed.
    EXPECT_EQ(platform::GetCurrentFolder(), game_folder.path());

    // The exit after a failed start leaves the player's file as it was.
    RunExitSteps();
    // Had the start read Game.ini before it stopped, the exit would have rewritten it with Start=0
    // at the top.
    EXPECT_EQ(game_folder.Read("Game.ini"), "WindowModeFlag=0\r\n");
  }
}

TEST_F(StartUpTest, StartUpMessagesFollowTheSystemLanguage) {
  // No game is written here, so no Game.dat can replace the system's language before the message
  // for the missing folder is shown.
  services_.language = "English";
  EXPECT_EQ(Start(), -1);
  auto boxes = platform::testing::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.find("以下"), std::string::npos) << boxes[0].text;
  EXPECT_EQ(LanguageIndex, 1);
}

TEST_F(StartUpTest, FolderFilesThatAreNotArchivesArePassedOver) {
  WriteGame();
  // Long enough to hold an archive's header but without one; the file below is too short for a
  // header. Neither stops the start, unlike an archive of unknown kind or age in the same place.
  folder_.Write("Data/readme.zelt", std::string(200, 'r'));
  folder_.Write("Data/tiny.zelt", "DX");
  ASSERT_EQ(Start(), 0);
  EXPECT_TRUE(platform::testing::TakeMessageBoxes().empty());
}

// A data folder inside another folder: the game starts from its archive, the archives
// the file layer looks for on the way to it are the game's own, and saves go where
// they always go. "Sub./Data" opens the folders "Sub/Data" opens, trailing dot and all.
TEST_F(StartUpTest, ANestedDataFolderStartsAndKeepsTheArchivesOnItsWay) {
  GameFolderContents game;
  game.data_folder_name = "Sub/Data";
  game.packing = GamePacking::kWholeArchive;
  game.game_dat.strings[0] = "Nested";
  WriteGame(game);
  // Both spellings run in the same game folder, so the end of the loop has to undo what a pass
  // leaves on the disk and in memory.
  for (const std::string data_folder : {"Sub/Data", "Sub./Data"}) {
    SCOPED_TRACE(data_folder);
    ASSERT_EQ(Start("-f " + data_folder), 0);
    EXPECT_TRUE(platform::testing::TakeMessageBoxes().empty());
    EXPECT_EQ(DataFolder, data_folder + "/");
    EXPECT_EQ(Game_Settings::GetString(0), "Nested");
    // Protection covers the archive of the outer folder as well as those of the data folder, and
    // "sub.ZELT." shows that letter case and a trailing dot do not get round it.
    for (const char* name : {"Sub.zelt", "sub.ZELT.", "Sub/Data.zelt", "Sub/Data/BasicData.zelt"})
      EXPECT_TRUE(IsProtectedDataFile(name)) << name;
    // "Data.zelt" beside the program is not on the way to Sub/Data, so it is an ordinary file
    // here, though it would hold the game under the default folder name.
    for (const char* name : {"Save/SaveData01.sav", "Data.zelt", "Sub/Other.zelt"}) {
      EXPECT_TRUE(IsCommandPathAllowed(name)) << name;
      EXPECT_FALSE(IsProtectedDataFile(name)) << name;
    }
    EXPECT_TRUE(SaveManager.SaveSlot(1, "Save/SaveData"));
    EXPECT_TRUE(platform::FileExists(folder_ / "Save/SaveData01.sav"));
    // Removed so that the second pass has to create the save itself and cannot pass on the file of
    // the first.
    std::filesystem::remove_all(folder_ / "Save");
    SaveManager = Game_SaveManager();
    for (const std::string& path : PreloadedArchiveList) data::ReleaseArchive(path);
    data::ArchiveFs_CloseUnused(true);
    Reset();
  }
}

TEST_F(StartUpTest, ExitWritesTheFrameModeInForce) {
  WriteGame();
  folder_.Write("Game.ini", "FrameSkip=7\r\nWindowModeFlag=0\r\n");
  ASSERT_EQ(Start(), 0);
  EXPECT_EQ(FrameModeSetting, 7);  // clamped by the title start, not here
  // Set to something other than the 7 from the file: the exit has to write the mode in use, and
  // FrameSkip=2 below shows that it does.
  SystemState.FrameMode = 2;
  RunExitSteps();
  EXPECT_EQ(Ini(), IniWith(0, 0, 2));
  // Reset() does not touch SystemState, so the mode is put back by hand for later tests.
  SystemState.FrameMode = 0;
}

}  // namespace

namespace {

// The real program, headless, on a written game and on a folder without one.
TEST(Program, StartsAWrittenGameAndLeavesGameIniAtExit) {
  const char* bin = std::getenv("GAME_BINARY_DIR");
  if (!bin) GTEST_SKIP() << "GAME_BINARY_DIR not set";
  // Runs the program in the given folder and returns the raw status from std::system(). That is 0
  // for success, but other exit codes have to be taken out with WEXITSTATUS. The log is written
  // anew by each run, so a check sees the last run alone.
  auto run = [&](const test_support::TempFolder& folder, const std::string& environment = "") {
    // The extra text stands in front of the other variables and may be an assignment or "env -u
    // NAME". In the second case the variables that follow become arguments of env, which sets them
    // for the program.
    std::string command = "cd " + folder.path() + " && " + environment +
                          " LANG=ja_JP.UTF-8 ZELT_VIDEO=headless ZELT_AUDIO=null " +
                          "ZELT_CLOCK=frames ZELT_EXIT_AFTER_FRAMES=5 " + bin + "/Game --game " +
                          folder.path() + " > " + (folder / "log.txt") + " 2>&1";
    return std::system(command.c_str());
  };
  test_support::TempFolder game;
  ASSERT_TRUE(testsupport::WriteGameFolder(game.path(), {}));
  ASSERT_EQ(run(game), 0) << game.Read("log.txt");
  EXPECT_EQ(game.Read("Game.ini"), IniWith(0));

  // A game in one archive starts when the program is given its kind's key text, and
  // stops with a message when it is not.
  test_support::TempFolder packed;
  GameFolderContents contents;
  contents.packing = GamePacking::kWholeArchive;
  ASSERT_TRUE(testsupport::WriteGameFolder(packed.path(), contents));
  // The key text contains blanks, so it is put in single quotes for the shell.
  ASSERT_EQ(run(packed, "ZELT_ARCHIVE_KEY_10='" + contents.archive_key + "'"), 0) << packed.Read("log.txt");
  EXPECT_EQ(packed.Read("Game.ini"), IniWith(0));
  EXPECT_EQ(packed.Read("log.txt").find("[Error!]"), std::string::npos) << packed.Read("log.txt");
  // Takes the variable away even if the tests themselves were started with it. Game.ini is not
  // checked here, because the run before has already written it to this folder.
  EXPECT_EQ(WEXITSTATUS(run(packed, "env -u ZELT_ARCHIVE_KEY_10")), kFailedStartExitStatus);
  EXPECT_NE(packed.Read("log.txt").find("[Error!]"), std::string::npos) << packed.Read("log.txt");

  // Unkeyed archives need no key text at all.
  for (GamePacking packing : {GamePacking::kWholeArchive, GamePacking::kPerFolderArchives}) {
    test_support::TempFolder unkeyed;
    // The same contents are used again with other packing, and both key variables are removed to
    // show that neither is needed.
    contents.packing = packing;
    contents.archive_enciphered = false;
    ASSERT_TRUE(testsupport::WriteGameFolder(unkeyed.path(), contents));
    ASSERT_EQ(run(unkeyed, "env -u ZELT_ARCHIVE_KEY_10 -u ZELT_ARCHIVE_KEY_11"), 0) << unkeyed.Read("log.txt");
    EXPECT_EQ(unkeyed.Read("Game.ini"), IniWith(0)) << unkeyed.Read("log.txt");
    EXPECT_EQ(unkeyed.Read("log.txt").find("[Error!]"), std::string::npos) << unkeyed.Read("log.txt");
  }

  test_support::TempFolder empty;
  EXPECT_EQ(WEXITSTATUS(run(empty)), kFailedStartExitStatus);
  EXPECT_NE(empty.Read("log.txt").find("[Error!]"), std::string::npos) << empty.Read("log.txt");
  // The program stopped before it had read any settings, so its exit must not create a settings
  // file in a folder without a game.
  EXPECT_FALSE(platform::FileExists(empty / "Game.ini"));
}

}  // namespace
