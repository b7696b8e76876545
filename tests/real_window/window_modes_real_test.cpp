// F4, F11 and the window-mode system variables as a player meets them on a real X
// server: under a window manager on a wide and on a small screen, and on a bare
// server, where nothing maximises or goes full screen unless the program sizes the
// window itself, when the window manager ends under the game and when it starts again,
// and under metacity's tiling to a side. Each cycle is a table of steps: what the player
// does (a key, a number key that makes the game write 137 or 138, or something done
// through the window manager), then what the window shows (its inside, its frame, the
// window manager's states) and what the game reads from system variables 111, 137 and
// 138.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <thread>

#include "game_on_x_server.h"
#include "support/window_values_game_writer.h"
#include "x_server.h"

namespace {

using namespace std::chrono_literals;
using real_window::Describe;
using real_window::HasState;
using real_window::Rect;
using real_window::WaitFor;
using real_window::XServer;

constexpr int kGameWidth = 640, kGameHeight = 480;
// A plain window as large as the work area allows, and its size in percent.
constexpr double kLargest = -1;
constexpr int kLargestPercent = -1;
// 137 as the window shows the screen: its inside's width over the game's.
constexpr int kShownPercent = -2;

enum class Do {
  kNothing,
  kF4,
  kF11,
  kNumberKey,
  kF11Burst,  // ten F11, each carried out by the game without waiting for the window
  // F11 held until the game has switched 138: what the window shows on its way tells
  // nothing of the game's doing
  kF11ActedOn,
  // F11 or F4 while the window manager is held up for two seconds: it answers late
  kF11WindowManagerLate,
  kF4WindowManagerLate,
  kMaximiseByTitleBar,
  kMaximiseVertically,
  kRestoreByTitleBar,
  kFullScreenByWindowManager,
  kLeaveFullScreenByWindowManager,
  kMoveAboveScreen,
  // The player sizes the plain window to the work area, frame and all, with a tool (a
  // configure request, as xdotool's windowsize sends) half a second, or two, after the
  // game put it back: the size metacity's late layout of the maximised size makes too,
  // but no late layout for the game to undo
  kSizeToWorkAreaSoon,
  kSizeToWorkAreaLater,
  // The player sizes the plain window back to the game's screen with the tool, and moves
  // it out of the screen's corner as a pager does
  kSizeToGameScreen,
  kMoveOutOfCorner,
  kMoveToCorner,  // as a pager moves the plain window to the work area's top left corner
  kMinimise,
  kBringBack,
  kEndWindowManager,
  // The window manager lets the window go where its frame stood, and ends only a second
  // later, as openbox on a busy machine may: meanwhile it still seems to run
  kEndWindowManagerAfterLettingGo,
  kStartWindowManager,    // the window manager that ended, started again
  kReplaceWindowManager,  // another of its kind started in its place (--replace)
  kTileToLeft             // metacity's key for tiling the window to the left half
};
enum class Shows {
  kPlain,                // framed under a window manager, `rate` times the game's screen
  kMaximised,            // borderless, the work area
  kMaximisedWithFrame,   // the window manager's own maximise: frame and all in the work area
  kMaximisedVertically,  // framed, `rate` times the game's width, the work area's height
  kMinimised,            // in the task bar, still maximised when 138 reads 1
  kPlainAboveScreen,     // a plain framed window whose title bar the player moved above the screen
  kFullScreen,           // the whole screen
  kTiled,                // framed, maximised vertically only, on the left half of the work area
  kSizedByPlayer,        // plain and framed, at the size the player gave it: the work area's
  // Where metacity keeps a tiled window it was asked to let go of: tiled, or full screen
  // as it takes a borderless window the size of the screen; the game reads which.
  kKeptByWindowManager,
};

// System variables 111, 137 and 138.
struct Values {
  int window_mode = 0, size_percent = 0, screen_mode = 0;
  bool operator==(const Values&) const = default;
};

struct Step {
  std::string what;
  Do action;
  int number_key;  // for kNumberKey: the key whose write the game makes (see the writer)
  Shows shows;
  double rate;
  Values values;
};

// The cycles, for a screen where 2x fits the work area (with the 1 % margin) or not.
std::vector<Step> F4Cycle(bool two_fits) {
  std::vector<Step> steps;
  if (two_fits) steps.push_back({"F4: 2x", Do::kF4, 0, Shows::kPlain, 2, {1, 200, 0}});
  const int percent = two_fits ? 200 : 100;
  steps.push_back({"F4: maximised, borderless", Do::kF4, 0, Shows::kMaximised, 0, {1, percent, 1}});
  steps.push_back({"F4: 1x again, where it stood", Do::kF4, 0, Shows::kPlain, 1, {1, 100, 0}});
  return steps;
}

// Each restore of the borderless maximised window brings the 1x window back to the same
// pixel, also when the keys come faster than the window manager answers.
std::vector<Step> TenRestores() {
  std::vector<Step> steps;
  for (int i = 1; i <= 10; ++i) {
    steps.push_back({"F11: maximised, " + std::to_string(i), Do::kF11, 0, Shows::kMaximised, 0, {1, 100, 1}});
    steps.push_back({"F11: restore " + std::to_string(i) + " of ten, where it stood",
                     Do::kF11,
                     0,
                     Shows::kPlain,
                     1,
                     {1, 100, 0}});
  }
  steps.push_back({"a burst of ten F11: 1x where it stood", Do::kF11Burst, 0, Shows::kPlain, 1, {1, 100, 0}});
  return steps;
}

// The player sizes the plain window to the work area a moment after F4 or F11 put it back
// at 1x from the borderless maximised window: the size stands, and 137 reads it, though
// metacity's late layout of the size SDL asked with the border makes that size too. A
// window that fills the work area stands in the screen's corner, and is moved out of it
// before the next restore: metacity may take a window there asked to be the screen's
// size (SDL's ask as a restore gives the border back) for an old game's full screen.
std::vector<Step> PlayersSizeCycle() {
  const Values players = {1, kShownPercent, 0};
  return {{"F4: 2x", Do::kF4, 0, Shows::kPlain, 2, {1, 200, 0}},
          {"F4: maximised", Do::kF4, 0, Shows::kMaximised, 0, {1, 200, 1}},
          {"F4: 1x", Do::kF4, 0, Shows::kPlain, 1, {1, 100, 0}},
          {"sized to the work area two seconds after: it stands", Do::kSizeToWorkAreaLater, 0,
           Shows::kSizedByPlayer, 0, players},
          {"sized back to 1x by the player", Do::kSizeToGameScreen, 0, Shows::kPlain, 1, {1, 100, 0}},
          {"moved out of the screen's corner", Do::kMoveOutOfCorner, 0, Shows::kPlain, 1, {1, 100, 0}},
          {"F11: maximised", Do::kF11, 0, Shows::kMaximised, 0, {1, 100, 1}},
          {"F11: 1x", Do::kF11, 0, Shows::kPlain, 1, {1, 100, 0}},
          {"sized to the work area half a second after: it stands", Do::kSizeToWorkAreaSoon, 0,
           Shows::kSizedByPlayer, 0, players}};
}

// The plain window in the screen's corner, restored from the maximise by F11 and F4 again
// and again: it comes back plain there. SDL asks for the maximised window's size as the
// border comes back, which metacity takes for an old game's full screen where the
// window's frame stands in the corner of a screen that large, and may take only once it
// has shown the window plain in its new frame. The player's own full screen a moment after
// is still the player's.
std::vector<Step> CornerCycle(bool two_fits) {
  const int percent = two_fits ? 200 : 100;
  std::vector<Step> steps = {
      {"moved to the screen's corner", Do::kMoveToCorner, 0, Shows::kPlain, 1, {1, 100, 0}}};
  for (const std::string round : {"1", "2"}) {
    steps.push_back(
        {"F11: maximised from the corner, " + round, Do::kF11, 0, Shows::kMaximised, 0, {1, 100, 1}});
    steps.push_back({"F11: 1x in the corner, " + round, Do::kF11, 0, Shows::kPlain, 1, {1, 100, 0}});
    if (two_fits)
      steps.push_back({"F4: 2x in the corner, " + round, Do::kF4, 0, Shows::kPlain, 2, {1, 200, 0}});
    steps.push_back(
        {"F4: maximised from the corner, " + round, Do::kF4, 0, Shows::kMaximised, 0, {1, percent, 1}});
    steps.push_back({"F4: 1x in the corner, " + round, Do::kF4, 0, Shows::kPlain, 1, {1, 100, 0}});
  }
  steps.push_back({"full screen by the window manager's key a moment after: the player's",
                   Do::kFullScreenByWindowManager,
                   0,
                   Shows::kFullScreen,
                   0,
                   {1, 100, 1}});
  steps.push_back({"F11: 1x in the corner", Do::kF11, 0, Shows::kPlain, 1, {1, 100, 0}});
  return steps;
}

std::vector<Step> F11Cycle() {
  return {{"F11 on a 1x window: maximised", Do::kF11, 0, Shows::kMaximised, 0, {1, 100, 1}},
          {"F11: 1x again", Do::kF11, 0, Shows::kPlain, 1, {1, 100, 0}},
          {"138 = 2: full screen", Do::kNumberKey, 3, Shows::kFullScreen, 0, {0, 100, 2}},
          {"F11 in full screen: a 1x window", Do::kF11, 0, Shows::kPlain, 1, {1, 100, 0}}};
}

// What the player does through the window manager, and the keys after it.
std::vector<Step> PlayersOwnCycle(bool two_fits) {
  const Shows framed = Shows::kMaximisedWithFrame;
  std::vector<Step> steps = {
      {"maximised by the title bar", Do::kMaximiseByTitleBar, 0, framed, 0, {1, 100, 1}},
      {"F4: 1x", Do::kF4, 0, Shows::kPlain, 1, {1, 100, 0}},
      {"maximised by the title bar, once more", Do::kMaximiseByTitleBar, 0, framed, 0, {1, 100, 1}},
      {"F4 while the window manager answers late: 1x", Do::kF4WindowManagerLate, 0, Shows::kPlain, 1,
       {1, 100, 0}}};
  if (two_fits) {
    steps.push_back({"F4: 2x", Do::kF4, 0, Shows::kPlain, 2, {1, 200, 0}});
    steps.push_back({"F11: maximised", Do::kF11, 0, Shows::kMaximised, 0, {1, 200, 1}});
  } else {
    steps.push_back({"F4: maximised", Do::kF4, 0, Shows::kMaximised, 0, {1, 100, 1}});
  }
  const int percent = two_fits ? 200 : 100;
  steps.push_back({"minimised", Do::kMinimise, 0, Shows::kMinimised, 0, {1, percent, 1}});
  steps.push_back(
      {"brought back, still maximised", Do::kBringBack, 0, Shows::kMaximised, 0, {1, percent, 1}});
  // The window manager puts back the plain window it saw last, with a frame.
  steps.push_back({"restored by the window manager",
                   Do::kRestoreByTitleBar,
                   0,
                   Shows::kPlain,
                   two_fits ? 2.0 : 1.0,
                   {1, percent, 0}});
  // The window manager's own full screen stays window mode: maximised, as the game sees it.
  steps.push_back({"full screen by the window manager's key",
                   Do::kFullScreenByWindowManager,
                   0,
                   Shows::kFullScreen,
                   0,
                   {1, percent, 1}});
  steps.push_back({"F11: 1x", Do::kF11, 0, Shows::kPlain, 1, {1, 100, 0}});
  steps.push_back({"full screen by the window manager's key, once more",
                   Do::kFullScreenByWindowManager,
                   0,
                   Shows::kFullScreen,
                   0,
                   {1, 100, 1}});
  steps.push_back({"F11 while the window manager answers late: 1x",
                   Do::kF11WindowManagerLate,
                   0,
                   Shows::kPlain,
                   1,
                   {1, 100, 0}});
  steps.push_back({"full screen by the window manager's key again",
                   Do::kFullScreenByWindowManager,
                   0,
                   Shows::kFullScreen,
                   0,
                   {1, 100, 1}});
  steps.push_back({"left by the window manager's key",
                   Do::kLeaveFullScreenByWindowManager,
                   0,
                   Shows::kPlain,
                   1,
                   {1, 100, 0}});
  steps.push_back({"maximised by the title bar again", Do::kMaximiseByTitleBar, 0, framed, 0, {1, 100, 1}});
  steps.push_back({"138 = 1: without the title bar", Do::kNumberKey, 2, Shows::kMaximised, 0, {1, 100, 1}});
  steps.push_back({"F11: 1x", Do::kF11, 0, Shows::kPlain, 1, {1, 100, 0}});
  // Let go of its maximise before its frame is back, the window is for a moment one
  // without a frame as large as the screen, which metacity takes for a full-screen one.
  steps.push_back({"maximised by the title bar, then without it", Do::kMaximiseByTitleBar, 0, framed, 0,
                   {1, 100, 1}});
  steps.push_back({"138 = 1: without the title bar, once more", Do::kNumberKey, 2, Shows::kMaximised, 0,
                   {1, 100, 1}});
  steps.push_back({"F11 while the window manager answers late, from without the title bar: 1x",
                   Do::kF11WindowManagerLate, 0, Shows::kPlain, 1, {1, 100, 0}});
  // A window on its way to the task bar may stand anywhere: that is not its place.
  steps.push_back({"minimised, plain", Do::kMinimise, 0, Shows::kMinimised, 0, {1, 100, 0}});
  steps.push_back({"brought back", Do::kBringBack, 0, Shows::kPlain, 1, {1, 100, 0}});
  steps.push_back({"138 = 2: full screen", Do::kNumberKey, 3, Shows::kFullScreen, 0, {0, 100, 2}});
  steps.push_back({"F11: 1x where it stood", Do::kF11, 0, Shows::kPlain, 1, {1, 100, 0}});
  return steps;
}

std::vector<Step> VariablesCycle() {
  return {
      {"138 = 1: maximised, borderless", Do::kNumberKey, 2, Shows::kMaximised, 0, {1, 100, 1}},
      {"138 = 0: 1x", Do::kNumberKey, 1, Shows::kPlain, 1, {1, 100, 0}},
      {"137 = 200: as large as fits", Do::kNumberKey, 4, Shows::kPlain, kLargest, {1, kLargestPercent, 0}},
      {"F4: maximised", Do::kF4, 0, Shows::kMaximised, 0, {1, kLargestPercent, 1}},
      {"F4: 1x", Do::kF4, 0, Shows::kPlain, 1, {1, 100, 0}},
      {"138 = 2: full screen", Do::kNumberKey, 3, Shows::kFullScreen, 0, {0, 100, 2}},
      {"138 = 1 in full screen: maximised", Do::kNumberKey, 2, Shows::kMaximised, 0, {1, 100, 1}},
      {"138 = 2: full screen again", Do::kNumberKey, 3, Shows::kFullScreen, 0, {0, 100, 2}},
      {"F11 in full screen: 1x, not maximised", Do::kF11, 0, Shows::kPlain, 1, {1, 100, 0}},
      {"138 = 2: full screen", Do::kNumberKey, 3, Shows::kFullScreen, 0, {0, 100, 2}},
      {"138 = 0 in full screen: 1x", Do::kNumberKey, 1, Shows::kPlain, 1, {1, 100, 0}}};
}

// A window the window manager maximised in one direction only (a pager's vertical
// maximise, metacity's tiling to a side) is let go before the game sizes it.
std::vector<Step> OneWayCycle(bool two_fits) {
  const Step vertical = {
      "maximised vertically", Do::kMaximiseVertically, 0, Shows::kMaximisedVertically, 1, {1, 100, 0}};
  std::vector<Step> steps = {vertical};
  if (two_fits) {
    steps.push_back({"F4: 2x, not maximised vertically", Do::kF4, 0, Shows::kPlain, 2, {1, 200, 0}});
    steps.push_back({"F4: maximised", Do::kF4, 0, Shows::kMaximised, 0, {1, 200, 1}});
  } else {
    steps.push_back({"F4: maximised both ways", Do::kF4, 0, Shows::kMaximised, 0, {1, 100, 1}});
  }
  steps.push_back({"F4: 1x", Do::kF4, 0, Shows::kPlain, 1, {1, 100, 0}});
  steps.push_back(vertical);
  steps.push_back({"F11: maximised both ways", Do::kF11, 0, Shows::kMaximised, 0, {1, 100, 1}});
  steps.push_back({"F11: 1x, not maximised vertically", Do::kF11, 0, Shows::kPlain, 1, {1, 100, 0}});
  steps.push_back(vertical);
  steps.push_back(
      {"138 = 0: 1x, not maximised vertically", Do::kNumberKey, 1, Shows::kPlain, 1, {1, 100, 0}});
  return steps;
}

// The window manager ends while the window is maximised, or while it is full screen:
// the window is the bare server's from then on, covered and placed by the program
// without a frame. Started again, the window manager finds the window as the game shows
// it (not maximised or full screen as the one before left it), and the game keeps the
// keyboard and reads what the window shows; the first restore after it comes back to the
// same pixel. So too where another of its kind replaces the running one.
std::vector<Step> WindowManagerEndsCycle(bool full_screen, int percent) {
  std::vector<Step> steps;
  const Step maximised = {"F11: maximised", Do::kF11, 0, Shows::kMaximised, 0, {1, 100, 1}};
  const Step full = {"138 = 2: full screen", Do::kNumberKey, 3, Shows::kFullScreen, 0, {0, 100, 2}};
  const Step ends_again = {"the window manager ends under it again",
                           Do::kEndWindowManager,
                           0,
                           full_screen ? Shows::kFullScreen : Shows::kMaximised,
                           0,
                           full_screen ? Values{0, 100, 2} : Values{1, 100, 1}};
  if (full_screen) {
    steps.push_back(full);
    steps.push_back({"the window manager ends: still full screen",
                     Do::kEndWindowManager,
                     0,
                     Shows::kFullScreen,
                     0,
                     {0, 100, 2}});
    steps.push_back({"F11 in full screen: 1x where it stood", Do::kF11, 0, Shows::kPlain, 1, {1, 100, 0}});
  } else {
    steps.push_back({"F11: maximised", Do::kF11, 0, Shows::kMaximised, 0, {1, percent, 1}});
    steps.push_back({"the window manager ends: still maximised",
                     Do::kEndWindowManager,
                     0,
                     Shows::kMaximised,
                     0,
                     {1, percent, 1}});
    steps.push_back({"F4: 1x where it stood", Do::kF4, 0, Shows::kPlain, 1, {1, 100, 0}});
  }
  steps.push_back({"F11: maximised, the whole screen", Do::kF11, 0, Shows::kMaximised, 0, {1, 100, 1}});
  steps.push_back({"F11: 1x where it stood", Do::kF11, 0, Shows::kPlain, 1, {1, 100, 0}});
  steps.push_back({"the window manager starts again: 1x where it stood, not as the one before left it",
                   Do::kStartWindowManager,
                   0,
                   Shows::kPlain,
                   1,
                   {1, 100, 0}});
  steps.push_back(full_screen ? full : maximised);
  steps.push_back(ends_again);
  if (full_screen) {
    steps.push_back({"the window manager starts again: still full screen",
                     Do::kStartWindowManager,
                     0,
                     Shows::kFullScreen,
                     0,
                     {0, 100, 2}});
    steps.push_back({"F11: 1x where it stood", Do::kF11, 0, Shows::kPlain, 1, {1, 100, 0}});
  } else {
    steps.push_back({"the window manager starts again: still maximised",
                     Do::kStartWindowManager,
                     0,
                     Shows::kMaximised,
                     0,
                     {1, 100, 1}});
    steps.push_back({"F4: 1x where it stood", Do::kF4, 0, Shows::kPlain, 1, {1, 100, 0}});
  }
  steps.push_back(maximised);
  steps.push_back({"another window manager of its kind in its place: still maximised",
                   Do::kReplaceWindowManager,
                   0,
                   Shows::kMaximised,
                   0,
                   {1, 100, 1}});
  steps.push_back({"F11: 1x where it stood", Do::kF11, 0, Shows::kPlain, 1, {1, 100, 0}});
  return steps;
}

// A plain window minimised and brought back stays where it stood when the window manager
// ends and starts again: where openbox draws it rising from the task bar is none of the
// player's place, nor where its frame stood once a window manager slow to end let it go.
std::vector<Step> MinimisedThenWindowManagerStartsAgainCycle() {
  return {{"minimised, plain", Do::kMinimise, 0, Shows::kMinimised, 0, {1, 100, 0}},
          {"brought back", Do::kBringBack, 0, Shows::kPlain, 1, {1, 100, 0}},
          {"the window manager ends", Do::kEndWindowManager, 0, Shows::kPlain, 1, {1, 100, 0}},
          {"the window manager starts again: 1x where it stood",
           Do::kStartWindowManager,
           0,
           Shows::kPlain,
           1,
           {1, 100, 0}},
          {"the window manager lets the window go a second before it ends",
           Do::kEndWindowManagerAfterLettingGo,
           0,
           Shows::kPlain,
           1,
           {1, 100, 0}},
          {"the window manager starts again: 1x where it stood, not where the frame stood",
           Do::kStartWindowManager,
           0,
           Shows::kPlain,
           1,
           {1, 100, 0}}};
}

// Metacity keeps a window tiled to a side at the tile's size, whatever the program asks of
// it: the game reads what the window shows.
std::vector<Step> TiledCycle() {
  const Values tiled = {1, kShownPercent, 0};
  return {{"tiled to the left by the window manager's key", Do::kTileToLeft, 0, Shows::kTiled, 0, tiled},
          {"F4 in the tile: kept there at the tile's size", Do::kF4, 0, Shows::kTiled, 0, tiled},
          {"F11: maximised", Do::kF11, 0, Shows::kMaximised, 0, {1, 100, 1}},
          {"F11: as the window manager keeps it", Do::kF11ActedOn, 0, Shows::kKeptByWindowManager, 0, tiled}};
}

// The player moves the window until its title bar is above the screen: F4 brings the
// title bar back onto it.
std::vector<Step> AboveScreenCycle(bool two_fits) {
  std::vector<Step> steps = {{"moved with its title bar above the screen",
                              Do::kMoveAboveScreen,
                              0,
                              Shows::kPlainAboveScreen,
                              1,
                              {1, 100, 0}}};
  if (two_fits) {
    steps.push_back({"F4: 2x, its title bar on the screen", Do::kF4, 0, Shows::kPlain, 2, {1, 200, 0}});
  } else {
    steps.push_back({"F4: maximised", Do::kF4, 0, Shows::kMaximised, 0, {1, 100, 1}});
    steps.push_back({"F4: 1x, its title bar on the screen", Do::kF4, 0, Shows::kPlain, 1, {1, 100, 0}});
  }
  return steps;
}

std::vector<Step> Join(std::vector<std::vector<Step>> cycles) {
  std::vector<Step> steps = {{"at start", Do::kNothing, 0, Shows::kPlain, 1, {1, 100, 0}}};
  for (auto& cycle : cycles) steps.insert(steps.end(), cycle.begin(), cycle.end());
  return steps;
}

class WindowModesOnXServer : public real_window::GameOnXServer {
 protected:
  void Start(int width, int height, const char* window_manager) {
    managed_ = window_manager != nullptr;
    window_manager_ = window_manager ? window_manager : "";
    place_known_ = false;
    plain_before_ = true;
    StartGame(width, height, window_manager, testsupport::WriteWindowValuesGame);
  }

