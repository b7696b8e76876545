/*
 * Runs a private Xvfb display and, where asked, a window manager as child processes, and then acts
 * on that display as both observer and user. The constructor starts the server and opens the one
 * connection that the methods here share; a window manager can be launched, replaced, stopped or
 * held up later. Startup problems are not thrown but left as text in `failure_`. State is read
 * from window properties and geometry, while changes are asked for through window manager
 * messages, plain X requests or XTest input. Requests take effect in other processes, so callers
 * poll with `WaitFor` before relying on a result. The destructor closes the connection first and
 * the processes after it.
 */
#include "x_server.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace real_window {
namespace {

using namespace std::chrono_literals;

// Windows come and go while the tests look at them (the debug window closes): a
// request about a window that is gone is no failure of the test.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// Asks politely for up to 2 s (200 tries of 10 ms), then kills and waits without a limit, so no
// zombie stays behind. The guard matters because `kill` with 0 or -1 would signal a whole group of
// processes. Setting the pid to -1 makes a second call harmless.
void Stop(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int i = 0; i < 200; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      pid = -1;
      return;
    }
    std::this_thread::sleep_for(10ms);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

// Called in a forked child before its exec: the three standard descriptors stay pointed at
// /dev/null in the new program, which keeps its output out of the test's.
void Silence() {
  int null = open("/dev/null", O_RDWR);
  dup2(null, STDIN_FILENO);
  dup2(null, STDOUT_FILENO);
  dup2(null, STDERR_FILENO);
}

// Xvfb writes the display number it chose to `fd` once it takes connections; an
// empty answer means it did not start.
std::string ReadDisplayNumber(int fd) {
  std::string number;
  const auto limit = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < limit) {
    // Waits in slices of 100 ms so that the 30 s limit is still looked at when nothing arrives.
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char c = 0;
    // End of file comes here when the child has exited, as the caller closed its own copy of the
    // writing end first.
    if (read(fd, &c, 1) != 1) break;
    // Only a line ended by a newline counts, so a number cut off halfway is never used.
    if (c == '\n') return number;
    number += c;
  }
  return "";
}

// Nothing comes back when the property or the window is missing; a property of another type can
// give an empty vector, so callers check the size before they copy. At most 1024 units of 32 bits
// are read.
std::optional<std::vector<unsigned char>> Property(Display* d, Window w, const char* name, Atom type) {
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1024, False, type, &actual, &format, &count,
                         &after, &data) != Success ||
      data == nullptr) {
    return std::nullopt;
  }
  // Xlib hands over items of format 32 as `long`, whatever its size: with 8-byte longs, four
  // cardinals take 32 bytes, not 16.
  std::vector<unsigned char> bytes(data, data + count * (format == 32 ? sizeof(long) : format / 8));
  XFree(data);
  if (actual == None) return std::nullopt;
  return bytes;
}

std::optional<long> CardinalProperty(Display* d, Window w, const char* name) {
  auto bytes = Property(d, w, name, XA_CARDINAL);
  if (!bytes || bytes->size() < sizeof(long)) return std::nullopt;
  long value = 0;
  std::copy(bytes->begin(), bytes->begin() + sizeof(long), reinterpret_cast<unsigned char*>(&value));
  return value;
}

// Direct children in stacking order, the lowest first; empty when the window is gone or has none.
std::vector<Window> Children(Display* d, Window w) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  std::vector<Window> out;
  if (XQueryTree(d, w, &root, &parent, &children, &count) && children) {
    out.assign(children, children + count);
    XFree(children);
  }
  return out;
}

}  // namespace

