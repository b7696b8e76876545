/*
 * Tests the system state record: its start values, its layout for a screen size, and the effects
 * it advances and draws in each frame. UpdateCounters moves the tone, flash and filter fades on
 * and opens the next frame for captures, while the draw calls turn the current values into
 * brightness, boxes and filter passes. The arithmetic of the filter fades is also tested on its
 * own, through plain functions that need no screen. FrameFactor, FrameModeSetting and the live
 * SystemState are shared globals, and constructing a record can change the last two. The final
 * tests settle which record owns which image when records are copied or replaced.
 */
#include "state/game_system_state.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "shell/shell_fixture.h"
#include "state/screen_filter_steps.h"

namespace {

using shell_test::kHeight;
using shell_test::kWidth;

class SystemStateTest : public shell_test::ShellTest {};

TEST_F(SystemStateTest, FreshRecordHoldsTheStartValues) {
  Game_SystemState s;
  struct Row {
    const char* name;
    int64_t value;
    int64_t expected;
  } rows[] = {
      {"CurrentBgm", s.CurrentBgm, -1},
      {"MessageTextX", s.MessageTextX, -1},
      {"ChoiceCancelSe", s.ChoiceCancelSe, -1},
      {"ToneFramesLeft", s.ToneFramesLeft, -1},
      {"FlashFramesTotal", s.FlashFramesTotal, -1},
      {"FogOpacity", s.FogOpacity, 255},
      {"KeyRepeatDelay", s.KeyRepeatDelay, 16},
      {"KeyRepeatInterval", s.KeyRepeatInterval, 5},
      {"LastSaveSlot", s.LastSaveSlot, -1},
      {"MapVisible", s.MapVisible, 1},
      {"SystemValue37", s.SystemValue37, 2},
      {"MessageSpeed", s.MessageSpeed, 120},
      {"PictureTextSpeed", s.PictureTextSpeed, 1000000},
      {"MessageDelay", s.MessageDelay, 1},
      {"SystemValue14", s.SystemValue14, 1},
      {"TransitionNumber", s.TransitionNumber, -1},
      {"TransitionFrames", s.TransitionFrames, 20},
      {"KeyDecide", s.KeyDecide, 144},
      {"KeyCancel", s.KeyCancel, 145},
      {"KeySub", s.KeySub, 146},
      {"PadDecide", s.PadDecide, 16},
      {"PadCancel", s.PadCancel, 32},
      {"PadSub", s.PadSub, 64},
      {"MouseCursorVisible", s.MouseCursorVisible, 1},
      {"PartyCommandFlag", s.PartyCommandFlag, 1},
      {"SystemValue42", s.SystemValue42, 1},
      {"FontThickness", s.FontThickness, 5},
      {"DiagonalSpeedX", s.DiagonalSpeedX, 100},
      {"PadPovAsDirection", s.PadPovAsDirection, 1},
      {"FilterScreen", s.FilterScreen, -1},
      {"MapCaptureImage", s.MapCaptureImage, -1},
      {"SavedLanguage", s.SavedLanguage, -1},
      {"BgmMasterVolume", s.BgmMasterVolume, 100},
  };
  for (const Row& row : rows) EXPECT_EQ(row.value, row.expected) << row.name;
  // The lists must already have five entries in a fresh record, since their slots are used by
  // index.
  EXPECT_EQ(s.PartyOverrides, std::vector<int32_t>(5, -1));
  EXPECT_EQ(s.FontSlotNames, std::vector<std::string>(5));
  EXPECT_EQ(s.FontSlotFallback, std::vector<int32_t>(5, 0));
  EXPECT_TRUE(s.PartyGraphics.empty());
}

TEST_F(SystemStateTest, ResetForScreenFollowsScreenTileSizeAndDataVersion) {
  struct Row {
    // The font size and value23 follow the width divided by the scale: 640 / 2 gives the same 12
    // and 5 as a width of 320. The positions follow the tile size instead. WaitCursorX is ten
    // tiles, WaitCursorY 4.3 tiles cut to a whole number (206.4 becomes 206 for 48), and
    // StringInputY 12.5 tiles. The spacing is -999 for data versions below 230.
    int32_t width, scale, tile, data_version;
    int32_t font_size, value23, spacing;
    int16_t cursor_x, cursor_y, input_x, input_y;
  } rows[] = {
      {640, 1, 32, 231, 22, 10, 14, 320, 137, 150, 400},
      // A 320 x 240 game shown at 640 x 480.
      {640, 2, 16, 230, 12, 5, 7, 160, 68, 75, 200},
      {800, 1, 48, 229, 28, 10, -999, 480, 206, 225, 600},
      {320, 1, 40, 100, 12, 5, -999, 400, 172, 188, 500},
  };
  for (const Row& row : rows) {
    ScreenWidth = row.width;
    ScreenScale = row.scale;
    TileSize = row.tile;
    Game_Settings::SetValue(kSettingValueDataVersion, static_cast<int16_t>(row.data_version));
    Game_SystemState s;
    // These fields are set to other values first, so the checks below show that the reset itself
    // clears them.
    s.FrameCounter = 9;
    s.MapBlurFramesTotal = 4;
    s.FilterActive = 1;
    s.SavedLanguage = 1;
    s.ResetForScreen();
    // Width and tile size together tell the two rows of width 640 apart: 64032 and 64016.
    SCOPED_TRACE(row.width * 100 + row.tile);
    EXPECT_EQ(s.SystemFontSize, row.font_size);
    EXPECT_EQ(s.SystemValue23, row.value23);
    EXPECT_EQ(s.ChoiceSpacingX, row.spacing);
    EXPECT_EQ(s.ChoiceSpacingY, row.spacing);
    EXPECT_EQ(s.WaitCursorX, row.cursor_x);
    EXPECT_EQ(s.WaitCursorY, row.cursor_y);
    EXPECT_EQ(s.StringInputX, row.input_x);
    EXPECT_EQ(s.StringInputY, row.input_y);
    EXPECT_EQ(s.FrameCounter, 0);
    EXPECT_EQ(s.MapBlurFramesTotal, 0);
    EXPECT_EQ(s.FilterActive, 0);
    EXPECT_EQ(s.SavedLanguage, -1);
  }
}

TEST_F(SystemStateTest, FrameModeSettingIsLimitedOnlyForTheLiveRecord) {
  FrameModeSetting = 5;
  Game_SystemState built;
  // The new record keeps the setting as it read it, but its construction also limits the global
  // setting to 0..2 and stores the result in the live record. Code that needs a valid mode has to
  // read SystemState.
  EXPECT_EQ(built.FrameMode, 5);
  EXPECT_EQ(FrameModeSetting, 2);
  EXPECT_EQ(SystemState.FrameMode, 2);
  // The factor halves with each mode: 1 for mode 0, 0.5 for mode 1 and 0.25 for mode 2.
  EXPECT_FLOAT_EQ(SystemState.DrawRateFactor, 0.25f);

  FrameModeSetting = -4;
  // The reset is called on another record, yet the live one receives the limited mode: -4 becomes
  // 0.
  built.ResetForScreen();
  EXPECT_EQ(SystemState.FrameMode, 0);
  EXPECT_FLOAT_EQ(SystemState.DrawRateFactor, 1.0f);
  FrameModeSetting = 1;
  SystemState.ResetForScreen();
  EXPECT_EQ(SystemState.FrameMode, 1);
  EXPECT_FLOAT_EQ(SystemState.DrawRateFactor, 0.5f);
  // The setting and the live record go back to mode 0, so later tests do not run at a reduced draw
  // rate.
  FrameModeSetting = 0;
  SystemState.ResetForScreen();
}

// Starts a tone fade as the tone command stores it: frames + 1 left and in total.
void StartToneFade(Game_SystemState& s, std::array<int16_t, 3> from, std::array<int16_t, 3> to,
                   int16_t frames) {
  s.ToneStart = from;
  s.ToneTarget = to;
  // The extra frame gives the start tone a step of its own, so even a fade of 0 frames has 1 left
  // of 1.
  s.ToneFramesLeft = s.ToneFramesTotal = static_cast<int16_t>(frames + 1);
}

TEST_F(SystemStateTest, ToneFadeStepsFromStartToTargetThenEnds) {
  Game_SystemState s;
  StartToneFade(s, {100, -100, 0}, {-50, 50, 10}, 0);
  // The tone is computed before the count drops. With 1 of 1 left this step yields the start tone,
  // the next one, at 0, yields the target, and -1 then marks the fade as idle.
  s.UpdateCounters();
  EXPECT_EQ(s.ToneCurrent, (std::array<int16_t, 3>{100, -100, 0}));
  EXPECT_EQ(s.ToneFramesLeft, 0);
  s.UpdateCounters();
  EXPECT_EQ(s.ToneCurrent, (std::array<int16_t, 3>{-50, 50, 10}));
  EXPECT_EQ(s.ToneFramesLeft, -1);
  s.ToneCurrent = {1, 2, 3};
  s.UpdateCounters();  // idle: untouched
  EXPECT_EQ(s.ToneCurrent, (std::array<int16_t, 3>{1, 2, 3}));

  // A step of 2 runs from 11 down to 1, and the next value, -1, is held at 0 so that the target is
  // still drawn once. In between, 9 left of 11 gives -110 * 2 / 11 = -20.
  FrameFactor = 2;
  StartToneFade(s, {0, 0, 0}, {-110, 0, 0}, 10);
  std::vector<int> lefts, reds;
  while (s.ToneFramesLeft >= 0) {
    lefts.push_back(s.ToneFramesLeft);
    s.UpdateCounters();
    reds.push_back(s.ToneCurrent[0]);
  }
  EXPECT_EQ(lefts, (std::vector<int>{11, 9, 7, 5, 3, 1, 0}));
  EXPECT_EQ(reds, (std::vector<int>{0, -20, -40, -60, -80, -100, -110}));
}

TEST_F(SystemStateTest, FlashCountsDownByTheFrameStepAndShowsWhileAboveZero) {
  Game_SystemState s;
  FrameFactor = 2;
  s.FlashFramesLeft = s.FlashFramesTotal = 5;
  EXPECT_EQ(s.FlashAlpha(), 255);
  s.UpdateCounters();
  EXPECT_EQ(s.FlashFramesLeft, 3);
  // Three of five frames left give 3 * 255 / 5 = 153.
  EXPECT_EQ(s.FlashAlpha(), 153);
  s.UpdateCounters();
  s.UpdateCounters();
  // 1 - 2 is -1. Unlike the tone, the flash needs no last step at 0, and a further update leaves
  // it at -1.
  EXPECT_EQ(s.FlashFramesLeft, -1);
  EXPECT_EQ(s.FlashAlpha(), 0);
  s.UpdateCounters();
  EXPECT_EQ(s.FlashFramesLeft, -1);
}

TEST_F(SystemStateTest, TotalsBelowOneCountAsOne) {
  // Only a damaged save can hold these; neither may divide by zero.
  Game_SystemState s;
  // With the total taken as 1 and 2 frames left, the start is weighted by 2 and the target of 0 by
  // -1, so 30 becomes 60. The result overshoots, but nothing is divided by zero.
  s.ToneStart = {30, 30, 30};
  s.ToneFramesLeft = 2;
  s.ToneFramesTotal = 0;
  s.UpdateCounters();
  EXPECT_EQ(s.ToneCurrent[0], 60);
  s.FlashFramesLeft = 4;
  s.FlashFramesTotal = -3;
  // 4 * 255 / 1 is 1020, which is limited to 255.
  EXPECT_EQ(s.FlashAlpha(), 255);
}

TEST_F(SystemStateTest, FilterFadesCountLoopFramesOnlyWhileFiltersAreOn) {
  Game_SystemState s;
  // The frame step is 3, but the filter fades must drop by 1 for each update.
  FrameFactor = 3;
  s.MapColourFramesLeft = 2;
  s.MapBlurFramesLeft = 1;
  s.LastColourFramesLeft = 0;
  s.LastBlurFramesLeft = 5;
  s.FullCaptureTaken = s.MapCaptureTaken = 1;
  // Filters are still off, so the fades stand still. The capture flags are cleared regardless, as
  // they mark what was taken in the frame just ended.
  s.UpdateCounters();
  EXPECT_EQ(s.MapColourFramesLeft, 2);
  EXPECT_EQ(s.FullCaptureTaken, 0);
  EXPECT_EQ(s.MapCaptureTaken, 0);
  s.FilterActive = 1;
  s.UpdateCounters();
  s.UpdateCounters();
  EXPECT_EQ(s.MapColourFramesLeft, 0);
  EXPECT_EQ(s.MapBlurFramesLeft, 0);
  EXPECT_EQ(s.LastColourFramesLeft, 0);
  // Two counted updates take 5 down to 3. The shorter fades stop at 0 and do not go below it.
  EXPECT_EQ(s.LastBlurFramesLeft, 3);
}

// What one tone did to the screen: the brightness set by the darkening call and the box added by
// the brightening call.
struct ToneDraw {
  std::array<int, 3> brightness;
  bool box = false;
  uint32_t box_colour = 0;
};

// Runs the darkening call and then the brightening call. The brightness is preset to 1, 2, 3 so
// that a call which leaves it alone can be told from one that sets it.
ToneDraw DrawToneParts(Game_SystemState& s, int* out) {
  platform::SetDrawBrightness(1, 2, 3);
  platform::testing::StartDrawLog();
  s.DrawTone(false, false, out);
  // The context is read between the two calls, so the result belongs to the darkening call alone.
  platform::DrawContextState dark = platform::GetDrawContext();
  s.DrawTone(true, false, nullptr);
  ToneDraw result{{dark.bright_red, dark.bright_green, dark.bright_blue}};
  for (const auto& entry : platform::testing::TakeDrawLog()) {
    if (entry.operation != "DrawBox") continue;
    result.box = true;
    result.box_colour = static_cast<uint32_t>(entry.args[4]);
    // The box must add to the picture and cover all of it, or the tone would tint just a part.
    EXPECT_EQ(entry.context.blend_mode, platform::kBlendAdd);
    EXPECT_EQ(entry.args[2], kWidth);
    EXPECT_EQ(entry.args[3], kHeight);
  }
  return result;
}

TEST_F(SystemStateTest, ToneDarkensThroughBrightnessAndBrightensWithAnAdditiveBox) {
  // Negative parts lower the brightness, so -40 gives 255 - 40 = 215. Positive parts go into the
  // box colour, so 10 becomes 0x0A in green. Values beyond the range are held: -300 gives
  // brightness 0 and 400 gives a full 0xFF.
  struct Row {
    std::array<int16_t, 3> tone;
    std::array<int, 3> brightness;
    bool box;
    uint32_t colour;
  } rows[] = {
      {{-40, 10, 0}, {215, 255, 255}, true, 0xFF000A00u},
      {{-255, 0, 100}, {0, 255, 255}, true, 0xFF000064u},
      {{0, 0, 0}, {255, 255, 255}, false, 0},
      {{-300, 400, -1}, {0, 255, 254}, true, 0xFF00FF00u},
      // All parts above 0: the darkening call leaves brightness and output alone.
      {{5, 6, 7}, {1, 2, 3}, true, 0xFF050607u},
  };
  for (const Row& row : rows) {
    Game_SystemState s;
    s.ToneCurrent = row.tone;
    // -7 lies outside the values these rows can write, so it shows whether the output was touched.
    int out[3] = {-7, -7, -7};
    ToneDraw drawn = DrawToneParts(s, out);
    SCOPED_TRACE(row.tone[0]);
    EXPECT_EQ(drawn.brightness, row.brightness);
    EXPECT_EQ(drawn.box, row.box);
    if (row.box) {
      EXPECT_EQ(drawn.box_colour, row.colour);
    }
    bool all_bright = row.tone[0] > 0 && row.tone[1] > 0 && row.tone[2] > 0;
    if (all_bright) {
      EXPECT_EQ(out[0], -7);
    } else {
      // The output is not limited as the brightness is: a tone of -300 reports -45 while the
      // screen gets 0.
      EXPECT_EQ(out[0], row.tone[0] <= 0 ? row.tone[0] + 255 : 255);
    }
  }
  Game_SystemState s;
  s.DrawTone(true, true, nullptr);
  EXPECT_EQ(platform::GetDrawContext().bright_blue, 255);
}

TEST(ScreenFilterSteps, HueIsNormalisedIntoTheModesRange) {
  // Relative hues are brought into -180..180 and absolute ones into 0..360, by whole turns and
  // with both ends kept. So -190 becomes 170, 900 becomes 180 and 361 becomes 1. The smallest int
  // checks that the result is right without overflow, and the unknown mode 7 returns its input
  // unchanged.
  struct Row {
    int32_t mode, hue, expected;
  } rows[] = {
      {kHueRelative, -190, 170},  {kHueRelative, 181, -179}, {kHueRelative, 180, 180},
      {kHueRelative, -180, -180}, {kHueRelative, 900, 180},  {kHueRelative, -2147483647 - 1, -128},
      {kHueAbsolute, -1, 359},    {kHueAbsolute, 361, 1},    {kHueAbsolute, 360, 360},
      {kHueAbsolute, 0, 0},       {kHueAbsolute, -720, 0},   {7, -999, -999},
  };
  for (const Row& row : rows)
    EXPECT_EQ(NormaliseHue(row.mode, row.hue), row.expected) << row.mode << " " << row.hue;
}

TEST(ScreenFilterSteps, ColourStepAppliesForAbsoluteModesSettledValuesAndFades) {
  // A fade mixes start and target by the frames left: 5 of 10 on the way from 0 to 100 gives 50.
  // In the last row the total counts as 1, so 3 left gives 30 * 3 + -10 * (1 - 3) = 110; the hue
  // is not brought into range at this point.
  struct Row {
    int32_t mode, h, s, b, h0, s0, b0, left, total;
    bool apply;
    int32_t hue, saturation, brightness;
  } rows[] = {
      {0, 0, 0, 0, 0, 0, 0, 0, 0, false, 0, 0, 0},   // nothing to do
      {0, 30, 0, 0, 0, 0, 0, 0, 0, true, 30, 0, 0},  // settled
      {0, 30, 0, 0, 0, 0, 0, 5, 5, false, 0, 0, 0},  // not begun
      {1, 0, 0, 0, 0, 0, 0, 5, 5, true, 0, 0, 0},    // absolute mode always applies
      {0, 100, -100, 50, 0, 0, 0, 5, 10, true, 50, -50, 25},
      {1, -10, 0, 0, 30, 0, 0, 3, 0, true, 110, 0, 0},  // total below 1 divides by 1
  };
  for (const Row& r : rows) {
    ColourStep step = ComputeColourStep(r.mode, r.h, r.s, r.b, r.h0, r.s0, r.b0, r.left, r.total);
    EXPECT_EQ(step.apply, r.apply) << r.h << " " << r.left;
    // When nothing is applied, the other members carry no promise, so they are not compared.
    if (!r.apply) continue;
    EXPECT_EQ(step.hue, r.hue);
    EXPECT_EQ(step.saturation, r.saturation);
    EXPECT_EQ(step.brightness, r.brightness);
  }
}

TEST(ScreenFilterSteps, BlurStepChoosesWidthAndStrength) {
  // The strength is 100 for each level, and strengths above 800 use the width 16: level 8 gives 8,
  // level 9 gives 16. During a fade 17 * 1 / 2 gives 850, so half levels count. A fading strength
  // is capped at 1600 (18 levels would be 1800), but a settled level of 20 keeps its 2000. The
  // last row makes sure that the product does not overflow.
  struct Row {
    int32_t level, start, left, total;
    bool apply;
    int32_t width, strength;
  } rows[] = {
      {9, 0, 0, 0, true, 16, 900},
      {8, 0, 0, 0, true, 8, 800},
      {20, 0, 0, 0, true, 16, 2000},
      {0, 0, 0, 0, false, 8, 0},
      {5, 0, 3, 3, false, 8, 0},
      {0, 20, 9, 10, true, 16, 1600},
      {0, 10, 5, 10, true, 8, 500},
      {0, 17, 1, 2, true, 16, 850},
      {0, 2147483647, 2147483647, 1, true, 16, 1600},
  };
  for (const Row& r : rows) {
    BlurStep step = ComputeBlurStep(r.level, r.start, r.left, r.total);
    EXPECT_EQ(step.apply, r.apply) << r.level << " " << r.left;
    if (!r.apply) continue;
    EXPECT_EQ(step.sample_width, r.width);
    EXPECT_EQ(step.strength, r.strength);
  }
}

TEST_F(SystemStateTest, FilterPassesDrawIntoTheFilterScreenAndCopyItBack) {
  Game_SystemState s;
  // FilterActive is 0 in a fresh record, so the passes must neither redirect drawing nor create a
  // screen, and the grey 200 (0xC8) survives.
  s.DrawFilters(Game_SystemState::kFilterPassStart);
  EXPECT_EQ(platform::GetDrawTarget(), platform::kBackScreen);
  FillBackScreen(200, 200, 200);
  s.MapBrightness = -255;  // would blacken the map layer
  s.DrawFilters(Game_SystemState::kFilterPassMapLayer);
  s.DrawFilters(Game_SystemState::kFilterPassLast);
  EXPECT_EQ(BackPixel(0, 0), 0xFFC8C8C8u);
  EXPECT_EQ(s.FilterScreen, -1);

  // Switched on by a load that found no screen: the first pass makes one.
  s.FilterActive = 1;
  s.DrawFilters(Game_SystemState::kFilterPassStart);
  ASSERT_NE(s.FilterScreen, -1);
  // From the first pass on, drawing goes to the filter screen, so the back screen keeps its grey
  // until the last pass copies over it.
  EXPECT_EQ(platform::GetDrawTarget(), s.FilterScreen);
  platform::SetBlendMode(platform::kBlendNone, 255);
  platform::DrawBox(0, 0, kWidth, kHeight, platform::ColorOf(200, 200, 200), true);
  // The map pass filters what has been drawn so far. The brightness of -255 turns the grey box
  // black, and the blue box drawn later is spared.
  s.DrawFilters(Game_SystemState::kFilterPassMapLayer);
  platform::DrawBox(0, 0, 8, 8, platform::ColorOf(0, 0, 255), true);  // drawn after the map
  platform::SetBlendMode(platform::kBlendAdd, 255);                   // whatever the last drawer left
  s.DrawFilters(Game_SystemState::kFilterPassLast);
  EXPECT_EQ(platform::GetDrawTarget(), platform::kBackScreen);
  // The copy has to set its own blend mode. Added onto the grey back screen, a black pixel would
  // leave it grey.
  EXPECT_EQ(BackPixel(kWidth - 1, kHeight - 1), 0xFF000000u);
  EXPECT_EQ(BackPixel(0, 0), 0xFF0000FFu);
}

TEST_F(SystemStateTest, CaptureTakesOneImagePerKindAndFrame) {
  Game_SystemState s;
  FillBackScreen(255, 0, 0);
  // 3 names neither kind of capture, so nothing is taken.
  EXPECT_EQ(s.CaptureScreen(3), 0);
  s.FullCaptureRequest = 1;
  EXPECT_EQ(s.CaptureScreen(Game_SystemState::kCaptureWholeScreen), 1);
  int first = s.FullCaptureImage;
  EXPECT_EQ(platform::testing::ReadImagePixels(first)[0], 0xFFFF0000u);
  EXPECT_EQ(s.FullCaptureRequest, 0);
  EXPECT_EQ(s.FullCaptureTaken, 1);
  s.FullCaptureRequest = 1;
  // The whole screen was already captured in this frame, so the second request is refused, but it
  // stays pending.
  EXPECT_EQ(s.CaptureScreen(Game_SystemState::kCaptureWholeScreen), 0);

  // The new frame clears the taken flag, and the pending request is then served without being set
  // again.
  s.UpdateCounters();
  FillBackScreen(0, 0, 255);
  EXPECT_EQ(s.CaptureScreen(Game_SystemState::kCaptureWholeScreen), 1);
  // The new capture replaces the old image, which is freed so that repeated captures do not pile
  // up.
  EXPECT_FALSE(ImageAlive(first));
  EXPECT_EQ(platform::testing::ReadImagePixels(s.FullCaptureImage)[0], 0xFF0000FFu);
  // The image handed out must differ from the work screen, or the next capture would draw over it.
  EXPECT_NE(s.FullCaptureImage, s.FullCaptureScreen);

  // The map layer has no request: taken once while no image exists.
  EXPECT_EQ(s.CaptureScreen(Game_SystemState::kCaptureMapLayer), 1);
  s.UpdateCounters();
  // A new frame alone is not enough here: the map image still exists, so no second one is taken.
  EXPECT_EQ(s.CaptureScreen(Game_SystemState::kCaptureMapLayer), 0);
}

TEST_F(SystemStateTest, CopiesNeverShareOrDeleteTheLiveRecordsImages) {
  Game_SystemState live;
  live.FilterActive = 1;
  live.MakeFilterScreen();
  live.CaptureScreen(Game_SystemState::kCaptureMapLayer);
  live.PlaySeconds = 77;
  int filter = live.FilterScreen, work = live.MapCaptureScreen, capture = live.MapCaptureImage;
  {
    // A copy takes over plain values such as PlaySeconds but no image handles. Both copies are
    // destroyed at the end of this block, and shared handles would take the live record's images
    // with them.
    Game_SystemState snapshot(live);
    EXPECT_EQ(snapshot.PlaySeconds, 77);
    EXPECT_EQ(snapshot.FilterScreen, -1);
    EXPECT_EQ(snapshot.MapCaptureImage, -1);
    Game_SystemState other;
    other = live;
    EXPECT_EQ(other.MapCaptureScreen, -1);
  }
  EXPECT_TRUE(ImageAlive(filter));
  EXPECT_TRUE(ImageAlive(work));
  EXPECT_TRUE(ImageAlive(capture));

  // Replacing the live record drops the images it made but leaves the capture to the
  // pictures that show it.
  live = Game_SystemState();
  // The filter screen and the work screen are released with the record that made them. The capture
  // outlives it, although the new record no longer names it.
  EXPECT_FALSE(ImageAlive(filter));
  EXPECT_FALSE(ImageAlive(work));
  EXPECT_TRUE(ImageAlive(capture));
  EXPECT_EQ(live.MapCaptureImage, -1);
  EXPECT_EQ(live.PlaySeconds, 0);
}

}  // namespace
