/*
 * Checks the reading and writing of Game.ini, the player's settings file. ParseGameIni() is tried
 * directly on short texts, while ReadGameIni() and WriteGameIni() work on a file in a temporary
 * folder that the fixture names as the program's own. Settings travel two ways: five values
 * through pointers or arguments, the others through globals. The fixture therefore resets those
 * globals before and after a test and puts the language back.
 */
#include "shell/game_ini.h"

#include <gtest/gtest.h>

#include <string>

#include "base/shell_globals.h"
#include "base/start_up_values.h"
#include "catalogue/localize.h"
#include "platform/testing.h"
#include "support/temp_folder.h"

namespace {

class GameIniTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetShellGlobals();
    FrameModeSetting = 0;
    // Kept apart from the reset above, because tests here change LanguageIndex and TearDown() has
    // to give back the value found at the start.
    language_ = LanguageIndex.load();
    platform::testing::SetExecutableFolder(folder_.path());
    // Throws away boxes left by earlier tests; the tests below check that there are none, or
    // exactly one.
    platform::testing::TakeMessageBoxes();
  }
  void TearDown() override {
    ResetShellGlobals();
    FrameModeSetting = 0;
    LanguageIndex = language_;
    platform::testing::SetExecutableFolder("");
  }

  // Starts at -9, which is no default and no value in these files, so a field that ReadGameIni()
  // fails to set shows up.
  struct FiveValues {
    int32_t start = -9, soft = -9, window = -9, sound = -9, frame = -9;
  };
  FiveValues Read() {
    FiveValues v;
    // EXPECT and not ASSERT: a failing ASSERT returns without a value, which does not compile in a
    // function that returns one.
    EXPECT_TRUE(ReadGameIni(&v.start, &v.soft, &v.window, &v.sound, &v.frame));
    return v;
  }

  test_support::TempFolder folder_;
  int language_ = 1;
};

TEST_F(GameIniTest, MissingFileGivesEveryDefault) {
  // Stale values that differ from the defaults: reading a missing file must overwrite them, not
  // leave them alone.
  Proxy = "left over";
  ScreenShotFlag = 0;
  FiveValues v = Read();
  EXPECT_EQ(v.start, 0);
  EXPECT_EQ(v.soft, 0);
  EXPECT_EQ(v.window, 1);
  EXPECT_EQ(v.sound, 3);
  EXPECT_EQ(v.frame, 0);
  EXPECT_EQ(Proxy, "");
  EXPECT_EQ(ScreenShotFlag, 1);
  EXPECT_EQ(F12_Reset, 1);
  EXPECT_EQ(ClipBoard_Use, 1);
  EXPECT_TRUE(GameIniWasRead);
  EXPECT_TRUE(platform::testing::TakeMessageBoxes().empty());
}

