// The key-input command's queries on the keyboard and the pad, with the remembered
// code that makes a press count once.

#include "state/key_queries.h"

#include <gtest/gtest.h>

#include <cstring>

#include "state/game_input.h"

namespace {

constexpr int kZ = 44, kA = 30, kEnter = 28, kUp = 200;

class KeyQueriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(Input.KeyState, 0, sizeof Input.KeyState);
    std::memset(Input.KeyStateLast, 0, sizeof Input.KeyStateLast);
    Input.PadButtons = 0;
  }
  void TearDown() override { SetUp(); }
  static void Held(int key, bool last = false) {
    Input.KeyState[key] = 1;
    if (last) Input.KeyStateLast[key] = 1;
  }
  static int Pad(int n) { return 0x10 << (n - 1); }
};

TEST_F(KeyQueriesTest, OwnCodeAnswersWhateverTheFlagsSay) {
  Held(kZ, true);
  for (int flags = 0; flags < 4; ++flags) {
    int32_t remembered = 144;
    EXPECT_EQ(GetPressedKeyCode(flags & 1, flags >> 1, remembered, 144), 144) << flags;
  }
  int32_t remembered = 0;
  EXPECT_EQ(GetPressedKeyCode(0, 0, remembered, 100 + kA), 0);
  Held(kUp);  // outside the scan, but found by its own code
  EXPECT_EQ(GetPressedKeyCode(0, 0, remembered, 100 + kUp), 300);
  EXPECT_EQ(GetPressedKeyCode(0, 0, remembered, 355), 0);
  // Any other number scans, however far out of range.
  Held(kA);
  for (int32_t code : {99, 356, -2147483647 - 1, 2147483647}) {
    EXPECT_EQ(GetPressedKeyCode(0, 0, remembered, code), 130) << code;
    EXPECT_EQ(GetPressedPadCode(0, 0, remembered, code), 0) << code;
  }
}

TEST_F(KeyQueriesTest, PlainScanReturnsTheLowestKeyAndSkipsEditingKeys) {
  int32_t remembered = 55;
  Held(kEnter);
  Held(57);  // Space
  Held(kUp);
  EXPECT_EQ(GetPressedKeyCode(0, 0, remembered, -1), 0);
  EXPECT_EQ(remembered, 0);
  Held(kZ);
  Held(kA);
  EXPECT_EQ(GetPressedKeyCode(0, 0, remembered, -1), 130);
  Held(1);  // Esc lies below the scan
  EXPECT_EQ(GetPressedKeyCode(0, 0, remembered, -1), 130);
  Held(146);  // the last key scanned
  Input.KeyState[kA] = Input.KeyState[kZ] = 0;
  EXPECT_EQ(GetPressedKeyCode(0, 0, remembered, -1), 246);
}

TEST_F(KeyQueriesTest, EdgeScanReportsOnlyKeysThatWentDownNow) {
  Held(kA, true);  // held since the previous step
  Held(kZ);        // went down now
  int32_t remembered = 7;
  EXPECT_EQ(GetPressedKeyCode(0, 1, remembered, -1), 144);
  EXPECT_EQ(remembered, 0);

  EXPECT_EQ(GetPressedKeyCode(1, 0, remembered, -1), 144);
  EXPECT_EQ(remembered, kZ);

  Input.KeyStateLast[kZ] = 1;  // the next step: Z is still held
  EXPECT_EQ(GetPressedKeyCode(0, 1, remembered, -1), 0);
  EXPECT_EQ(remembered, 0);
}

TEST_F(KeyQueriesTest, PadOwnCode) {
  Input.PadButtons = ~0;
  int32_t remembered = 301;
  EXPECT_EQ(GetPressedPadCode(0, 1, remembered, 316), 0);
  EXPECT_EQ(remembered, 0);
  EXPECT_EQ(GetPressedPadCode(0, 1, remembered, 300), 0);

  Input.PadButtons = Pad(3);
  remembered = 0;
  EXPECT_EQ(GetPressedPadCode(1, 0, remembered, 303), 303);
  EXPECT_EQ(remembered, 303);
  EXPECT_EQ(GetPressedPadCode(0, 1, remembered, 303), 0);  // until released once
  EXPECT_EQ(remembered, 303);
  Input.PadButtons = 0;
  EXPECT_EQ(GetPressedPadCode(0, 1, remembered, 303), 0);
  EXPECT_EQ(remembered, 0);
  Input.PadButtons = Pad(15);
  EXPECT_EQ(GetPressedPadCode(0, 1, remembered, 315), 315);
  EXPECT_EQ(remembered, 0);
}

TEST_F(KeyQueriesTest, PadAnyButtonStopsAtTheRemembered) {
  Input.PadButtons = Pad(1) | Pad(2);
  int32_t remembered = 301;
  EXPECT_EQ(GetPressedPadCode(0, 1, remembered, -1), 0);
  EXPECT_EQ(remembered, 301);
  // Neither store nor edge: a plain question forgets the remembered code first.
  EXPECT_EQ(GetPressedPadCode(0, 0, remembered, -1), 301);
  EXPECT_EQ(remembered, 0);
  Input.PadButtons = Pad(2);
  EXPECT_EQ(GetPressedPadCode(1, 0, remembered, -1), 302);
  EXPECT_EQ(remembered, 302);
  Input.PadButtons = 0;
  EXPECT_EQ(GetPressedPadCode(1, 0, remembered, -1), 0);
  EXPECT_EQ(remembered, 0);
}

}  // namespace
