// Keys held while the window changes hands, as a player meets them on a real X server:
// Right held while another window takes the keyboard and gives it back, and through F4
// and F11, which under a window manager frame the window anew (metacity takes the
// keyboard meanwhile). The game reads Right held once its window has the keyboard back
// and released once the key goes up, and F11 or F4 held through the change it made is
// one step: the desktop's auto-repeat of it is no new press. A key pressed just as the
// keyboard goes and comes back is pressed all the same, and keys let go and pressed
// again while the game is stopped are a press each. Keys whose SDL names are no X names
// (Space, Left Shift, Left Ctrl, Keypad 6) are held on alike. A held key costs the game
// one request to the X server a frame, whatever the number of keys held.
#include <X11/extensions/XTest.h>
#include <X11/Xproto.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "game_on_x_server.h"
#include "request_recorder.h"
#include "support/window_values_game_writer.h"
#include "x_server.h"

namespace {

using namespace std::chrono_literals;
using real_window::Describe;
using real_window::Rect;
using real_window::WaitFor;

constexpr int kGameWidth = 640, kGameHeight = 480;
// The four-way direction the game reads.
constexpr int kRight = 6, kNoDirection = 0;

// Keys the game writes whether they are held, with their presses so far.
constexpr unsigned long kKeysWithHeld[] = {XK_space, XK_Shift_L, XK_Control_L, XK_KP_6};
constexpr size_t kKeysWithHeldCount = std::size(kKeysWithHeld);

// System variable 138 (0 window, 1 maximised), the direction held, the presses of Right
// and of Z so far, the frames run so far, and whether each of kKeysWithHeld is held, with
// its presses.
struct Values {
  int screen_mode = -1, direction = -1;
  long right_presses = -1, z_presses = -1, frames = -1;
  std::array<int, kKeysWithHeldCount> held{};
  std::array<long, kKeysWithHeldCount> presses{};
};

class HeldKeysOnXServer : public real_window::GameOnXServer,
                          public ::testing::WithParamInterface<const char*> {
 protected:
  // The game on a 1024 x 768 server, where F4 from 1x maximises (2x does not fit) and
  // so frames the window anew, as F11 does; true once its window has the keyboard.
  bool Start(const std::vector<std::string>& tokens = {}) {
    managed_ = std::string(GetParam()) != "none";
    StartGame(1024, 768, managed_ ? GetParam() : nullptr, testsupport::WriteWindowValuesGame, tokens);
    if (HasFatalFailure() || IsSkipped()) return false;
    if (!managed_) x_->GiveKeyboard(*game_window_);
    EXPECT_TRUE(HasKeyboardBack()) << "the game window never had the keyboard; " << Log();
    return !HasFailure();
  }

  std::optional<Values> ReadValues() const {
    std::istringstream in(game_->Read(testsupport::kWindowValuesFile));
    int window_mode = 0, percent = 0, mouse_x = 0, mouse_y = 0;
    Values v;
    if (!(in >> window_mode >> percent >> v.screen_mode >> mouse_x >> mouse_y >> v.direction >> v.right_presses >>
          v.z_presses >> v.frames))
      return std::nullopt;
    for (size_t i = 0; i < kKeysWithHeldCount; ++i) {
      if (!(in >> v.held[i] >> v.presses[i])) return std::nullopt;
    }
    return v;
  }

  // What the game reads once it has run a few frames from now.
  Values Settled() const {
    WaitForWrites(testsupport::kWindowValuesFile, 2);
    std::optional<Values> v;
    WaitFor([&] { return (v = ReadValues()).has_value(); });
    return v.value_or(Values{});
  }

  bool HasKeyboardBack() const {
    return WaitFor([&] { return x_->Focus() == *game_window_; });
  }

  // As a player clicks a window: through the window manager, or on a bare server by
  // the program's own request.
  void Activate(Window window) const {
    if (managed_) {
      x_->Activate(window);
    } else {
      x_->GiveKeyboard(window);
    }
  }

  // The game runs on in the background (as its settings ask), reading no key while its
  // window lacks the keyboard.
  bool ReadsNoKey() const {
    return WaitFor([&] { return Settled().direction == kNoDirection; });
  }

  // The window maximised (the work area, the screen without a window manager) or 1x.
  bool Shows(int screen_mode) const {
    const Rect inside = x_->Inside(*game_window_);
    const Rect area = managed_ ? x_->WorkArea() : Rect{0, 0, x_->width(), x_->height()};
    const Rect expected = screen_mode == 1 ? area : Rect{inside.x, inside.y, kGameWidth, kGameHeight};
    const std::optional<Values> values = ReadValues();
    return values && values->screen_mode == screen_mode && inside.x == expected.x && inside.y == expected.y &&
           inside.width == expected.width && inside.height == expected.height;
  }

  bool managed_ = false;
};

TEST_P(HeldKeysOnXServer, RightHeldWhileAnotherWindowHasTheKeyboardReadsHeldWhenItComesBack) {
  if (!Start()) return;
  x_->Key(XK_Right, true);
  EXPECT_EQ(Settled().direction, kRight) << "Right held";

  const Window other = x_->OpenWindow("another program");
  Activate(other);
  ASSERT_TRUE(WaitFor([&] { return x_->Focus() == other; })) << "the other window never had the keyboard";
  ASSERT_TRUE(ReadsNoKey()) << "the game read Right held without the keyboard; " << Log();
  Activate(*game_window_);
  ASSERT_TRUE(HasKeyboardBack()) << "the game window never had the keyboard back";
  EXPECT_EQ(Settled().direction, kRight) << "Right still held once the game window has the keyboard back";

  x_->Key(XK_Right, false);
  EXPECT_EQ(Settled().direction, kNoDirection) << "Right let go";
  x_->Key(XK_Right, true);
  EXPECT_EQ(Settled().direction, kRight) << "Right pressed again";
  x_->Key(XK_Right, false);
}

// Each key is held until the window shows what it did and has the keyboard back, and a
// few of the game's frames more, while its auto-repeat reaches the game.
TEST_P(HeldKeysOnXServer, RightHeldThroughF4AndF11ReadsHeldAndAHeldKeyIsOneStep) {
  if (!Start()) return;
  x_->Key(XK_Right, true);
  EXPECT_EQ(Settled().direction, kRight) << "Right held";
  struct KeyStep {
    const char* what;
    unsigned long key;
    int screen_mode;
  };
  for (const KeyStep& step : {KeyStep{"F4: maximised", XK_F4, 1}, KeyStep{"F4: 1x", XK_F4, 0},
                              KeyStep{"F11: maximised", XK_F11, 1}, KeyStep{"F11: 1x", XK_F11, 0}}) {
    SCOPED_TRACE(step.what);
    x_->Key(step.key, true);
    ASSERT_TRUE(WaitFor([&] { return Shows(step.screen_mode) && x_->Focus() == *game_window_; }))
        << "the window shows " << Describe(x_->Inside(*game_window_)) << ", the keyboard on " << x_->Focus()
        << "; " << Log();
    std::this_thread::sleep_for(500ms);
    const Values held = Settled();
    EXPECT_EQ(held.direction, kRight) << "Right still held once the window has the keyboard back";
    EXPECT_EQ(held.screen_mode, step.screen_mode) << "the held key acted on twice";
    x_->Key(step.key, false);
    const Values after = Settled();
    EXPECT_EQ(after.direction, kRight) << "Right still held";
    EXPECT_EQ(after.screen_mode, step.screen_mode) << "the key acted on again as it went up";
    if (HasFailure()) break;
  }
  x_->Key(XK_Right, false);
  EXPECT_EQ(Settled().direction, kNoDirection) << "Right let go";
}

// Right goes down and the keyboard goes and comes back before the game's next frame, as
// when a window manager takes it for a moment just as the player presses a key: the
// press the game had not seen yet is not lost while the key stays down.
TEST_P(HeldKeysOnXServer, AKeyPressedJustAsTheKeyboardGoesAndComesBackReadsHeld) {
  if (!Start()) return;
  ASSERT_EQ(Settled().direction, kNoDirection);
  Display* display = x_->display();
  XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Right), True, CurrentTime);
  XSetInputFocus(display, None, RevertToPointerRoot, CurrentTime);
  XSetInputFocus(display, *game_window_, RevertToPointerRoot, CurrentTime);
  XSync(display, False);
  ASSERT_TRUE(HasKeyboardBack()) << "the game window never had the keyboard back";
  EXPECT_EQ(Settled().direction, kRight) << "Right pressed as the keyboard went and came back; " << Log();
  x_->Key(XK_Right, false);
  EXPECT_EQ(Settled().direction, kNoDirection) << "Right let go";
}

