// System variables and strings: what each slot stores and reads back, the live effects
// through a logging kit, and what a save snapshot's store leaves alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/shell_globals.h"
#include "base/start_up_values.h"
#include "base/test_play_mode.h"
#include "data/game_settings.h"
#include "interpreter/system_value_kit.h"
#include "map/game_fog.h"
#include "net/game_download.h"
#include "platform/testing.h"
#include "sound/game_sound.h"
#include "state/game_input.h"
#include "variable_store_fixture.h"

namespace variable_store_test {
namespace {

// Reads and writes system slots through a variable store, as offsets from the two bases below, and
// checks the results in the global state. Effects on the window, pointer, fonts, fog and downloads
// go through a SystemValueKit, which LoggingKit replaces, so a test can compare the exact order of
// calls. SetUp installs the kit and resets the globals before it assigns the store. The store
// starts out on the live state; one test points its System at a separate Game_SystemState, which
// redirects most writes there and silences the kit.
constexpr int32_t kSys = 9000000;
constexpr int32_t kSysText = 9900000;

// Stands in for the real window and system calls. Calls are logged as short texts; the window rate
// is also remembered, because slot 137 is read back through WindowSizeRate.
class LoggingKit : public SystemValueKit {
 public:
  void MoveMousePointer(int32_t x, int32_t y) override { Log("pointer " + std::to_string(x) + "," + std::to_string(y)); }
  void ShowMouseCursor(bool shown) override { Log(shown ? "cursor shown" : "cursor hidden"); }
  void ClearFontCache() override { Log("fonts cleared"); }
  void AbortDownload() override { Log("download aborted"); }
  void ChangeFog() override { Log("fog changed"); }
  void ChangePanorama() override { Log("panorama changed"); }
  void SetWindowMode(bool windowed) override { Log(windowed ? "window" : "full screen"); }
  void SetBackScreenAsTarget() override { Log("back screen"); }
  void RestoreWindow() override { Log("restore"); }
  void MaximizeWindow() override { Log("maximise"); }
  void SetFramedWindowStyle() override { Log("style"); }
  void SetBorderlessWindowStyle() override { Log("borderless"); }
  void SetWindowSizeRate(double r) override {
    rate = r;
    // Logged in thousandths as a whole number. Adding 0.5 rounds, so a rate such as 1.51 that is
    // stored slightly low still logs as 1510.
    Log("rate " + std::to_string(static_cast<int>(r * 1000 + 0.5)));
  }
  double WindowSizeRate() override { return rate; }
  void DesktopSize(int32_t* w, int32_t* h) override {
    *w = 1920;
    *h = 1080;
  }
  void RestoreGraphics() override { Log("graphics"); }

  // Hands over the log and empties it, so the next check sees just the calls made since this one.
  std::vector<std::string> Take() { return std::exchange(log, {}); }

  double rate = 1.0;
  std::vector<std::string> log;

 private:
  void Log(std::string line) { log.push_back(std::move(line)); }
};

class SystemVariablesTest : public VariableStoreTest {
 protected:
  void SetUp() override {
    VariableStoreTest::SetUp();
    SetSystemValueKitForTest(&kit);
    TileSize = 32;
    ScreenScale = 1;
    ScreenWidth = 640;
    ScreenHeight = 480;
    WindowModeFlag = 1;
    WindowMaximised = 0;
    Input = Game_Input();
    Sound = Game_Sound();
    Download.publishedStatus = {0, 0, 0, 0, 0, -1};
    // Above the 230 from which slots 26 and 27 accept writes; the spacing test lowers it itself.
    Game_Settings::SetValue(kSettingValueDataVersion, 231);
    store = VariableStore;
  }
  void TearDown() override {
    // The kit is a member of this fixture, so the global pointer must be dropped before the
    // fixture is destroyed.
    SetSystemValueKitForTest(nullptr);
    ResetShellGlobals();
    FrameModeSetting = 0;
    TestPlayMode = 0;
    Input = Game_Input();
    Sound = Game_Sound();
    VariableStoreTest::TearDown();
  }

  int32_t Get(int32_t n) { return store.GetInt(kSys + n); }
  void Set(int32_t n, int32_t v) { store.SetInt(kSys + n, v); }

