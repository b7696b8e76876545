// Picture effects: what each kind stores, how it runs frame by frame and what it adds
// to drawing, at 60 and at 30 frames per second.
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "base/start_up_values.h"
#include "picture_command_args.h"
#include "picture_fixture.h"
#include "pictures/game_picture_effects.h"
#include "platform/movies.h"
#include "platform/sound_testing.h"
#include "platform/testing.h"
#include "support/movie_files.h"

namespace picture_test {
namespace {

using Rgb = std::array<int32_t, 3>;

struct Effect {
  int32_t kind, p1, p2, p3, duration;
};

void Start(Game_Picture& p, const Effect& e) { p.SetEffect(e.kind, e.p1, e.p2, e.p3, e.duration); }

// Advances the effects `frames` times and returns what drawing reads then.
PictureEffectTerms After(Game_Picture& p, int frames) {
  for (int i = 0; i < frames; ++i) p.AdvanceEffects();
  return DrawnEffectTerms(p);
}

// Every 32-bit effect field.
std::vector<int32_t*> EffectFieldPointers(Game_Picture& p) {
  return {&p.flashColour, &p.flashDuration, &p.flashRemaining, &p.swellColour, &p.swellDuration, &p.swellCounter,
          &p.toneTarget, &p.toneStart, &p.toneDuration, &p.toneRemaining, &p.offsetXTarget, &p.offsetXStart,
          &p.offsetYTarget, &p.offsetYStart, &p.offsetDuration, &p.offsetRemaining, &p.shakeX, &p.shakeY,
          &p.shakeSwings, &p.shakeHalfFrames, &p.shakeCounter, &p.pointZoomXTarget, &p.pointZoomXStart,
          &p.pointZoomYTarget, &p.pointZoomYStart, &p.pointZoomTarget, &p.pointZoomStart, &p.pointZoomDuration,
          &p.pointZoomRemaining, &p.blinkColour, &p.blinkPeriod, &p.blinkPhase, &p.blinkWave, &p.bounceZoomX,
          &p.bounceZoomY, &p.bounceCounter, &p.bounceDuration, &p.bouncePause, &p.animFirst, &p.animLast,
          &p.animStepFrames, &p.animCounter, &p.animMode, &p.animPattern, &p.pivotXTarget, &p.pivotXStart,
          &p.pivotYTarget, &p.pivotYStart, &p.pivotDuration, &p.pivotRemaining, &p.zoomFactorXTarget,
          &p.zoomFactorXStart, &p.zoomFactorYTarget, &p.zoomFactorYStart, &p.zoomFactorDuration,
          &p.zoomFactorRemaining, &p.angleOffsetTarget, &p.angleOffsetStart, &p.angleOffsetDuration,
          &p.angleOffsetRemaining, &p.opacityOffsetTarget, &p.opacityOffsetStart, &p.opacityOffsetDuration,
          &p.opacityOffsetRemaining};
}

// Every effect field and flag, so that a whole reset or an ignored kind shows in one
// comparison.
std::vector<int32_t> EffectFields(Game_Picture p) {
  std::vector<int32_t> fields;
  for (const int32_t* field : EffectFieldPointers(p)) fields.push_back(*field);
  fields.insert(fields.end(), {p.zoomFactorActive, p.angleOpacityActive, p.pivotActive});
  return fields;
}

std::vector<int32_t> MovieFields(const Game_Picture& p) {
  return {p.moviePosition, p.moviePlaying, p.movieLoop, p.movieVolume, p.movieSpeed, p.movieRestart};
}

class PictureEffectsTest : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    FrameFactor = 1;
    platform::testing::ResetSound();
  }
  void TearDown() override {
    FrameFactor = 1;
    platform::testing::ResetSound();
    PictureTest::TearDown();
  }
};

