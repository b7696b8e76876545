/*
 * Drives pads through the testing injectors and checks the plain record, the extended record and
 * the button bits that come back. Pads are numbered from 1 and may be joysticks or game
 * controllers; both kinds fill the plain record, but only controllers fill the extended one.
 * Injected changes are read after a Step.
 */
#include <cstring>

#include "input_test_fixture.h"

namespace {

using platform::testing::PadAxis;
namespace pt = platform::testing;

using PadTest = InputTest;

TEST_F(PadTest, MissingPadReadsReleasedAndCentred) {
  platform::PadRecord r;
  // A non-zero value beforehand shows that the failing read really resets the record.
  r.x = 5;
  EXPECT_EQ(platform::ReadPadRecord(1, &r), -1);
  EXPECT_EQ(r.x, 0);
  for (int pov : r.pov) EXPECT_EQ(pov, -1);
  EXPECT_EQ(platform::ReadPadButtons(1), 0);
  EXPECT_EQ(platform::ReadPadButtons(0), 0);
  EXPECT_EQ(platform::ReadPadButtons(99), 0);
  platform::PadExtendedRecord x;
  EXPECT_EQ(platform::ReadPadExtended(5, &x), -1);
  EXPECT_EQ(platform::PadCount(), 0);
}

TEST_F(PadTest, ButtonsGiveBitsFromTenHex) {
  pt::InjectPadConnect(1, false);
  pt::InjectPadButton(1, 1, true);
  pt::InjectPadButton(1, 3, true);
  pt::InjectPadButton(1, 15, true);
  Step();
  EXPECT_EQ(platform::PadCount(), 1);
  // Button n gives 0x10 << (n - 1), so button 15 gives 0x40000. In the record the same button sits
  // at buttons[n - 1], as 128 when pressed.
  EXPECT_EQ(platform::ReadPadButtons(1), 0x10 | 0x40 | 0x40000);
  platform::PadRecord r;
  ASSERT_EQ(platform::ReadPadRecord(1, &r), 0);
  EXPECT_EQ(r.buttons[0], 128);
  EXPECT_EQ(r.buttons[1], 0);
  pt::InjectPadButton(1, 3, false);
  Step();
  EXPECT_EQ(platform::ReadPadButtons(1), 0x10 | 0x40000);
  // A game controller numbers its buttons A, B, X, Y ...
  pt::InjectPadButton(2, 2, true);
  Step();
  EXPECT_EQ(platform::ReadPadButtons(2), 0x20);
  // ... and its Guide button not at all (0x4000 is a trigger to games).
  pt::InjectPadGuide(2, true);
  Step();
  EXPECT_EQ(platform::ReadPadButtons(2), 0x20);
}

TEST_F(PadTest, AxesKeepTheirRangeOutsideTheDeadZone) {
  struct Case {
    int raw;
    int expected;
  };
  // The dead zone edge is 0.15 * 32767 = 4915.05, so 4915 still reads 0. Beyond it the rest is
  // stretched to reach 1000 again, which avoids a jump at the edge.
  const Case cases[] = {
      {0, 0},        {4915, 0},       {-4915, 0},  // inside 0.15 of the range
      {32767, 1000}, {-32768, -1000},              // full push
      {16384, 412},  {-16384, -412},               // (0.5 - 0.15) / 0.85, rounded
  };
  platform::SetPadDeadZone(1, 0.15);
  for (bool controller : {false, true}) {
    pt::InjectPadConnect(1, controller);
    for (const Case& c : cases) {
      pt::InjectPadAxis(1, PadAxis::kX, c.raw);
      // For raw -32768 this passes 32768, one more than a signed 16-bit axis holds, and the result
      // must still be 1000 rather than wrap to -1000.
      pt::InjectPadAxis(1, PadAxis::kY, -c.raw);
      pt::InjectPadAxis(1, PadAxis::kRx, c.raw);
      Step();
      platform::PadRecord r;
      ASSERT_EQ(platform::ReadPadRecord(1, &r), 0);
      EXPECT_EQ(r.x, c.expected) << c.raw << (controller ? " controller" : " joystick");
      EXPECT_EQ(r.y, -c.expected) << c.raw;
      EXPECT_EQ(r.rx, c.expected) << c.raw;
    }
  }
  EXPECT_DOUBLE_EQ(platform::PadDeadZone(1), 0.15);
  // The dead zone belongs to one pad; setting it for pad 1 leaves pad 2 at 0.
  EXPECT_DOUBLE_EQ(platform::PadDeadZone(2), 0.0);
}

TEST_F(PadTest, HatsReadInHundredthsOfADegreeAndMinusOneCentred) {
  for (bool controller : {false, true}) {
    pt::InjectPadConnect(1, controller);
    // 0 means up, so centred needs a value of its own, -1. Ending on -1 also checks that the hat
    // returns to centre after being pushed.
    for (int angle : {0, 4500, 9000, 13500, 18000, 22500, 27000, 31500, -1}) {
      pt::InjectPadHat(1, 1, angle);
      Step();
      platform::PadRecord r;
      ASSERT_EQ(platform::ReadPadRecord(1, &r), 0);
      EXPECT_EQ(r.pov[0], angle) << (controller ? "controller " : "joystick ") << angle;
      EXPECT_EQ(r.pov[1], -1);
    }
  }
}

TEST_F(PadTest, ExtendedRecordOnlyForGameControllers) {
  pt::InjectPadConnect(1, true);
  pt::InjectPadTrigger(1, false, 32767);
  pt::InjectPadTrigger(1, true, 16384);
  pt::InjectPadButton(1, 1, true);  // A
  pt::InjectPadHat(1, 1, 0);        // direction pad up
  pt::InjectPadAxis(1, PadAxis::kY, -32768);
  pt::InjectPadConnect(2, false);
  pt::InjectPadTrigger(2, false, 32767);  // a joystick has no triggers
  pt::InjectPadButton(2, 1, true);
  Step();

  platform::PadExtendedRecord x;
  ASSERT_EQ(platform::ReadPadExtended(1, &x), 0);
  EXPECT_EQ(x.left_trigger, 255);
  // 16384 / 32767 * 255 = 127.504, which rounds to 128.
  EXPECT_EQ(x.right_trigger, 128);  // half of the range, rounded
  EXPECT_EQ(x.buttons[12], 1);
  EXPECT_EQ(x.buttons[0], 1);
  // The Y axis is turned over here, and -(-32768) does not fit in 16 bits, so full up stops at
  // 32767.
  EXPECT_EQ(x.thumb_ly, 32767) << "stick pushed up counts upwards";

  platform::PadExtendedRecord cleared;
  // Filling every byte makes a field that the failed read leaves untouched show up in the
  // comparison with a fresh record.
  std::memset(static_cast<void*>(&x), 0x5A, sizeof x);
  EXPECT_EQ(platform::ReadPadExtended(2, &x), -1);
  EXPECT_EQ(std::memcmp(&x, &cleared, sizeof x), 0);
  EXPECT_EQ(platform::ReadPadButtons(2), 0x10);

  pt::InjectPadDisconnect(1);
  Step();
  EXPECT_EQ(platform::ReadPadExtended(1, &x), -1);
  // Joystick 2 still counts although it has no extended record.
  EXPECT_EQ(platform::PadCount(), 1);
}

}  // namespace
