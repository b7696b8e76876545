// What a drawn frame does besides the game: the caption in its forms, the resize hint,
// the replay clock and the test-play information overlay.
#include "testplay/debug_overlay.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/data_folder.h"
#include "base/shell_globals.h"
#include "base/start_up_values.h"
#include "base/test_play_mode.h"
#include "catalogue/localize.h"
#include "data/database.h"
#include "data/database_files.h"
#include "data/game_settings.h"
#include "data/graphic_cache.h"
#include "interpreter/game_event_interpreter.h"
#include "interpreter/main_interpreter.h"
#include "map/game_map.h"
#include "pictures/game_picture_image_cache.h"
#include "pictures/game_picture_list.h"
#include "platform/files.h"
#include "platform/fonts_testing.h"
#include "platform/graphics.h"
#include "platform/graphics_testing.h"
#include "platform/input_testing.h"
#include "platform/system.h"
#include "platform/testing.h"
#include "sound/game_sound.h"
#include "state/game_input.h"
#include "state/game_input_replay.h"
#include "state/game_screen.h"
#include "state/game_system_state.h"
#include "support/sound_list_writer.h"
#include "support/temp_folder.h"
#include "testplay/play_time_counter.h"
#include "testplay/running_caption.h"

namespace {

// The overlay remembers things from one draw to the next, so it is reset before and after each
// test along with the screen and settings. The expected captions are those of language index 0;
// TearDown sets the index to 1.
class DebugOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Game_Settings::SetDefaults();
    Game_Settings::SetString(kSettingStringTitle, "Demo");
    Game_Settings::SetString(kSettingStringTitlePlus, "Ver.2");
    Screen = Game_Screen();
    ResetDebugOverlay();
    LanguageIndex = 0;
  }
  void TearDown() override {
    LanguageIndex = 1;
    SoftModeFlag = 0;
    Screen = Game_Screen();
    Game_Settings::SetDefaults();
    ResetDebugOverlay();
  }
};

TEST_F(DebugOverlayTest, PlainCaptionReplacesTheStartUpCaptionOnce) {
  platform::SetWindowCaption("start-up");
  Screen.InfoMode = kInfoModeRebuildPlain;
  DrawDebugOverlay();
  EXPECT_EQ(platform::WindowCaption(), "DemoVer.2 　　 F4:画面変更 / F8:情報変更");
  EXPECT_EQ(Screen.InfoMode, kInfoModePlain);
  // Rebuilt only when the mode changes, not in every frame.
  platform::SetWindowCaption("elsewhere");
  // The first draw used up the rebuild request by setting the plain mode, so this one has to leave
  // the foreign caption alone.
  DrawDebugOverlay();
  EXPECT_EQ(platform::WindowCaption(), "elsewhere");
}

