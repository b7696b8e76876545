// The window manager's view of the program's windows on an X server, read and asked
// through Xlib on SDL's own connection (extended window manager hints).

#include "platform/internal/desktop_window_manager.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <string_view>
#include <vector>

namespace platform::internal {
namespace {

struct XWindow {
  Display* display = nullptr;
  Window window = 0;
};

std::optional<XWindow> XWindowOf(SDL_Window* window) {
  if (!window) return std::nullopt;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
  return XWindow{info.info.x11.display, info.info.x11.window};
}

// A window named by a property may be gone (a window manager that ended leaves its
// check window's id behind): such a request fails quietly instead of ending the
// program, as Xlib's own handler would.
bool request_failed = false;
int NoteFailure(Display*, XErrorEvent*) {
  request_failed = true;
  return 0;
}

std::vector<long> Property32(Display* display, Window window, const char* name, Atom type) {
  std::vector<long> values;
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 64, False, type, &actual,
                         &format, &count, &after, &data) == Success &&
      data != nullptr) {
    if (actual == type && format == 32) {
      const long* items = reinterpret_cast<const long*>(data);
      values.assign(items, items + count);
    }
    XFree(data);
  }
  return values;
}

// A request about the window to the window manager, as extended window manager hints
// send it: to the root window, for the window manager to redirect.
void SendToWindowManager(const XWindow& x, const char* type, std::initializer_list<long> data) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = x.window;
  e.xclient.message_type = XInternAtom(x.display, type, False);
  e.xclient.format = 32;
  int i = 0;
  for (long value : data) e.xclient.data.l[i++] = value;
  XSendEvent(x.display, DefaultRootWindow(x.display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &e);
  XFlush(x.display);
}

// The frame the window manager says it draws round the window; nullopt before it says.
std::optional<DesktopFrame> FrameOf(const XWindow& x) {
  const std::vector<long> extents = Property32(x.display, x.window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
  if (extents.size() < 4) return std::nullopt;
  return DesktopFrame{static_cast<int>(extents[0]), static_cast<int>(extents[1]),
                      static_cast<int>(extents[2]), static_cast<int>(extents[3])};
}

int (*handler_before)(Display*, XErrorEvent*) = nullptr;
int PassOverVanishedWindow(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow) return 0;
  // XGetWindowAttributes asks a window's geometry too, which fails as a bad drawable
  // where the window (a frame the window manager just destroyed) is gone.
  if (error->error_code == BadDrawable && error->request_code == X_GetGeometry) return 0;
  if (error->error_code == BadMatch && error->request_code == X_SetInputFocus) return 0;
  return handler_before ? handler_before(display, error) : 0;
}

}  // namespace

void PassOverVanishedWindows() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::string_view(driver) != "x11") return;
  int (*before)(Display*, XErrorEvent*) = XSetErrorHandler(PassOverVanishedWindow);
  if (before != PassOverVanishedWindow) handler_before = before;
}

