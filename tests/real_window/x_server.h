#pragma once
// A private X server for tests of real windows: Xvfb on a display number it picks
// itself, optionally with a window manager, both ended with the object. Through it a
// test finds a program's windows, reads where they stand, which one has the keyboard
// and what they show, and types and clicks as a player would (the XTest extension's
// input goes where the server sends a real keyboard's and mouse's).

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace real_window {

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  int right() const { return x + width; }
};
// "WxH+X+Y", as the X tools write a geometry.
std::string Describe(const Rect& r);
// Whether the window manager's states (as WindowStates reads them) hold `state`.
bool HasState(const std::vector<std::string>& states, const char* state);

class XServer {
 public:
  // Starts Xvfb with one screen of this size; Running() tells whether it came up.
  XServer(int width, int height);
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool Running() const { return display_ != nullptr; }
  // Why the server is not running.
  const std::string& failure() const { return failure_; }
  // ":N", for the DISPLAY of programs started on this server.
  const std::string& name() const { return name_; }
  Display* display() const { return display_; }
  int width() const { return width_; }
  int height() const { return height_; }

  // Starts a window manager (a program on the PATH) and waits until it has taken the
  // screen. `home` gives it a home folder of the test's own. False with failure().
  bool StartWindowManager(const std::string& program, const std::string& home);
  // Starts another of that window manager in place of the running one (--replace), as a
  // player restarts it, and waits until the one before has gone and the new one has
  // taken the screen. False with failure().
  bool ReplaceWindowManager(const std::string& program, const std::string& home);
  // Ends the window manager by its process id, as a crash or a player's kill would, and
  // waits until it is gone.
  void EndWindowManager();
  // Ends the window manager as a busy one may end: it lets `window` go onto the root
  // window where its frame stood, as one that ends does with every window, and says it
  // has ended (its check window gone) only `delay` later.
  void EndWindowManagerAfterLettingGo(Window window, std::chrono::milliseconds delay);
  // Holds the window manager up (stops its process) or lets it go on, as a busy machine
  // delays it: what is asked of it meanwhile waits in the X server's queue.
  void HoldUpWindowManager(bool held) const;

  // The viewable top-level window of process `pid` whose title is `title` (UTF-8), or
  // whose title is not `title` when `other` is set.
  std::optional<Window> FindWindow(pid_t pid, const std::string& title, bool other = false) const;
  std::string Title(Window window) const;
  // The window's inside, and the frame a window manager drew round it (the window
  // itself without one), in screen pixels.
  Rect Inside(Window window) const;
  Rect Frame(Window window) const;
  // The frame as the player sees it: the inside with the borders the window manager
  // says it drew (_NET_FRAME_EXTENTS), without the invisible edges some window
  // managers grab a resize by.
  Rect VisibleFrame(Window window) const;
  // The same round an inside read before: both from one look at a window the window
  // manager may be resizing meanwhile.
  Rect VisibleFrame(Window window, const Rect& inside) const;
  // The window that has the keyboard.
  Window Focus() const;
  // The window the window manager shows active (_NET_ACTIVE_WINDOW), 0 for none.
  Window ActiveWindow() const;
  // The window's states as the window manager shows them (_NET_WM_STATE), by their
  // names without the prefix: "MAXIMIZED_VERT", "FULLSCREEN", "HIDDEN" ...
  std::vector<std::string> WindowStates(Window window) const;
  // Whether the window manager stacks `upper` above `lower` (_NET_CLIENT_LIST_STACKING).
  bool StackedAbove(Window upper, Window lower) const;
  // The usable area of the screen as the window manager gives it (_NET_WORKAREA), or
  // the whole screen.
  Rect WorkArea() const;

  // What a player does through the window manager: maximise or restore by the title
  // bar's button, full screen on or off by its key, minimise, and bring the window
  // back from the task bar.
  void AskToMaximise(Window window, bool maximised = true) const;
  // Maximises the window in height only, as a pager can, or metacity tiling the window to
  // a side of the screen.
  void AskToMaximiseVertically(Window window) const;
  void AskForFullScreen(Window window, bool full_screen) const;
  // Moves the window's frame to (x, y), as a pager does, which a window manager lets
  // go above the screen.
  void MoveFrame(Window window, int x, int y) const;
  // Asks for the window's size with a configure request, as its own program does, or a tool the
  // player sizes the window with (xdotool's windowsize).
  void AskForSize(Window window, int width, int height) const;
  void Minimise(Window window) const;
  void Activate(Window window) const;
  // Gives the window the keyboard as a program does on a bare server, where no window
  // manager takes a request to activate it.
  void GiveKeyboard(Window window) const;
  // A window of the test's own, as another program's: it takes the keyboard when
  // activated. Gone with the server.
  Window OpenWindow(const std::string& title) const;
  // The window's pixels in `area` (window coordinates), 0xRRGGBB row by row.
  std::vector<uint32_t> Pixels(Window window, Rect area) const;

  // A key held for a moment, as a player presses it.
  void PressKey(unsigned long keysym) const;
  // A key pressed and held, or let go, until the test says otherwise.
  void Key(unsigned long keysym, bool down) const;
  // A key pressed while a modifier is held, as a player presses a window manager's shortcut.
  void PressShortcut(unsigned long modifier, unsigned long keysym) const;
  // A key held down until `done` holds (or WaitFor's limit runs out), then let go: a
  // game busy with a slow frame still sees it held. What WaitFor gave.
  bool HoldKeyUntil(unsigned long keysym, const std::function<bool()>& done) const;
  void MoveMouse(int x, int y) const;
  void MouseButton(bool down) const;

 private:
  Window TopLevel(Window window) const;
  // The window manager's check window while it runs: one that ended leaves its own named
  // on the root window. 0 while none runs.
  Window CheckWindow() const;
  bool LaunchWindowManager(const std::string& program, const std::string& home, bool replace);

  int width_, height_;
  pid_t server_ = -1, window_manager_ = -1;
  Display* display_ = nullptr;
  std::string name_, failure_;
};

// Whether `program` is on the PATH.
bool Installed(const std::string& program);

// Makes a child process end with the test that started it, also when the test dies
// without its destructors running.
void EndWithParent();

// Waits until `done` holds, looking every few milliseconds; false when `limit` ran
// out first. The limit is only a net for a machine busy with other work.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(60));

}  // namespace real_window