TEST_F(PictureEffectsTest, ColourAddsFrameByFrame) {
  struct Case {
    const char* name;
    int32_t frame_factor;
    std::vector<Effect> effects;
    int frames;
    Rgb add;
    // Frames between one effect and the next.
    int gap = 0;
  };
  const std::vector<Case> cases = {
      {"flash at its start", 1, {{0, 100, 0, 0, 60}}, 0, {255, 0, 0}},
      {"flash half way", 1, {{0, 100, 0, 0, 60}}, 30, {127, 0, 0}},
      {"flash last frame", 1, {{0, 100, 0, 0, 60}}, 59, {4, 0, 0}},
      {"flash over", 1, {{0, 100, 0, 0, 60}}, 60, {0, 0, 0}},
      {"flash at 30 fps half way", 2, {{0, 100, 0, 0, 60}}, 15, {127, 0, 0}},
      {"flash at 30 fps over", 2, {{0, 100, 0, 0, 60}}, 30, {0, 0, 0}},
      {"flash of 1 at 30 fps", 2, {{0, 0, 100, 0, 1}}, 0, {0, 255, 0}},
      {"flash of 1 at 30 fps over", 2, {{0, 0, 100, 0, 1}}, 1, {0, 0, 0}},
      {"darkening flash", 1, {{0, -100, -300, 300, 10}}, 5, {-127, -255, 255}},
      {"black tone at once", 1, {{1, -100, -100, -100, 0}}, 0, {-255, -255, -255}},
      {"black tone stays", 1, {{1, -100, -100, -100, 0}}, 500, {-255, -255, -255}},
      {"tone on its way", 1, {{1, 100, 0, -100, 10}}, 4, {102, 0, -102}},
      {"tone at 30 fps", 2, {{1, 100, 0, 0, 10}}, 5, {255, 0, 0}},
      // A negative length (from a variable) shows the target rather than running.
      {"tone of negative length", 1, {{1, 100, 0, 0, -5}}, 0, {255, 0, 0}},
      {"flash of negative length", 1, {{0, 100, 0, 0, -5}}, 0, {0, 0, 0}},
      {"second tone from the tone shown", 1, {{1, 100, 0, 0, 10}, {1, 0, 0, 0, 10}}, 0, {127, 0, 0}, 5},
      {"swell rising", 1, {{17, 100, 0, 0, 20}}, 0, {0, 0, 0}},
      {"swell peak", 1, {{17, 100, 0, 0, 20}}, 10, {127, 0, 0}},
      {"swell falling", 1, {{17, 100, 0, 0, 20}}, 15, {63, 0, 0}},
      {"swell of 1", 1, {{17, 100, 100, 100, 1}}, 0, {0, 0, 0}},
      {"triangle blink full", 1, {{5, 100, 0, 0, 30}}, 0, {255, 0, 0}},
      {"triangle blink none", 1, {{5, 100, 0, 0, 30}}, 30, {0, 0, 0}},
      {"triangle blink full again", 1, {{5, 100, 0, 0, 30}}, 60, {255, 0, 0}},
      {"saw blink full", 1, {{6, 0, 0, 100, 30}}, 0, {0, 0, 255}},
      {"saw blink nearly none", 1, {{6, 0, 0, 100, 30}}, 29, {0, 0, 8}},
      {"saw blink full again", 1, {{6, 0, 0, 100, 30}}, 30, {0, 0, 255}},
      // Red adds trunc(127.5), then the tone's -5.1 gives 121.9: the sum is truncated
      // after each effect, not each term on its own.
      {"flash with a slight tone", 1, {{0, 100, 0, 0, 60}, {1, -3, 0, 0, 0}}, 30, {121, 0, 0}},
  };
  for (const Case& c : cases) {
    FrameFactor = c.frame_factor;
    Game_Picture p;
    for (size_t i = 0; i < c.effects.size(); ++i) {
      if (i > 0) After(p, c.gap);
      Start(p, c.effects[i]);
    }
    EXPECT_EQ(After(p, c.frames).colourAdd, c.add) << c.name;
  }
}

