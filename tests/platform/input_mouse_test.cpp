/*
 * Feeds pointer, button, wheel and finger input in, either as real SDL events or through the
 * testing injectors, and checks what the platform's read functions then report. Each test queues
 * its input, lets the platform take it in with Step or ProcessMessages, and only then reads.
 * Window pixels have to come out as game screen coordinates, both for a scaled window and for a
 * letterboxed full screen.
 */
#include <SDL.h>

#include "input_test_fixture.h"

namespace {

namespace pt = platform::testing;

using MouseTest = InputTest;

struct Point {
  int x, y;
};

Point PointerAfterWindowMove(int wx, int wy) {
  pt::InjectMouseMoveInWindow(wx, wy);
  platform::ProcessMessages();
  Point p{};
  platform::ReadMousePosition(&p.x, &p.y);
  return p;
}

TEST_F(MouseTest, WindowRateTwoHalvesThePointerWithoutClamping) {
  platform::SetWindowSizeRate(2.0);
  // Halves round down, not towards zero: 101 / 2 gives 50, and -3 / 2 gives -2 where truncation
  // would give -1. The same rule keeps -1 off the screen instead of folding it into row 0.
  const struct {
    int wx, wy, x, y;
  } cases[] = {
      {0, 0, 0, 0},          {101, 51, 50, 25},
      {1279, 959, 639, 479}, {1400, 1000, 700, 500},  // right of and below the screen
      {-3, -1, -2, -1},                               // left of and above it
  };
  for (const auto& c : cases) {
    Point p = PointerAfterWindowMove(c.wx, c.wy);
    EXPECT_EQ(p.x, c.x) << c.wx;
    EXPECT_EQ(p.y, c.y) << c.wy;
  }
}

TEST_F(MouseTest, FullScreenLetterboxIsUndone) {
  // 640x480 on 1920x1080: scale 2.25, black bars 240 pixels wide left and right.
  pt::SetDisplays({{0, 0, 1920, 1080}});
  platform::SetWindowMode(false);
  // The bar is taken off before the division: (1679 - 240) / 2.25 = 639.6, read as 639. On the
  // bar, (239 - 240) / 2.25 = -0.4 must read as -1, since 0 would look like the first screen
  // column.
  const struct {
    int wx, wy, x, y;
  } cases[] = {
      {240, 0, 0, 0},       {1679, 1079, 639, 479},
      {960, 540, 320, 240}, {239, 0, -1, 0},  // on the bar: outside the screen
      {0, 0, -107, 0},
  };
  for (const auto& c : cases) {
    Point p = PointerAfterWindowMove(c.wx, c.wy);
    EXPECT_EQ(p.x, c.x) << c.wx;
    EXPECT_EQ(p.y, c.y) << c.wy;
  }
}

TEST_F(MouseTest, MovingThePointerHeadlessMovesWhatIsRead) {
  platform::SetMousePosition(33, 44);
  int x = 0, y = 0;
  platform::ReadMousePosition(&x, &y);
  EXPECT_EQ(x, 33);
  EXPECT_EQ(y, 44);
}

void PushButton(Uint8 button, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = 10;
  e.button.y = 20;
  // SDL_PushEvent returns 1 only when the event was queued; 0 means it was filtered out and a
  // negative value is an error. A failed ASSERT here leaves just this helper, so the calling test
  // carries on.
  ASSERT_EQ(SDL_PushEvent(&e), 1);
}

TEST_F(MouseTest, ButtonsAsBitsLeftRightMiddle) {
  PushButton(SDL_BUTTON_LEFT, true);
  Step();
  EXPECT_EQ(platform::ReadMouseButtons(), 1);
  PushButton(SDL_BUTTON_RIGHT, true);
  PushButton(SDL_BUTTON_MIDDLE, true);
  PushButton(SDL_BUTTON_X1, true);  // no bit of its own
  Step();
  // Left 1, right 2 and middle 4 add up to 7. Releasing left later leaves 6.
  EXPECT_EQ(platform::ReadMouseButtons(), 7);
  PushButton(SDL_BUTTON_LEFT, false);
  Step();
  EXPECT_EQ(platform::ReadMouseButtons(), 6);
  int x = 0, y = 0;
  // No motion event was pushed, so the position can only come from the button events themselves.
  platform::ReadMousePosition(&x, &y);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);
}

void PushWheel(int y, bool flipped) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = y;
  e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
}

TEST_F(MouseTest, WheelCountsNotchesSinceTheLastRead) {
  PushWheel(2, false);
  PushWheel(-1, false);
  PushWheel(3, true);  // "natural" scrolling reports the other way round
  Step();
  // 2 - 1 - 3 = -2: the flipped event counts with its sign reversed.
  EXPECT_EQ(platform::ReadMouseWheel(), -2);
  EXPECT_EQ(platform::ReadMouseWheel(), 0) << "reading starts the count again";
  pt::InjectMouseWheel(1);
  Step();
  Step();
  EXPECT_EQ(platform::ReadMouseWheel(), 1) << "notches wait for the reader";
}

TEST_F(MouseTest, TouchPointsInTouchOrder) {
  pt::InjectTouch(7, 10, 20, pt::TouchAction::kDown);
  pt::InjectTouch(3, 30, 40, pt::TouchAction::kDown);
  pt::InjectTouch(7, 11, 21, pt::TouchAction::kMove);
  Step();
  ASSERT_EQ(platform::TouchCount(), 2);
  int x = 0, y = 0, id = 0;
  // Index 0 is the finger that went down first, not the lowest id, and a move updates it in place.
  // Once finger 7 lifts, finger 3 slides down to index 0.
  ASSERT_EQ(platform::ReadTouch(0, &x, &y, &id), 0);
  EXPECT_EQ(x, 11);
  EXPECT_EQ(y, 21);
  EXPECT_EQ(id, 7);
  EXPECT_EQ(platform::ReadTouch(2, &x, &y, &id), -1);
  EXPECT_EQ(platform::ReadTouch(-1, &x, &y, &id), -1);

  pt::InjectTouch(7, 0, 0, pt::TouchAction::kUp);
  Step();
  ASSERT_EQ(platform::TouchCount(), 1);
  ASSERT_EQ(platform::ReadTouch(0, &x, &y, &id), 0);
  EXPECT_EQ(id, 3);
}

TEST_F(MouseTest, FingerEventsMapFromTheWindowToTheScreen) {
  platform::SetWindowSizeRate(2.0);
  SDL_Event e{};
  e.type = SDL_FINGERDOWN;
  // SDL gives finger positions as fractions of the window, so 0.5 of the width is 320 of 640 and
  // 0.25 of the height is 120 of 480, whatever the window rate.
  e.tfinger.fingerId = 42;
  e.tfinger.x = 0.5f;
  e.tfinger.y = 0.25f;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  Step();
  int x = 0, y = 0, id = 0;
  ASSERT_EQ(platform::ReadTouch(0, &x, &y, &id), 0);
  EXPECT_EQ(x, 320);
  EXPECT_EQ(y, 120);
  EXPECT_EQ(id, 42);
}

}  // namespace