TEST_F(DebugOverlayTest, LockStateAndSoftwareModeShowWhenTheyApply) {
  const struct {
    int lock_allowed, lock, soft;
    const char* caption;
  } cases[] = {
      {1, 1, 0, "DemoVer.2 　　 F4:画面変更 / F8:情報変更 / F9:カーソルロック[ON]"},
      {1, 0, 0, "DemoVer.2 　　 F4:画面変更 / F8:情報変更 / F9:カーソルロック[OFF]"},
      {2, 1, 0, "DemoVer.2 　　 F4:画面変更 / F8:情報変更"},
      {0, 1, 1, "DemoVer.2 　【ソフトウェアモード】　 F4:画面変更 / F8:情報変更"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    // The lock state shows only when this is 1. With 2 or 0 it stays hidden although the lock
    // itself is on.
    Screen.CursorLockAllowed = c.lock_allowed;
    Screen.CursorLock = c.lock;
    SoftModeFlag = c.soft;
    // The draw of the case before left the plain mode, in which the caption is not rebuilt, so
    // each case asks for it again.
    Screen.InfoMode = kInfoModeRebuildPlain;
    DrawDebugOverlay();
    EXPECT_EQ(platform::WindowCaption(), c.caption);
  }
}

TEST_F(DebugOverlayTest, DrawRateIsTheFramesDrawnInTheLastSecond) {
  platform::testing::SetClockMicroseconds(0);
  // 20 frames a second for two and a half seconds: each full second holds 20 draws.
  for (int i = 0; i < 50; ++i) {
    DrawDebugOverlay();
    platform::testing::AdvanceClockMicroseconds(50000);
  }
  // The last draw falls at 2,450 ms. The draws of the unfinished half second must not pull the
  // rate down.
  EXPECT_EQ(SystemState.DrawFps, 20);
}

// ---- The resize hint, the frame-rate captions, the replay clock and the overlay ----

std::string Hint(int seconds) {
  return "画面が停止した場合は「F4:元サイズ」か「F11：全画面化」を押してプレイを続けてください。[消去まで " +
         std::to_string(seconds) + " 秒]";
}

// Adds a clock set by hand, a 640 x 480 screen at its original size and an empty rate counter.
// TearDown stops the logs and puts back the globals that the tests change, including the main
// interpreter, before the base fixture does its own part.
class OverlayTimelineTest : public DebugOverlayTest {
 protected:
  void SetUp() override {
    DebugOverlayTest::SetUp();
    ResetFpsCounter();
    platform::SetWindowSizeRate(1.0);
    platform::SetScreenMode(640, 480);
    platform::testing::ResetGraphics();
    ScreenWidth = 640;
    ScreenHeight = 480;
    ScreenScale = 1;
    Input = Game_Input();
  }
  void TearDown() override {
    platform::testing::StopDrawLog();
    platform::testing::StopTextLog();
    platform::SetWindowSizeRate(1.0);
    TestPlayMode = 0;
    ReplayPlaybackActive = 0;
    InputReplay = Game_InputReplay();
    Input = Game_Input();
    SystemState = Game_SystemState();
    RenewMainInterpreter(MainInterpreter);
    ScreenScale = 1;
    ResetFpsCounter();
    platform::testing::ResetGraphics();
    DebugOverlayTest::TearDown();
  }
  // Draws one frame at `ms` on the clock.
  static void DrawAt(int64_t ms) {
    // The time is a position, not a step: DrawAt(700) after DrawAt(100) moves the clock on by 600
    // ms.
    platform::testing::SetClockMicroseconds(start_us_ + ms * 1000);
    DrawDebugOverlay();
  }
  static inline int64_t start_us_ = 10'000'000;
};

TEST_F(OverlayTimelineTest, ResizeHintCountsDownAndTheCaptionReturns) {
  Screen.InfoMode = kInfoModeRebuildPlain;
  DrawAt(0);
  const std::string plain = platform::WindowCaption();
  // The draw before this one saw the original size, so the next draw meets a change and starts the
  // hint at 100 ms.
  platform::SetWindowSizeRate(2.0);
  const struct {
    int64_t ms;
    std::string caption;
  } steps[] = {{100, Hint(3)}, {700, Hint(2)}, {1700, Hint(1)}, {2700, plain}, {5000, plain}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.ms);
    DrawAt(s.ms);
    // At 2700 the caption must be the plain one again although the mode asks for no rebuild: the
    // end of the hint has to restore it.
    EXPECT_EQ(platform::WindowCaption(), s.caption);
  }

  // Back to the original size: no hint.
  platform::SetWindowCaption("unchanged");
  platform::SetWindowSizeRate(1.0);
  // This is a change of size as well, but towards 1.0, and must not start a hint.
  DrawAt(6000);
  EXPECT_EQ(platform::WindowCaption(), "unchanged");
}

TEST_F(OverlayTimelineTest, WhileTheHintShowsNothingElseIsDrawnOrCounted) {
  TestPlayMode = 1;
  Screen.InfoMode = kInfoModePlain;
  Input.F8Held = 1;
  ReplayPlaybackActive = 1;
  // Everything that could draw is switched on, so that empty logs later can only come from the
  // hint. The draws at 0, 100 and so on to 1000 make 11, with both ends counted.
  for (int ms = 0; ms <= 1000; ms += 100) DrawAt(ms);
  ASSERT_EQ(SystemState.DrawFps, 11);

  platform::SetWindowSizeRate(2.0);
  platform::testing::StartDrawLog();
  platform::testing::StartTextLog();
  // The hint starts at 1100 and still shows at 3500, 2,400 ms later; the draw at 3700, 2,600 ms
  // later, finds it gone.
  for (int ms = 1100; ms <= 3500; ms += 100) DrawAt(ms);
  EXPECT_TRUE(platform::testing::TakeDrawLog().empty());
  EXPECT_TRUE(platform::testing::TakeTextLog().empty());
  EXPECT_EQ(SystemState.DrawFps, 11);  // a second and more passed, but the rate stays
  EXPECT_EQ(platform::WindowCaption(), Hint(1));

  DrawAt(3700);  // the hint has ended: clock, overlay and rate come back
  // Taking a log empties it without stopping it, so this one holds just the draw at 3700.
  EXPECT_FALSE(platform::testing::TakeDrawLog().empty());
  EXPECT_FALSE(platform::testing::TakeTextLog().empty());
  EXPECT_NE(SystemState.DrawFps, 11);
}