// Forks Xvfb, which picks a free display number itself and reports it through the pipe, so servers
// running side by side don't clash. On failure the object still exists, with `failure_` set and no
// usable connection.
XServer::XServer(int width, int height) : width_(width), height_(height) {
  int fds[2];
  if (pipe(fds) != 0) {
    failure_ = "no pipe for Xvfb's display number";
    return;
  }
  const std::string fd = std::to_string(fds[1]);
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  server_ = fork();
  if (server_ == 0) {
    EndWithParent();
    close(fds[0]);
    Silence();
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
           "-noreset", static_cast<char*>(nullptr));
    // Reached only when exec failed. `_exit` leaves out the exit handlers and buffered output
    // copied from the test process.
    _exit(127);
  }
  // Must come before the read: with this copy of the writing end open, a server that dies early
  // would never show as end of file, and the read would last the full 30 s.
  close(fds[1]);
  const std::string number = server_ > 0 ? ReadDisplayNumber(fds[0]) : "";
  close(fds[0]);
  if (number.empty()) {
    failure_ = "Xvfb did not start (Debian's package xvfb brings it; scripts/setup installs it)";
    return;
  }
  name_ = ":" + number;
  // Holds for the whole process, not just this connection. Xlib's default handler would end the
  // test program at the first error.
  XSetErrorHandler(IgnoreErrors);
  display_ = XOpenDisplay(name_.c_str());
  if (!display_) failure_ = "Xvfb started on " + name_ + " but takes no connection";
}

XServer::~XServer() {
  // Before the server stops, since Xlib ends the process when it finds its connection broken.
  if (display_) XCloseDisplay(display_);
  Stop(window_manager_);
  Stop(server_);
}