// The player lets F4 go and presses it again while the game is between two frames (it
// is stopped here meanwhile, as a busy machine holds it up): the game takes the press.
// Under a window manager F4 is held on, the window having got the keyboard back from the
// reframe, and SDL drops its key-up; without auto-repeat nothing else tells of the press.
TEST_P(HeldKeysOnXServer, F4LetGoAndPressedAgainBetweenTwoFramesIsAPress) {
  if (!Start()) return;
  Display* display = x_->display();
  XAutoRepeatOff(display);
  XSync(display, False);
  x_->Key(XK_F4, true);
  ASSERT_TRUE(WaitFor([&] { return Shows(1) && x_->Focus() == *game_window_; }))
      << "F4 held: the window shows " << Describe(x_->Inside(*game_window_)) << "; " << Log();
  Settled();
  ASSERT_EQ(kill(game_->pid(), SIGSTOP), 0);
  x_->Key(XK_F4, false);
  std::this_thread::sleep_for(20ms);
  x_->Key(XK_F4, true);
  ASSERT_EQ(kill(game_->pid(), SIGCONT), 0);
  EXPECT_TRUE(WaitFor([&] { return Shows(0); }))
      << "F4 let go and pressed again between two frames, not acted on: the window shows "
      << Describe(x_->Inside(*game_window_)) << "; " << Log();
  x_->Key(XK_F4, false);
  XAutoRepeatOn(display);
  XSync(display, False);
}