TEST_F(PictureEffectsTest, ShakeSwingsSideToSide) {
  struct Case {
    int32_t swings;
    int frames;
    int32_t dx, dy;
  };
  // Amplitude (8, -4), half a swing 10 frames: out and back over 20 frames per swing.
  const std::vector<Case> cases = {
      {3, 0, 0, 0},     {3, 5, 4, -2},    {3, 10, 8, -4},   {3, 15, 4, -2},   {3, 30, -8, 4},
      {3, 50, 8, -4},   {3, 60, 0, 0},    {3, 200, 0, 0},   {100000, 10, -8, 4}, {100000, 30, 8, -4},
      {100000, 50, -8, 4}, {100000, 20010, -8, 4},
  };
  for (const Case& c : cases) {
    Game_Picture p;
    p.SetEffect(3, 8, -4, c.swings, 10);
    const PictureEffectTerms e = After(p, c.frames);
    EXPECT_EQ(e.offsetX, c.dx) << c.swings << " swings, frame " << c.frames;
    EXPECT_EQ(e.offsetY, c.dy) << c.swings << " swings, frame " << c.frames;
    if (c.swings == 100000) {
      EXPECT_GE(p.shakeSwings, 100000);
    }
  }
  // Half swings are converted at 30 fps but never below 1 frame.
  FrameFactor = 2;
  Game_Picture p;
  p.SetEffect(3, 8, 0, 1, 1);
  EXPECT_EQ(p.shakeHalfFrames, 1);
  EXPECT_EQ(p.shakeCounter, 2);
  EXPECT_EQ(After(p, 1).offsetX, 8);
  EXPECT_EQ(After(p, 1).offsetX, 0);
}

TEST_F(PictureEffectsTest, OffsetAndPointZoomRestartFromWhatIsShown) {
  Game_Picture p;
  p.SetEffect(2, 100, 50, 0, 10);
  EXPECT_EQ(After(p, 5).offsetX, 50);
  p.SetEffect(2, 0, 0, 0, 10);
  PictureEffectTerms e = After(p, 0);
  EXPECT_EQ(e.offsetX, 50);
  EXPECT_EQ(e.offsetY, 25);
  e = After(p, 4);
  EXPECT_EQ(e.offsetX, 30);
  EXPECT_EQ(e.offsetY, 15);
  EXPECT_EQ(After(p, 6).offsetX, 0);

  // Duration 0: the point zoom holds at once.
  Game_Picture z;
  z.SetEffect(4, 160, 120, 200, 0);
  e = After(z, 0);
  EXPECT_EQ(e.pointX, 160);
  EXPECT_EQ(e.pointY, 120);
  EXPECT_EQ(e.pointZoom, 200);
  // Zoomed already: the point travels from where it is, and the zoom ends idle.
  z.SetEffect(4, 0, 40, 100, 10);
  e = After(z, 5);
  EXPECT_EQ(e.pointX, 80);
  EXPECT_EQ(e.pointY, 80);
  EXPECT_EQ(e.pointZoom, 150);
  e = After(z, 5);
  EXPECT_EQ(z.pointZoomStart, 100);
  EXPECT_EQ(e.pointZoom, 100);
  EXPECT_EQ(e.pointX, 0);
  // Not zoomed: the point starts at the new point rather than travelling there.
  z.SetEffect(4, 300, 10, 300, 10);
  e = After(z, 5);
  EXPECT_EQ(e.pointX, 300);
  EXPECT_EQ(e.pointZoom, 200);
}