  // Whether 2x fits the work area with the 1 % margin F4 keeps.
  bool TwoFits() const {
    const Rect work = x_->WorkArea();
    return work.width >= kGameWidth * 2.01 && work.height >= kGameHeight * 2.01;
  }

  std::optional<Values> ReadValues() const {
    std::istringstream in(game_->Read(testsupport::kWindowValuesFile));
    Values v;
    if (!(in >> v.window_mode >> v.size_percent >> v.screen_mode)) return std::nullopt;
    return v;
  }

  // The size percent of 137 = 200: no more than the work area takes with the frame
  // round the plain window.
  int LargestPercent() const {
    const Rect work = x_->WorkArea();
    const int across = (work.width - frame_extra_.width) * 100 / kGameWidth;
    const int down = (work.height - frame_extra_.height) * 100 / kGameHeight;
    return std::min({200, across, down});
  }

  // What differs from the step's expectations; empty when nothing does.
  std::string Mismatch(const Step& step) {
    std::ostringstream why;
    const Rect inside = x_->Inside(*game_window_), frame = x_->VisibleFrame(*game_window_, inside),
               work = x_->WorkArea();
    const Rect screen{0, 0, x_->width(), x_->height()};
    const std::vector<std::string> states = x_->WindowStates(*game_window_);
    const bool tall = HasState(states, "MAXIMIZED_VERT"), wide = HasState(states, "MAXIMIZED_HORZ");
    const bool maximised = tall && wide;
    const bool full_screen = HasState(states, "FULLSCREEN"), hidden = HasState(states, "HIDDEN");
    // Framed as the window manager says, and as it has put a frame round the window: one
    // that ended left what it said on the window.
    const Rect drawn = x_->Frame(*game_window_);
    const bool framed = (frame.width > inside.width || frame.height > inside.height) &&
                        (drawn.width > inside.width || drawn.height > inside.height);
    auto same = [](const Rect& a, const Rect& b) {
      return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    };
    switch (step.shows) {
      case Shows::kPlain: {
        const double rate = step.rate == kLargest ? LargestPercent() / 100.0 : step.rate;
        const Rect size{0, 0, static_cast<int>(std::lround(kGameWidth * rate)),
                        static_cast<int>(std::lround(kGameHeight * rate))};
        if (inside.width != size.width || inside.height != size.height)
          why << "inside " << Describe(inside) << ", not " << size.width << "x" << size.height << "; ";
        if (managed_ && (tall || wide || full_screen || hidden || !framed))
          why << "not a plain framed window; ";
        const Rect outer = managed_ ? frame : inside;
        if (outer.x < 0 || outer.y < 0 || outer.right() > screen.width ||
            outer.y + outer.height > screen.height)
          why << "off the screen: " << Describe(outer) << "; ";
        if (back_in_place_ && (inside.x != place_.x || inside.y != place_.y))
          why << "at " << Describe(inside) << ", not back at +" << place_.x << "+" << place_.y << "; ";
        break;
      }
      case Shows::kMaximised:  // borderless: its inside is the whole work area
        if (managed_ && (!maximised || full_screen || hidden)) why << "not maximised; ";
        if (!same(inside, managed_ ? work : screen)) why << "inside " << Describe(inside) << "; ";
        break;
      case Shows::kMaximisedWithFrame:
        if (!maximised || full_screen || hidden) why << "not maximised; ";
        if (!framed || !same(frame, work)) why << "frame " << Describe(frame) << "; ";
        break;
      case Shows::kMaximisedVertically:
        if (!tall || wide || full_screen || hidden) why << "not maximised vertically only; ";
        if (!framed || frame.y != work.y || frame.height != work.height ||
            inside.width != std::lround(kGameWidth * step.rate))
          why << "frame " << Describe(frame) << "; ";
        break;
      case Shows::kMinimised:
        if (!hidden || maximised != (step.values.screen_mode == 1)) why << "not minimised as it was; ";
        break;
      case Shows::kPlainAboveScreen:
        if (!framed || maximised || full_screen || frame.y >= 0 || inside.y + inside.height <= 0)
          why << "no plain window with its title bar above the screen: " << Describe(frame) << "; ";
        break;
      case Shows::kFullScreen:
        if (managed_ && !full_screen) why << "not full screen; ";
        if (!same(inside, screen)) why << "inside " << Describe(inside) << "; ";
        break;
      case Shows::kTiled:
        if (!tall || wide || full_screen || hidden) why << "not maximised vertically only; ";
        if (!framed || frame.x != work.x || frame.y != work.y || frame.height != work.height ||
            frame.width > work.width / 2 + 1)
          why << "not on the left half: frame " << Describe(frame) << "; ";
        break;
      case Shows::kSizedByPlayer:
        // The window manager may keep the frame within the work area (metacity) or not
        // (openbox).
        if (managed_ && (tall || wide || full_screen || hidden || !framed))
          why << "not a plain framed window; ";
        if (inside.width < work.width - frame_extra_.width ||
            inside.height < work.height - frame_extra_.height)
          why << "inside " << Describe(inside) << ", not the player's size; ";
        break;
      case Shows::kKeptByWindowManager:
        if (hidden || (!full_screen && (!tall || wide))) why << "neither tiled nor full screen; ";
        break;
    }
    if (step.action == Do::kStartWindowManager || step.action == Do::kReplaceWindowManager) {
      // The window manager takes the window up with the keyboard it had, and knows it has
      // it: metacity would give the keyboard to none once it frames the window anew.
      if (x_->Focus() != *game_window_ || x_->ActiveWindow() != *game_window_)
        why << "the window manager's active window " << x_->ActiveWindow() << "; ";
    }
    if (!why.str().empty()) {
      why << "the keyboard on " << x_->Focus() << ", the game window " << *game_window_ << "; ";
      why << "states:";
      for (const std::string& s : states) why << " " << s;
      why << "; ";
    }
    Values expected = step.values;
    if (expected.size_percent == kLargestPercent) expected.size_percent = LargestPercent();
    // The window manager's full screen, as the game takes it, is a maximised window.
    if (step.shows == Shows::kKeptByWindowManager && full_screen) expected.screen_mode = 1;
    // A maximised window shows the screen at its own rate: its inside's width over the game's.
    if (expected.size_percent == kShownPercent || (expected.window_mode == 1 && expected.screen_mode == 1))
      expected.size_percent =
          static_cast<int>((static_cast<double>(inside.width) / kGameWidth + 0.001) * 100);
    const std::optional<Values> values = ReadValues();
    if (!values) {
      why << "no values written";
    } else if (!(*values == expected)) {
      why << "111 137 138 read " << values->window_mode << " " << values->size_percent << " "
          << values->screen_mode << ", not " << expected.window_mode << " " << expected.size_percent << " "
          << expected.screen_mode;
    }
    return why.str();
  }