// The player lets held keys go and presses them again while the game is between two
// frames (stopped here meanwhile, as a busy machine holds it up, through many of its
// message processings once it runs again): each is a press, every time. Held through
// F11, which under a window manager frames the window anew and takes the keyboard for a
// moment, Right and Z read held with no press, and let go and pressed again, give a
// press each.
TEST_P(HeldKeysOnXServer, KeysLetGoAndPressedAgainWhileTheGameIsStoppedArePresses) {
  if (!Start()) return;
  const auto let_go_and_press_while_stopped = [&](std::initializer_list<unsigned long> keys) {
    ASSERT_EQ(kill(game_->pid(), SIGSTOP), 0);
    for (unsigned long key : keys) x_->Key(key, false);
    std::this_thread::sleep_for(20ms);
    for (unsigned long key : keys) x_->Key(key, true);
    ASSERT_EQ(kill(game_->pid(), SIGCONT), 0);
  };
  x_->Key(XK_Right, true);
  Values before = Settled();
  ASSERT_EQ(before.direction, kRight) << "Right held";
  for (int round = 0; round < 10; ++round) {
    let_go_and_press_while_stopped({XK_Right});
    const Values after = Settled();
    EXPECT_EQ(after.right_presses, before.right_presses + 1) << "round " << round;
    EXPECT_EQ(after.direction, kRight) << "round " << round;
    before = after;
  }

  x_->Key(XK_z, true);
  before = Settled();
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE("F11 round " + std::to_string(round));
    const int screen_mode = round % 2 == 0 ? 1 : 0;
    x_->Key(XK_F11, true);
    ASSERT_TRUE(WaitFor([&] { return Shows(screen_mode) && x_->Focus() == *game_window_; }))
        << "F11 held: the window shows " << Describe(x_->Inside(*game_window_)) << "; " << Log();
    x_->Key(XK_F11, false);
    const Values held = Settled();
    EXPECT_EQ(held.right_presses, before.right_presses) << "Right held through F11, pressed anew";
    EXPECT_EQ(held.z_presses, before.z_presses) << "Z held through F11, pressed anew";
    EXPECT_EQ(held.direction, kRight);
    let_go_and_press_while_stopped({XK_Right, XK_z});
    const Values after = Settled();
    EXPECT_EQ(after.right_presses, held.right_presses + 1) << "Right let go and pressed again";
    EXPECT_EQ(after.z_presses, held.z_presses + 1) << "Z let go and pressed again";
    before = after;
    if (HasFailure()) break;
  }
  x_->Key(XK_z, false);
  x_->Key(XK_Right, false);
  EXPECT_EQ(Settled().direction, kNoDirection) << "Right let go";
}