TEST_F(PictureEffectsTest, ZoomFactorsAndOffsetsApplyWhileTheirFlagsAreUp) {
  Game_Picture p;
  p.SetEffect(12, 200, 50, 0, 10);
  p.SetEffect(13, 450, 0, 0, 0);
  p.SetEffect(14, -50, 0, 0, 0);
  // The flags rise with the next frame.
  PictureEffectTerms e = After(p, 0);
  EXPECT_EQ(e.zoomFactorX, 100);
  EXPECT_EQ(e.angleOffset, 0);
  e = After(p, 1);
  EXPECT_EQ(p.zoomFactorActive, 1);
  EXPECT_EQ(p.angleOpacityActive, 1);
  EXPECT_EQ(e.zoomFactorX, 110);
  EXPECT_EQ(e.zoomFactorY, 95);
  EXPECT_EQ(e.angleOffset, 450);
  EXPECT_EQ(e.opacityOffset, -50);
  e = After(p, 20);
  EXPECT_EQ(e.zoomFactorX, 200);
  EXPECT_EQ(e.zoomFactorY, 50);
  EXPECT_EQ(p.zoomFactorActive, 1);

  p.SetEffect(12, 100, 100, 0, 4);
  p.SetEffect(13, 0, 0, 0, 4);
  p.SetEffect(14, 0, 0, 0, 2);
  e = After(p, 2);
  EXPECT_EQ(e.zoomFactorX, 150);
  EXPECT_EQ(e.angleOffset, 225);
  EXPECT_EQ(e.opacityOffset, 0);
  EXPECT_EQ(p.angleOpacityActive, 1);
  After(p, 2);
  EXPECT_EQ(p.zoomFactorActive, 0);
  EXPECT_EQ(p.angleOpacityActive, 0);
  e = After(p, 0);
  EXPECT_EQ(e.zoomFactorX, 100);
  EXPECT_EQ(e.angleOffset, 0);
}

TEST_F(PictureEffectsTest, PivotTurnsAndZoomsWithThePicture) {
  struct Case {
    int32_t angle_start, angle_target, remaining, angle_offset;
    double zoom;
    int32_t dx, dy;
  };
  // Pivot (10, 0): the displacement is that vector zoomed and turned with the picture.
  const std::vector<Case> cases = {
      {0, 0, 0, 0, 100, 10, 0},
      {0, 900, 0, 0, 100, 0, 10},
      {0, 1800, 10, 0, 100, 0, 10},  // half way through a turn of 180 degrees
      {0, 1800, 0, 0, 200, -20, 0},
      {0, 0, 0, 900, 100, 0, 10},  // the angle offset turns it too
      {0, 2700, 0, 0, 150, 0, -15},
  };
  for (const Case& c : cases) {
    Game_Picture p;
    p.angleStart = c.angle_start;
    p.angleTarget = c.angle_target;
    p.remainingFrames = c.remaining;
    p.durationFrames = 20;
    p.zoomXTarget = p.zoomXStart = p.zoomYTarget = p.zoomYStart = c.zoom;
    p.SetEffect(11, 10, 0, 0, 0);
    if (c.angle_offset != 0) p.SetEffect(13, c.angle_offset, 0, 0, 0);
    EXPECT_EQ(After(p, 0).pivotX, 0) << "before the flag rises";
    p.AdvanceEffects();
    const PictureEffectTerms e = DrawnEffectTerms(p);
    EXPECT_EQ(e.pivotX, c.dx) << c.angle_target << " " << c.remaining << " " << c.zoom;
    EXPECT_EQ(e.pivotY, c.dy) << c.angle_target << " " << c.remaining << " " << c.zoom;
  }
  // Back to (0, 0): the flag drops once the pivot has arrived.
  Game_Picture p;
  p.SetEffect(11, 0, 20, 0, 0);
  After(p, 1);
  p.SetEffect(11, 0, 0, 0, 2);
  EXPECT_EQ(After(p, 1).pivotY, 10);
  EXPECT_EQ(p.pivotActive, 1);
  After(p, 1);
  EXPECT_EQ(p.pivotActive, 0);
}

TEST_F(PictureEffectsTest, BounceRisesFallsAndRests) {
  struct Case {
    int frames;
    double add;
    int32_t counter;
  };
  // (20, 20, 10) over 15 frames: up and down over 30 frames, rest, again.
  const std::vector<Case> cases = {{0, 0, 30},  {5, 6, 25},   {15, 20, 15}, {30, 0, 0},
                                   {35, 0, -5}, {39, 0, -9}, {40, 0, 30},  {55, 20, 15}};
  for (const Case& c : cases) {
    Game_Picture p;
    p.SetEffect(7, 20, 10, 10, 15);
    const PictureEffectTerms e = After(p, c.frames);
    EXPECT_EQ(e.bounceX, c.add) << c.frames;
    EXPECT_EQ(e.bounceY, c.add / 2) << c.frames;
    EXPECT_EQ(p.bounceCounter, c.counter) << c.frames;
  }
  // A saved counter and duration far out of range: the product leaves 64 bits but the share
  // is still computed exactly.
  Game_Picture p;
  p.bounceZoomX = INT32_MIN;
  p.bounceZoomY = INT32_MAX;
  p.bounceDuration = INT32_MIN;
  p.bounceCounter = INT32_MAX;
  const PictureEffectTerms e = DrawnEffectTerms(p);
  EXPECT_EQ(e.bounceX, -6442450943.0);
  EXPECT_EQ(e.bounceY, 6442450940.0);
}