  // The window's geometry and what the game reads, to tell that a key was acted on. The
  // game writes its values anew every few frames: a read that catches the file
  // emptied tells nothing, or the key would be let go before the game saw it.
  std::optional<std::string> Look() const {
    const std::optional<Values> values = ReadValues();
    if (!values) return std::nullopt;
    return Describe(x_->Inside(*game_window_)) + " " + std::to_string(values->window_mode) + " " +
           std::to_string(values->size_percent) + " " + std::to_string(values->screen_mode);
  }

  void Act(const Step& step) {
    const auto look = [this] { return Look(); };
    switch (step.action) {
      case Do::kNothing:
        break;
      case Do::kF4:
        ASSERT_TRUE(HoldKeyUntilChanged(XK_F4, look));
        break;
      case Do::kF11:
        ASSERT_TRUE(HoldKeyUntilChanged(XK_F11, look));
        break;
      case Do::kNumberKey:
        ASSERT_TRUE(HoldKeyUntilChanged(XK_0 + step.number_key, look));
        break;
      case Do::kF11Burst:
        PressF11Ten();
        break;
      case Do::kF11WindowManagerLate:
      case Do::kF4WindowManagerLate: {
        // Past the moment after which the window is sized and put back without waiting
        // for the window manager any longer, and well within the wait for full screen or
        // a maximise to go.
        x_->HoldUpWindowManager(true);
        const ::testing::AssertionResult acted_on =
            HoldKeyUntilChanged(step.action == Do::kF4WindowManagerLate ? XK_F4 : XK_F11, look);
        std::this_thread::sleep_for(2s);
        x_->HoldUpWindowManager(false);
        ASSERT_TRUE(acted_on);
        break;
      }
      case Do::kF11ActedOn:
        PressF11UntilActedOn("F11");
        break;
      case Do::kMaximiseByTitleBar:
        x_->AskToMaximise(*game_window_);
        break;
      case Do::kMaximiseVertically:
        x_->AskToMaximiseVertically(*game_window_);
        break;
      case Do::kEndWindowManager:
        x_->EndWindowManager();
        break;
      case Do::kEndWindowManagerAfterLettingGo:
        x_->EndWindowManagerAfterLettingGo(*game_window_, 1s);
        break;
      case Do::kStartWindowManager:
        ASSERT_TRUE(x_->StartWindowManager(window_manager_, folder_->path())) << x_->failure();
        break;
      case Do::kReplaceWindowManager:
        ASSERT_TRUE(x_->ReplaceWindowManager(window_manager_, folder_->path())) << x_->failure();
        break;
      case Do::kTileToLeft:
        TileToLeft();
        break;
      case Do::kRestoreByTitleBar:
        x_->AskToMaximise(*game_window_, false);
        break;
      case Do::kFullScreenByWindowManager:
      case Do::kLeaveFullScreenByWindowManager:
        x_->AskForFullScreen(*game_window_, step.action == Do::kFullScreenByWindowManager);
        break;
      case Do::kMoveAboveScreen:
        x_->MoveFrame(*game_window_, x_->VisibleFrame(*game_window_).x, -100);
        break;
      case Do::kSizeToWorkAreaSoon:
      case Do::kSizeToWorkAreaLater: {
        // The look at the step before took 300 ms of it.
        std::this_thread::sleep_for(step.action == Do::kSizeToWorkAreaSoon ? 200ms : 1700ms);
        // Not the screen's own size: metacity takes a window in the screen's corner asked
        // to be that large for an old game's full screen.
        const Rect work = x_->WorkArea();
        x_->AskForSize(*game_window_, work.width - frame_extra_.width, work.height - frame_extra_.height);
        break;
      }
      case Do::kSizeToGameScreen:
        x_->AskForSize(*game_window_, kGameWidth, kGameHeight);
        break;
      case Do::kMoveOutOfCorner: {
        const Rect work = x_->WorkArea();
        x_->MoveFrame(*game_window_, work.x + work.width / 4, work.y + work.height / 4);
        break;
      }
      case Do::kMinimise:
        x_->Minimise(*game_window_);
        break;
      case Do::kMoveToCorner: {
        const Rect work = x_->WorkArea();
        x_->MoveFrame(*game_window_, work.x, work.y);
        break;
      }
      case Do::kBringBack:
        x_->Activate(*game_window_);
        break;
    }
  }