// The window by which a running window manager makes itself known, or 0. The root window's
// property can outlive its owner, so the window it names must carry the same property pointing to
// itself; a leftover id fails that second look.
Window XServer::CheckWindow() const {
  const auto window_of = [&](Window w) -> Window {
    auto bytes = Property(display_, w, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (!bytes || bytes->size() < sizeof(long)) return 0;
    long id = 0;
    std::copy(bytes->begin(), bytes->begin() + sizeof(long), reinterpret_cast<unsigned char*>(&id));
    return static_cast<Window>(id);
  };
  const Window check = window_of(DefaultRootWindow(display_));
  return check != 0 && window_of(check) == check ? check : 0;
}

// Starts the program and waits until it has really taken over the screen, not merely until it
// runs. A new check window must appear, different from the one before; a replaced process must
// have ended; and where one ran earlier, the active window must have been announced anew.
bool XServer::LaunchWindowManager(const std::string& program, const std::string& home, bool replace) {
  const Window before = CheckWindow();
  const pid_t running = window_manager_;
  // Where one ran before, it has windows to take up: it has taken the screen once it has
  // said which of them is active, as the one before left its own answer on the root window.
  const Window root = DefaultRootWindow(display_);
  const Atom active = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
  const bool ran_before = Property(display_, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).has_value();
  // Listening starts before the fork, so that no announcement by the new program is missed; the
  // loop below drops events that were already queued.
  XSelectInput(display_, root, PropertyChangeMask);
  XSync(display_, False);
  XEvent e;
  while (XCheckTypedWindowEvent(display_, root, PropertyNotify, &e)) {
  }
  bool active_told = !ran_before;
  window_manager_ = fork();
  if (window_manager_ == 0) {
    EndWithParent();
    Silence();
    setenv("DISPLAY", name_.c_str(), 1);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    // Without `replace` the first null pointer already ends the argument list, and the second is
    // not looked at.
    execlp(program.c_str(), program.c_str(), replace ? "--replace" : static_cast<char*>(nullptr),
           static_cast<char*>(nullptr));
    _exit(127);
  }
  bool exited = false;
  // `window_manager_` now holds the new pid, so the old process is reaped through this copy; -1
  // means there is none left to wait for.
  pid_t replaced = replace ? running : -1;
  const bool took_screen = WaitFor([&] {
    exited = waitpid(window_manager_, nullptr, WNOHANG) == window_manager_;
    if (replaced > 0 && waitpid(replaced, nullptr, WNOHANG) == replaced) replaced = -1;
    while (XCheckTypedWindowEvent(display_, root, PropertyNotify, &e))
      active_told = active_told || e.xproperty.atom == active;
    const Window check = CheckWindow();
    return exited || (replaced <= 0 && check != 0 && check != before && active_told);
  });
  XSelectInput(display_, root, NoEventMask);
  // An exited child has been reaped above, so its pid must not be signalled again. One that runs
  // but took too long keeps its pid for the destructor to stop.
  if (exited) window_manager_ = -1;
  if (!took_screen || exited) failure_ = program + " did not start (scripts/setup installs it)";
  return failure_.empty();
}

bool XServer::StartWindowManager(const std::string& program, const std::string& home) {
  return LaunchWindowManager(program, home, false);
}

bool XServer::ReplaceWindowManager(const std::string& program, const std::string& home) {
  return LaunchWindowManager(program, home, true);
}

void XServer::EndWindowManager() { Stop(window_manager_); }

// Leaves a window directly on the root window for `delay` while its window manager is frozen, and
// then ends that window manager. The frame's position is read before the move, as afterwards the
// window has no frame to ask about.
void XServer::EndWindowManagerAfterLettingGo(Window window, std::chrono::milliseconds delay) {
  if (window_manager_ <= 0) return;
  kill(window_manager_, SIGSTOP);
  const Rect frame = Frame(window);
  // The window manager, held up, would take the window's mapping again on the root window
  // for its own to carry out: the window bypasses it for the move, as the window
  // manager's own requests do.
  XSetWindowAttributes bypass{};
  bypass.override_redirect = True;
  XChangeWindowAttributes(display_, window, CWOverrideRedirect, &bypass);
  XReparentWindow(display_, window, DefaultRootWindow(display_), frame.x, frame.y);
  bypass.override_redirect = False;
  XChangeWindowAttributes(display_, window, CWOverrideRedirect, &bypass);
  // Told where it stands now, as a window manager tells a window it moved.
  const Rect inside = Inside(window);
  XEvent told{};
  told.xconfigure.type = ConfigureNotify;
  told.xconfigure.event = told.xconfigure.window = window;
  told.xconfigure.x = inside.x;
  told.xconfigure.y = inside.y;
  told.xconfigure.width = inside.width;
  told.xconfigure.height = inside.height;
  XSendEvent(display_, window, False, StructureNotifyMask, &told);
  // The server has carried out the move and sent the event before the delay begins.
  XSync(display_, False);
  std::this_thread::sleep_for(delay);
  // SIGKILL ends even a stopped process; SIGTERM would stay pending until it was continued.
  kill(window_manager_, SIGKILL);
  waitpid(window_manager_, nullptr, 0);
  window_manager_ = -1;
}

// A held window manager should be let go again before it is stopped: while held it can't act on
// SIGTERM, so `Stop` would wait out its 2 s and then kill it.
void XServer::HoldUpWindowManager(bool held) const {
  if (window_manager_ > 0) kill(window_manager_, held ? SIGSTOP : SIGCONT);
}

// Prefers the UTF-8 title and falls back to the older property; empty when neither is there.
std::string XServer::Title(Window window) const {
  auto title = Property(display_, window, "_NET_WM_NAME", XInternAtom(display_, "UTF8_STRING", False));
  if (!title) title = Property(display_, window, "WM_NAME", XA_STRING);
  return title ? std::string(title->begin(), title->end()) : "";
}

// Finds a visible window of the process, level by level from the root window. With `other` false
// the title must match; with `other` true it must differ, which finds a second window of the same
// process.
std::optional<Window> XServer::FindWindow(pid_t pid, const std::string& title, bool other) const {
  // A window manager puts each window into a frame of its own: look a few levels down.
  std::vector<Window> level = Children(display_, DefaultRootWindow(display_));
  for (int depth = 0; depth < 3 && !level.empty(); ++depth) {
    std::vector<Window> next;
    for (Window w : level) {
      XWindowAttributes a;
      // A window without the pid property gives an empty optional, which equals no pid.
      // `IsViewable` also demands that the parents are mapped, so a window in a hidden frame
      // doesn't count.
      if (CardinalProperty(display_, w, "_NET_WM_PID") == pid && XGetWindowAttributes(display_, w, &a) &&
          a.map_state == IsViewable && (Title(w) == title) != other) {
        return w;
      }
      for (Window c : Children(display_, w)) next.push_back(c);
    }
    level = std::move(next);
  }
  return std::nullopt;
}

// Climbs to the ancestor just below the root window: the frame under a window manager that
// reparents, the window itself otherwise. If a query fails, the last window reached is returned.
Window XServer::TopLevel(Window window) const {
  const Window root = DefaultRootWindow(display_);
  Window w = window;
  for (int i = 0; i < 8; ++i) {
    Window r = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, w, &r, &parent, &children, &count)) break;
    if (children) XFree(children);
    if (parent == root || parent == 0) break;
    w = parent;
  }
  return w;
}