  LoggingKit kit;
  Game_Fog fog;
};

TEST_F(SystemVariablesTest, WritesReadBackAsTheirSlotsKeepThem) {
  struct Case {
    int32_t n, written, read;
  };
  // Slots 5, 6, 36, 37 and 40 keep 16 signed bits: 70000 - 65536 = 4464, -40000 + 65536 = 25536,
  // and 65535 reads as -1. Others clamp, such as 22 to 0..3, 125 to 1..10 and 131 and 132 to
  // ±99999. Writing -1 to slots 1 to 4 gives a positive value instead, while slot 1 keeps a plain
  // 5.
  const Case cases[] = {
      {0, 77, 77},           {1, -1, 16},           {2, -1, 304},          {3, -1, 320},
      {4, -1, 170},          {1, 5, 5},             {5, 70000, 4464},      {6, -40000, 25536},
      {14, 0x1FF, 255},      {15, 0, 1},            {16, -3, 1},           {17, 4, 4},
      {22, 9, 3},            {22, -1, 0},           {23, -4, 0},           {25, 3, 3},
      {28, 9999999, 9999999}, {36, 65535, -1},      {37, 70000, 4464},     {40, 0x12345, 0x2345},
      {42, 5, 3},            {64, 2, 2},            {65, 128, 128},        {73, 1, 1},
      {74, 5, 1},            {87, -2, -2},          {91, 7, 7},            {100, -5, 0},
      {102, 150, 150},       {120, 3, 2},           {120, -1, 0},          {122, 2, 1},
      {123, -1, 0},          {125, 0, 1},           {125, 11, 10},         {127, 5, 1},
      {129, 20000, 10000},   {130, -1, 0},          {131, -200000, -99999}, {132, 100000, 99999},
      {134, 7, 1},           {135, -7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    Set(c.n, c.written);
    EXPECT_EQ(Get(c.n), c.read);
  }
}

TEST_F(SystemVariablesTest, ReadOnlyAndMissingSlots) {
  struct Case {
    int32_t n, written, read;
  };
  // Each written value differs from the expected one, so a write that got through would show up in
  // the read.
  const Case cases[] = {
      {12, 5, 0},        // the message window is closed
      {13, 5, 0},        // the main interpreter is idle
      {20, 5, -1},       // no choice is open
      {24, 5, 0},        {31, 5, 0},        {34, 5, -1},    {39, 5, 0},     {49, 5, 0},
      {75, 1, 0},        {83, 3600, 0},     {85, 0, 1},     {108, 5, 0},    {113, 5, 0},
      {115, 5, 313},     {116, 5, 640},     {117, 5, 480},  {119, 5, 1},    {121, 5, 0},
      {139, 5, -1},      {142, 5, -1},      {143, 5, 0},    {144, 5, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    Set(c.n, c.written);
    EXPECT_EQ(Get(c.n), c.read);
  }
  // The clock writes are no way into the party's shadows.
  EXPECT_EQ(Get(87), -1);
}

// The calendar of a headless run: the frame clock's, from 2000-01-01 00:00:00 on.
TEST_F(SystemVariablesTest, ClockReadsTheFrameClocksCalendar) {
  // 3723.456789 seconds is 1 h 2 min 3 s, so slots 77 to 82 read year, month, day, hour, minute
  // and second as 2000, 1, 1, 1, 2, 3. Slot 76 reads 0.
  platform::testing::SetClockMicroseconds(3'723'456'789);
  std::vector<int32_t> clock;
  for (int32_t n = 76; n <= 82; ++n) clock.push_back(Get(n));
  // The clock is global, so it goes back to zero before the result is checked.
  platform::testing::SetClockMicroseconds(0);
  EXPECT_EQ(clock, (std::vector<int32_t>{0, 2000, 1, 1, 1, 2, 3}));
}

TEST_F(SystemVariablesTest, ChoiceSpacingsAreStoredOnlyForNewerData) {
  Game_Settings::SetValue(kSettingValueDataVersion, 229);
  // Taken from the store so that the test doesn't depend on the default; under version 229 the
  // write of 9 must leave it as it was.
  const int32_t before = Get(26);
  Set(26, 9);
  EXPECT_EQ(Get(26), before);
  Game_Settings::SetValue(kSettingValueDataVersion, 230);
  Set(26, 9);
  Set(27, 11);
  EXPECT_EQ(Get(26), 9);
  EXPECT_EQ(Get(27), 11);
}

TEST_F(SystemVariablesTest, KeyButtonsSwapAndOutOfRangeCodesAreReported) {
  Set(53, 145);
  // A code already used by the partner slot is swapped, not duplicated: 52 takes 145 and 53
  // receives the 144 that 52 held. The pair 55 and 56 does the same with 302 and 301.
  Set(52, 145);
  EXPECT_EQ(Get(52), 145);
  EXPECT_EQ(Get(53), 144);
  Set(55, 302);
  EXPECT_EQ(Get(55), 302);
  EXPECT_EQ(Get(56), 301);
  EXPECT_TRUE(Reports().empty());

  Set(52, 356);
  EXPECT_TRUE(Reports().empty());  // reported only in test play
  TestPlayMode = 1;
  // Codes outside 100 to 355 leave the slot unchanged with or without test play. The two writes
  // made after the switch account for the two reports expected below.
  Set(52, 356);
  Set(54, 0);
  EXPECT_EQ(Get(52), 145);
  EXPECT_EQ(Get(54), 146);
  const std::vector<ReportedError> reports = Reports();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].first, "ERROR:キー設定(キーボード)で範囲外(100～355外)の値を与えました");
}

// Checks which writes reach the kit, and in what order. The two writes to slot 48 yield one abort,
// while an unchanged font thickness and a missing panorama yield no call.
TEST_F(SystemVariablesTest, LiveWritesDriveTheSystem) {
  Screen.FogRef = &fog;
  Input.MouseY = 50;
  Input.MouseRawY = 10;
  Set(48, 0);
  Set(48, -1);
  Set(71, 30);
  Set(74, 0);
  Set(125, 5);  // unchanged: the cache stays
  Set(125, 7);
  Set(61, 2);
  Set(66, 2);  // the scene has no panorama
  EXPECT_EQ(kit.Take(), (std::vector<std::string>{"download aborted", "pointer 30,50", "cursor hidden", "fonts cleared",
                                                  "fog changed"}));
  EXPECT_EQ(Input.MouseX, 30);
  EXPECT_EQ(Input.MouseLastX, 30);
  EXPECT_EQ(Get(71), 30);

  // Any value a script writes puts the pointer on the window's edge at most.
  ScreenScale = 2;
  // The pointer position is the game position times ScreenScale, clamped to the window, so y 50
  // gives 100. Doubling 2,000,000,000 would not fit in 32 bits, so this also guards the order of
  // scaling and clamping. Input.MouseX keeps the unclamped value, which is why the write to slot
  // 72 places x on the edge again.
  Set(71, 2'000'000'000);
  Set(72, -2'000'000'000);
  EXPECT_EQ(kit.Take(), (std::vector<std::string>{"pointer " + std::to_string(ScreenWidth - 1) + ",100",
                                                  "pointer " + std::to_string(ScreenWidth - 1) + ",0"}));
  EXPECT_EQ(Input.MouseX, 2'000'000'000);
  ScreenScale = 1;
  Set(71, 30);
  kit.Take();

  Input.MouseRawY = -1;  // the pointer is off the game: the cursor shows
  Set(74, 0);
  // Full screen shows the cursor although slot 74 is 0 and the pointer is back on the game; hiding
  // it took both window mode and a pointer over the game.
  WindowModeFlag = 0;
  Input.MouseRawY = 10;
  Set(74, 0);
  EXPECT_EQ(kit.Take(), (std::vector<std::string>{"cursor shown", "cursor shown"}));

  Set(33, 7);
  EXPECT_EQ(Get(33), 2);
  EXPECT_EQ(FrameModeSetting, 2);
  EXPECT_FLOAT_EQ(SystemState.DrawRateFactor, 0.25f);
}

TEST_F(SystemVariablesTest, SoundValuesLevelThePlayingSound) {
  Sound.bgmVolume = 40;
  Screen.BgmEntryVolume = 50;
  // A new volume is levelled against the playing sound: it becomes the target at once, and a fade
  // of 3 starts from the old level, 40.
  Set(95, 80);
  EXPECT_EQ(Get(95), 80);
  EXPECT_EQ(Screen.BgmEntryVolume, 80);
  EXPECT_EQ(Sound.bgmVolume, 80);
  EXPECT_EQ(Sound.bgmFadeInFrom, 40);
  EXPECT_EQ(Sound.bgmFadeLeft, 3);

  // The master volume is a percentage applied to the slot's own volume: 80 x 50 / 100 = 40. Slot
  // 101 clamps -20 to 0, which takes the background sound from 60 to 0.
  Set(100, 50);
  EXPECT_EQ(Sound.bgmVolume, 40);
  EXPECT_EQ(SystemState.BgmMasterVolume, 50);
  Set(97, 60);
  Set(101, -20);
  EXPECT_EQ(Get(101), 0);
  EXPECT_EQ(Sound.bgsVolume, 0);
  EXPECT_EQ(Sound.bgsFadeLeft, 3);  // the volume's own fade runs on

  Set(96, 150);
  Set(98, 70);
  EXPECT_EQ(Get(96), 150);
  EXPECT_EQ(Sound.bgmPitch, 150);
  EXPECT_EQ(Sound.bgsPitch, 70);
}

TEST_F(SystemVariablesTest, ASnapshotStoreKeepsToItsOwnState) {
  Game_SystemState snapshot;
  // From here the store's System is no longer the live SystemState, and that difference decides
  // where a write lands and whether it has live effects.
  store.System = &snapshot;
  Screen.FogRef = &fog;
  // 40 tiles of 32 pixels are 1280, larger than the screen both ways. A live write of 64 would
  // therefore move the map, and ScrollX staying 0 proves that the write was dropped.
  Map.Data.Header.Width = Map.Data.Header.Height = 40;
  const struct {
    int32_t n, value;
  } writes[] = {{33, 2}, {48, -1}, {61, 3}, {71, 9}, {74, 0}, {96, 120}, {100, 40},
                {104, 64}, {105, 64}, {125, 9}, {137, 50}, {138, 2}};
  for (const auto& w : writes) Set(w.n, w.value);
  EXPECT_TRUE(kit.Take().empty());
  EXPECT_EQ(snapshot.FrameMode, 2);
  EXPECT_EQ(FrameModeSetting, 0);
  EXPECT_EQ(snapshot.FogNumber, 3);
  EXPECT_EQ(snapshot.MouseCursorVisible, 0);
  EXPECT_EQ(snapshot.CurrentBgmPitch, 120);
  EXPECT_EQ(Sound.bgmPitch, 100);
  EXPECT_EQ(snapshot.BgmMasterVolume, 40);
  EXPECT_EQ(SystemState.BgmMasterVolume, 100);
  EXPECT_EQ(snapshot.FontThickness, 9);
  EXPECT_EQ(Input.MouseX, 0);
  EXPECT_EQ(Map.ScrollX, 0);
  EXPECT_EQ(WindowModeFlag, 1);

  // Text shadow, cursor blend, ruby size and the volumes belong to the live state.
  Set(21, 2);
  Set(22, 1);
  Set(23, 7);
  Set(95, 70);
  EXPECT_EQ(SystemState.TextShadowOffset, 2);
  EXPECT_EQ(SystemState.ChoiceSkinBlend, 1);
  EXPECT_EQ(SystemState.SystemValue23, 7);
  EXPECT_EQ(SystemState.CurrentBgmVolume, 70);
  EXPECT_EQ(Get(23), 7);
  EXPECT_EQ(snapshot.TextShadowOffset, 0);

  // The player's graphic isn't part of the snapshot, so this write is dropped. The fog name does
  // go into the snapshot, but without asking the live screen to reload.
  store.SetString(kSysText + 10, "hero.png");
  store.SetString(kSysText + 31, "mist.png");
  EXPECT_EQ(Player.GraphicFile, "");
  EXPECT_EQ(snapshot.FogFile, "mist.png");
  EXPECT_EQ(Screen.FogRefresh, 0);
}

TEST_F(SystemVariablesTest, MapScrollInPixels) {
  struct Case {
    const char* name;
    int32_t width, height;
    uint8_t loop_x, loop_y;
    int32_t write_x, write_y, scroll_x, scroll_y, read_x, read_y;
  };
  // Slots are in pixels, Map.ScrollX and ScrollY in quarter pixels. A plain 40 x 30 map is 1280 x
  // 960, so x stops at 1280 - 640 = 640, stored as 2560. Looping maps may go about half a screen
  // beyond either end: x from -319 to 960, y from -241 to 721. The y of 721 reads back one map
  // height lower, as -239, while x 960 reads unchanged.
  const Case cases[] = {
      {"plain", 40, 30, 0, 0, 100, 50, 400, 200, 100, 50},
      {"plain, clamped", 40, 30, 0, 0, 5000, -3, 640 * 4, 0, 640, 0},
      // Too small to scroll: kept at the origin, which reads one map size back.
      {"5 x 5", 5, 5, 0, 0, 100, 100, 0, 0, -160, -160},
      {"looping, below the start", 40, 30, 1, 1, -1000, -1000, (1 - 320) * 4, -241 * 4, -319, -241},
      {"looping, past the end", 40, 30, 1, 1, 99999, 99999, 960 * 4, 721 * 4, 960, 721 - 960},
      {"width and height 0", 0, 0, 1, 1, 10, 10, -319 * 4, -239 * 4, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Map.Data.Header.Width = c.width;
    Map.Data.Header.Height = c.height;
    Map.LoopHorizontal = c.loop_x;
    Map.LoopVertical = c.loop_y;
    // The limits come from the header and loop flags, so those are set before the writes.
    Set(104, c.write_x);
    Set(105, c.write_y);
    EXPECT_EQ(Map.ScrollX, c.scroll_x);
    EXPECT_EQ(Map.ScrollY, c.scroll_y);
    EXPECT_EQ(Get(104), c.read_x);
    EXPECT_EQ(Get(105), c.read_y);
  }
}

TEST_F(SystemVariablesTest, WindowSizeAndMode) {
  Set(137, 150);
  // The rate is first set one percent too high and then, after the style change, to the wanted
  // value; both calls are part of the expected order.
  EXPECT_EQ(kit.Take(), (std::vector<std::string>{"restore", "rate 1510", "style", "rate 1500"}));
  EXPECT_EQ(Get(137), 150);
  Set(137, 10);  // at least 25
  EXPECT_EQ(kit.Take().back(), "rate 250");
  // The width alone would allow 1920 x 100 / 640 = 300, so the height is the tighter limit and
  // gives 225.
  Set(137, 1000);  // no larger than the desktop: 1080 x 100 / 480
  EXPECT_EQ(kit.Take().back(), "rate 2250");

  Set(138, 2);
  EXPECT_EQ(Get(138), 2);
  EXPECT_EQ(Get(111), 0);
  EXPECT_EQ(kit.Take(), (std::vector<std::string>{"full screen", "back screen", "graphics", "cursor shown"}));
  Set(138, 0);
  EXPECT_EQ(Get(138), 0);
  EXPECT_EQ(kit.Take(), (std::vector<std::string>{"window", "back screen", "restore", "cursor shown", "graphics",
                                                  "style", "rate 1000"}));
  Set(138, 1);
  // The logging kit maximises nothing, so the test sets the flag itself before slot 138 is read
  // back as 1.
  WindowMaximised = 1;
  EXPECT_EQ(Get(138), 1);
  EXPECT_EQ(kit.Take(),
            (std::vector<std::string>{"window", "back screen", "borderless", "maximise", "cursor shown"}));
  // The maximised window shows the screen at its own rate; 138 = 0 gives the plain
  // window 1x, not the maximised window's rate.
  kit.rate = 1.6;
  EXPECT_EQ(Get(137), 160);
  Set(138, 0);
  EXPECT_EQ(kit.Take().back(), "rate 1000");
  // A mode outside 0 to 2 makes no window call at all.
  Set(138, 3);
  EXPECT_TRUE(kit.Take().empty());
}

TEST_F(SystemVariablesTest, SystemStrings) {
  Screen.LastMessageText = "last";
  Screen.ChoiceTexts[9] = "tenth";
  Screen.ErrorText = "error";
  SystemState.CurrentBgmFile = "song.ogg";
  store.SetString(kSysText + 26, "a");
  // Slot 25 reads the last message text, so this write must not show up: the table below still
  // expects "last".
  store.SetString(kSysText + 25, "not stored");
  store.SetString(kSysText + 20, "proxy.example");
  const struct {
    int32_t n;
    std::string text;
  } cases[] = {{1, "Z"},      {2, "X"},        {25, "last"},  {26, "a"},  {20, "proxy.example"},
               {33, "song.ogg"}, {49, "tenth"}, {52, "Data/"}, {54, "error"}, {0, ""},
               {7, ""},       {55, ""},        {56, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(store.GetString(kSysText + c.n), c.text);
  }
}

TEST_F(SystemVariablesTest, GraphicNamesAreCleanedAndFilesFlaggedForReload) {
  store.SetString(kSysText + 10, "Chara//hero.png");
  // The \x01\x02\x01 groups are stored literal backslashes. Two of them followed by four slashes
  // collapse into a single slash, as the plain double slash above does.
  store.SetString(kSysText + 12, "Chara\x01\x02\x01\x01\x02\x01////two.png");
  store.SetString(kSysText + 15, "five.png");
  EXPECT_EQ(Player.GraphicFile, "Chara/hero.png");
  EXPECT_EQ(store.GetString(kSysText + 10), "Chara/hero.png");
  EXPECT_EQ(Player.Party[1].GraphicFile, "Chara/two.png");
  EXPECT_EQ(store.GetString(kSysText + 15), "five.png");
  EXPECT_EQ(Screen.SpritesRefresh, 1);

  // Slot 30 flags the panorama for reload and leaves the fog's flag alone.
  store.SetString(kSysText + 30, "far.png");
  EXPECT_EQ(Screen.PanoramaRefresh, 1);
  EXPECT_EQ(Screen.FogRefresh, 0);
  EXPECT_EQ(store.GetString(kSysText + 30), "far.png");
}

}  // namespace
}  // namespace variable_store_test