TEST_F(OverlayTimelineTest, ChangingTheInformationModeCancelsTheHint) {
  Screen.InfoMode = kInfoModePlain;
  DrawAt(0);
  platform::SetWindowSizeRate(2.0);
  DrawAt(100);
  ASSERT_EQ(platform::WindowCaption(), Hint(3));
  Screen.InfoMode = kInfoModeRates;  // F8
  DrawAt(200);
  EXPECT_EQ(platform::WindowCaption().find("[描画FPS"), 0u) << platform::WindowCaption();
  DrawAt(300);
  // This is 1,200 ms after the hint began, when it would still be counting down. The rates caption
  // here shows that the hint was dropped and not merely covered for a frame.
  DrawAt(1300);
  EXPECT_EQ(platform::WindowCaption().find("[描画FPS"), 0u) << platform::WindowCaption();
}

TEST_F(OverlayTimelineTest, OtherInformationModesLeaveTheCaption) {
  for (int32_t mode : {-1, 2, 7}) {
    // Set anew for each mode, so that every pass checks its own draw.
    platform::SetWindowCaption("kept");
    Screen.InfoMode = mode;
    DrawAt(0);
    EXPECT_EQ(platform::WindowCaption(), "kept") << mode;
    EXPECT_EQ(Screen.InfoMode, mode);
  }
}

TEST_F(OverlayTimelineTest, RatesCaptionIsRebuiltOnlyWhenItsValuesChange) {
  Screen.InfoMode = kInfoModeRates;
  Screen.CursorLockAllowed = 1;
  Screen.CursorLock = 0;
  DrawAt(0);
  EXPECT_EQ(platform::WindowCaption(),
            "[描画FPS0/内部FPS0] [高スペック用/なめらか(F5で変更)]　 F8:情報変更 / F9:カーソルロック[OFF]");
  // A marker that any rebuild would overwrite: if it survives the next draw, the caption was not
  // set again.
  platform::SetWindowCaption("kept");
  DrawAt(100);
  EXPECT_EQ(platform::WindowCaption(), "kept");  // nothing changed

  SystemState.FrameMode = 2;
  Screen.CursorLockAllowed = 0;
  DrawAt(200);
  EXPECT_EQ(platform::WindowCaption(), "[描画FPS0/内部FPS0] [低スペック用/ガクガク(F5で変更)]　 F8:情報変更");

  platform::SetWindowCaption("kept");
  // The draws at 0, 100, 200 and 1000 make the rate 4. Nothing else has changed since the last
  // caption, so the new rate alone must cause the rebuild.
  DrawAt(1000);  // a second has passed: the draw rate is 4 now
  EXPECT_EQ(platform::WindowCaption(), "[描画FPS4/内部FPS0] [低スペック用/ガクガク(F5で変更)]　 F8:情報変更");
}

