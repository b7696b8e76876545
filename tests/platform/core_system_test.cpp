/*
 * Exercises the platform layer without a real window: the handle table on its own, then the frame
 * loop, message boxes, clipboard and window settings through a test harness, and at the end the
 * built game as a child process. The harness state is process-wide, so tests prepare it, act
 * through the public platform calls, and read the result back from what the harness recorded.
 * Tests that change a hook, an answer or environment variables put them back themselves, and those
 * steps matter because later tests run in the same process.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <set>

#include "platform/dialogs.h"
#include "platform/handle_table.h"
#include "platform/internal/kit_state.h"
#include "platform/presentation.h"
#include "platform/system.h"
#include "platform/testing.h"
#include "support/game_folder_writer.h"
#include "support/temp_folder.h"

namespace {

using test_support::TempFolder;

// Resets on both sides of a test, so it starts from a known state even after a test that touched
// the harness without this fixture.
class KitTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::testing::ResetHarness(); }
  void TearDown() override {
    // Some tests set a frame limit; one left standing could end a later test's message loop early.
    platform::testing::SetExitAfterFrames(0);
    platform::testing::ResetHarness();
  }
};

TEST(HandleTable, HandlesArePositiveAndNotReusedSoon) {
  platform::HandleTable<int> table;
  int first = table.Add(std::make_unique<int>(1));
  EXPECT_GT(first, 0);
  table.Remove(first);
  EXPECT_EQ(table.Get(first), nullptr);
  std::set<int> seen{first};
  for (int i = 0; i < 1000; ++i) {
    // Slots do come back within these 1000 rounds, so the bits of a handle above the slot number
    // have to change on reuse. Otherwise a stale handle would reach the new object, and the insert
    // here would report a duplicate.
    int h = table.Add(std::make_unique<int>(i));
    EXPECT_TRUE(seen.insert(h).second) << "handle " << h << " came back";
    table.Remove(h);
  }
  // Zero, negative and far too large numbers must give null rather than index outside the table.
  for (int bad : {0, -1, 0x7FFFFFFF, 12345}) EXPECT_EQ(table.Get(bad), nullptr);
  EXPECT_EQ(table.Remove(-1), nullptr);
}

// Freed slots come back first in, first out, also after the queue of freed slots has
// wrapped round its storage and then grown while wrapped.
TEST(HandleTable, FreedSlotsComeBackInTheOrderTheyWereFreed) {
  platform::HandleTable<int> table;
  auto slot_of = [](int handle) { return handle & platform::HandleTable<int>::kSlotMask; };
  std::deque<int> freed;  // the order the table must follow
  int slots = 0;
  auto add = [&] {
    const int h = table.Add(std::make_unique<int>(0));
    int expected;
    // A freed slot is taken again only while more than 64 are waiting; until then the table grows.
    // Slots count from 1, so the first add gives slot 1.
    if (freed.size() > 64) {
      expected = freed.front();
      freed.pop_front();
    } else {
      expected = ++slots;
    }
    EXPECT_EQ(slot_of(h), expected);
    return h;
  };
  auto remove = [&](int h) {
    freed.push_back(slot_of(h));
    table.Remove(h);
  };
  // With one live object at a time, the first 65 adds open slots 1 to 65. The 66th finds 65
  // waiting and takes slot 1 again, and from there the queue goes round with 65 left at the end.
  for (int i = 0; i < 1000; ++i) remove(add());
  std::vector<int> live;
  // The first of these adds takes a waiting slot, which leaves 64, so the other 299 open slots 66
  // to 364.
  for (int i = 0; i < 300; ++i) live.push_back(add());
  // Freeing every second object first makes the order of freeing differ from the order of slot
  // numbers, so a table that picked the lowest or the latest slot would fail.
  for (size_t i = 0; i < live.size(); i += 2) remove(live[i]);
  for (size_t i = 1; i < live.size(); i += 2) remove(live[i]);
  // 364 slots are waiting now: 300 adds drain the queue to 64, and the last 100 open new slots.
  for (int i = 0; i < 400; ++i) add();
}

TEST(HandleTable, HoldsManyLiveObjects) {
  platform::HandleTable<int> table;
  std::vector<int> handles;
  for (int i = 0; i < 40000; ++i) handles.push_back(table.Add(std::make_unique<int>(i)));
  EXPECT_EQ(table.Count(), 40000u);
  EXPECT_EQ(*table.Get(handles[39999]), 39999);
  // Clearing must also make handles given out earlier look up to null, not just bring the count to
  // zero.
  table.Clear();
  EXPECT_EQ(table.Count(), 0u);
  EXPECT_EQ(table.Get(handles[0]), nullptr);
}

TEST_F(KitTest, ModalTicksCountAsFramesWithoutFlipping) {
  ASSERT_EQ(platform::Start(), 0);
  const int64_t flips = platform::FlipCount();
  // The limit is compared with the harness's running total, so the current count is added to allow
  // three more frames.
  platform::testing::SetExitAfterFrames(static_cast<int>(platform::testing::HarnessFrames()) + 3);
  int loops = 0;
  // The bound of 100 turns a limit that never takes effect into a failed check instead of a hang.
  while (platform::ProcessMessages() == 0 && loops < 100) {
    platform::ModalTick();
    ++loops;
  }
  EXPECT_EQ(loops, 3);
  EXPECT_EQ(platform::FlipCount(), flips);
}

TEST_F(KitTest, ExitAfterFramesEndsMessageProcessingAndKeepsTheFrame) {
  platform::SetScreenMode(64, 48);
  ASSERT_EQ(platform::Start(), 0);
  EXPECT_TRUE(platform::IsHeadless());
  platform::testing::SetExitAfterFrames(static_cast<int>(platform::testing::HarnessFrames()) + 3);
  int loops = 0;
  while (platform::ProcessMessages() == 0 && loops < 100) {
    platform::ClearBackBuffer(0xFF112233u);
    platform::Flip();
    ++loops;
  }
  EXPECT_EQ(loops, 3);
  // Reaching the frame limit ends the loop but must not look like the user closing the window.
  EXPECT_FALSE(platform::WindowAskedToClose());
  const auto& frame = platform::testing::LastPresentedFrame();
  // The last frame stays readable after the loop has ended, one 32-bit value per pixel: 64 * 48 =
  // 3072.
  ASSERT_EQ(frame.size(), 64u * 48u);
  EXPECT_EQ(frame[0], 0xFF112233u);
  platform::End();
}

TEST_F(KitTest, CloseRequestEndsTheProgram) {
  ASSERT_EQ(platform::Start(), 0);
  EXPECT_EQ(platform::ProcessMessages(), 0);
  platform::testing::RequestClose();
  EXPECT_NE(platform::ProcessMessages(), 0);
  EXPECT_TRUE(platform::WindowAskedToClose());
}

TEST_F(KitTest, ScreenModeSizesTheBackBuffer) {
  EXPECT_EQ(platform::SetScreenMode(320, 240), 0);
  platform::FrameView v = platform::BackBuffer();
  EXPECT_EQ(v.width, 320);
  EXPECT_EQ(v.height, 240);
  uint64_t generation = platform::BackBufferGeneration();
  // A zero width is refused with -1.
  EXPECT_EQ(platform::SetScreenMode(0, 240), -1);
  EXPECT_EQ(platform::SetScreenMode(800, 600), 0);
  // A changed generation lets code that kept something from the old back buffer notice that it was
  // replaced.
  EXPECT_NE(platform::BackBufferGeneration(), generation);
  EXPECT_EQ(platform::BackBuffer().width, 800);
}

TEST(StartupBoxes, ShownOnAnyDisplaySdlCanReach) {
  struct Case {
    const char* display;
    const char* wayland;
    const char* driver;
    bool shown;
  };
  const Case cases[] = {
      {":0", "", "", true},
      {"", "wayland-0", "", true},  // Wayland without X
      {":0", "", "dummy", false},
      {"", "", "", false},
  };
  const char* names[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  std::string saved[3];
  bool had[3];
  // The values are copied into strings because setenv may invalidate what getenv returned; the
  // flag tells an unset variable from an empty one.
  for (int i = 0; i < 3; ++i) {
    const char* v = std::getenv(names[i]);
    had[i] = v != nullptr;
    saved[i] = v ? v : "";
  }
  platform::internal::Harness().headless_requested = false;
  for (const Case& c : cases) {
    const char* values[] = {c.display, c.wayland, c.driver};
    // Variables are set to empty rather than removed, so an empty value has to count as no
    // display.
    for (int i = 0; i < 3; ++i) setenv(names[i], values[i], 1);
    EXPECT_EQ(platform::internal::BoxesShowBeforeStart(), c.shown)
        << c.display << "|" << c.wayland << "|" << c.driver;
  }
  platform::internal::Harness().headless_requested = true;
  EXPECT_FALSE(platform::internal::BoxesShowBeforeStart());
  for (int i = 0; i < 3; ++i) {
    if (had[i]) {
      setenv(names[i], saved[i].c_str(), 1);
    } else {
      unsetenv(names[i]);
    }
  }
}

TEST_F(KitTest, MessageBoxesAreRecordedAndAnswered) {
  // Empties the record first, so the count below covers just this test's boxes.
  platform::testing::TakeMessageBoxes();
  EXPECT_EQ(platform::ShowMessageBox("エラー", "本文\r\n二行目"), platform::MessageBoxResult::kOk);
  platform::testing::SetMessageBoxAnswer(platform::MessageBoxResult::kCancel);
  EXPECT_EQ(platform::ShowMessageBox("c", "t", platform::MessageBoxButtons::kOkCancel, true),
            platform::MessageBoxResult::kCancel);
  // The chosen answer stays in force until changed, so it is put back to OK.
  platform::testing::SetMessageBoxAnswer(platform::MessageBoxResult::kOk);
  auto boxes = platform::testing::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, "エラー");
  EXPECT_EQ(boxes[0].text, "本文\r\n二行目");
  EXPECT_TRUE(boxes[1].system_modal);
}

TEST_F(KitTest, MessageBoxEchoOffStillRecordsAndAnswers) {
  platform::testing::TakeMessageBoxes();
  platform::testing::SetMessageBoxEcho(false);
  ::testing::internal::CaptureStderr();
  const auto answer = platform::ShowMessageBox("c", "quiet");
  // Fetching the text also ends the capture, which must happen before the next one starts, as
  // gtest allows one stderr capture at a time.
  const std::string quiet = ::testing::internal::GetCapturedStderr();
  platform::testing::SetMessageBoxEcho(true);
  ::testing::internal::CaptureStderr();
  platform::ShowMessageBox("c", "loud");
  const std::string loud = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(answer, platform::MessageBoxResult::kOk);
  EXPECT_EQ(quiet, "");
  EXPECT_EQ(loud, "[c] loud\n");
  EXPECT_EQ(platform::testing::TakeMessageBoxes().size(), 2u);
}

TEST_F(KitTest, ClipboardHeadless) {
  EXPECT_FALSE(platform::SetClipboardText(""));
  EXPECT_TRUE(platform::SetClipboardText("コピー"));
  EXPECT_EQ(platform::GetClipboardText(), "コピー");
}

TEST_F(KitTest, WindowSettingsAreKeptWithoutAWindow) {
  platform::SetWindowSizeRate(2.0);
  EXPECT_EQ(platform::GetWindowSizeRate(), 2.0);
  platform::SetWindowSizeRate(-1.0);  // refused
  EXPECT_EQ(platform::GetWindowSizeRate(), 2.0);
  platform::SetWindowSizeRate(1.0);
  platform::SetWindowCaption("タイトル");
  EXPECT_EQ(platform::WindowCaption(), "タイトル");
  // Two displays side by side: the second starts at x = 1280, where the first ends.
  platform::testing::SetDisplays({{0, 0, 1280, 720}, {1280, 0, 1920, 1080}});
  EXPECT_EQ(platform::GetDisplays().size(), 2u);
  EXPECT_EQ(platform::DesktopColorDepth(), 32);
  std::vector<platform::WindowSizeEvent> events;
  platform::SetWindowSizeHook([&](platform::WindowSizeEvent e) { events.push_back(e); });
  platform::MaximizeWindow();
  platform::RestoreWindow();
  EXPECT_EQ(events, (std::vector<platform::WindowSizeEvent>{platform::WindowSizeEvent::kMaximized,
                                                            platform::WindowSizeEvent::kRestored}));
  // A maximised window that goes full screen comes back a plain one; a plain one that
  // goes and comes back tells nothing.
  events.clear();
  platform::MaximizeWindow();
  // False means full screen, true a window.
  platform::SetWindowMode(false);
  platform::SetWindowMode(true);
  platform::SetWindowMode(false);
  platform::SetWindowMode(true);
  // The first round trip yields the one restore event; the second starts from a plain window and
  // adds nothing.
  EXPECT_EQ(events, (std::vector<platform::WindowSizeEvent>{platform::WindowSizeEvent::kMaximized,
                                                            platform::WindowSizeEvent::kRestored}));
  // The hook refers to the local event list, so it must be gone before that list is destroyed.
  platform::SetWindowSizeHook(nullptr);
}

TEST(Process, ReportsSystemFacts) {
  EXPECT_EQ(platform::OsPlatformId(), 2);
  EXPECT_GT(platform::AvailablePhysicalMemory(), 0u);
  EXPECT_GT(platform::ProcessResidentSize(), 0u);
  // The language is looked up anew on each call, and the name is found with or without an encoding
  // suffix.
  setenv("LANGUAGE", "ja_JP.UTF-8", 1);
  EXPECT_EQ(platform::SystemLanguageName(), "Japanese");
  setenv("LANGUAGE", "en_US", 1);
  EXPECT_EQ(platform::SystemLanguageName(), "English");
  unsetenv("LANGUAGE");
}

TEST(Process, GameFolderComesFromTheCommandLine) {
  TempFolder t;
  t.Write("Data/BasicData/Game.dat", "x");
  std::string game = t.path();
  std::vector<std::string> args{"Game", "Test_Of_Main", "--game", game, "-f", "Other"};
  std::vector<char*> argv;
  // Pointers are taken once the argument list is complete, since growing it would move the
  // strings.
  for (auto& a : args) argv.push_back(a.data());
  platform::InitProcess(static_cast<int>(argv.size()), argv.data());
  // The program name and the game option with its value are dropped; the rest keeps its order, so
  // six arguments leave three.
  EXPECT_EQ(platform::CommandLineTokens(), (std::vector<std::string>{"Test_Of_Main", "-f", "Other"}));
  EXPECT_EQ(platform::ExecutableFolder(), game);
}

// The real program, headless, for a fixed number of frames.
TEST(Program, HeadlessRunExitsAndWritesAScreenshot) {
  const char* bin = std::getenv("GAME_BINARY_DIR");
  if (!bin) GTEST_SKIP() << "GAME_BINARY_DIR not set";
  TempFolder t;
  // The program starts only on a game.
  ASSERT_TRUE(testsupport::WriteGameFolder(t.path(), {}));
  // The settings before the binary apply to that one command, and both output streams go to a log
  // that is printed if the run fails.
  std::string command = "cd " + t.path() + " && ZELT_VIDEO=headless ZELT_CLOCK=frames ZELT_EXIT_AFTER_FRAMES=60 " +
                        "ZELT_SCREENSHOT=" + (t / "out.png") + " " + bin + "/Game --game " + t.path() +
                        " > " + (t / "log.txt") + " 2>&1";
  int rc = std::system(command.c_str());
  ASSERT_EQ(rc, 0) << t.Read("log.txt");
  std::string png = t.Read("out.png");
  // 24 bytes cover the 8-byte PNG signature, the header chunk's length and type, and the width and
  // height, so the reads below stay inside the string.
  ASSERT_GE(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // PNG numbers are big-endian: bytes 00 00 02 80 give 640. The cast to uint8_t comes first
  // because a signed char of 0x80 or more would otherwise spread its sign over the upper bytes.
  auto be32 = [&](size_t at) {
    return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
           (uint32_t(uint8_t(png[at + 2])) << 8) | uint32_t(uint8_t(png[at + 3]));
  };
  EXPECT_GT(be32(16), 0u);  // width
  EXPECT_GT(be32(20), 0u);  // height
}

}  // namespace