  // Metacity on a busy machine may miss its shortcut, leaving the window untouched (the
  // game has no say in it): pressed again while the window shows no tile ten seconds on.
  void TileToLeft() {
    for (int tries = 0; tries < 3; ++tries) {
      x_->PressShortcut(XK_Super_L, XK_Left);
      if (WaitFor([&] { return HasState(x_->WindowStates(*game_window_), "MAXIMIZED_VERT"); }, 10s)) return;
    }
  }

  // F11 held until the game has switched 138, not until the window manager has followed.
  void PressF11UntilActedOn(const std::string& which) {
    const auto screen_mode = [this]() -> std::optional<std::string> {
      const std::optional<Values> values = ReadValues();
      if (!values) return std::nullopt;
      return "138 = " + std::to_string(values->screen_mode);
    };
    ASSERT_TRUE(HoldKeyUntilChanged(XK_F11, screen_mode)) << which;
  }

  // Each F11 let go for a frame of the game's before the next.
  void PressF11Ten() {
    for (int i = 0; i < 10; ++i) {
      PressF11UntilActedOn("F11 " + std::to_string(i + 1) + " of ten");
      if (HasFatalFailure()) return;
      // Let go for a frame of the game's: its values written twice more.
      WaitForWrites(testsupport::kWindowValuesFile, 2);
    }
  }