TEST_F(OverlayTimelineTest, UpdateTimeBarStopsAtTwentyOneSymbols) {
  const struct {
    int64_t us;
    std::string text;
  } cases[] = {
      {0, "0.0ms"},
      {9'999, "9.9ms|||||||||"},
      {40'000, "40.0ms||||||||||■■■■■★★"},
      {90'000, "90.0ms||||||||||■■■■■★★★★★★"},
  };
  // Times are cut, not rounded: 9,999 us reads 9.9 and gets nine strokes. 40 ms gives ten strokes,
  // five squares and two stars, 17 symbols; 90 ms reaches the limit with six stars.
  for (const auto& c : cases) EXPECT_EQ(UpdateTimeText(c.us), c.text) << c.us;
}

TEST_F(OverlayTimelineTest, TestPlayCaptionEveryFifthDraw) {
  TestPlayMode = 1;
  Screen.InfoMode = kInfoModeRates;
  ScreenScale = 2;
  SystemState.FrameMode = 1;
  // The caption shows the largest of these, 40,050 us, as 40.0ms; the negative entry must do no
  // harm.
  Screen.UpdateTimes = {12'000, 40'050, -5, 0, 3};
  Screen.DrawTimes[0] = 12'345;
  // At screen scale 2 the mouse position is halved and cut to whole pixels, giving X50 Y25.
  platform::testing::InjectMouseMove(101, 51);
  platform::ProcessMessages();
  platform::SetWindowCaption("kept");
  Screen.CommandCounter = 2'500;
  for (int i = 1; i <= 4; ++i) DrawAt(i);
  EXPECT_EQ(platform::WindowCaption(), "kept");
  DrawAt(5);
  // The number of images depends on what is loaded at the time, so it is read here and not written
  // into the expected text.
  const std::string images = std::to_string(platform::ImageCount());
  EXPECT_EQ(platform::WindowCaption(), "FPS[描画0=12.3ms<Skipx2>/内部0]ﾏｳｽX50 Y25/ｽﾌﾟﾗｲﾄ" + images +
                                           "枚 [(2.5k)Ev処理]=40.0ms||||||||||■■■■■★★");
  // The busiest of the last five counted frames shows.
  Screen.CommandCounter = 300;
  // These five draws all see 300, yet the caption made at the tenth still shows 2.5k, so a count
  // from the earlier draws is still among those compared.
  for (int i = 6; i <= 10; ++i) DrawAt(i);
  EXPECT_NE(platform::WindowCaption().find("[(2.5k)Ev処理]"), std::string::npos);
}

TEST_F(OverlayTimelineTest, ReplayClockShowsOnlyDuringPlayback) {
  platform::testing::StartTextLog();
  // At 60 frames a second, 216,000 frames are one hour, 7,200 are two minutes and 180 are three
  // seconds. The 59 left over do not fill a second and are dropped, which gives 01:02:03.
  InputReplay.PlayedFrames = 216'000 + 2 * 3'600 + 3 * 60 + 59;
  DrawAt(0);
  EXPECT_TRUE(platform::testing::TakeTextLog().empty());
  ReplayPlaybackActive = 1;
  DrawAt(1);
  const auto texts = platform::testing::TakeTextLog();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "01:02:03");
  EXPECT_EQ(texts[0].x, 530);
  EXPECT_EQ(texts[0].y, 460);
  EXPECT_EQ(texts[0].color, platform::ColorOf(235, 235, 255));
}

// Loaded names, running scripts and picture numbers, as the overlay finds them.
class InformationOverlayTest : public OverlayTimelineTest {
 protected:
  void SetUp() override {
    OverlayTimelineTest::SetUp();
    TestPlayMode = 1;
    Input.F8Held = 1;
    Screen.InfoMode = kInfoModeRates;
    // The numbers are even, 0 to 48, so a picture's number cannot be mistaken for its place in the
    // list.
    for (int32_t n = 0; n < 25; ++n) {
      PictureList.records.emplace_back();
      PictureList.records.back().number = n * 2;
    }
    // This name and those below hold percent signs on purpose: a name used as a format string
    // would come out changed, while the tests expect it letter for letter.
    PictureImageCache.names = {"100%.png", "Pictures/b%s.png"};
    GraphicCache.IndexByName = {{"CharaChip/a%d.png", 0}};
    musicNameCache = {{"Data/BGM/x%n.ogg", 0}};
    seNameCache.clear();
    // Slot 0 stays without an interpreter, so the overlay meets an idle slot before the running
    // one.
    Map.ParallelSlots.resize(2);
    Map.ParallelSlots[1].CommonEventNumber = 7;
    Map.ParallelSlots[1].Interpreter = std::make_unique<Game_EventInterpreter>();
    Map.ParallelSlots[1].Interpreter->CurrentLine = 3;
    Game_EventInterpreter& main = MainInterpreter;
    main.CommandList = Game_CommandListRef::MapEvent(4);
    main.MapEventId = 4;
    main.CommonEventId = -1;
    main.CurrentLine = 6;
    Game_EventInterpreter& child = main.Children.Append();
    child.MapEventId = -1;
    child.CommonEventId = 12;
    child.CurrentLine = 2;
  }
  void TearDown() override {
    // The main interpreter and its children are not cleared here; the base TearDown renews them.
    PictureList.records.clear();
    PictureImageCache = Game_PictureImageCache();
    GraphicCache = Game_GraphicCache();
    musicNameCache.clear();
    Map = Game_Map();
    OverlayTimelineTest::TearDown();
  }
};

TEST_F(InformationOverlayTest, ShowsWhatIsLoadedAndRunning) {
  platform::testing::StartDrawLog();
  platform::testing::StartTextLog();
  DrawAt(0);
  const auto draws = platform::testing::TakeDrawLog();
  const auto texts = platform::testing::TakeTextLog();

  std::vector<std::vector<double>> boxes;
  for (const auto& d : draws) {
    // Other operations are passed over, so the comparison covers the boxes alone: one over the
    // whole screen and a fainter one from y 300 down.
    if (d.operation != "DrawBox") continue;
    EXPECT_EQ(d.context.blend_mode, platform::kBlendAlpha);
    boxes.push_back({d.args[0], d.args[1], d.args[2], d.args[3], double(d.context.blend_param)});
  }
  EXPECT_EQ(boxes, (std::vector<std::vector<double>>{{0, 0, 640, 480, 180}, {0, 300, 640, 480, 120}}));

  const uint32_t white = platform::ColorOf(255, 255, 255), heading = platform::ColorOf(255, 120, 120);
  // Gives the first drawn text that matches exactly, or null, which is asserted against before the
  // position is read. The pointer leads into `texts`, which must stay unchanged meanwhile.
  auto at = [&](const std::string& text) -> const platform::testing::DrawnText* {
    for (const auto& t : texts)
      if (t.text == text) return &t;
    return nullptr;
  };
  const struct {
    std::string text;
    double x, y;
    uint32_t colour;
  } expected[] = {
      {"[実行中並列コモン]", 0, 22, heading},
      {"7(3),", 120, 22, white},
      {"[実行中イベント]", 0, 37, heading},
      {"<Ev4 5行> -> < ｺﾓﾝ12 2行>", 120, 37, white},
      {"[読込ピクチャ]", 0, 59, heading},
      {"100%.png", 0, 71, white},
      {"Pictures/b%s.png", 0, 83, white},
      {"[読込サウンド]", 0, 95, heading},
      {"Data/BGM/x%n.ogg", 0, 107, white},
      {"[読込スプライト]", 320, 62, heading},
      {"CharaChip/a%d.png", 320, 76, white},
      {"0,", 0, 322, white},
      {"20,", 600, 322, white},  // the first line holds 11 numbers
      {"22,", 0, 334, white},
      {"40,", 540, 334, white},  // the next ones 10
      {"42,", 0, 346, white},
  };
  // Picture numbers stand 60 pixels apart: 20 is the eleventh, at 10 x 60 = 600, and 40 is the
  // tenth of the second line, at 9 x 60 = 540.
  for (const auto& e : expected) {
    SCOPED_TRACE(e.text);
    const auto* t = at(e.text);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->x, e.x);
    EXPECT_EQ(t->y, e.y);
    EXPECT_EQ(t->color, e.colour);
  }
  ASSERT_FALSE(texts.empty());
  // Only the start of the summary is compared: 25 picture records and the two names in the image
  // cache.
  EXPECT_EQ(texts[0].text.find("[デバッグデータ]　　[ピクチャ 25(画像数2)]"), 0u) << texts[0].text;
}

TEST_F(InformationOverlayTest, NothingWithoutF8OrOutsideTestPlay) {
  platform::testing::StartDrawLog();
  platform::testing::StartTextLog();
  // Each condition is taken away once while the other holds. The logs are read after both draws,
  // so one check covers the two.
  Input.F8Held = 0;
  DrawAt(0);
  Input.F8Held = 1;
  TestPlayMode = 0;
  DrawAt(1);
  EXPECT_TRUE(platform::testing::TakeDrawLog().empty());
  EXPECT_TRUE(platform::testing::TakeTextLog().empty());
}

TEST_F(InformationOverlayTest, LongCallChainsTakeFourPiecesToALine) {
  Game_EventInterpreter* level = &MainInterpreter.Children.front();
  for (int i = 0; i < 4; ++i) {
    // `level` moves to the new child each time, so the calls nest and do not lie side by side: map
    // event 4, then common events 12, 20, 21, 22 and 23.
    level = &level->Children.Append();
    level->MapEventId = -1;
    level->CommonEventId = 20 + i;
    level->CurrentLine = 1;
  }
  platform::testing::StartTextLog();
  DrawAt(0);
  std::vector<std::pair<std::string, double>> chain;
  // Empty texts are kept too, so a blank line drawn after the chain would fail the comparison. Of
  // the six levels, four go on the first line at x 120 and two on the next at x 10.
  for (const auto& t : platform::testing::TakeTextLog())
    if (t.text.starts_with("<") || t.text.empty()) chain.emplace_back(t.text, t.x);
  // The second level now has a child too, so its line is the call's.
  EXPECT_EQ(chain, (std::vector<std::pair<std::string, double>>{
                       {"<Ev4 5行> -> < ｺﾓﾝ12 1行> -> < ｺﾓﾝ20 0行> -> < ｺﾓﾝ21 0行> -> ", 120},
                       {"< ｺﾓﾝ22 0行> -> < ｺﾓﾝ23 1行>", 10}}));
}

TEST_F(InformationOverlayTest, ListsTheLoadedSoundsOfTheSystemLists) {
  test_support::TempFolder folder;
  const std::string previous_folder = platform::GetCurrentFolder();
  const std::string previous_data_path = DataFolderPath;
  DataFolderPath = folder.path() + DataFolder;
  ASSERT_TRUE(platform::SetCurrentFolder(folder.path()));
  // Two ordinary music entries and their ten file-name slots; one effect and its slots.
  test_support::SoundLists lists;
  lists.music = {{"BGM/a%d.ogg"}, {"BGM/b.ogg"}};
  // Two entries and ten slots make 12 for music; one entry and ten slots make 11 for effects. The
  // slot bases set below, 2 and 1, match this layout.
  lists.music.resize(12);
  lists.effects = {{"SE/c.ogg"}};
  lists.effects.resize(11);
  ASSERT_TRUE(test_support::WriteSoundListDatabase(DataFolderPath, lists));
  SystemDatabase = Game_Database();
  SystemDatabase.kind = Game_Database::kSystem;
  ASSERT_EQ(SystemDatabase.Load(kSystemDatabaseBase), 1);
  Screen.SoundFileSlotBase = {2, -11, 1};
  // Loaded: music 0, a music file-name slot and effect 0 (handles as the kit gave them).
  Sound.entryHandles[kSoundKindMusic] = {{0, 41}, {1, 0}, {5, 42}};
  // Music 1 has handle 0 and does not count as loaded, which leaves three sounds. Music 5 lies
  // among the file-name slots, so its name comes from the music name cache and not from the list.
  Sound.entryHandles[kSoundKindEffect] = {{0, 43}};

  platform::testing::StartTextLog();
  DrawAt(0);
  std::vector<std::string> below_heading;
  bool listing = false;
  std::string summary;
  for (const auto& t : platform::testing::TakeTextLog()) {
    if (t.text.starts_with("[デバッグデータ]")) summary = t.text;
    // A heading, or a text away from the left edge, decides anew whether the list is running; just
    // the sound heading switches it on.
    if (t.x != 0 || t.text.starts_with("[")) {  // the next heading ends the list
      listing = t.text == "[読込サウンド]";
      continue;
    }
    if (listing) below_heading.push_back(t.text);
  }
  EXPECT_NE(summary.find("[音声数 3]"), std::string::npos) << summary;
  EXPECT_EQ(below_heading, (std::vector<std::string>{"BGM/a%d.ogg", "SE/c.ogg", "Data/BGM/x%n.ogg"}));

  // The fixtures do not reset the sound handles, the system database or the folders, so the test
  // puts them back itself.
  Sound.entryHandles[kSoundKindMusic].clear();
  Sound.entryHandles[kSoundKindEffect].clear();
  SystemDatabase = Game_Database();
  SystemDatabase.kind = Game_Database::kSystem;
  DataFolderPath = previous_data_path;
  platform::SetCurrentFolder(previous_folder);
}

}  // namespace