// The window's area without its frame, in screen coordinates. The position is translated because
// the attributes give it relative to the parent, which may be a frame.
Rect XServer::Inside(Window window) const {
  XWindowAttributes a{};
  XGetWindowAttributes(display_, window, &a);
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
  return {x, y, a.width, a.height};
}

Rect XServer::Frame(Window window) const {
  XWindowAttributes a{};
  XGetWindowAttributes(display_, TopLevel(window), &a);
  // The position is already the border's outer corner, so only the size grows: 640 wide with a
  // border of 1 gives 642.
  return {a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width};
}

Rect XServer::VisibleFrame(Window window) const { return VisibleFrame(window, Inside(window)); }

// Built from the extents the window manager announces, not from the frame window's geometry, which
// may include invisible margins. An inside of 640x480+101+120 with extents 1, 1, 20, 1 gives
// 642x501+100+100. Without extents the inside itself is returned. Passing `inside` in keeps both
// rectangles from one reading.
Rect XServer::VisibleFrame(Window window, const Rect& inside) const {
  auto bytes = Property(display_, window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
  if (!bytes || bytes->size() < 4 * sizeof(long)) return inside;
  long extents[4] = {};  // left, right, top, bottom
  std::copy(bytes->begin(), bytes->begin() + 4 * sizeof(long), reinterpret_cast<unsigned char*>(extents));
  return {inside.x - static_cast<int>(extents[0]), inside.y - static_cast<int>(extents[2]),
          inside.width + static_cast<int>(extents[0] + extents[1]),
          inside.height + static_cast<int>(extents[2] + extents[3])};
}

// The server's own answer, which can also be one of the special values None and PointerRoot
// instead of a window.
Window XServer::Focus() const {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display_, &focus, &revert);
  return focus;
}

// The window manager's answer, which may differ from `Focus` while a change is under way; 0 when
// nothing is announced.
Window XServer::ActiveWindow() const {
  auto bytes = Property(display_, DefaultRootWindow(display_), "_NET_ACTIVE_WINDOW", XA_WINDOW);
  if (!bytes || bytes->size() < sizeof(long)) return 0;
  long active = 0;
  std::copy(bytes->begin(), bytes->begin() + sizeof(long), reinterpret_cast<unsigned char*>(&active));
  return static_cast<Window>(active);
}

std::vector<std::string> XServer::WindowStates(Window window) const {
  std::vector<std::string> names;
  auto bytes = Property(display_, window, "_NET_WM_STATE", XA_ATOM);
  if (!bytes) return names;
  for (size_t at = 0; at + sizeof(long) <= bytes->size(); at += sizeof(long)) {
    long atom = 0;
    std::copy(bytes->begin() + at, bytes->begin() + at + sizeof(long),
              reinterpret_cast<unsigned char*>(&atom));
    char* name = XGetAtomName(display_, static_cast<Atom>(atom));
    if (!name) continue;
    std::string text = name;
    XFree(name);
    // Drops the 14 characters of the prefix: _NET_WM_STATE_MAXIMIZED_VERT becomes MAXIMIZED_VERT,
    // the form `HasState` is asked with.
    names.push_back(text.starts_with("_NET_WM_STATE_") ? text.substr(14) : text);
  }
  return names;
}

