/*
 * Prepares GoogleTest and the platform before the registered tests run.
 */
#include <gtest/gtest.h>

#include "platform/testing.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  platform::testing::PrepareTestProcess();
  return RUN_ALL_TESTS();
}