TEST_F(PictureEffectsTest, PatternAnimations) {
  struct Case {
    const char* name;
    int32_t kind, first, last;
    // The cell shown at the start of each 5-frame step; 0 once the picture's own
    // pattern shows again.
    std::vector<int32_t> cells;
    int32_t pattern_after;
  };
  const std::vector<Case> cases = {
      {"once up", 8, 1, 4, {1, 2, 3, 4, 0, 0}, 4},
      {"once down", 8, 4, 1, {4, 3, 2, 1, 0}, 1},
      {"once on one cell", 8, 3, 3, {3, 0, 0}, 7},
      {"loop", 9, 1, 3, {1, 2, 3, 1, 2, 3, 1}, 7},
      {"back and forth", 10, 1, 3, {1, 2, 3, 2, 1, 2, 3, 2}, 7},
      {"back and forth down", 10, 3, 1, {3, 2, 1, 2, 3, 2}, 7},
  };
  for (const Case& c : cases) {
    Game_Picture p;
    p.pattern = 7;
    p.SetEffect(c.kind, c.first, c.last, 0, 5);
    for (size_t step = 0; step < c.cells.size(); ++step) {
      for (int frame = 0; frame < 5; ++frame) {
        const PictureEffectTerms e = After(p, frame == 0 ? 0 : 1);
        EXPECT_EQ(e.animating, c.cells[step] != 0) << c.name << " step " << step;
        if (c.cells[step] != 0) {
          EXPECT_EQ(e.animationPattern, c.cells[step]) << c.name << " step " << step;
        }
      }
      p.AdvanceEffects();
    }
    EXPECT_EQ(p.pattern, c.pattern_after) << c.name;
  }
  // At 30 fps a step of 5 frames lasts 2.
  FrameFactor = 2;
  Game_Picture p;
  p.SetEffect(9, 1, 2, 0, 5);
  EXPECT_EQ(After(p, 1).animationPattern, 1);
  EXPECT_EQ(After(p, 1).animationPattern, 2);
}

// A running animation shows its own cell, limited to the cells there are; a cell of 0
// or below draws nothing. Once over, the picture's pattern shows again.
TEST_F(PictureEffectsTest, AnAnimationDrawsItsCell) {
  File("strip.png", Png(12, 4));
  Game_Picture& p = Add(1);
  Show(p, {.source = "strip.png", .dx = 3, .pattern = 2});
  auto drawn = [&p] {
    platform::testing::StartDrawLog();
    p.Draw(true);
    const std::vector<platform::testing::DrawLogEntry> log = platform::testing::TakeDrawLog();
    platform::testing::StopDrawLog();
    return log.empty() ? -1 : static_cast<int>(log[0].args[4]);
  };
  const std::vector<int32_t> cells = p.divisionHandles;
  for (const auto& [shown, handle] : {std::pair{0, -1}, {-4, -1}, {1, cells[0]}, {3, cells[2]}, {5, cells[2]}}) {
    p.SetEffect(9, shown, shown, 0, 5);
    EXPECT_EQ(drawn(), handle) << shown;
  }
  p.SetEffect(8, 3, 3, 0, 1);
  EXPECT_EQ(drawn(), cells[2]);
  p.AdvanceEffects();
  EXPECT_EQ(drawn(), cells[1]);
}