// The list runs from the bottom to the top, so a later place means higher. False also when either
// window is not listed.
bool XServer::StackedAbove(Window upper, Window lower) const {
  auto bytes = Property(display_, DefaultRootWindow(display_), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
  if (!bytes) return false;
  std::vector<long> order(bytes->size() / sizeof(long));
  std::copy(bytes->begin(), bytes->begin() + order.size() * sizeof(long),
            reinterpret_cast<unsigned char*>(order.data()));
  const auto at = [&](Window w) { return std::find(order.begin(), order.end(), static_cast<long>(w)); };
  return at(upper) != order.end() && at(lower) != order.end() && at(upper) > at(lower);
}

// The property holds four values for each desktop; the first desktop's are used. Without it the
// whole screen counts as the work area.
Rect XServer::WorkArea() const {
  auto bytes = Property(display_, DefaultRootWindow(display_), "_NET_WORKAREA", XA_CARDINAL);
  if (!bytes || bytes->size() < 4 * sizeof(long)) return {0, 0, width_, height_};
  long area[4] = {};
  std::copy(bytes->begin(), bytes->begin() + 4 * sizeof(long), reinterpret_cast<unsigned char*>(area));
  return {static_cast<int>(area[0]), static_cast<int>(area[1]), static_cast<int>(area[2]),
          static_cast<int>(area[3])};
}

namespace {

// A request to the window manager about a window, as a pager or a title bar sends it.
void SendToWindowManager(Display* d, Window w, const char* type, std::vector<long> data) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, type, False);
  e.xclient.format = 32;
  // The message has room for five values; those not given stay 0 from the initialisation.
  for (size_t i = 0; i < data.size() && i < 5; ++i) e.xclient.data.l[i] = data[i];
  // Sent to the root window with these masks, it reaches the window manager, which listens there
  // for such requests.
  XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XSync(d, False);
}

// The source field of these requests: 2 stands for a direct action of the user, which a window
// manager may treat differently from a program's own request.
constexpr long kFromPlayer = 2;
constexpr long kRemove = 0, kAdd = 1;

}  // namespace