  void Run(const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      const bool ends =
          step.action == Do::kEndWindowManager || step.action == Do::kEndWindowManagerAfterLettingGo;
      if (ends) managed_ = false;
      const bool starts = step.action == Do::kStartWindowManager || step.action == Do::kReplaceWindowManager;
      if (starts) managed_ = true;
      back_in_place_ = step.shows == Shows::kPlain && place_known_ &&
                       (!plain_before_ || step.action == Do::kF11Burst || starts);
      Act(step);
      if (HasFatalFailure()) return;
      std::string why;
      ASSERT_TRUE(WaitFor([&] { return (why = Mismatch(step)).empty(); }, 30s)) << why << "\n" << Log();
      // A window manager may still change its mind a moment later. One that starts settles
      // who has the keyboard as it takes the windows up, and the game asks it for the
      // keyboard meanwhile (for five seconds): what holds after that holds.
      std::this_thread::sleep_for(starts ? 6s : 300ms);
      why = Mismatch(step);
      // One held up takes the asks queued meanwhile all at once, and may lay the window
      // out again a moment after it showed it plain, as large as SDL last asked it with
      // the border, the maximised size: the game puts it back, which a busy machine
      // shows a moment later still.
      const bool answers_late = step.action == Do::kF11WindowManagerLate || step.action == Do::kF4WindowManagerLate;
      if (!why.empty() && answers_late) WaitFor([&] { return (why = Mismatch(step)).empty(); }, 2s);
      ASSERT_TRUE(why.empty()) << "a moment later: " << why << "\n" << Log();
      plain_before_ = step.shows == Shows::kPlain || step.shows == Shows::kSizedByPlayer;
      // F4 puts a window moved above the screen elsewhere: there is no place to come back to.
      if (step.shows == Shows::kPlainAboveScreen) place_known_ = false;
      // A window manager that ends lets the plain window go where its frame stood; the
      // game puts it back where it stood under it once one starts again.
      if (plain_before_ && !ends) {
        const Rect inside = x_->Inside(*game_window_), frame = x_->VisibleFrame(*game_window_, inside);
        place_ = {inside.x, inside.y, 0, 0};
        place_known_ = true;
        frame_extra_ = {0, 0, frame.width - inside.width, frame.height - inside.height};
      }
    }
  }