TEST_F(PictureEffectsTest, ResetKeepsFiltersAndRemoveFiltersRestoresTheImage) {
  File("cells.png", Png(8, 4));
  Game_Picture& p = Add(1);
  Show(p, {.source = "cells.png", .dx = 2});
  const int32_t shared = p.imageHandle;
  const std::vector<int32_t> cells = p.divisionHandles;
  p.SetEffect(24, 0, 0, 0, 0);
  FrameFactor = 2;
  p.SetEffect(26, 10, 20, 30, 60);
  ASSERT_NE(p.privateScreen, -1);
  EXPECT_EQ(p.filters, (std::vector<std::vector<int32_t>>{{3, 0, 0, 0, 0}, {5, 10, 20, 30, 30}}));

  for (int32_t kind = 0; kind <= 17; ++kind) p.SetEffect(kind, 40, 30, 20, 10);
  p.SetEffect(20, 30, 0, 0, 0);
  After(p, 3);
  const std::vector<int32_t> movie = MovieFields(p);
  const int32_t screen = p.privateScreen;
  p.SetEffect(25, 1, 2, 3, 4);
  EXPECT_EQ(EffectFields(p), EffectFields(Game_Picture()));
  EXPECT_EQ(p.filters.size(), 2u);
  EXPECT_EQ(p.privateScreen, screen);
  EXPECT_EQ(MovieFields(p), movie);

  p.SetEffect(27, 0, 0, 0, 0);
  EXPECT_EQ(p.privateScreen, -1);
  EXPECT_TRUE(p.filters.empty());
  EXPECT_EQ(p.imageHandle, shared);
  EXPECT_EQ(p.divisionHandles, cells);
  // Without a private copy it does nothing.
  p.SetEffect(27, 0, 0, 0, 0);
  EXPECT_EQ(p.divisionHandles, cells);

  // A copy made without the shared cells: the cells are cut again from the image, but
  // never more than a show could ask for.
  for (const auto& [columns, rows, expected] : {std::tuple{2, 1, 2u}, {200, 51, 0u}}) {
    p.SetEffect(24, 0, 0, 0, 0);
    p.savedDivisionHandles.clear();
    p.divisionsX = columns;
    p.divisionsY = rows;
    p.SetEffect(27, 0, 0, 0, 0);
    EXPECT_EQ(p.divisionHandles.size(), expected) << columns << " x " << rows;
    for (int32_t handle : p.divisionHandles) EXPECT_EQ(Size(handle), std::pair(4, 4));
  }
}

TEST_F(PictureEffectsTest, FiltersAreRefusedWhereNoImageCanTakeThem) {
  File("window.png", Png(6, 6));
  Add(1).ShowText(0, 0, 1, 255, 0, 0, 100, 100, 0, 0, kNeutralColour, 0, false, "ab");
  Show(Add(2), {.source = "<SQUARE>", .dx = 4, .dy = 4, .kind = 4});
  Show(Add(3), {.source = "window.png", .dx = 20, .dy = 20, .kind = 4});
  Game_Picture &text = At(1), &shape = At(2), &window = At(3);
  Game_Picture movie;
  movie.isMovie = 1;
  for (Game_Picture* p : {&text, &shape, &movie}) {
    for (int32_t kind : {21, 22, 23, 24, 26}) p->SetEffect(kind, 1, 2, 3, 4);
    EXPECT_TRUE(p->filters.empty());
    EXPECT_EQ(p->privateScreen, -1);
  }
  window.SetEffect(24, 0, 0, 0, 0);
  EXPECT_EQ(window.filters.size(), 1u);
  EXPECT_NE(window.privateScreen, -1);
}

TEST_F(PictureEffectsTest, KindsWithoutAnEffectChangeNothing) {
  for (int32_t kind : {15, 16, 28, -1, 1001, INT_MIN}) {
    Game_Picture p;
    p.SetEffect(0, 100, 0, 0, 10);
    p.SetEffect(1, 50, 0, 0, 10);
    const std::vector<int32_t> effects = EffectFields(p), movie = MovieFields(p);
    p.SetEffect(kind, 1, 2, 3, 4);
    EXPECT_EQ(EffectFields(p), effects) << kind;
    EXPECT_EQ(MovieFields(p), movie) << kind;
    EXPECT_TRUE(p.filters.empty()) << kind;
  }
}