// Space, Left Shift, Left Ctrl and Keypad 6, whose SDL names are no X names, held together
// through F4, Shift+F11 in test play and a minimise under metacity, which takes the
// keyboard as it frames the window anew: each reads held once the window has the keyboard
// back, with no new press, and released once let go. Without the desktop's auto-repeat,
// nothing but the look at the X server holds them on.
TEST_P(HeldKeysOnXServer, KeysOfEveryKindHeldThroughChangesOfTheWindowReadHeldWithOnePress) {
  if (std::string(GetParam()) != "metacity")
    GTEST_SKIP() << "the keys are asked of the X server alike under every window manager";
  if (!Start({"Test_Of_Main"})) return;
  Display* display = x_->display();
  XAutoRepeatOff(display);
  XSync(display, False);
  const auto held_with_presses = [](const Values& v, int held, long presses) {
    std::ostringstream why;
    for (size_t i = 0; i < kKeysWithHeldCount; ++i) {
      if (v.held[i] != held || v.presses[i] != presses)
        why << XKeysymToString(kKeysWithHeld[i]) << " reads held " << v.held[i] << " after " << v.presses[i]
            << " presses; ";
    }
    return why.str();
  };
  for (unsigned long key : kKeysWithHeld) x_->Key(key, true);
  EXPECT_EQ(held_with_presses(Settled(), 1, 1), "");
  const auto change_by_key = [&](unsigned long key, int screen_mode) {
    x_->Key(key, true);
    EXPECT_TRUE(WaitFor([&] { return Shows(screen_mode) && x_->Focus() == *game_window_; }))
        << "the window shows " << Describe(x_->Inside(*game_window_)) << "; " << Log();
    x_->Key(key, false);
  };
  struct Change {
    const char* what;
    std::function<void()> act;
    long presses;  // so far, once the window is back
  };
  // The game reads no key while its window is in the task bar: it takes the key held once
  // the window is back for a press of its own.
  const Change changes[] = {{"F4: maximised", [&] { change_by_key(XK_F4, 1); }, 1},
                            {"F4: 1x", [&] { change_by_key(XK_F4, 0); }, 1},
                            {"Shift+F11: maximised", [&] { change_by_key(XK_F11, 1); }, 1},
                            {"Shift+F11: 1x", [&] { change_by_key(XK_F11, 0); }, 1},
                            {"minimised and brought back",
                             [&] {
                               x_->Minimise(*game_window_);
                               EXPECT_TRUE(ReadsNoKey()) << "never minimised";
                               x_->Activate(*game_window_);
                               EXPECT_TRUE(HasKeyboardBack()) << "never brought back";
                             },
                             2}};
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    change.act();
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(held_with_presses(Settled(), 1, change.presses), "") << Log();
    if (HasFailure()) break;
  }
  for (unsigned long key : kKeysWithHeld) x_->Key(key, false);
  EXPECT_EQ(held_with_presses(Settled(), 0, 2), "") << "let go";
  XAutoRepeatOn(display);
  XSync(display, False);
}