  // The whole cycle at 1920 x 1080 and 1024 x 768, where 2x fits the first, not the
  // second; at the end the window manager ends, under the maximised window on the first
  // and under the full-screen one on the second.
  void RunWholeCycle(const char* window_manager) {
    for (const auto& [width, height] : {std::pair(1920, 1080), std::pair(1024, 768)}) {
      SCOPED_TRACE(std::string(window_manager) + " at " + std::to_string(width) + "x" +
                   std::to_string(height));
      Start(width, height, window_manager);
      if (HasFatalFailure() || IsSkipped()) return;
      const bool two_fits = TwoFits();
      EXPECT_EQ(two_fits, width == 1920);
      // Metacity does not let a pager move a title bar above the screen, and draws no window
      // rising from the task bar.
      const bool openbox = std::string(window_manager) == "openbox";
      const int percent_after = openbox && two_fits ? 200 : 100;
      Run(Join({F4Cycle(two_fits), F11Cycle(), TenRestores(), PlayersOwnCycle(two_fits), VariablesCycle(),
                OneWayCycle(two_fits), openbox ? AboveScreenCycle(two_fits) : std::vector<Step>{},
                WindowManagerEndsCycle(!two_fits, percent_after),
                openbox ? MinimisedThenWindowManagerStartsAgainCycle() : std::vector<Step>{},
                CornerCycle(two_fits), two_fits ? PlayersSizeCycle() : std::vector<Step>{}}));
      if (HasFatalFailure()) return;
      EndGame();
    }
  }

