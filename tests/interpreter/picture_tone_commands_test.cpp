// The picture command on the real picture list, the colour tone and flash, and the
// transition run.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "base/debug_text.h"
#include "interpreter/main_interpreter.h"
#include "interpreter_fixture.h"
#include "pictures/game_picture_image_cache.h"
#include "pictures/game_picture_list.h"
#include "testplay/debug_window.h"

namespace test_support {
namespace {

// Runs picture, tone and transition commands as short map event scripts and checks the global
// state they leave behind. Most picture cases go through one path: a command is built as a plain
// integer list, run, and then read back from the picture list. Shows are given a delay, so their
// worked-out arguments stay queued on the picture and can be compared there. The picture list,
// debug text, system state and main interpreter are shared by all tests, so the fixtures put them
// back after each one.
constexpr int32_t kShapeShow = 0x30;  // show, source kind 3: a shape keyword in string 0
// The position of the range's other end depends on the operation: integer 15 for a show or a move,
// 6 for a delete and 3 for a delay reset.
constexpr int32_t kRangeBit = 1 << 24;
constexpr const char* kSquare = "<SQUARE>";

// Where a queued show keeps its arguments (the first is the delay).
enum QueuedShow : size_t {
  // The low byte holds bits 8 and up of the option word, and a follow flag adds 0x100 or 0x200.
  // For example, 3 << 8 with bit 25 gives 0x103.
  kQueuedFlags = 8,
  kQueuedZoomX = 10,
  kQueuedZoomY = 11,
  kQueuedAnchor = 13,
  // One number with the first channel in the highest byte, so channels 200, 0 and 100 are queued
  // as 0xC80064.
  kQueuedColour = 14,
  kQueuedRelative = 15,
};

class PictureCommandTest : public InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    PictureList = Game_PictureList();
    LanguageIndex = 0;
  }
  void TearDown() override {
    PictureList.Clear(true);
    PictureImageCache = Game_PictureImageCache();
    PictureWatchSet.clear();
    DestroyDebugWindow();
    DebugText.clear();
    SystemState = Game_SystemState();
    RenewMainInterpreter(MainInterpreter);
    InterpreterTest::TearDown();
  }

  // A picture command of `count` integers (at least 3): the option word, the picture
  // number and every other integer 0, then the given integers set.
  static Game_EventCommand Picture(int32_t word, int32_t number, size_t count,
                                   std::vector<std::pair<size_t, int32_t>> set = {},
                                   std::vector<std::string> strings = {kSquare}) {
    Game_EventCommand c;
    c.Ints.assign(count, 0);
    c.Ints[0] = 150;
    c.Ints[1] = word;
    c.Ints[2] = number;
    // Applied last, so a case can override the option word or number as well. An index must lie
    // below `count`, since the write is not bounds checked.
    for (const auto& [k, v] : set) c.Ints[k] = v;
    c.Strings = std::move(strings);
    return c;
  }
  // The first command of an empty script closes the list after the picture command.
  static void Run(Game_EventCommand c) { RunAsMapEvent({std::move(c), ScriptBuilder().Build()[0]}); }
  static std::vector<int32_t> Numbers() {
    std::vector<int32_t> numbers;
    for (const Game_Picture& p : PictureList.records) numbers.push_back(p.number);
    return numbers;
  }
  // Only for a picture known to be in the list: the found index is used on the records without a
  // check.
  static Game_Picture& At(int32_t number) { return PictureList.records[PictureList.FindIndex(number)]; }
  // The arguments of the show queued on picture 1 by a command with a delay.
  static std::vector<int32_t> QueuedShowOf(Game_EventCommand c) {
    // Integer 14 must exist before it is set. Growing to at least 15 adds zeros to a short
    // command, and a longer one keeps its integers from 15 on.
    c.Ints.resize(std::max<size_t>(c.Ints.size(), 15));
    // Any delay queues the show instead of carrying it out at once, which is what leaves its
    // arguments readable.
    c.Ints[14] = 5;
    Run(std::move(c));
    const Game_Picture& p = At(1);
    // Without a queued show the result is empty, so a caller can test the size before it indexes.
    return p.delayedArgs.empty() ? std::vector<int32_t>{} : p.delayedArgs[0];
  }
};