TEST_F(PictureEffectsTest, MovieKindsOnAMovieAndOnAStillImage) {
  File("clip.ogv", test_support::MakeTheoraMovie({.frames = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000},
                                                  .sound_seconds = 0.5}));
  Game_Picture& p = Add(1);
  Show(p, {.source = "clip.ogv"});
  ASSERT_EQ(p.isMovie, 1);
  const int h = p.imageHandle;

  p.SetEffect(18, 0, 0, 0, 0);
  EXPECT_EQ(platform::GetMovieState(h), 0);
  EXPECT_EQ(p.moviePlaying, 0);
  EXPECT_EQ(p.movieSpeed, 0);
  p.SetEffect(19, 100, 0, 0, 0);
  EXPECT_EQ(platform::TellMovie(h), 100);
  EXPECT_EQ(p.moviePosition, 100);
  p.SetEffect(18, 200, 0, 0, 0);
  EXPECT_EQ(p.moviePlaying, 1);
  EXPECT_EQ(p.movieSpeed, 200);
  platform::testing::AdvanceClockMicroseconds(50000);
  EXPECT_EQ(platform::TellMovie(h), 200);

  // The volume follows the master music volume; compared with what the kit logs for
  // the volume expected.
  platform::testing::TakeSoundLog();
  struct Case {
    int32_t percent, master, kit;
  };
  for (const Case& c : {Case{100, 100, 10000}, {50, 100, 8750}, {100, 50, 8750}, {0, 100, 0}, {400, 100, 10000}}) {
    SystemState.BgmMasterVolume = c.master;
    platform::SetMovieVolume(c.kit, h);
    const std::vector<std::string> expected = platform::testing::TakeSoundLog();
    ASSERT_EQ(expected.size(), 1u);
    p.SetEffect(20, c.percent, 0, 0, 0);
    EXPECT_EQ(platform::testing::TakeSoundLog(), expected) << c.percent << " at " << c.master;
    EXPECT_EQ(p.movieVolume, c.percent);
  }

  // A still image refuses them; only the fields change.
  File("still.png", Png(4, 4));
  Game_Picture& still = Add(2);
  Show(still, {.source = "still.png"});
  still.SetEffect(18, 150, 0, 0, 0);
  still.SetEffect(19, 30, 0, 0, 0);
  still.SetEffect(20, 70, 0, 0, 0);
  EXPECT_EQ(MovieFields(still), (std::vector<int32_t>{30, 1, 0, 70, 150, 0}));
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

// Values a damaged save could hold: every field at the ends of its range, alone and all
// at once, runs and draws without overflow (the sanitizer build checks).
TEST_F(PictureEffectsTest, ExtremeFieldValuesRunAndDraw) {
  File("cells.png", Png(8, 8));
  Game_Picture& p = Add(1);
  Show(p, {.source = "cells.png", .dx = 2, .dy = 2, .x = 20, .y = 20, .angle = 300});
  const Game_Picture shown = p;
  for (int32_t value : {INT_MIN, INT_MIN + 1, -1, 0, 1, INT_MAX - 1, INT_MAX}) {
    const size_t count = EffectFieldPointers(p).size();
    for (size_t i = 0; i <= count; ++i) {
      p = shown;
      p.zoomFactorActive = p.angleOpacityActive = p.pivotActive = 1;
      const std::vector<int32_t*> fields = EffectFieldPointers(p);
      for (size_t f = 0; f < count; ++f) {
        if (f == i || i == count) *fields[f] = value;
      }
      for (int frame = 0; frame < 3; ++frame) {
        p.AdvanceEffects();
        DrawnEffectTerms(p);
        p.Draw(true);
      }
    }
  }
  EXPECT_TRUE(TakeReportedErrorsForTest().empty());
}

}  // namespace
}  // namespace picture_test