// A held key costs the game one look at the X server's keyboard a frame, for all held
// keys together: each look is a round trip, over the network on a remote display.
TEST_P(HeldKeysOnXServer, TwoHeldKeysCostAtMostOneRequestAFrame) {
  if (std::string(GetParam()) != "none")
    GTEST_SKIP() << "the game's requests to the X server, the same under every window manager";
  if (!Start()) return;
  real_window::RequestRecorder recorder(x_->name(), *game_window_);
  if (!recorder.Recording()) GTEST_SKIP() << recorder.failure();
  // The requests of each kind a frame.
  using PerFrame = std::array<double, 256>;
  const auto per_frame = [&] {
    const long first = Settled().frames;
    const real_window::RequestRecorder::Counts counts = recorder.Count(3s);
    const long frames = Settled().frames - first;
    EXPECT_GT(frames, 0) << "the game ran no frame";
    PerFrame per{};
    for (size_t op = 0; op < per.size(); ++op)
      per[op] = static_cast<double>(counts.by_opcode[op]) / static_cast<double>(std::max(frames, 1L));
    return per;
  };
  // Without the desktop's auto-repeat: SDL notes the time of each key event on the
  // window, a request an event rather than a frame.
  Display* display = x_->display();
  XAutoRepeatOff(display);
  XSync(display, False);
  const PerFrame none = per_frame();
  x_->Key(XK_Right, true);
  x_->Key(XK_z, true);
  ASSERT_EQ(Settled().direction, kRight);
  const PerFrame held = per_frame();
  x_->Key(XK_z, false);
  x_->Key(XK_Right, false);
  XAutoRepeatOn(display);
  XSync(display, False);
  EXPECT_EQ(none[X_QueryKeymap], 0) << "no key held";
  EXPECT_LE(held[X_QueryKeymap], 1.0) << "Right and Z held";
  // No other kind of request comes with the held keys. The drawing's requests come once
  // a drawn frame, and a busy machine draws fewer of the game's frames, more so at one
  // moment than the next: a margin for that, well below the one more a frame that a
  // further request for the keys would add.
  constexpr double kDrawingSwing = 0.4;
  for (size_t op = 0; op < none.size(); ++op) {
    if (op == X_QueryKeymap) continue;
    EXPECT_LE(held[op] - none[op], kDrawingSwing)
        << "requests of opcode " << op << " a frame: " << none[op] << " with no key held, " << held[op]
        << " with Right and Z held";
  }
}

// A key the game saw held is let go once the X server shows it up (its key-up can go
// astray); a keyboard with a second key for Right, which X names first, does not make
// the Right held read up.
TEST_P(HeldKeysOnXServer, RightHeldReadsHeldWhereASecondKeyAlsoGivesRight) {
  if (std::string(GetParam()) != "none")
    GTEST_SKIP() << "the X server's keys, the same under every window manager";
  if (!Start()) return;
  Display* display = x_->display();
  const KeyCode right = XKeysymToKeycode(display, XK_Right);
  int lowest = 0, highest = 0, per_key = 0;
  XDisplayKeycodes(display, &lowest, &highest);
  KeySym* symbols = XGetKeyboardMapping(display, static_cast<KeyCode>(lowest), right - lowest, &per_key);
  int spare = 0;
  for (int code = lowest; code < right && spare == 0; ++code) {
    const KeySym* given = symbols + (code - lowest) * per_key;
    if (std::all_of(given, given + per_key, [](KeySym s) { return s == NoSymbol; })) spare = code;
  }
  XFree(symbols);
  ASSERT_NE(spare, 0) << "no key without symbols below Right's";
  KeySym second = XK_Right;
  XChangeKeyboardMapping(display, spare, 1, &second, 1);
  XSync(display, False);
  ASSERT_EQ(XKeysymToKeycode(display, XK_Right), spare);
  std::this_thread::sleep_for(300ms);  // the game takes the new mapping

  XTestFakeKeyEvent(display, right, True, CurrentTime);
  XSync(display, False);
  for (int read = 0; read < 6; ++read) {
    EXPECT_EQ(Settled().direction, kRight) << "Right held, read " << read;
    std::this_thread::sleep_for(100ms);
  }
  XTestFakeKeyEvent(display, right, False, CurrentTime);
  XSync(display, False);
  EXPECT_EQ(Settled().direction, kNoDirection) << "Right let go";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, HeldKeysOnXServer, ::testing::Values("openbox", "metacity", "none"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
