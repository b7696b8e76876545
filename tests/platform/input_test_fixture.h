#pragma once
// A started kit with clean input; Step() runs one message processing, which is when
// injected input arrives.

#include <gtest/gtest.h>

#include "platform/input.h"
#include "platform/input_testing.h"
#include "platform/system.h"
#include "platform/testing.h"

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::testing::ResetHarness();
    platform::testing::ResetInput();
    ASSERT_EQ(platform::Start(), 0);
  }
  void TearDown() override {
    platform::testing::ResetInput();
    platform::testing::ResetHarness();
    platform::SetWindowMode(true);
    platform::SetWindowSizeRate(1.0);
    platform::SetScreenMode(640, 480);
  }
  static void Step() { platform::ProcessMessages(); }
};