unsigned long RunningWindowManager(SDL_Window* window) {
  const std::optional<XWindow> x = XWindowOf(window);
  if (!x) return kOtherDesktop;
  const Window root = DefaultRootWindow(x->display);
  XSync(x->display, False);
  int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(NoteFailure);
  request_failed = false;
  const std::vector<long> check = Property32(x->display, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  unsigned long running = 0;
  if (!check.empty()) {
    // The check window names itself while its window manager runs.
    const std::vector<long> own =
        Property32(x->display, static_cast<Window>(check[0]), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    XSync(x->display, False);
    if (!request_failed && !own.empty() && own[0] == check[0]) running = static_cast<unsigned long>(check[0]);
  }
  XSetErrorHandler(previous);
  return running;
}

bool WindowManagerRunning(SDL_Window* window) { return RunningWindowManager(window) != 0; }

namespace {
// The states the window manager shows (_NET_WM_STATE).
void ReadStates(const XWindow& x, DesktopWindowState* state) {
  const Atom vertical = XInternAtom(x.display, "_NET_WM_STATE_MAXIMIZED_VERT", False);
  const Atom horizontal = XInternAtom(x.display, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
  const Atom full_screen = XInternAtom(x.display, "_NET_WM_STATE_FULLSCREEN", False);
  const Atom hidden = XInternAtom(x.display, "_NET_WM_STATE_HIDDEN", False);
  bool tall = false, wide = false;
  for (long atom : Property32(x.display, x.window, "_NET_WM_STATE", XA_ATOM)) {
    const Atom a = static_cast<Atom>(atom);
    tall = tall || a == vertical;
    wide = wide || a == horizontal;
    state->full_screen = state->full_screen || a == full_screen;
    state->hidden = state->hidden || a == hidden;
  }
  state->maximised = tall && wide;
  state->maximised_one_way = tall != wide;
  state->minimised = state->hidden;
}
}  // namespace

std::optional<DesktopWindowState> ReadDesktopWindowState(SDL_Window* window, bool managed) {
  const std::optional<XWindow> x = XWindowOf(window);
  if (!x) return std::nullopt;
  DesktopWindowState state;
  if (managed) ReadStates(*x, &state);
  XWindowAttributes attributes{};
  Window child = 0;
  if (XGetWindowAttributes(x->display, x->window, &attributes)) {
    state.width = attributes.width;
    state.height = attributes.height;
    // On its way to the task bar the window manager may already have unmapped the
    // window and moved it off the screen, before it says the window is hidden.
    state.minimised = state.minimised || attributes.map_state != IsViewable;
  }
  XTranslateCoordinates(x->display, x->window, DefaultRootWindow(x->display), 0, 0, &state.x, &state.y,
                        &child);
  return state;
}

std::optional<DesktopFrame> ReadDesktopFrame(SDL_Window* window) {
  const std::optional<XWindow> x = XWindowOf(window);
  if (!x) return std::nullopt;
  return FrameOf(*x);
}

std::optional<DesktopFrame> AskDesktopFrame(SDL_Window* window) {
  constexpr Uint64 kAnswerMs = 250;
  const std::optional<XWindow> x = XWindowOf(window);
  if (!x) return std::nullopt;
  if (!WindowManagerRunning(window)) return DesktopFrame{};
  SendToWindowManager(*x, "_NET_REQUEST_FRAME_EXTENTS", {});
  const Uint64 until = SDL_GetTicks64() + kAnswerMs;
  do {
    XSync(x->display, False);
    if (std::optional<DesktopFrame> frame = FrameOf(*x)) return frame;
    SDL_Delay(5);
  } while (SDL_GetTicks64() < until);
  return std::nullopt;
}

std::optional<DrawnFrame> ReadDrawnFrame(SDL_Window* window) {
  const std::optional<XWindow> x = XWindowOf(window);
  if (!x) return std::nullopt;
  const Window root = DefaultRootWindow(x->display);
  Window top = x->window;
  // The window manager's frame is the ancestor whose parent is the root window.
  for (Window at = x->window; at != root;) {
    Window r = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(x->display, at, &r, &parent, &children, &count)) break;
    if (children) XFree(children);
    top = at;
    at = parent;
  }
  XWindowAttributes own{}, outer{};
  DrawnFrame drawn;
  if (!XGetWindowAttributes(x->display, x->window, &own) || !XGetWindowAttributes(x->display, top, &outer)) {
    drawn.mapped = false;
    return drawn;
  }
  drawn.mapped = own.map_state == IsViewable;
  drawn.on_root = top == x->window;
  int inside_x = 0, inside_y = 0;
  Window child = 0;
  XTranslateCoordinates(x->display, x->window, root, 0, 0, &inside_x, &inside_y, &child);
  const int outer_w = outer.width + 2 * outer.border_width, outer_h = outer.height + 2 * outer.border_width;
  drawn.edges = {inside_x - outer.x, outer.x + outer_w - inside_x - own.width, inside_y - outer.y,
                 outer.y + outer_h - inside_y - own.height};
  return drawn;
}

bool MoveWindowWithoutFrame(SDL_Window* window, int x, int y) {
  const std::optional<XWindow> xw = XWindowOf(window);
  if (!xw) return false;
  XMoveWindow(xw->display, xw->window, x, y);
  XFlush(xw->display);
  return true;
}

std::optional<KeyboardHolder> FindKeyboard(SDL_Window* window) {
  const std::optional<XWindow> x = XWindowOf(window);
  if (!x) return std::nullopt;
  Window focus = None;
  int revert = 0;
  XGetInputFocus(x->display, &focus, &revert);
  const Window root = DefaultRootWindow(x->display);
  const Atom client_state = XInternAtom(x->display, "WM_STATE", False);
  // A program's window is told by the state its window manager keeps on it (WM_STATE),
  // on the window or on one of its parents below the root window.
  for (Window at = focus; at != None && at != PointerRoot && at != root;) {
    if (at == x->window) return KeyboardHolder::kThisWindow;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool client = XGetWindowProperty(x->display, at, client_state, 0, 1, False, AnyPropertyType, &type,
                                           &format, &count, &after, &data) == Success &&
                        type != None;
    if (data) XFree(data);
    if (client) return KeyboardHolder::kOtherWindow;
    Window r = 0, parent = 0, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(x->display, at, &r, &parent, &children, &n)) break;
    if (children) XFree(children);
    at = parent;
  }
  return KeyboardHolder::kNoWindow;
}

bool TakeUnclaimedKeyboard(SDL_Window* window) {
  const std::optional<XWindow> x = XWindowOf(window);
  if (!x) return false;
  Window focus = None;
  int revert = 0;
  XGetInputFocus(x->display, &focus, &revert);
  if (focus != None && focus != PointerRoot) return false;
  XSetInputFocus(x->display, x->window, RevertToPointerRoot, CurrentTime);
  XFlush(x->display);
  return true;
}

bool ShownActive(SDL_Window* window) {
  const std::optional<XWindow> x = XWindowOf(window);
  if (!x) return false;
  const std::vector<long> active =
      Property32(x->display, DefaultRootWindow(x->display), "_NET_ACTIVE_WINDOW", XA_WINDOW);
  return !active.empty() && static_cast<Window>(active[0]) == x->window;
}

bool AskWindowManagerToActivate(SDL_Window* window, bool let_go_first) {
  const std::optional<XWindow> x = XWindowOf(window);
  if (!x) return false;
  if (let_go_first) XSetInputFocus(x->display, PointerRoot, RevertToPointerRoot, CurrentTime);
  constexpr long kFromApplication = 1;
  // Without a moment: a window manager that started since the player last used the
  // window takes that moment for an outdated one and refuses (metacity); none is now.
  SendToWindowManager(*x, "_NET_ACTIVE_WINDOW", {kFromApplication, CurrentTime, 0});
  return true;
}

bool KeepStatesForWindowManager(SDL_Window* window, bool maximised, bool full_screen) {
  const std::optional<XWindow> x = XWindowOf(window);
  if (!x) return false;
  const Atom vertical = XInternAtom(x->display, "_NET_WM_STATE_MAXIMIZED_VERT", False);
  const Atom horizontal = XInternAtom(x->display, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
  const Atom whole_screen = XInternAtom(x->display, "_NET_WM_STATE_FULLSCREEN", False);
  const Atom hidden = XInternAtom(x->display, "_NET_WM_STATE_HIDDEN", False);
  const std::vector<long> before = Property32(x->display, x->window, "_NET_WM_STATE", XA_ATOM);
  // Nothing hides a window on a bare server.
  const auto wanted = [&](long atom) {
    const Atom a = static_cast<Atom>(atom);
    if (a == vertical || a == horizontal) return maximised;
    if (a == whole_screen) return full_screen;
    return a != hidden;
  };
  std::vector<long> states;
  std::copy_if(before.begin(), before.end(), std::back_inserter(states), wanted);
  for (Atom a : {vertical, horizontal, whole_screen}) {
    if (wanted(static_cast<long>(a)) &&
        std::find(states.begin(), states.end(), static_cast<long>(a)) == states.end())
      states.push_back(static_cast<long>(a));
  }
  // Written only where it changes: SDL takes every write for a change of the state.
  if (states == before) return true;
  XChangeProperty(x->display, x->window, XInternAtom(x->display, "_NET_WM_STATE", False), XA_ATOM, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(states.data()),
                  static_cast<int>(states.size()));
  XFlush(x->display);
  return true;
}

std::vector<std::optional<bool>> KeysDownOnServer(SDL_Window* window, const std::vector<unsigned>& keycodes) {
  std::vector<std::optional<bool>> down(keycodes.size());
  const std::optional<XWindow> x = XWindowOf(window);
  if (!x || keycodes.empty()) return down;
  // One round trip for all the keys, however many are held.
  char map[32] = {};
  XQueryKeymap(x->display, map);
  constexpr unsigned kKeyCodes = 8 * sizeof map;
  for (size_t i = 0; i < keycodes.size(); ++i) {
    const unsigned code = keycodes[i];
    if (code != 0 && code < kKeyCodes) down[i] = (map[code / 8] & (1 << (code % 8))) != 0;
  }
  return down;
}

void HearServerKeyEvents() { SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE); }

std::optional<ServerKeyEvent> ServerKeyEventOf(SDL_Window* window, const SDL_Event& e) {
  if (e.type != SDL_SYSWMEVENT || !e.syswm.msg || e.syswm.msg->subsystem != SDL_SYSWM_X11) return std::nullopt;
  const XEvent& x = e.syswm.msg->msg.x11.event;
  if (x.type != KeyPress && x.type != KeyRelease) return std::nullopt;
  const std::optional<XWindow> own = XWindowOf(window);
  if (!own || x.xkey.window != own->window) return std::nullopt;
  return ServerKeyEvent{x.type == KeyPress, x.xkey.keycode, x.xkey.time};
}

namespace {
// Asks the window manager to add or remove states of the window, as the player's own
// keys and buttons do.
bool AskForStates(SDL_Window* window, bool add, const char* first, const char* second) {
  const std::optional<XWindow> x = XWindowOf(window);
  if (!x) return false;
  constexpr long kRemove = 0, kAdd = 1, kFromApplication = 1;
  SendToWindowManager(
      *x, "_NET_WM_STATE",
      {add ? kAdd : kRemove, static_cast<long>(XInternAtom(x->display, first, False)),
       second ? static_cast<long>(XInternAtom(x->display, second, False)) : 0L, kFromApplication});
  return true;
}
}  // namespace

bool AskWindowManagerToMaximise(SDL_Window* window, bool maximised) {
  return AskForStates(window, maximised, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
}

bool AskWindowManagerToLeaveFullScreen(SDL_Window* window) {
  return AskForStates(window, false, "_NET_WM_STATE_FULLSCREEN", nullptr);
}

bool MakeToolWindowOfGroup(SDL_Window* window, SDL_Window* owner) {
  const std::optional<XWindow> x = XWindowOf(window), leader = XWindowOf(owner);
  if (!x || !leader) return false;
  // SDL puts a program's windows in a group led by no window that exists, which some
  // window managers do not take for a group: the owner leads it instead.
  for (Window member : {leader->window, x->window}) {
    XWMHints* hints = XGetWMHints(x->display, member);
    XWMHints group{};
    XWMHints& h = hints ? *hints : group;
    h.flags |= WindowGroupHint;
    h.window_group = leader->window;
    XSetWMHints(x->display, member, &h);
    if (hints) XFree(hints);
  }
  // Transient for the root window: for the window's group.
  XSetTransientForHint(x->display, x->window, DefaultRootWindow(x->display));
  XFlush(x->display);
  return true;
}

}  // namespace platform::internal