  bool managed_ = false;
  std::string window_manager_;
  // Where the last plain window stood: a plain window that follows a maximised or
  // full-screen one comes back there.
  Rect place_;
  // How much the frame adds round the plain window.
  Rect frame_extra_;
  bool place_known_ = false, plain_before_ = true, back_in_place_ = false;
};

TEST_F(WindowModesOnXServer, KeysVariablesAndThePlayersOwnStepsUnderOpenbox) { RunWholeCycle("openbox"); }

TEST_F(WindowModesOnXServer, KeysVariablesAndThePlayersOwnStepsUnderMetacity) { RunWholeCycle("metacity"); }

TEST_F(WindowModesOnXServer, AWindowMetacityKeepsTiledReadsWhatItShows) {
  Start(1024, 768, "metacity");
  if (HasFatalFailure() || IsSkipped()) return;
  Run(Join({TiledCycle()}));
}

// Without a window manager the program itself makes full screen and the maximised
// window cover the screen, and puts the 1x window back where it stood.
TEST_F(WindowModesOnXServer, FullScreenAndMaximisedCoverABareServer) {
  Start(1024, 768, nullptr);
  if (HasFatalFailure() || IsSkipped()) return;
  Run(Join({F4Cycle(false),
            F11Cycle(),
            {{"138 = 1: maximised", Do::kNumberKey, 2, Shows::kMaximised, 0, {1, 100, 1}},
             {"138 = 0: 1x", Do::kNumberKey, 1, Shows::kPlain, 1, {1, 100, 0}}}}));
}

}  // namespace