TEST_F(GameIniTest, ReaderRules) {
  // The rows fix how a number is taken from the text. SoftModeFlag and Display_Number take one
  // digit, so 12 gives 1, where WindowModeFlag gives 12. A number too large for 32 bits stops at
  // 2147483647, and a negative FrameSkip becomes 0. Text after a zero byte is not read:
  // F12_Reset=0 stands behind one and the default 1 stays. The explicit length 32 keeps that byte
  // inside the std::string.
  struct Case {
    std::string text;
    int32_t GameIniValues::*field;
    int32_t expected;
  } cases[] = {
      {"Start = 1\r\n", &GameIniValues::Start, 1},
      {"start=1\r\n", &GameIniValues::Start, 0},             // case-sensitive
      {"XStart=1\r\n", &GameIniValues::Start, 1},            // anywhere in the text
      {"Start=2\r\nStart=1\r\n", &GameIniValues::Start, 2},  // the first occurrence wins
      {"Proxy=a Start=1\r\n", &GameIniValues::Start, 1},     // even inside another value
      {"Start=\t 7x\r\n", &GameIniValues::Start, 7},
      {"Start=99999999999\n", &GameIniValues::Start, 2147483647},
      {"SoftModeFlag=12\r\n", &GameIniValues::SoftModeFlag, 1},
      {"Display_Number=12\r\n", &GameIniValues::Display_Number, 1},
      {"WindowModeFlag=12\r\n", &GameIniValues::WindowModeFlag, 12},
      {"WindowModeFlag=-1\r\n", &GameIniValues::WindowModeFlag, -1},
      {"WindowModeFlag=1", &GameIniValues::WindowModeFlag, 1},  // text ends inside the field
      {"WindowModeFlag=", &GameIniValues::WindowModeFlag, 0},
      {"FrameSkip=-1\r\n", &GameIniValues::FrameSkip, 0},
      {"FrameSkip=7\r\n", &GameIniValues::FrameSkip, 7},
      {"SEandBGM=3  # 0:SE･BGMなし 1:SEのみ 2:BGMのみ 3:SE+BGMあり\r\n", &GameIniValues::SEandBGM, 3},
      {std::string("ScreenShotFlag=0\r\n\0F12_Reset=0\r\n", 32), &GameIniValues::ScreenShotFlag, 0},
      {std::string("ScreenShotFlag=0\r\n\0F12_Reset=0\r\n", 32), &GameIniValues::F12_Reset, 1},
      {std::string(6000, '#') + "\r\nClipBoard_Use=0\r\n", &GameIniValues::ClipBoard_Use, 0},
  };
  // The row of 6000 number signs shows that a setting far into the text is still found. Failure
  // messages print the first 60 characters, which keeps that row short.
  for (const Case& c : cases) {
    EXPECT_EQ(ParseGameIni(c.text).*c.field, c.expected) << c.text.substr(0, 60);
  }
}

TEST_F(GameIniTest, ProxyTexts) {
  // Blanks inside a proxy name are dropped, so "my host" gives "myhost". "Proxy=" and "ProxyPort="
  // are told apart by the equals sign, so the port may come first.
  struct Case {
    const char* text;
    const char* proxy;
    const char* port;
  } cases[] = {
      {"Proxy=my host\r\nProxyPort=80\r\n", "myhost", "80"},
      {"Proxy=host\nProxyPort=8080", "host", "8080"},
      {"Proxy=\r\nProxyPort=\r\n", "", ""},
      {"ProxyPort=81\r\nProxy=h\r\n", "h", "81"},
  };
  for (const Case& c : cases) {
    GameIniValues v = ParseGameIni(c.text);
    EXPECT_EQ(v.Proxy, c.proxy) << c.text;
    EXPECT_EQ(v.ProxyPort, c.port) << c.text;
  }
}

TEST_F(GameIniTest, ReadSetsTheCallersValuesAndTheGlobals) {
  folder_.Write(
      "Game.ini",
      "Start=1\r\nSoftModeFlag=1\r\nWindowModeFlag=0\r\nSEandBGM=2\r\nFrameSkip=2\r\nProxy=NO\r\n"
      "ProxyPort=3128\r\nScreenShotFlag=0\r\nF12_Reset=0\r\nDisplay_Number=2\r\nOld_DirectX_Use=1\r\n"
      "ClipBoard_Use=0\r\nMainText_to_ClipBoard=1\r\nSelectedText_to_ClipBoard_F2=1\r\n");
  FiveValues v = Read();
  EXPECT_EQ(v.start, 1);
  EXPECT_EQ(v.soft, 1);
  EXPECT_EQ(v.window, 0);
  EXPECT_EQ(v.sound, 2);
  EXPECT_EQ(v.frame, 2);
  EXPECT_EQ(Proxy, "NO");
  EXPECT_EQ(ProxyPort, "3128");
  EXPECT_EQ(ScreenShotFlag, 0);
  EXPECT_EQ(F12_Reset, 0);
  EXPECT_EQ(Display_Number, 2);
  EXPECT_EQ(Old_DirectX_Use, 1);
  EXPECT_EQ(ClipBoard_Use, 0);
  EXPECT_EQ(MainText_to_ClipBoard, 1);
  EXPECT_EQ(SelectedText_to_ClipBoard_F2, 1);
}

