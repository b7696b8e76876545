// A hang-up (the terminal the game was started from closed) asks the game to close as
// the window's close button does, so that it ends through its own quit; a process
// started to ignore hang-ups (nohup) goes on ignoring them.

#include <gtest/gtest.h>
#include <signal.h>

#include "platform/system.h"
#include "platform/testing.h"

namespace {

using Handler = void (*)(int);

Handler HangUpHandler() {
  struct sigaction current {};
  sigaction(SIGHUP, nullptr, &current);
  return current.sa_handler;
}

TEST(HangUp, AsksTheGameToCloseUnlessTheProcessWasStartedToIgnoreIt) {
  for (const Handler at_start : {SIG_DFL, SIG_IGN}) {
    const bool ignored = at_start == SIG_IGN;
    SCOPED_TRACE(ignored ? "started to ignore hang-ups" : "hang-ups left to the system");
    platform::End();
    platform::testing::ResetHarness();
    signal(SIGHUP, at_start);
    ASSERT_EQ(platform::Start(), 0);
    EXPECT_EQ(platform::ProcessMessages(), 0);
    ASSERT_EQ(raise(SIGHUP), 0);
    EXPECT_EQ(platform::ProcessMessages() != 0, !ignored);
    EXPECT_EQ(platform::WindowAskedToClose(), !ignored);
    platform::End();
    // What the process had is back once the kit has ended.
    EXPECT_EQ(HangUpHandler(), at_start);
  }
  signal(SIGHUP, SIG_DFL);
  platform::testing::ResetHarness();
}

}  // namespace