// The range end is integer 15, so the range bit only counts from sixteen integers on. With
// fifteen, the command shows its one picture.
TEST_F(PictureCommandTest, RangesFollowTheIntegerCountAndEitherOrder) {
  struct Case {
    const char* name;
    Game_EventCommand command;
    std::vector<int32_t> numbers;
  };
  const Case cases[] = {
      {"show 10 down to 3", Picture(kShapeShow | kRangeBit, 10, 16, {{15, 3}}), {3, 4, 5, 6, 7, 8, 9, 10}},
      {"fifteen integers: no range end", Picture(kShapeShow | kRangeBit, 10, 15, {{15 - 1, 0}}), {10}},
      {"no range bit", Picture(kShapeShow, 4, 16, {{15, 6}}), {4}},
      {"short command", Picture(kShapeShow, 2, 3), {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PictureList.Clear(true);
    Run(c.command);
    // The numbers come out ascending even though the first case counts from 10 down to 3.
    EXPECT_EQ(Numbers(), c.numbers);
  }
}

TEST_F(PictureCommandTest, ShowHandsOnColourZoomAndFlags) {
  struct Case {
    const char* name;
    int32_t word;
    std::vector<std::pair<size_t, int32_t>> set;
    size_t field;
    int32_t value;
  };
  // Bit 25 of the colour word makes integers 16 to 18 the channels, each clamped to 0..200: 250,
  // -5 and 100 become 0xC8, 0x00 and 0x64. Bit 24 alone has no such effect, and the word is queued
  // unchanged.
  const int32_t kChannels = 1 << 25;
  // The zoom mode sits in bits 20 and up. Mode 0 uses integer 10 in both directions, mode 1 only
  // down and mode 2 only across, with 100 for the other direction. Mode 3 takes the height from
  // integer 19.
  const Case cases[] = {
      {"colour word as stored", kShapeShow, {{13, 0x102030}}, kQueuedColour, 0x102030},
      {"colour word", kShapeShow, {{13, 0x1000000}}, kQueuedColour, 0x1000000},
      {"channels clamped", kShapeShow, {{13, kChannels}, {16, 250}, {17, -5}, {18, 100}}, kQueuedColour, 0xC80064},
      {"zoom mode 0", kShapeShow, {{10, 150}}, kQueuedZoomY, 150},
      {"zoom mode 1 across", kShapeShow | 1 << 20, {{10, 150}}, kQueuedZoomX, 100},
      {"zoom mode 1 down", kShapeShow | 1 << 20, {{10, 150}}, kQueuedZoomY, 150},
      {"zoom mode 2 down", kShapeShow | 2 << 20, {{10, 150}}, kQueuedZoomY, 100},
      {"zoom mode 3 down", kShapeShow | 3 << 20, {{10, 150}, {19, 70}}, kQueuedZoomY, 70},
      {"zoom mode 4", kShapeShow | 4 << 20, {{10, 150}}, kQueuedZoomX, -1000000},
      {"zoom mode 9", kShapeShow | 9 << 20, {{10, 150}}, kQueuedZoomY, 100},
      {"follows the map", kShapeShow | 3 << 8 | 1 << 25, {}, kQueuedFlags, 0x103},
      {"second flag wins", kShapeShow | 3 << 8 | 1 << 25 | 1 << 27, {}, kQueuedFlags, 0x203},
      {"anchor", kShapeShow | 4 << 12, {}, kQueuedAnchor, 4},
      {"relative", kShapeShow | 1 << 16, {}, kQueuedRelative, 1},
      {"not relative", kShapeShow | 2 << 16, {}, kQueuedRelative, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PictureList.Clear(true);
    const std::vector<int32_t> queued = QueuedShowOf(Picture(c.word, 1, 26, c.set));
    // Stops the test when no show was queued, before the index below would read past the end.
    ASSERT_GT(queued.size(), c.field);
    EXPECT_EQ(queued[c.field], c.value);
  }
  // Integers a short command lacks read as their neutral values.
  PictureList.Clear(true);
  // Fifteen integers end at index 14, so channels 16 to 18 and the height at 19 are all absent.
  // Each reads as 100, which is 0x64 in every colour byte.
  Game_EventCommand c = Picture(kShapeShow | 3 << 20, 1, 15, {{13, kChannels}});
  EXPECT_EQ(QueuedShowOf(c)[kQueuedColour], 0x646464);
  EXPECT_EQ(At(1).delayedArgs[0][kQueuedZoomY], 100);
}

TEST_F(PictureCommandTest, SourcesFromStringVariables) {
  VariableStore.SetString(3000001, "a\nb");
  // Integer 12 names the string variable. Source kind 1 queues the line break as a backslash and
  // an n, while kind 4 below keeps it as a real line break.
  Game_EventCommand image = Picture(0x10, 1, 15, {{12, 3000001}, {14, 5}});
  Run(image);
  EXPECT_EQ(At(1).delayedTexts[0][0], "a\\nb");
  PictureList.Clear(true);
  Game_EventCommand shape = Picture(0x40, 1, 15, {{12, 3000001}, {14, 5}});
  Run(shape);
  EXPECT_EQ(At(1).delayedTexts[0][0], "a\nb");
  // Kinds 5 to 15 show nothing.
  PictureList.Clear(true);
  Run(Picture(0x50, 1, 15));
  EXPECT_TRUE(PictureList.records.empty());
}

TEST_F(PictureCommandTest, MoveEraseAndDelayResetWorkOnExistingPicturesOnly) {
  Run(Picture(kShapeShow | kRangeBit, 5, 16, {{15, 5}}));
  Run(Picture(kShapeShow, 60, 16));
  RunningLineNumber = 0;
  // A move over 1..100 moves 5 and 60 and creates nothing.
  Run(Picture(1 | kRangeBit, 1, 16, {{8, 40}, {9, 30}, {15, 100}}));
  EXPECT_EQ(Numbers(), (std::vector<int32_t>{5, 60}));
  EXPECT_EQ(At(5).xTarget, 40);
  EXPECT_EQ(At(60).yTarget, 30);
  EXPECT_EQ(At(60).lastMoveLocation, (std::array<int32_t, 4>{1, 0, 0, 0}));
  // A delete with four integers erases at once; with integer 4 it is queued.
  Run(Picture(2, 5, 5, {{4, 30}}));
  EXPECT_EQ(At(5).erased, 0);
  EXPECT_EQ(At(5).delayedArgs.size(), 1u);
  // The range runs downward from 100 to 0 and still reaches picture 5, whose queued delete is
  // dropped before it could erase the picture.
  Run(Picture(3 | kRangeBit, 100, 4, {{3, 0}}));
  EXPECT_TRUE(At(5).delayedArgs.empty());
  // Integer 4 is 0 here, so this delete has no delay and takes effect at once on both pictures
  // inside 0..70.
  Run(Picture(2 | kRangeBit, 0, 7, {{6, 70}}));
  EXPECT_EQ(At(5).erased, 1);
  EXPECT_EQ(At(60).erased, 1);
}

TEST_F(PictureCommandTest, WatchLinesNameEveryWatchedNumberBeforeTheOperation) {
  CreateDebugWindow();
  // INT_MAX is watched for the last check, where the range reaches the largest number.
  PictureWatchSet = {3, 7, 50, INT_MAX};
  RunningMapEventId = 4;
  struct Case {
    Game_EventCommand command;
    std::string text;
  };
  // The D value is the delay, read from integer 14 for a show and integer 4 for a delete.
  // Operation 7 has no name, yet its watched number is still reported with empty brackets.
  const Case cases[] = {
      {Picture(kShapeShow | kRangeBit, 1, 16, {{15, 9}, {14, 5}}), "# PictureWatch=> 3 <New(D5)>"},
      {Picture(1, 7, 16), "# PictureWatch=> 7 <Move>"},
      {Picture(2, 7, 5, {{4, 30}}), "# PictureWatch=> 7 <Delete(D30)>"},
      {Picture(3, 7, 4), "# PictureWatch=> 7 <Delay Reset>"},
      {Picture(7, 50, 16, {{15, 60}}), "# PictureWatch=> 50 <>"},
  };
  for (const Case& c : cases) {
    DebugText.clear();
    Run(c.command);
    // Only the first line is compared, because the show over 1..9 also writes a line for picture
    // 7.
    EXPECT_EQ(DebugText.substr(0, DebugText.find("\r\n")), c.text);
    EXPECT_NE(DebugText.find("\r\n     -->[MapEv4/"), std::string::npos) << DebugText;
  }
  // A show over 1..9 names 3 and 7, in order.
  DebugText.clear();
  Run(Picture(kShapeShow | kRangeBit, 9, 16, {{15, 1}}));
  EXPECT_LT(DebugText.find("=> 3 <"), DebugText.find("=> 7 <"));
  EXPECT_EQ(DebugText.find("=> 50 <"), std::string::npos);

  // The widest range ends at once: the watched numbers are walked, not the range.
  VariableStore.NumberSets[0][1] = INT_MIN;
  VariableStore.NumberSets[0][2] = INT_MAX;
  DebugText.clear();
  // Both ends come from variables. The operation is a delete, which creates no pictures, so the
  // huge range leaves the list alone.
  Run(Picture(2 | kRangeBit, NormalVariable(1), 7, {{6, NormalVariable(2)}}));
  // The range end is inclusive, even at INT_MAX.
  EXPECT_NE(DebugText.find("=> 2147483647 <Delete>"), std::string::npos);
}

// ---- Colour tone and transitions ----

class ToneCommandTest : public InterpreterTest {
 protected:
  void TearDown() override {
    SystemState = Game_SystemState();
    RenewMainInterpreter(MainInterpreter);
    InterpreterTest::TearDown();
  }
};

TEST_F(ToneCommandTest, ToneAndFlashChannelsAndFrames) {
  struct Case {
    std::vector<int32_t> ints;
    std::array<int16_t, 3> tone;
    std::array<int16_t, 3> flash;
    int16_t frames;
  };
  // A tone channel is (value - 100) * 255 / 100 without its fraction, so 150 gives 127. A flash
  // channel is value * 255 / 100, so 200 gives 510. The frame count is integer 2 plus one, kept
  // within 1..32767.
  const Case cases[] = {
      {{151, 0, 0, 0, 150, 200}, {-255, 127, 255}, {0, 0, 0}, 1},
      {{151, 0, 9, 100, 100, 100}, {0, 0, 0}, {0, 0, 0}, 10},
      {{151, 0, 100000, 100, 100, 100}, {0, 0, 0}, {0, 0, 0}, 32767},
      {{151, 0, -7, 100, 100, 100}, {0, 0, 0}, {0, 0, 0}, 1},
      {{151, 0x1000000, 4, 0, 100, 200}, {0, 0, 0}, {0, 255, 510}, 5},
      // Fewer than four integers: the channels are the bytes of integer 1.
      {{151, 0x1000000, 0}, {0, 0, 0}, {0, 0, 0}, 1},
      {{151, 0xC86400, 0}, {-255, 0, 255}, {0, 0, 0}, 1},
      // A channel far out of range saturates in the 16-bit field.
      {{151, 0, 0, NormalVariable(1), 100, 100}, {32767, 0, 0}, {0, 0, 0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ints[1] << " " << c.ints.size());
    // Starts each case from defaults, so a value left by the case before cannot satisfy the
    // checks.
    SystemState = Game_SystemState();
    RenewMainInterpreter(MainInterpreter);
    VariableStore.NumberSets[0][1] = 100000000;
    RunAsMapEvent(ScriptBuilder().Add(c.ints).Build());
    const bool flash = (c.ints[1] & 0x1000000) != 0;
    if (flash) {
      EXPECT_EQ(SystemState.FlashColour, c.flash);
      EXPECT_EQ(SystemState.FlashFramesLeft, c.frames);
      EXPECT_EQ(SystemState.FlashFramesTotal, c.frames);
    } else {
      EXPECT_EQ(SystemState.ToneTarget, c.tone);
      EXPECT_EQ(SystemState.ToneFramesLeft, c.frames);
      EXPECT_EQ(SystemState.ToneFramesTotal, c.frames);
    }
  }
  // Three integers of bytes 200, 100, 0 give a tone of 255, 0, -255.
  RunAsMapEvent(ScriptBuilder().Add({151, 0x0064C8, 0}).Build());
  EXPECT_EQ(SystemState.ToneTarget, (std::array<int16_t, 3>{255, 0, -255}));
  // A new tone starts from the current one.
  SystemState.ToneCurrent = {10, 20, 30};
  RunAsMapEvent(ScriptBuilder().Add({151, 0, 0, 100, 100, 100}).Build());
  EXPECT_EQ(SystemState.ToneStart, (std::array<int16_t, 3>{10, 20, 30}));
}

TEST_F(ToneCommandTest, TransitionRunAfterAHoldTakesNoNewCaptureAndWaitsWhileOneRuns) {
  Screen.MakeTransitionBuffers();
  platform::testing::StartDrawLog();
  Game_EventInterpreter holding;
  // One update carries out both commands. The run shows the picture that the hold captured, so the
  // log has a single capture, and it also releases the hold.
  Start(holding, ScriptBuilder().Add({161}).Add({162}).Build());
  holding.Update();
  int captures = 0;
  for (const auto& entry : platform::testing::TakeDrawLog()) captures += entry.operation == "CaptureToImage";
  EXPECT_EQ(captures, 1);
  EXPECT_EQ(Screen.TransitionRunning, 1);
  EXPECT_EQ(Screen.ScreenHeld, 0);

  Game_EventInterpreter interpreter;
  Start(interpreter, ScriptBuilder().Add({162}).Probe(1).Build());
  interpreter.Update();
  EXPECT_EQ(Var(1), 0);
  // Ends the running transition by hand. Until then the second script stays at its run command and
  // the probe is not reached.
  Screen.TransitionRunning = 0;
  interpreter.Update();
  EXPECT_EQ(Var(1), 1);
  platform::testing::StopDrawLog();
}

}  // namespace
}  // namespace test_support
