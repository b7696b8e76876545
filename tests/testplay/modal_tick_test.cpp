// Loops that wait for the player without flipping count as harness frames: script
// lines reach them and the exit counter ends a run that sits in one.
#include <gtest/gtest.h>

#include "base/error_report.h"
#include "base/test_play_mode.h"
#include "pictures/game_picture_list.h"
#include "platform/files.h"
#include "platform/testing.h"
#include "testplay/function_key_fixture.h"
#include "testplay/picture_list.h"

namespace testplay_test {
namespace {

// Checks that the harness can end a wait that returns only on input or on the end of the run. With
// the error-report kit cleared, ReportError goes through its own wait; one test ends that wait
// with a scripted key, the other gives no input and relies on the exit counter alone.
class ModalTickTest : public FunctionKeyTest {
 protected:
  void SetUp() override {
    FunctionKeyTest::SetUp();
    platform::SetCurrentFolder(folder_.path());
    SetErrorReportKitForTest(nullptr);
    TakeReportedErrorsForTest();
  }
  void TearDown() override {
    TestPlayMode = 0;
    TakeReportedErrorsForTest();
    FunctionKeyTest::TearDown();
  }
};

TEST_F(ModalTickTest, ScriptLinesReachTheErrorPanelsWait) {
  Script({{3, "key 44 down"}, {5, "key 44 up"}});
  const int64_t start = platform::testing::HarnessFrames();
  ReportError("a report", "", "");
  // The state is still 1, so the key ended the panel and not the exit counter, which would leave
  // -1.
  EXPECT_EQ(Screen.SceneState, 1);
  EXPECT_GE(platform::testing::HarnessFrames() - start, 3);
}

TEST_F(ModalTickTest, TheExitCounterEndsAListAndTheErrorPanelsWait) {
  // Outside test play the picture list returns at once, so its loop would never be exercised.
  TestPlayMode = 1;
  const struct {
    const char* name;
    void (*wait)();
  } loops[] = {{"picture list", [] { ShowPictureList(); }}, {"error panel", [] { ReportError("a report", "", ""); }}};
  for (const auto& loop : loops) {
    platform::testing::ResetHarness();
    ASSERT_EQ(platform::Start(), 0);
    // The previous loop left -1 here, which would satisfy the check below without any waiting.
    Screen.SceneState = 1;
    platform::testing::SetExitAfterFrames(static_cast<int>(platform::testing::HarnessFrames()) + 10);
    loop.wait();
    EXPECT_EQ(Screen.SceneState, -1) << loop.name;
  }
}

}  // namespace
}  // namespace testplay_test