// The whole file for default settings with Start=1 and frame mode 0. Two tests compare against it
// byte by byte, so a new setting or a changed order has to be entered here too.
constexpr const char* kJapaneseDefaultFile =
    "Start=1\r\nSoftModeFlag=0\r\nWindowModeFlag=1\r\n"
    "SEandBGM=3  # 0:SE･BGMなし 1:SEのみ 2:BGMのみ 3:SE+BGMあり\r\n"
    "FrameSkip=0\r\nProxy=\r\nProxyPort=\r\nScreenShotFlag=1\r\nF12_Reset=1\r\nDisplay_Number=0\r\n"
    "Old_DirectX_Use=0\r\nClipBoard_Use=1\r\nMainText_to_ClipBoard=0\r\nSelectedText_to_ClipBoard_F2=0\r\n";

TEST_F(GameIniTest, WrittenBytesInEachLanguage) {
  LanguageIndex = 0;
  EXPECT_TRUE(WriteGameIni(1, 0));
  EXPECT_EQ(folder_.Read("Game.ini"), kJapaneseDefaultFile);

  // The language changes just the remark after SEandBGM. Start and FrameSkip come from the
  // arguments 0 and 2, the window mode and the proxy from the globals set here.
  LanguageIndex = 1;
  WindowModeFlag = 0;
  Proxy = "proxy.example";
  ProxyPort = "8080";
  EXPECT_TRUE(WriteGameIni(0, 2));
  EXPECT_EQ(
      folder_.Read("Game.ini"),
      "Start=0\r\nSoftModeFlag=0\r\nWindowModeFlag=0\r\nSEandBGM=3  # 0:No Sound 1:Only SE 2:Only BGM "
      "3:SE+BGM ON\r\nFrameSkip=2\r\nProxy=proxy.example\r\nProxyPort=8080\r\nScreenShotFlag=1\r\n"
      "F12_Reset=1\r\nDisplay_Number=0\r\nOld_DirectX_Use=0\r\nClipBoard_Use=1\r\nMainText_to_ClipBoard=0\r\n"
      "SelectedText_to_ClipBoard_F2=0\r\n");
}

// A language without the row still writes a usable file, never the lookup's miss text.
TEST_F(GameIniTest, LanguageWithoutTheRowWritesTheJapaneseText) {
  LanguageIndex = 7;
  EXPECT_TRUE(WriteGameIni(1, 0));
  EXPECT_EQ(folder_.Read("Game.ini"), kJapaneseDefaultFile);
}

TEST_F(GameIniTest, WrittenFileReadsBackAndLongProxiesFit) {
  LanguageIndex = 0;
  SEandBGM = 2;
  Proxy = std::string(40000, 'p');
  ASSERT_TRUE(WriteGameIni(0, 1));
  // Clears the values from memory between writing and reading, so the 40000 characters compared
  // below can only have come from the file.
  ResetShellGlobals();
  FiveValues v = Read();
  EXPECT_EQ(v.sound, 2);
  EXPECT_EQ(v.frame, 1);
  EXPECT_EQ(Proxy, std::string(40000, 'p'));
}

TEST_F(GameIniTest, FailedWriteTellsThePlayerAndReportsFalse) {
  LanguageIndex = 0;
  // No such folder exists inside the temporary one, so the file cannot be created and
  // WriteGameIni() has to take its failure path.
  platform::testing::SetExecutableFolder(folder_.path() + "missing/folder/");
  EXPECT_FALSE(WriteGameIni(0, 0));
  auto boxes = platform::testing::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "書き込みエラー");
  EXPECT_EQ(boxes[0].text, "Game.iniに書き込めませんでした。\r\nアクセス権限などをご確認下さい。");
}

}  // namespace
