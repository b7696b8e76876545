// The test-play debug window as a player meets it on a real X server: it opens beside
// the game window (F3, or the start-up token), the game keeps the keyboard so that a
// walk step and F3 reach it, and a long line scrolls into view with the mouse. Once on
// a bare server (nothing places or focuses windows but the program) and once under a
// window manager, which draws frames and gives the keyboard to windows as it sees fit.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "game_on_x_server.h"
#include "platform/debug_window.h"
#include "platform/internal/debug_window_layout.h"
#include "support/common_event_writer.h"
#include "support/demo_game_writer.h"
#include "x_server.h"

namespace {

using real_window::GameProcess;
using real_window::Rect;
using real_window::WaitFor;
using real_window::XServer;
namespace layout = platform::internal::debug_window_layout;

using real_window::kDebugWindowTitle;
// The normal variable that holds the hero's x, and the line a parallel common event
// writes every frame while the window is open: long enough to run far past its edge.
constexpr int32_t kHeroXVariable = 150;
constexpr const char* kLinePrefix = "hero x=";
const std::string kTrackLine = std::string(kLinePrefix) + "\\v[" + std::to_string(kHeroXVariable) + "] " +
                               std::string(100, '=') + " end";

// The sample game with one more parallel common event: the hero's x into a variable,
// then the debug line with it.
bool WriteGame(const std::string& folder) {
  if (!testsupport::WriteDemoGame(folder)) return false;
  using testsupport::Command;
  std::vector<testsupport::StoredCommonEvent> events = testsupport::DemoCommonEventRecords(1);
  testsupport::StoredCommonEvent track;
  track.number = static_cast<int32_t>(events.size());
  track.name = "HeroTrack";
  track.start_byte = 0x23;  // parallel, every frame
  constexpr int32_t kCharacterValue = 0x1000, kHero = -2, kX = 0;
  track.commands = {Command({124, 2'000'000 + kHeroXVariable, kCharacterValue, kHero, kX}),
                    Command({106}, 0, {kTrackLine}), Command({0})};
  events.push_back(track);
  const std::vector<uint8_t> file = testsupport::CommonEventFile(events);
  std::ofstream out(folder + "Data/BasicData/CommonEvent.dat", std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  return static_cast<bool>(out);
}

// The hero's x in the debug window's last whole tracking line; -1 before there is one.
// The file is written anew every frame, so its end may be cut.
int LastHeroX(const GameProcess& game) {
  std::string text = game.Read("debug_text.txt");
  text.erase(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n'));
  const size_t at = text.rfind(kLinePrefix);
  return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + std::string(kLinePrefix).size());
}

bool Inked(uint32_t rgb) { return (rgb & 0xFF) < 0x80; }

// The rightmost column of the debug window's text lines holding ink; -1 for none.
int RightmostInk(const XServer& x, Window debug) {
  const std::vector<uint32_t> pixels =
      x.Pixels(debug, {layout::kLines.x, layout::kLines.y, layout::kLines.w, layout::kLines.h});
  int rightmost = -1;
  for (size_t i = 0; i < pixels.size(); ++i)
    if (Inked(pixels[i])) rightmost = std::max(rightmost, static_cast<int>(i % layout::kLines.w));
  return rightmost;
}

class DebugWindowOnXServer : public real_window::GameOnXServer {
 protected:
  // Starts the server, and the game on it once the sample game is written.
  void Start(int width, int height, const std::vector<std::string>& tokens,
             const char* window_manager = nullptr) {
    StartGame(width, height, window_manager, WriteGame, tokens);
  }

  std::optional<Window> DebugWindow() const { return x_->FindWindow(game_->pid(), kDebugWindowTitle); }

  // The debug window's frame stands where it belongs beside the game window's.
  void ExpectPlacedBesideTheGame(Window debug) const {
    const Rect game = x_->Frame(*game_window_), frame = x_->Frame(debug);
    const platform::DebugWindowPlace place =
        platform::PlaceDebugWindow({game.x, game.y, game.width, game.height}, x_->width(), frame.width);
    EXPECT_EQ(frame.x, place.x) << "game window frame at " << game.x << "," << game.y << " " << game.width
                                << "x" << game.height;
    EXPECT_EQ(frame.y, place.y);
  }

  // The keyboard is with the game window (a window manager may hand it over a moment
  // after the windows appear, or after a click) and stays there once every window has
  // had its say: watched for a while, not looked at once.
  void ExpectGameKeepsTheKeyboard() const {
    EXPECT_TRUE(WaitFor([&] { return x_->Focus() == *game_window_; }, std::chrono::seconds(10)))
        << "the debug window or another has the keyboard";
    WaitFor([&] { return x_->Focus() != *game_window_; }, std::chrono::seconds(1));
    EXPECT_TRUE(WaitFor([&] { return x_->Focus() == *game_window_; }, std::chrono::seconds(10)))
        << "the keyboard left the game window";
  }

  // A press of → walks the hero: the debug line the game writes every frame shows a
  // new x. The sample game's own start-up scripts may hold the hero for a moment, so
  // the key is pressed again until he walks.
  void ExpectAWalkStep() const {
    int before = -1;
    ASSERT_TRUE(WaitFor([&] { return (before = LastHeroX(*game_)) >= 0; })) << "no debug line; " << Log();
    const bool walked = WaitFor([&] {
      x_->PressKey(XK_Right);
      return WaitFor([&] { return LastHeroX(*game_) > before; }, std::chrono::seconds(1));
    });
    EXPECT_TRUE(walked) << "the hero did not walk from x " << before << "; " << Log();
  }

  // F3 closes the window again.
  void ExpectF3Closes() const {
    EXPECT_TRUE(x_->HoldKeyUntil(XK_F3, [&] { return !DebugWindow(); }))
        << "F3 left the debug window open; " << Log();
  }
};

// 1024 x 768 without a window manager: the game window is centred (192 to 832), and the
// debug window opens 200 short of the screen's right edge, at 824, over the game
// window's last pixels; nothing but the program decides who has the keyboard.
TEST_F(DebugWindowOnXServer, F3OpensItBesideTheGameWhichKeepsTheKeyboard) {
  Start(1024, 768, {"Test_Of_Main"});
  if (IsSkipped() || HasFatalFailure()) return;
  ASSERT_TRUE(WaitFor([&] { return x_->Focus() == *game_window_; }))
      << "the game window never had the keyboard; " << Log();
  // The frame loop runs once the test-play caption shows the frame rate.
  ASSERT_TRUE(WaitFor([&] { return x_->Title(*game_window_).find("FPS") != std::string::npos; })) << Log();
  std::optional<Window> debug;
  ASSERT_TRUE(x_->HoldKeyUntil(XK_F3, [&] { return (debug = DebugWindow()).has_value(); }))
      << "F3 opened no debug window; " << Log();
  ExpectPlacedBesideTheGame(*debug);
  EXPECT_EQ(x_->Frame(*debug).x, 824);
  ExpectGameKeepsTheKeyboard();
  ExpectAWalkStep();

  // The lines run past the text area's right edge until the scroll bar's thumb is
  // dragged to its end; then their end is in view, and stays so while new lines come.
  const Rect inside = x_->Inside(*debug);
  const int right_edge = layout::kLines.x + layout::kLines.w;
  EXPECT_GE(RightmostInk(*x_, *debug), right_edge - layout::kMargin);
  const int bar_y = inside.y + layout::kScrollBar.y + layout::kScrollBar.h / 2;
  x_->MoveMouse(inside.x + layout::kScrollBar.x + layout::kScrollBar.h + 3, bar_y);
  x_->MouseButton(true);
  x_->MoveMouse(inside.x + layout::kWidth / 2, bar_y);
  x_->MoveMouse(inside.x + layout::kWidth + 40, bar_y);
  x_->MouseButton(false);
  EXPECT_TRUE(WaitFor([&] {
    const int ink = RightmostInk(*x_, *debug);
    return ink < right_edge - layout::kMargin && ink >= right_edge - 3 * layout::kMargin;
  })) << "the lines' end did not scroll into view; rightmost ink at "
      << RightmostInk(*x_, *debug);
  usleep(300'000);
  const int ink = RightmostInk(*x_, *debug);
  EXPECT_LT(ink, right_edge - layout::kMargin) << "new lines lost the scroll position";
  EXPECT_EQ(x_->Focus(), *game_window_);

  ExpectF3Closes();
}

// Under a window manager, which frames windows and focuses new ones: "Use_Debug_Window"
// opens the window at start, beside the game window's frame on a screen wide enough;
// the game keeps the keyboard, also after a click on the debug window.
TEST_F(DebugWindowOnXServer, UseDebugWindowOpensItAtStartUnderAWindowManager) {
  Start(1280, 800, {"Test_Of_Main", "Use_Debug_Window"}, "openbox");
  if (IsSkipped() || HasFatalFailure()) return;
  std::optional<Window> debug;
  ASSERT_TRUE(WaitFor([&] { return (debug = DebugWindow()).has_value(); }))
      << "no debug window at start; " << Log();
  ExpectPlacedBesideTheGame(*debug);
  EXPECT_GT(x_->Frame(*debug).x, x_->Frame(*game_window_).right()) << "beside, not over the game window";
  ExpectGameKeepsTheKeyboard();
  ExpectAWalkStep();

  const Rect inside = x_->Inside(*debug);
  x_->MoveMouse(inside.x + layout::kScrollBar.x + layout::kScrollBar.w - 4,
                inside.y + layout::kScrollBar.y + layout::kScrollBar.h / 2);
  x_->MouseButton(true);
  x_->MouseButton(false);
  ExpectGameKeepsTheKeyboard();
  ExpectAWalkStep();
  ExpectF3Closes();
}

// 1024 x 768 under a window manager: the centred game window's frame reaches past the
// 200 pixels kept at the right edge, and the debug window's own frame is wider than
// that, so it stands its frame's width short of the edge, whole on the screen, above the
// game window. Its minimise button minimises it alone: the game window stays in view.
TEST_F(DebugWindowOnXServer, OnASmallScreenItStaysWholeAndMinimisesAlone) {
  Start(1024, 768, {"Test_Of_Main", "Use_Debug_Window"}, "openbox");
  if (IsSkipped() || HasFatalFailure()) return;
  std::optional<Window> debug;
  ASSERT_TRUE(WaitFor([&] { return (debug = DebugWindow()).has_value(); }))
      << "no debug window at start; " << Log();
  ExpectPlacedBesideTheGame(*debug);
  const Rect frame = x_->Frame(*debug);
  EXPECT_GT(frame.width, platform::kDebugWindowRightReserve);
  EXPECT_EQ(frame.right(), 1024);
  EXPECT_TRUE(x_->StackedAbove(*debug, *game_window_));

  x_->Minimise(*debug);
  EXPECT_TRUE(WaitFor([&] { return !DebugWindow(); })) << "the debug window is still in view";
  const auto game_in_view = [&] {
    const std::vector<std::string> states = x_->WindowStates(*game_window_);
    return x_->FindWindow(game_->pid(), kDebugWindowTitle, true) == game_window_ &&
           std::find(states.begin(), states.end(), "HIDDEN") == states.end();
  };
  EXPECT_TRUE(game_in_view());
  // Watched for a while: a window manager minimises a window's transients after it.
  WaitFor([&] { return !game_in_view(); }, std::chrono::seconds(1));
  EXPECT_TRUE(game_in_view()) << "the game window was minimised with the debug window";
}

}  // namespace