// Both directions go in one message, so the window doesn't pass through a state maximised in one
// direction only.
void XServer::AskToMaximise(Window window, bool maximised) const {
  SendToWindowManager(
      display_, window, "_NET_WM_STATE",
      {maximised ? kAdd : kRemove,
       static_cast<long>(XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_VERT", False)),
       static_cast<long>(XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_HORZ", False)), kFromPlayer});
}

void XServer::AskToMaximiseVertically(Window window) const {
  SendToWindowManager(display_, window, "_NET_WM_STATE",
                      {kAdd, static_cast<long>(XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_VERT", False)),
                       0, kFromPlayer});
}

void XServer::AskForFullScreen(Window window, bool full_screen) const {
  SendToWindowManager(
      display_, window, "_NET_WM_STATE",
      {full_screen ? kAdd : kRemove,
       static_cast<long>(XInternAtom(display_, "_NET_WM_STATE_FULLSCREEN", False)), 0, kFromPlayer});
}

void XServer::MoveFrame(Window window, int x, int y) const {
  // Bits 8 and 9 say that x and y are given, and bits 12 up hold the source: 256 + 512 + 8192 =
  // 8960. The bits for width and height are unset, so the two zeros after y don't resize the
  // window.
  constexpr long kX = 1 << 8, kY = 1 << 9, kFromPager = 2 << 12;
  SendToWindowManager(display_, window, "_NET_MOVERESIZE_WINDOW", {kX | kY | kFromPager, x, y, 0, 0});
}

// Under a window manager this is only a request that it may change or refuse; on a bare server the
// size is set directly.
void XServer::AskForSize(Window window, int width, int height) const {
  XResizeWindow(display_, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(display_, False);
}

void XServer::Minimise(Window window) const {
  XIconifyWindow(display_, window, DefaultScreen(display_));
  XSync(display_, False);
}

void XServer::Activate(Window window) const {
  SendToWindowManager(display_, window, "_NET_ACTIVE_WINDOW", {kFromPlayer, CurrentTime, 0});
}

// Sets the focus at the server without asking the window manager, unlike `Activate`. The window
// must be viewable, or the server answers with an error, which the handler drops.
void XServer::GiveKeyboard(Window window) const {
  XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
  XSync(display_, False);
}

// The window belongs to this object's connection and disappears with it. The input hint tells a
// window manager that it may be given the keyboard.
Window XServer::OpenWindow(const std::string& title) const {
  const Window root = DefaultRootWindow(display_);
  const Window window = XCreateSimpleWindow(display_, root, 0, 0, 200, 100, 0, 0, 0xFFFFFF);
  XStoreName(display_, window, title.c_str());
  XWMHints hints{};
  hints.flags = InputHint;
  hints.input = True;
  XSetWMHints(display_, window, &hints);
  XMapWindow(display_, window);
  XSync(display_, False);
  return window;
}

// `area` is relative to the window. Pixels come row by row, so in an area 10 wide the one at (3,
// 2) has index 23. Empty when the image can't be read, for instance when the area reaches outside
// the screen.
std::vector<uint32_t> XServer::Pixels(Window window, Rect area) const {
  std::vector<uint32_t> pixels;
  XImage* image = XGetImage(display_, window, area.x, area.y, area.width, area.height, AllPlanes, ZPixmap);
  if (!image) return pixels;
  pixels.reserve(static_cast<size_t>(area.width) * area.height);
  for (int y = 0; y < area.height; ++y)
    for (int x = 0; x < area.width; ++x) pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
  XDestroyImage(image);
  return pixels;
}

void XServer::PressKey(unsigned long keysym) const {
  Key(keysym, true);
  // Long enough for a few of the game's frames to see the key held.
  std::this_thread::sleep_for(150ms);
  Key(keysym, false);
}

// Goes in as real keyboard input, so it lands in whichever window has the focus. Only the keycode
// is sent: a symbol that needs Shift must have it held separately.
void XServer::Key(unsigned long keysym, bool down) const {
  XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, keysym), down ? True : False, CurrentTime);
  XSync(display_, False);
}

void XServer::PressShortcut(unsigned long modifier, unsigned long keysym) const {
  const KeyCode held = XKeysymToKeycode(display_, modifier);
  XTestFakeKeyEvent(display_, held, True, CurrentTime);
  PressKey(keysym);
  XTestFakeKeyEvent(display_, held, False, CurrentTime);
  XSync(display_, False);
}

std::string Describe(const Rect& r) {
  return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) + "+" +
         std::to_string(r.y);
}

bool HasState(const std::vector<std::string>& states, const char* state) {
  return std::find(states.begin(), states.end(), state) != states.end();
}

// The key is released whether or not `done` came true, so a failed wait doesn't leave it pressed
// for the next step.
bool XServer::HoldKeyUntil(unsigned long keysym, const std::function<bool()>& done) const {
  Key(keysym, true);
  const bool happened = WaitFor(done);
  Key(keysym, false);
  return happened;
}

// Screen coordinates, not the window's; -1 means the screen the pointer is on.
void XServer::MoveMouse(int x, int y) const {
  XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
  XSync(display_, False);
  std::this_thread::sleep_for(30ms);
}

// Button 1 stays down until a second call with false, so a drag is a press, moves and a release.
void XServer::MouseButton(bool down) const {
  XTestFakeButtonEvent(display_, 1, down ? True : False, CurrentTime);
  XSync(display_, False);
  std::this_thread::sleep_for(30ms);
}

bool Installed(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "";
  // `<=` lets the position step past the end: for "/usr/bin:/bin" it goes 0, 9, 14 and stops, as
  // the length is 13. Empty entries are skipped.
  for (size_t at = 0; at <= folders.size();) {
    size_t end = folders.find(':', at);
    if (end == std::string::npos) end = folders.size();
    const std::string file = folders.substr(at, end - at) + "/" + program;
    if (end > at && access(file.c_str(), X_OK) == 0) return true;
    at = end + 1;
  }
  return false;
}

// To be called in the child between fork and exec: the setting is not inherited by a fork but
// survives the exec. It keeps servers from outliving a test that crashed.
void EndWithParent() { prctl(PR_SET_PDEATHSIG, SIGKILL); }

// Tries `done` before looking at the clock, so it runs at least once even with a limit of 0. A
// slow `done` is not interrupted and can overrun the limit.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(20ms);
  }
}

}  // namespace real_window
